// The document's file commands: initialise, re-read, save one data set, save
// the picture, open and save settings files, save and reset the default
// settings, save the whole graph, and open the product's web page. Every
// dialog goes through the prompts (FileDialogState.h) and keeps its state
// under its key; a failure says "Save Error" or "Open Error" with the reason
// the core gave.

#include <algorithm>

#include "core/CGraphDrawCore.h"
#include "import/FileFormats.h"
#include "util/StringHelpers.h"
#include "CommandEnvelope.h"
#include "CommandIds.h"
#include "FileDialogState.h"
#include "GraphSelectInformationDialog.h"
#include "MirvexPlusApp.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "MirvexPlusTabView.h"
#include "UiLanguage.h"

namespace {

// Asked for at each use rather than kept, so whichever prompts are current at that moment answer.
DocumentPrompts& Prompts() { return DocumentPrompts::Current(); }

// "Save Error", the file, then the reasons, a line each.
std::string SaveErrorText(const std::string& path, const std::vector<std::string>& reasons) {
  // The first two lines are there even when no reason came: a failure with one reason gives three
  // lines, one with none gives two.
  std::string text = "Save Error\n" + path;
  for (const std::string& reason : reasons) text += "\n" + reason;
  return text;
}

}  // namespace

// An entry's update handler decides when it is enabled. The bool results of the dialog methods are
// dropped here, since a menu command has nobody to hand them to.
void CMirvexPlusDoc::BindFileCommands() {
  auto command = [this](int id, auto handler, auto update) { BindCommand(id, handler, update); };
  auto hasData = [this](wxUpdateUIEvent& event) { OnUpdateHasData(event); };
  auto always = [](wxUpdateUIEvent& event) { event.Enable(true); };
  command(ID_FILE_INITIALIZE_JP, [this](wxCommandEvent&) { InitializeGraph(); }, hasData);
  command(ID_FILE_RELOAD_JP, [this](wxCommandEvent&) { ReloadDataFiles(); }, hasData);
  command(ID_FILE_SAVE_SHAPE_DATA, [this](wxCommandEvent&) { SaveShapeData(); }, hasData);
  command(ID_FILE_SAVE_IMAGE_JP, [this](wxCommandEvent&) { SaveImage(); }, hasData);
  // Enabled without data too: OpenSettingFileDialog then opens the chosen files through the view's
  // file list instead of applying them to a data set.
  command(ID_SETTING_FILE_OPEN_JP, [this](wxCommandEvent&) { OpenSettingFileDialog(); }, always);
  command(ID_SETTING_FILE_SAVE_JP, [this](wxCommandEvent&) { SaveSettingFileDialog(); }, hasData);
  command(ID_DEFAULT_SETTING_SAVE_JP, [this](wxCommandEvent&) { SaveDefaultSettings(); }, hasData);
  command(ID_DEFAULT_SETTING_RESET_JP, [this](wxCommandEvent&) { ResetDefaultSettings(); }, hasData);
  command(ID_FILE_SAVE_JP, [this](wxCommandEvent&) { SaveAllDialog(); }, hasData);
  command(ID_OPEN_WEB_PAGE, [this](wxCommandEvent&) { OpenWebPage(); }, always);
}

// Returns the position in the list shown, negative when cancelled. With the "[All Graph]" entry in
// front every data set moves up by one, so such callers subtract 1: choice 0 becomes -1 (all
// graphs), choice 3 becomes data index 2. Without it the answer is the data index itself.
int CMirvexPlusDoc::ChooseDataSet(const std::string& caption, bool withAllGraphs) {
  std::vector<std::string> names;
  core_.GetDataNames(names);
  if (withAllGraphs) names.insert(names.begin(), UiTranslate("[All Graph]"));
  return Prompts().SelectGraph(GetDrawView(), caption, names);
}

void CMirvexPlusDoc::RemoveSettingTabs() {
  if (CMirvexPlusTabView* tab = GetTabView()) tab->RemoveSettingTabs();
}

// Does nothing visible unless the list window is open: the view fills the list only when it has a
// window.
void CMirvexPlusDoc::RefreshPointList() {
  if (CMirvexPlusDrawView* view = GetDrawView()) view->RefreshPointList();
}

void CMirvexPlusDoc::InitializeGraph() {
  CMirvexPlusDrawView* view = GetDrawView();
  // The view is checked here because the envelope below takes it by reference.
  if (!Prompts().AskYesNo(view, UiTranslate("Are you sure you want to initialize?")) || !view) return;
  // The release runs inside the envelope because a paint that arrives while a command runs on this
  // view shows the kept picture instead of drawing a graph that is half released.
  CommandEnvelope::Run(*view, kCommandStopAnimation | kCommandRefreshTree, [&](CGraphDrawCore& core, std::vector<std::string>&) {
    core.ReleaseAll();
    RemoveSettingTabs();
    view->CancelPointSelection();
    return true;
  });
}

bool CMirvexPlusDoc::ReloadDataFiles() {
  // Setting pages are opened for a data or group index, so they go before the data behind those
  // indexes is read again. They are gone even when there is no view and nothing is read.
  RemoveSettingTabs();
  CMirvexPlusDrawView* view = GetDrawView();
  if (!view) return false;
  // The view rebuilds, ends the point selection, restarts its timer and
  // says why a file failed, whatever the result.
  return view->ReloadDataFiles();
}

void CMirvexPlusDoc::SaveShapeData() {
  int index = 0;
  // The same caption in both languages.
  if (core_.GetDataCount() >= 2 && (index = ChooseDataSet("グラフの保存", false)) < 0) return;
  SaveShapeDataDialog(index);
}

namespace {

// The extension of the entry a save dialog starts at.
std::string SaveStartExtension(const FileDialogRequest& request, const std::vector<std::string>& extensions) {
  // The kept filter index counts from 1 and the vector from 0: index 3 gives entry 2, the third
  // extension. The lower bound of 1 keeps a stored 0 or negative number from wrapping to a huge
  // size_t; a number past the end falls back to the first extension.
  const size_t entry = static_cast<size_t>(std::max(1, LoadFileDialogState(request).FilterIndex) - 1);
  return entry < extensions.size() ? extensions[entry] : extensions.empty() ? std::string() : extensions[0];
}

}  // namespace

bool CMirvexPlusDoc::SaveShapeDataDialog(int dataIndex) {
  RemoveSettingTabs();
  const ShapeDataNode* node = core_.GetDataAt(dataIndex);
  // A missing node or one without meshes ends here without a dialog or a message; the caller only
  // sees false.
  if (!node || node->Data.Model.Meshes.Count() == 0) return false;
  CMirvexPlusDrawView* view = GetDrawView();
  FileDialogRequest request;
  request.Key = "SaveShapeData";
  request.Title = UiTranslate("Save");
  // The points are always written; the mesh formats need elements of two
  // or more nodes. The entries keep their numbers either way.
  std::vector<std::string> extensions;
  SaveDialogEntries({FileFormatId::Table, FileFormatId::Points, FileFormatId::Stl, FileFormatId::Dxf,
                     FileFormatId::Obj},
                    request.Filter, extensions);
  // The filter holds two strings per entry, a text and a pattern, so 4 strings leave the table and
  // the points.
  if (node->Data.Model.Meshes.CountMultiNodeElements() == 0) request.Filter.resize(4);
  // Clipboard data has no file to take a name or folder from. Otherwise a file part.stl suggests
  // part.csv in its own folder.
  if (!node->Data.FromClipboardFlg) {
    request.DefaultName = ChangeExtension(GetFileTitle(node->Data.GetFilePath()), ".csv");
    request.DefaultFolder = GetFolderPath(node->Data.GetFilePath());
  }
  // The entry number is not passed on, so the extension of the path is all that tells the core
  // which format was chosen.
  const bool saved = RunSaveDialog(view, request, extensions,
                                   [&](const std::string& path, int, std::vector<std::string>& reasons) {
                                     return core_.SaveShapeDataFile(dataIndex, path, true, &reasons);
                                   });
  // The file list follows a successful save only, the point list also a cancelled or failed one.
  if (saved) RefreshFileListView();
  RefreshPointList();
  return saved;
}

void CMirvexPlusDoc::SaveImage() {
  CMirvexPlusDrawView* view = GetDrawView();
  FileDialogRequest request;
  request.Key = "SaveImage";
  request.Title = UiTranslate("Save Image");
  std::vector<std::string> extensions;
  SaveDialogEntries({FileFormatId::Png, FileFormatId::Jpeg, FileFormatId::Gif, FileFormatId::Bmp, FileFormatId::Tiff},
                    request.Filter, extensions);
  // Needs the key and the extensions set above: the start extension is looked up from the state
  // kept under that key.
  SuggestSaveName(request, SaveNameSource(core_), SaveStartExtension(request, extensions));
  RunSaveDialog(view, request, extensions,
                [view](const std::string& path, int, std::vector<std::string>& reasons) {
                  if (view) return view->SaveImageFile(path, &reasons);
                  // Without a view there is no picture to write, and the path stands in as the
                  // reason for the error text.
                  reasons.push_back(path);
                  return false;
                });
}

// A dataIndex of -1 stands for all graphs, as the dialog below passes it.
bool CMirvexPlusDoc::OpenSettingFile(int dataIndex, const std::string& path) {
  CMirvexPlusDrawView* view = GetDrawView();
  if (!view) return false;
  return view->OpenSettingFile(dataIndex, path);
}

bool CMirvexPlusDoc::OpenSettingFileDialog() {
  CMirvexPlusDrawView* view = GetDrawView();
  FileDialogRequest request;
  request.Key = "Setting";
  request.Save = false;
  // The open and save dialogs share the key "Setting" but not their entries, one here and two
  // there, so an entry number kept by one would not fit the other.
  request.WithFilterIndex = false;
  request.Title = UiTranslate("Open");
  request.Filter = {"Setting File (*.MirvexSetting;*txt)", "*.MirvexSetting;*txt"};
  if (HasData()) {
    const int choice = ChooseDataSet(UiTranslate("Open Settings File"), true);
    if (choice < 0) return false;
    const FileDialogAnswer answer = ShowFileDialog(view, request);
    // Comes before the check of the answer, so a cancelled dialog passes through here too.
    SaveFileDialogState(request, answer.FilterIndex, answer.Path());
    if (!answer.Ok || answer.Path().empty()) return false;
    // A failure says why in the view's one box.
    return OpenSettingFile(choice - 1, answer.Path());
  }
  // Without data there is no data set to choose, and several files may be opened at once.
  request.Multiple = true;
  const FileDialogAnswer answer = ShowFileDialog(view, request);
  SaveFileDialogState(request, answer.FilterIndex, answer.Path());
  if (!answer.Ok || answer.Paths.empty()) return false;
  if (!view) return true;
  Animation.Stop();
  return view->OpenFileList(answer.Paths);
}

void CMirvexPlusDoc::SaveSettingFileDialog() {
  CMirvexPlusDrawView* view = GetDrawView();
  FileDialogRequest request;
  request.Key = "Setting";
  request.Title = UiTranslate("Save");
  request.Filter = {"Setting Binary File (*.MirvexSetting)", "*.MirvexSetting", "Setting Ascii File (*.txt)",
                    "*.txt"};
  int index = 0;
  if (HasData()) {
    const int choice = ChooseDataSet(UiTranslate("Save Settings File"), true);
    if (choice < 0) return;
    // Undoes the shift of the "[All Graph]" entry; -1 saves for all graphs.
    index = choice - 1;
  }
  // The extensions must stay in the order of the filter's entries. The core gets only the path, so
  // .MirvexSetting or .txt is what separates binary from text.
  RunSaveDialog(view, request, {".MirvexSetting", ".txt"},
                [&](const std::string& path, int, std::vector<std::string>& reasons) {
                  return core_.SaveSettingFile(index, path, &reasons);
                });
}

void CMirvexPlusDoc::SaveDefaultSettings() {
  CMirvexPlusDrawView* view = GetDrawView();
  int index = 0;
  // The list has no "[All Graph]" entry here, so the answer is used as the data index without
  // subtracting 1.
  if (core_.GetDataCount() >= 2 && (index = ChooseDataSet(UiTranslate("Save Default Settings"), false)) < 0) return;
  // The confirmation only for defaults that were really written and read.
  std::vector<std::string> reasons;
  if (core_.SaveDefaultSettingFile(index, &reasons))
    Prompts().Inform(
        view, UiTranslate("Made the current settings the default settings for the next startup and file loading."));
  else
    Prompts().Warn(view, SaveErrorText(core_.DefaultSettingPath, reasons));
}

// Takes no data index, unlike the save: there is one default settings file, and the error text
// names its path because no dialog supplied one.
void CMirvexPlusDoc::ResetDefaultSettings() {
  CMirvexPlusDrawView* view = GetDrawView();
  std::vector<std::string> reasons;
  if (core_.ResetDefaultSettingFile(&reasons))
    Prompts().Inform(view, UiTranslate("Reset Default Settings."));
  else
    Prompts().Warn(view, SaveErrorText(core_.DefaultSettingPath, reasons));
}

void CMirvexPlusDoc::OpenWebPage() {
  // The program's own address, never one made from outside input.
  if (!OpenProductPage()) Prompts().Warn(GetDrawView(), "Download Error");
}

bool CMirvexPlusDoc::SaveAllDialog() {
  RemoveSettingTabs();
  CMirvexPlusDrawView* view = GetDrawView();
  // One data set without elements of two or more nodes is enough to withdraw the mesh formats,
  // since the whole graph goes into one file: a mesh beside a point cloud gives false. Missing
  // nodes are passed over.
  bool meshes = true;
  for (int i = 0; i < core_.GetDataCount(); ++i)
    if (const ShapeDataNode* node = core_.GetDataAt(i); node && node->Data.Model.Meshes.CountMultiNodeElements() == 0)
      meshes = false;
  FileDialogRequest request;
  request.Key = "SaveGraphAll";
  request.Title = UiTranslate("Save");
  // The document in its two forms, then the formats of the data.
  request.Filter = {"Mirvex Ascii File (*.Mirvex)", "*.Mirvex", "Mirvex Binary File (*.Mirvex)", "*.Mirvex"};
  std::vector<std::string> extensions = {".Mirvex", ".Mirvex"};
  SaveDialogEntries({FileFormatId::Points, FileFormatId::Stl, FileFormatId::Dxf, FileFormatId::Obj}, request.Filter,
                    extensions);
  // Three entries of two strings each remain: the two document forms and the points.
  if (!meshes) request.Filter.resize(6);
  SuggestSaveName(request, SaveNameSource(core_), SaveStartExtension(request, extensions));
  // RunSaveDialog returns only success, so the callback keeps the path for the recent file list.
  std::string written;
  const bool saved = RunSaveDialog(view, request, extensions,
                                   [&](const std::string& path, int filterIndex, std::vector<std::string>& reasons) {
                                     written = path;
                                     // Both document forms end in .Mirvex, so the extension cannot
                                     // tell them apart: entry 1 is Ascii, entry 2 binary. For the
                                     // later entries the flag is false.
                                     return core_.SaveGraphFile(path, filterIndex == 2, &reasons);
                                   });
  if (saved) {
    RefreshFileListView();
    if (CMirvexPlusApp* app = App()) app->AddToRecentFileList(written);
  }
  RefreshPointList();
  return saved;
}
