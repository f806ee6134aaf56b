#include "NativeMinimumSize.h"

#include <wx/window.h>

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#endif

#ifdef __WXGTK3__
namespace {

wxSize WidgetMinimumSize(GtkWidget* widget) {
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
}

}  // namespace
#endif

wxSize NativeMinimumSize(const wxWindow& window) {
#ifdef __WXGTK3__
  return WidgetMinimumSize(window.GetHandle());
#else
  (void)window;
  return wxSize(0, 0);
#endif
}

wxSize ScrollBarsMinimumSize(const wxWindow& window) {
#ifdef __WXGTK3__
  GtkWidget* widget = window.GetHandle();
  if (!widget || !GTK_IS_SCROLLED_WINDOW(widget)) return NativeMinimumSize(window);
  // Each bar's thickness beside the other's least length.
  const wxSize across = WidgetMinimumSize(gtk_scrolled_window_get_hscrollbar(GTK_SCROLLED_WINDOW(widget)));
  const wxSize down = WidgetMinimumSize(gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(widget)));
  return wxSize(down.GetWidth() + across.GetWidth(), across.GetHeight() + down.GetHeight());
#else
  (void)window;
  return wxSize(0, 0);
#endif
}
