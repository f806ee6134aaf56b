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

void CMirvexPlusDoc::BindCommandPair(int id, const std::function<void(wxCommandEvent&)>& handler,
                                     const std::function<void(wxUpdateUIEvent&)>& update) {
  for (int twin : CommandTwins(id)) {
    Bind(wxEVT_MENU, handler, twin);
    Bind(wxEVT_UPDATE_UI, update, twin);
  }
}

void CMirvexPlusDoc::BindClipboardCommands() {
  auto hasData = [this](wxUpdateUIEvent& event) { OnUpdateHasData(event); };
  BindCommandPair(ID_CLIPBOARD_READ_JP, [this](wxCommandEvent&) { ReadClipboardCommand(1); },
                  [](wxUpdateUIEvent& event) { event.Enable(true); });
  BindCommandPair(ID_CLIPBOARD_READ_ADD_JP, [this](wxCommandEvent&) { ReadClipboardCommand(0); }, hasData);
  BindCommandPair(ID_COPY_IMAGE_JP, [this](wxCommandEvent&) { CopyImageCommand(); }, hasData);
}

void CMirvexPlusDoc::ReadClipboardCommand(int mode) {
  CMirvexPlusDrawView* view = GetDrawView();
  if (!view) return;
  // The envelope of the read restarts the timer, also after a failure.
  if (!view->ReadClipboardData(mode)) Warn("Clipboard Error");
  view->RebuildGraph();
  if (CMirvexPlusTabView* tab = GetTabView()) tab->RemoveSettingTabs();
  view->CancelPointSelection();
  RefreshFileListView();
}

void CMirvexPlusDoc::CopyImageCommand() {
  CMirvexPlusDrawView* view = GetDrawView();
  if (!view) return;
  if (!CopyGraphImageToClipboard(*view, core_)) Warn("Copy Error");
}
