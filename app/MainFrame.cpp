#include "MainFrame.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "MirvexPlusApp.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"

namespace {
const char* const kApplicationTitle = "Mirvex Plus";

enum FileCommand { kFileOpen = wxID_HIGHEST + 978, kFileOpenAdd, kFileReload };

// The draw view of the active document window, or null.
CMirvexPlusDrawView* ActiveDrawView() {
  wxDocManager* manager = wxDocManager::GetDocumentManager();
  auto* doc = manager ? wxDynamicCast(manager->GetCurrentDocument(), CMirvexPlusDoc) : nullptr;
  return doc ? doc->GetDrawView() : nullptr;
}

bool HasData(CMirvexPlusDrawView* view) { return view && view->GetDocument()->GetCore().GetDataCount() > 0; }

}  // namespace

CMainFrame::CMainFrame(wxDocManager* manager)
    : wxDocMDIParentFrame(manager, nullptr, wxID_ANY, kApplicationTitle, wxDefaultPosition, wxSize(1024, 720)) {
  UiTranslator.Language = 1;
  UiTranslator.LoadLocalizationType(UiTranslator.Language);
  UiTranslator.BuildTable();

  // The ribbon comes with the main frame's commands; until then a small menu
  // reaches the commands that exist.
  const bool jp = UiTranslator.Language == 1;
  auto* file = new wxMenu;
  file->Append(wxID_NEW, jp ? wxString::FromUTF8("新規作成(&N)") : wxString("&New"));
  file->Append(kFileOpen, jp ? wxString::FromUTF8("開く") : wxString("Open"));
  file->Append(kFileOpenAdd, jp ? wxString::FromUTF8("追加読み込み") : wxString("Additional File Open"));
  file->Append(kFileReload, jp ? wxString::FromUTF8("再読み込み") : wxString("File Reload"));
  file->Append(wxID_CLOSE, jp ? wxString::FromUTF8("閉じる(&C)") : wxString("&Close"));
  file->AppendSeparator();
  recentMenu_ = new wxMenu;
  file->AppendSubMenu(recentMenu_, jp ? wxString::FromUTF8("最近使ったファイル") : wxString("Recent Files"));
  if (CMirvexPlusApp* app = GetMirvexApp(); app && app->GetRecentFiles()) {
    app->GetRecentFiles()->UseMenu(recentMenu_);
    app->GetRecentFiles()->AddFilesToMenu(recentMenu_);
  }
  Bind(wxEVT_MENU, &CMainFrame::OnRecentFile, this, CMirvexPlusApp::kRecentFileBaseId,
       CMirvexPlusApp::kRecentFileBaseId + static_cast<int>(CMirvexPlusApp::kRecentFileCount) - 1);
  file->AppendSeparator();
  file->Append(wxID_EXIT, jp ? wxString::FromUTF8("終了(&X)") : wxString("E&xit"));
  auto* help = new wxMenu;
  help->Append(wxID_ABOUT, jp ? wxString::FromUTF8("バージョン情報(&A)") : wxString("&About"));
  auto* bar = new wxMenuBar;
  bar->Append(file, jp ? wxString::FromUTF8("ファイル(&F)") : wxString("&File"));
  bar->Append(help, jp ? wxString::FromUTF8("ヘルプ(&H)") : wxString("&Help"));
  SetMenuBar(bar);
  Bind(wxEVT_MENU, [](wxCommandEvent&) {
    if (CMirvexPlusDrawView* view = ActiveDrawView()) view->ShowOpenFileDialog(1);
  }, kFileOpen);
  Bind(wxEVT_MENU, [](wxCommandEvent&) {
    CMirvexPlusDrawView* view = ActiveDrawView();
    if (HasData(view)) view->ShowOpenFileDialog(0);
  }, kFileOpenAdd);
  Bind(wxEVT_MENU, [](wxCommandEvent&) {
    CMirvexPlusDrawView* view = ActiveDrawView();
    if (!HasData(view)) return;
    view->ReloadDataFiles();
    view->RebuildGraph();
    view->CancelPointSelection();
    view->RestartTimer();
  }, kFileReload);
  CreateStatusBar();
}

CMainFrame::~CMainFrame() {
  if (CMirvexPlusApp* app = GetMirvexApp(); app && app->GetRecentFiles()) app->GetRecentFiles()->RemoveMenu(recentMenu_);
}

void CMainFrame::OnRecentFile(wxCommandEvent& event) {
  CMirvexPlusApp* app = GetMirvexApp();
  wxFileHistory* files = app ? app->GetRecentFiles() : nullptr;
  if (!files || event.GetId() < files->GetBaseId()) return;
  const size_t index = static_cast<size_t>(event.GetId() - files->GetBaseId());
  if (index >= files->GetCount()) return;
  const wxString path = files->GetHistoryFile(index);
  if (!wxFileName::FileExists(path)) {
    app->RemoveFromRecentFileList(index);
    const bool jp = UiTranslator.Language == 1;
    const wxString text = jp ? wxString::FromUTF8("ファイルが見つかりません。最近使ったファイルの一覧から削除しました。\n")
                             : wxString("The file was not found and has been removed from the recent-file list.\n");
    wxMessageBox(text + path, wxMessageBoxCaptionStr, wxOK | wxICON_WARNING);
    return;
  }
  CMirvexPlusDrawView* view = ActiveDrawView();
  if (!view) {
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    auto* doc = manager ? wxDynamicCast(manager->CreateDocument(wxString(), wxDOC_NEW), CMirvexPlusDoc) : nullptr;
    view = doc ? doc->GetDrawView() : nullptr;
  }
  if (view) view->OpenRecentFile(path.utf8_string());
}

void CMainFrame::OnCopyData(const LinkCopyData* copyData) {
  if (CMirvexPlusDrawView* view = ActiveDrawView()) view->OnLinkData(copyData);
}

int CMainFrame::SettingsColumnWidth() {
  const wxSize ppi = wxGetDisplayPPI();
  const int dpi = ppi.GetHeight() > 0 ? ppi.GetHeight() : 96;
  return static_cast<int>(dpi * 225.5 / 96.0);
}

CMainFrame* GetMainFrame() {
  return wxTheApp ? dynamic_cast<CMainFrame*>(wxTheApp->GetTopWindow()) : nullptr;
}
