#include "NativeMinimumSize.h"

#include <wx/window.h>

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#endif

wxSize NativeMinimumSize(const wxWindow& window) {
#ifdef __WXGTK3__
  GtkWidget* widget = window.GetHandle();
  if (!widget || !GTK_IS_WIDGET(widget)) return wxSize(0, 0);
  // The widget class's own measure: wxWidgets keeps a size request of the
  // last size on every widget, which gtk_widget_get_preferred_size would
  // report instead; and measuring this way queues no new layout.
  GtkWidgetClass* type = GTK_WIDGET_GET_CLASS(widget);
  int width = 0;
  int height = 0;
  int natural = 0;
  type->get_preferred_width(widget, &width, &natural);
  type->get_preferred_height(widget, &height, &natural);
  return wxSize(width, height);
#else
  (void)window;
  return wxSize(0, 0);
#endif
}
