// The document's selection commands: point selection on and off, the list
// window of selected points, the list saved as text, the minimum and maximum
// markers and the specified points; and the check of the marker font sizes
// the INI file gave the selection tools.
#include <algorithm>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "core/CGraphDrawCore.h"
#include "files/CIniFile.h"
#include "files/SystemIniSettings.h"
#include "render/SelectMarkerDraw.h"
#include "resources/UiResources.h"
#include "util/StringHelpers.h"
#include "CommandIds.h"
#include "GraphSelectInformationDialog.h"
#include "GraphSelectInputInformationDialog.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "UiLanguage.h"

namespace {

// A save dialog with the state kept under `key`; empty when cancelled. The
// filter is given in its "text|pattern|" form.
std::string AskSavePath(wxWindow* parent, const char* key, const std::string& filter) {
  const CIniFile ini;
  int filterIndex = 1;
  std::string folder;
  ReadFileDialogState(ini, key, false, filterIndex, folder);
  std::string wxFilter = UiTranslate(filter);
  while (!wxFilter.empty() && wxFilter.back() == '|') wxFilter.pop_back();
  wxFileDialog dialog(parent, wxString::FromUTF8(mirvex::UiText(UiLanguage(), "SaveTitle")), wxString::FromUTF8(folder),
                      wxString(), wxString::FromUTF8(wxFilter), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return std::string();
  wxString chosen = dialog.GetPath();
  // GTK may give the folder and the name before it gives the whole path.
  if (chosen.empty() && !dialog.GetFilename().empty())
    chosen = wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
  const std::string path = chosen.utf8_string();
  if (!path.empty()) WriteFileDialogState(ini, key, false, filterIndex, path);
  return path;
}

void SaveErrorBox(wxWindow* parent) {
  wxMessageBox("Save Error", wxString::FromUTF8(mirvex::UiText(UiLanguage(), "AppTitle")), wxOK | wxICON_WARNING,
               parent);
}

}  // namespace

void DropOversizedMarkerFonts(const int (&before)[2], CGraphDrawCore& core) {
  const mirvex::Language language = UiLanguage();
  wxString text;
  for (int t = 0; t < 2; ++t) {
    int32_t& size = core.SelectPoints[t].Template.FontSize;
    if (size <= SelectMarkerDraw::kMaxFontPixels) continue;
    // The text's fields in order: the section, the size read, the limit.
    std::string line = mirvex::UiText(language, "MarkerFontSizeTooLarge");
    const std::string fields[3][2] = {{"%s", "Select" + std::to_string(t + 1)},
                                      {"%d", std::to_string(size)},
                                      {"%d", std::to_string(SelectMarkerDraw::kMaxFontPixels)}};
    for (const auto& field : fields)
      if (const size_t at = line.find(field[0]); at != std::string::npos) line.replace(at, 2, field[1]);
    if (!text.empty()) text += "\n";
    text += wxString::FromUTF8(line);
    size = before[t];
  }
  // The document is being built: the box waits for the event loop.
  if (text.empty() || !wxTheApp) return;
  const wxString caption = wxString::FromUTF8(mirvex::UiText(language, "AppTitle"));
  wxTheApp->CallAfter([text, caption] { wxMessageBox(text, caption, wxOK | wxICON_WARNING); });
}

void CMirvexPlusDoc::RefreshPointListWindow() {
  RefreshPointList();
  if (CMirvexPlusDrawView* view = GetDrawView()) view->Refresh(false);
}

void CMirvexPlusDoc::BindSelectCommands() {
  auto command = [this](int id, auto handler, auto update) { BindCommand(id, handler, update); };
  auto hasData = [this](wxUpdateUIEvent& event) { OnUpdateHasData(event); };

  command(ID_SELECT_INFORMATION_JP, [this](wxCommandEvent&) {
    CMirvexPlusDrawView* view = GetDrawView();
    if (!view) return;
    if (core_.ActiveTool().Kind != CSelectTool::kNone) {
      view->CancelPointSelection();
      return;
    }
    view->MakeCurrent();
    core_.StartPointSelection();
    RefreshPointListWindow();
  }, [this](wxUpdateUIEvent& event) {
    const int kind = core_.ActiveTool().Kind;
    event.Enable(HasData() && (kind == CSelectTool::kNone || kind == CSelectTool::kPointSelect));
    event.Check(HasData() && kind == CSelectTool::kPointSelect);
  });

  command(ID_SELECT_LIST_DISPLAY_JP, [this](wxCommandEvent&) {
    CMirvexPlusDrawView* view = GetDrawView();
    CGraphSelectInformationDialog* list = view ? view->GetPointListDialog() : nullptr;
    if (!list) return;
    if (list->HasWindow()) list->CloseList();
    else list->ShowList(core_, UiLanguage());
  }, [this](wxUpdateUIEvent& event) {
    const CMirvexPlusDrawView* view = GetDrawView();
    event.Enable(HasData());
    event.Check(HasData() && view && view->GetPointListDialog() && view->GetPointListDialog()->HasWindow());
  });

  command(ID_SELECT_LIST_SAVE_JP, [this](wxCommandEvent&) {
    CMirvexPlusDrawView* view = GetDrawView();
    if (!view) return;
    const std::string path = AskSavePath(view, "SaveGraphSelect", "Selection List File (*.csv)|*.csv|");
    if (path.empty()) return;
    if (!core_.SaveSelectionList(ChangeExtension(path, ".csv"))) SaveErrorBox(view);
  }, [this](wxUpdateUIEvent& event) { event.Enable(HasData() && !core_.ActivePointList().Empty()); });

  // The minimum and maximum markers added or removed, the list refreshed;
  // markers refused for a full list say why in one box.
  command(ID_SELECT_MINMAX_ADD_JP, [this](wxCommandEvent&) {
    CMirvexPlusDrawView* view = GetDrawView();
    if (!view) return;
    view->MakeCurrent();
    std::vector<std::string> messages;
    if (!core_.AddMinMaxPoints(&messages) && !messages.empty())
      wxMessageBox(wxString::FromUTF8(messages.front()), wxString::FromUTF8(mirvex::UiText(UiLanguage(), "AppTitle")),
                   wxOK | wxICON_WARNING, view);
    RefreshPointListWindow();
  }, hasData);
  command(ID_SELECT_MINMAX_REMOVE_JP, [this](wxCommandEvent&) {
    CMirvexPlusDrawView* view = GetDrawView();
    if (!view) return;
    view->MakeCurrent();
    core_.RemoveMinMaxPoints();
    RefreshPointListWindow();
  }, hasData);

  command(ID_SELECT_POINT_SAVE_JP, [this](wxCommandEvent&) {
    CMirvexPlusDrawView* view = GetDrawView();
    if (!view || !HasData()) return;
    std::vector<InputInformation> records;
    core_.CollectInputInformation(records);
    std::vector<int64_t> ids;
    for (const SelectPointRecord& r : core_.ActivePointList().Records()) {
      const ShapeDataNode* node = core_.GetDataAt(r.DataIndex);
      if (r.IsMinMax() || !node) continue;
      const std::string id = SelectPointId(node->Data, r);
      if (!id.empty()) ids.push_back(std::stoll(id));
    }
    CGraphSelectInputInformationDialog dialog(view, UiLanguage(), records, ids);
    if (dialog.ShowModal() != wxID_OK) return;
    std::vector<InputInformation> chosen;
    for (const InputInformation& r : dialog.Records)
      if (r.Shown) chosen.push_back(r);
    const std::string path = AskSavePath(view, "SaveGraphSelectInput", "Point Data File (*.csv)|*.csv|");
    if (path.empty()) return;
    // The extension of the file name only: a folder name may hold dots.
    if (!core_.SaveSpecifiedPoints(ChangeExtension(path, ".csv"), chosen, dialog.Ids)) SaveErrorBox(view);
  }, hasData);
}
