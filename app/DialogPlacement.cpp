/*
 * Adjusts modal dialogs just before they appear. Enter, which wx calls for a modal dialog once the
 * hook is registered, sets missing titles and fits the program's own dialogs into the work area.
 * On GTK 3 a second hook on the "show" signal also catches message boxes that GTK opens itself.
 * Both hooks last as long as the DialogPlacementHook object, so it has to outlive the dialogs it
 * serves.
 */
#include "DialogPlacement.h"

#include <algorithm>

#include <wx/colordlg.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/msgdlg.h>
#include <wx/printdlg.h>

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#endif

#include "resources/UiResources.h"
#include "UiLanguage.h"

namespace {

// GTK's own dialogs (messages, files, folders, colours, fonts, printing)
// are placed by GTK and the window manager.
bool IsNativeDialog(const wxDialog& dialog) {
  // The base classes are tested where wx has them, so derived dialogs match as well. A match makes
  // Enter leave size and position alone.
  return dynamic_cast<const wxMessageDialogBase*>(&dialog) || dynamic_cast<const wxFileDialogBase*>(&dialog) ||
         dynamic_cast<const wxDirDialogBase*>(&dialog) || dynamic_cast<const wxColourDialog*>(&dialog) ||
         dynamic_cast<const wxFontDialogBase*>(&dialog) || dynamic_cast<const wxPrintDialogBase*>(&dialog) ||
         dynamic_cast<const wxPageSetupDialogBase*>(&dialog);
}

#ifdef __WXGTK3__
// The icon of a message box's kind.
const char* MessageIconName(GtkMessageType type) {
  switch (type) {
    case GTK_MESSAGE_WARNING: return "dialog-warning";
    case GTK_MESSAGE_QUESTION: return "dialog-question";
    case GTK_MESSAGE_ERROR: return "dialog-error";
    case GTK_MESSAGE_INFO: return "dialog-information";
    default: return nullptr;
  }
}

// As a message box shows: the icon of its kind, left of its text.
gboolean GiveMessageBoxIcon(GSignalInvocationHint*, guint count, const GValue* params, gpointer) {
  // The hook sees the show signal of all widgets, so anything but a message box leaves at once.
  // Returning TRUE keeps the hook installed; FALSE would remove it after the first call.
  GObject* shown = count > 0 && G_VALUE_HOLDS_OBJECT(&params[0]) ? G_OBJECT(g_value_get_object(&params[0])) : nullptr;
  if (!shown || !GTK_IS_MESSAGE_DIALOG(shown)) return TRUE;
  GtkMessageDialog* box = GTK_MESSAGE_DIALOG(shown);
  // GTK's own boxes (a file chooser's overwrite question) come untitled.
  const gchar* title = gtk_window_get_title(GTK_WINDOW(box));
  if (!title || !*title) gtk_window_set_title(GTK_WINDOW(box), mirvex::UiText(UiLanguage(), "AppTitle").c_str());
  GtkMessageType type = GTK_MESSAGE_OTHER;
  g_object_get(box, "message-type", &type, nullptr);
  const char* icon = MessageIconName(type);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (!icon || gtk_message_dialog_get_image(box)) return TRUE;
  // An image the box already has is kept. A new one must be shown explicitly, since GTK 3 widgets
  // start hidden.
  GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG);
  gtk_widget_show(image);
  gtk_message_dialog_set_image(box, image);
  G_GNUC_END_IGNORE_DEPRECATIONS
  return TRUE;
}
#endif

}  // namespace

DialogPlacementHook::DialogPlacementHook() {
  Register();
#ifdef __WXGTK3__
  if (const guint show = g_signal_lookup("show", GTK_TYPE_WIDGET))
    iconHook_ = g_signal_add_emission_hook(show, 0, GiveMessageBoxIcon, nullptr, nullptr);
#endif
}

DialogPlacementHook::~DialogPlacementHook() {
#ifdef __WXGTK3__
  // iconHook_ is 0 when the signal was not found, and then there is nothing to remove.
  if (iconHook_) g_signal_remove_emission_hook(g_signal_lookup("show", GTK_TYPE_WIDGET), iconHook_);
#endif
  Unregister();
}

void DialogPlacementHook::PlaceInWorkArea(wxTopLevelWindow& window) {
  const wxWindow* parent = window.GetParent() ? wxGetTopLevelParent(window.GetParent()) : nullptr;
  int display = wxDisplay::GetFromWindow(parent ? parent : &window);
  if (display == wxNOT_FOUND) display = 0;
  const wxRect area = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
  if (area.IsEmpty()) return;
  // The size is cut before the position is worked out, so the upper bound given to std::clamp
  // cannot fall below the lower one.
  const wxSize size(std::min(window.GetSize().GetWidth(), area.width),
                    std::min(window.GetSize().GetHeight(), area.height));
  const wxRect around = parent ? parent->GetScreenRect() : area;
  const wxPoint centred(around.x + (around.width - size.GetWidth()) / 2,
                        around.y + (around.height - size.GetHeight()) / 2);
  // With a work area 1920 wide from 0, a parent at 1500 that is 800 wide and a dialog of 600,
  // centring gives 1600 and the clamp 1320, flush with the right edge.
  const wxPoint at(std::clamp(centred.x, area.x, area.GetRight() + 1 - size.GetWidth()),
                   std::clamp(centred.y, area.y, area.GetBottom() + 1 - size.GetHeight()));
  window.SetSize(wxRect(at, size));
}

int DialogPlacementHook::Enter(wxDialog* dialog) {
  if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
      box && (box->GetTitle().empty() || box->GetTitle() == wxMessageBoxCaptionStr))
    box->SetTitle(wxString::FromUTF8(mirvex::UiText(UiLanguage(), "AppTitle")));
  // The toolkit titles its colour dialog in English only.
  if (dynamic_cast<wxColourDialog*>(dialog))
    dialog->SetTitle(wxString::FromUTF8(mirvex::UiText(UiLanguage(), "ColourDialogTitle")));
  if (dialog && !IsNativeDialog(*dialog)) PlaceInWorkArea(*dialog);
  // wxID_NONE lets the dialog run normally; another value would be taken as its result without
  // showing it.
  return wxID_NONE;
}
