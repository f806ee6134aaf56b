#include "MirvexPlusDoc.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include "files/CIniFile.h"
#include "platform/AppDataFolders.h"
#include "platform/ProcessMemory.h"
#include "util/StringHelpers.h"
#include "ChildFrame.h"
#include "FileListTreeView.h"
#include "MainFrame.h"
#include "MirvexPlusApp.h"
#include "MirvexPlusDrawView.h"
#include "MirvexPlusTabView.h"
#include "UiLanguage.h"

wxIMPLEMENT_DYNAMIC_CLASS(CMirvexPlusDoc, wxDocument);

CMirvexPlusDoc::CMirvexPlusDoc() {
  ReadSystemSettings();
  LoadDefaultSettingFile();
  UpdateAnimationRibbon();
  BindCommands();
}

namespace {

// The failure of the last close's write of the system settings: windows
// closing one after another on a full disk say it once.
std::string gCloseWriteFailure;

}  // namespace

CMirvexPlusDoc::~CMirvexPlusDoc() {
  // A document whose window never came up writes here, without a window to
  // tell.
  std::string ignored;
  if (!systemWritten_) WriteSystemSettings(ignored);
  // The view normally released the graph when the window closed; a document
  // whose window never came up releases what is left here.
  if (CMirvexPlusDrawView* view = GetDrawView()) view->ReleaseGraph();
  // The graph's memory goes back to the system once the document is gone.
  if (wxTheApp) wxTheApp->CallAfter([] { mirvex::ReturnFreeMemory(); });
}

SystemSettingTargets CMirvexPlusDoc::SystemTargets() {
  SystemSettingTargets targets;
  targets.Core = &core_;
  targets.FileWatchFlg = &Watcher.Enabled;
  targets.Animation = &Animation;
  return targets;
}

void CMirvexPlusDoc::ReadSystemSettings() {
  SystemSettingTargets targets = SystemTargets();
  const int fontSizes[2] = {core_.SelectPoints[0].Template.FontSize, core_.SelectPoints[1].Template.FontSize};
  SystemIniSettings().Read(CIniFile(), SystemSettingKeys(), targets);
  DropOversizedMarkerFonts(fontSizes, core_);
  core_.SetLanguage(UiLanguage());
}

bool CMirvexPlusDoc::WriteSystemSettings(std::string& message) {
  return ::WriteSystemSettings(SystemTargets(), message);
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
  CMirvexPlusApp* app = App();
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
  systemWritten_ = true;
  std::string message;
  if (WriteSystemSettings(message)) {
    gCloseWriteFailure.clear();
  } else if (message != gCloseWriteFailure) {
    gCloseWriteFailure = message;
    wxMessageBox(wxString::FromUTF8(message), wxMessageBoxCaptionStr, wxOK | wxICON_WARNING);
  }
  // The view's lists and context go before the document and its core.
  if (CMirvexPlusDrawView* view = GetDrawView()) view->ReleaseGraph();
  return wxDocument::OnCloseDocument();
}

CMirvexPlusTabView* CMirvexPlusDoc::GetTabView() const {
  for (wxView* view : GetViewsVector())
    if (auto* tab = wxDynamicCast(view, CMirvexPlusTabView)) return tab;
  return nullptr;
}

CMainFrame* CMirvexPlusDoc::MainFrame() const {
  const CMirvexPlusTabView* tab = GetTabView();
  const auto* frame = tab ? dynamic_cast<const CChildFrame*>(tab->GetFrame()) : nullptr;
  return frame ? frame->MainFrame() : nullptr;
}

CMirvexPlusApp* CMirvexPlusDoc::App() const {
  CMainFrame* frame = MainFrame();
  return frame ? &frame->App() : nullptr;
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
