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

namespace {

// GTK's own dialogs (messages, files, folders, colours, fonts, printing)
// are placed by GTK and the window manager.
bool IsNativeDialog(const wxDialog& dialog) {
  return dynamic_cast<const wxMessageDialogBase*>(&dialog) || dynamic_cast<const wxFileDialogBase*>(&dialog) ||
         dynamic_cast<const wxDirDialogBase*>(&dialog) || dynamic_cast<const wxColourDialog*>(&dialog) ||
         dynamic_cast<const wxFontDialogBase*>(&dialog) || dynamic_cast<const wxPrintDialogBase*>(&dialog) ||
         dynamic_cast<const wxPageSetupDialogBase*>(&dialog);
}

}  // namespace

void DialogPlacementHook::PlaceInWorkArea(wxTopLevelWindow& window) {
  const wxWindow* parent = window.GetParent() ? wxGetTopLevelParent(window.GetParent()) : nullptr;
  int display = wxDisplay::GetFromWindow(parent ? parent : &window);
  if (display == wxNOT_FOUND) display = 0;
  const wxRect area = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
  if (area.IsEmpty()) return;
  const wxSize size(std::min(window.GetSize().GetWidth(), area.width),
                    std::min(window.GetSize().GetHeight(), area.height));
  const wxRect around = parent ? parent->GetScreenRect() : area;
  const wxPoint centred(around.x + (around.width - size.GetWidth()) / 2,
                        around.y + (around.height - size.GetHeight()) / 2);
  const wxPoint at(std::clamp(centred.x, area.x, area.GetRight() + 1 - size.GetWidth()),
                   std::clamp(centred.y, area.y, area.GetBottom() + 1 - size.GetHeight()));
  window.SetSize(wxRect(at, size));
}

int DialogPlacementHook::Enter(wxDialog* dialog) {
  if (dialog && !IsNativeDialog(*dialog)) PlaceInWorkArea(*dialog);
  return wxID_NONE;
}
