#include "MirvexPlusDoc.h"

#include "files/CIniFile.h"
#include "platform/AppDataFolders.h"
#include "util/StringHelpers.h"
#include "ChildFrame.h"
#include "FileListTreeView.h"
#include "MainFrame.h"
#include "MirvexPlusApp.h"
#include "MirvexPlusDrawView.h"
#include "MirvexPlusTabView.h"

wxIMPLEMENT_DYNAMIC_CLASS(CMirvexPlusDoc, wxDocument);

CMirvexPlusDoc::CMirvexPlusDoc() {
  ReadSystemSettings();
  LoadDefaultSettingFile();
  BindCommands();
}

CMirvexPlusDoc::~CMirvexPlusDoc() {
  WriteSystemSettings();
  // The view normally released the graph when the window closed; a document
  // whose window never came up releases what is left here.
  if (CMirvexPlusDrawView* view = GetDrawView()) view->ReleaseGraph();
}

void CMirvexPlusDoc::ExchangeSystemFields(bool intoDocument) {
  auto field = [intoDocument](auto& setting, auto& used) {
    if (intoDocument)
      used = setting;
    else
      setting = used;
  };
  field(system_.ReadAfterScaleResetFlg, core_.ReadAfterScaleResetFlg);
  field(system_.ReReadFileUpdateFlg, Watcher.Enabled);
  field(system_.ReadCsvSettingDataFlg, core_.ReadCsvSettingDataFlg);
  field(system_.WindowSizeChangeFlg, core_.View.WindowSizeChangeFlg);
  field(system_.WindowSizeFitFlg, core_.View.WindowSizeFitFlg);
  field(system_.DeleteAfterScaleResetFlg, core_.DeleteAfterScaleResetFlg);
  field(system_.RunMultiAppFlg, core_.RunMultiAppFlg);
  field(system_.ImageTransparentFlg, core_.ImageTransparentFlg);
  field(system_.MouseRotateType, core_.View.RotationMode);
  field(system_.KeySettingRotateDelta, core_.View.KeyRotationStep);
  field(system_.AnimationType, Animation.Mode);
  field(system_.TimeStep, Animation.Interval);
}

void CMirvexPlusDoc::ReadSystemSettings() {
  const CIniFile ini;
  system_.ReReadFileUpdateFlg = Watcher.Enabled;  // the default when the key is missing
  system_.Read(ini);
  ExchangeSystemFields(true);
  DropOversizedMarkerFonts(system_, core_);
  for (int t = 0; t < 2; ++t) ApplyIniSelectSettings(system_.Select[t], core_.SelectPoints[t]);
  core_.SetLanguage(UiLanguage());
}

void CMirvexPlusDoc::WriteSystemSettings() {
  ExchangeSystemFields(false);
  TakeIniSelectSettings(core_.SelectPoints[0], system_.Select[0]);
  const CIniFile ini;
  system_.Write(ini);
}

bool CMirvexPlusDoc::LoadDefaultSettingFile() {
  const std::string appData = mirvex::UserAppDataFolder();
  if (appData.empty()) return false;
  const std::string folder = appData + "/MirvexPlus";
  mirvex::EnsureFolder(folder);
  core_.DefaultSettingPath = folder + "/DefaultSetting.txt";
  return core_.LoadDefaultGraphSettings();
}

bool CMirvexPlusDoc::OnNewDocument() { return wxDocument::OnNewDocument(); }

bool CMirvexPlusDoc::OnOpenDocument(const wxString& path) {
  CMirvexPlusDrawView* view = GetDrawView();
  if (!view) return false;
  CMirvexPlusApp* app = GetMirvexApp();
  const std::string narrow = app ? CMirvexPlusApp::PathFromWx(path) : path.utf8_string();
  if (app && app->FirstOpenFlg) {
    app->FirstOpenFlg = false;
    std::vector<std::string> rest = app->CommandLineArgs;
    if (!rest.empty()) rest.erase(rest.begin());
    // The template hands over its own form of the path; a relative or
    // linked argument names the same file.
    if (!rest.empty() && CanonicalPath(rest.front()) == CanonicalPath(narrow))
      view->OpenFiles(rest);
    else
      view->OpenFile(narrow);
  } else {
    view->OpenFile(narrow);
  }
  SetFilename(path, true);
  Modify(false);
  return true;
}

bool CMirvexPlusDoc::OnCloseDocument() {
  // The view's lists and context go before the document and its core.
  if (CMirvexPlusDrawView* view = GetDrawView()) view->ReleaseGraph();
  return wxDocument::OnCloseDocument();
}

CMirvexPlusTabView* CMirvexPlusDoc::GetTabView() const {
  for (wxView* view : GetViewsVector())
    if (auto* tab = wxDynamicCast(view, CMirvexPlusTabView)) return tab;
  return nullptr;
}

CMirvexPlusDrawView* CMirvexPlusDoc::GetDrawView() const {
  CMirvexPlusTabView* tab = GetTabView();
  return tab ? tab->GetDrawView() : nullptr;
}

void CMirvexPlusDoc::RefreshFileListView() {
  CMirvexPlusTabView* tab = GetTabView();
  if (!tab) return;
  if (CFileListTreeView* tree = GetFileListTree()) tree->RebuildTree();
  tab->Relayout();
  if (auto* frame = dynamic_cast<CChildFrame*>(tab->GetFrame())) frame->UpdateTitleFromData();
}
