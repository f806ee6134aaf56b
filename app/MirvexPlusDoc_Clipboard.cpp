// The clipboard commands of a graph window: a pasted table read as a data
// set (replacing the graph's or added) and the picture copied.
#include <wx/msgdlg.h>

#include "CommandIds.h"
#include "GraphClipboard.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "MirvexPlusTabView.h"

namespace {

void Warn(const char* text) { wxMessageBox(text, wxMessageBoxCaptionStr, wxOK | wxICON_WARNING); }

}  // namespace

void CMirvexPlusDoc::BindClipboardCommands() {
  auto hasData = [this](wxUpdateUIEvent& event) { OnUpdateHasData(event); };
  BindCommand(ID_CLIPBOARD_READ_JP, [this](wxCommandEvent&) { ReadClipboardCommand(1); },
              [](wxUpdateUIEvent& event) { event.Enable(true); });
  BindCommand(ID_CLIPBOARD_READ_ADD_JP, [this](wxCommandEvent&) { ReadClipboardCommand(0); }, hasData);
  BindCommand(ID_COPY_IMAGE_JP, [this](wxCommandEvent&) { CopyImageCommand(); }, hasData);
}

void CMirvexPlusDoc::ReadClipboardCommand(int mode) {
  // The read is a command of the view: rebuilt and refreshed whatever the
  // result, "Clipboard Error" when it failed without a reason.
  if (CMirvexPlusDrawView* view = GetDrawView()) view->ReadClipboardData(mode);
}

void CMirvexPlusDoc::CopyImageCommand() {
  CMirvexPlusDrawView* view = GetDrawView();
  if (!view) return;
  if (!CopyGraphImageToClipboard(*view, core_)) Warn("Copy Error");
}
