#include "MirvexPlusApp.h"

#include <cstdio>
#include <exception>
#include <new>

#include <wx/dialog.h>
#include <wx/docview.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/hyperlink.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/snglinst.h>
#include <wx/stattext.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "files/CIniFile.h"
#include "platform/AppDataFolders.h"
#include "platform/LaunchEnvironment.h"
#include "resources/UiResources.h"
#include "ChildFrame.h"
#include "CommandEnvelope.h"
#include "CommandIds.h"
#include "DialogPlacement.h"
#include "GraphClipboard.h"
#include "LinkRequestWatcher.h"
#include "MainFrame.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusTabView.h"
#include "ProgramRenderer.h"
#include "UiLanguage.h"

const char* const kApplicationTitleText = "Mirvex Plus ver.1.78";
const char* const kProductPageAddress = "https://mirvexplus.example/";

namespace {

const char* const kRecentFileGroup = "/RecentFileList";

// The GUI's own state: "Mirvex Plus.conf" in the user's application-data
// folder.
wxFileConfig* CreateGuiState() {
  const std::string folder = mirvex::UserAppDataFolder();
  wxString local;
  if (!folder.empty() && mirvex::EnsureFolder(folder)) local = wxString::FromUTF8(folder + "/Mirvex Plus.conf");
  return new wxFileConfig("Mirvex Plus", wxEmptyString, local, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
}

// The About dialog in the UI language.
class CAboutDlg : public wxDialog {
 public:
  CAboutDlg() : wxDialog(nullptr, wxID_ANY, UiText("AboutCaption")) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this);
    box->Add(new wxStaticText(this, wxID_ANY, UiText("AboutVersion"), wxDefaultPosition, wxDefaultSize,
                              wxALIGN_CENTRE_HORIZONTAL),
             0, wxEXPAND | wxALL, 8);
    box->Add(new wxStaticText(this, wxID_ANY, UiText("AboutNotice"), wxDefaultPosition,
                              wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL),
             0, wxEXPAND | wxALL, 8);
    auto* link = new wxHyperlinkCtrl(this, 1028, kProductPageAddress, kProductPageAddress);
    link->Bind(wxEVT_HYPERLINK, &CAboutDlg::OnLinkClick, this);
    box->Add(link, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 8);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(box, 1, wxEXPAND | wxALL, 8);
    top->Add(CreateButtonSizer(wxOK), 0, wxALIGN_CENTRE_HORIZONTAL | wxBOTTOM, 8);
    SetSizerAndFit(top);
  }

 private:
  void OnLinkClick(wxHyperlinkEvent&) {
    if (!OpenProductPage()) wxMessageBox(UiText("LinkError"), wxMessageBoxCaptionStr, wxOK | wxICON_WARNING);
  }
};

// The toolkit's own texts (the print preview's page counter and buttons, the
// tab row's tooltips, ...) in `language`, from its standard catalog; only the
// catalog is chosen, the C locale of numbers stays.
void FollowLanguageInWxTexts(mirvex::Language language) {
  wxTranslations* translations = nullptr;
  if (language == mirvex::Language::Japanese) {
    translations = new wxTranslations;
    translations->SetLanguage("ja");
    translations->AddStdCatalog();
  }
  wxTranslations::Set(translations);
}

}  // namespace

bool OpenProductPage() {
  // The caller says what failed, in one box.
  wxLogNull quiet;
  const mirvex::UserLanguageEnvironment user;
  return wxLaunchDefaultBrowser(kProductPageAddress);
}

CMirvexPlusApp::CMirvexPlusApp() = default;
CMirvexPlusApp::~CMirvexPlusApp() = default;

CMirvexPlusApp* GetMirvexApp() { return dynamic_cast<CMirvexPlusApp*>(wxTheApp); }

bool CMirvexPlusApp::OnInit() {
  SetAppName("Mirvex Plus");
  // Before the main frame sets the program's own, for what it launches.
  mirvex::KeepUserLanguageEnvironment();
  ProgramRenderer::Install();
  const CIniFile ini;
  if (!ini.GetBool("System", "RunMultiAppFlg", true)) {
    // The lock lives beside the INI file, in the user's own settings folder.
    std::string folder = ini.GetPath();
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    if (!folder.empty()) mirvex::EnsureFolder(folder);
    singleInstance_ = std::make_unique<wxSingleInstanceChecker>();
    if (!singleInstance_->Create(kApplicationTitleText, wxString::FromUTF8(folder)) ||
        singleInstance_->IsAnotherRunning()) {
      singleInstance_.reset();
      return false;
    }
  }

  delete wxConfigBase::Set(CreateGuiState());
  recentFiles_ = std::make_unique<RecentFileHistory>(kRecentFileCount, kRecentFileBaseId);
  wxConfigBase* state = wxConfigBase::Get(false);
  state->SetPath(kRecentFileGroup);
  recentFiles_->Load(*state);
  state->SetPath("/");

  docManager_ = new wxDocManager;
  // The filter "*" lets a path of any kind open a window (files open by the
  // view's classification, not by the template).
  new wxDocTemplate(docManager_, "MirvexPlus", "*", "", "", "MirvexPlus.Document", "MirvexPlus.Document",
                    CLASSINFO(CMirvexPlusDoc), CLASSINFO(CMirvexPlusTabView));

  dialogPlacement_ = std::make_unique<DialogPlacementHook>();
  boxWatch_ = std::make_unique<ModalBoxWatch>();
  auto* frame = new CMainFrame(*this, docManager_);
  frame_ = frame;
  SetTopWindow(frame);
  FollowLanguageInWxTexts(UiLanguage());
  Bind(wxEVT_MENU, &CMirvexPlusApp::OnAbout, this, ID_APP_ABOUT);
  for (int id : {ID_FILE_NEW_JP, ID_FILE_NEW_EN, ID_FILE_NEW_FRAME})
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { NewDocumentWindow(); }, id);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ExitProgram(); }, ID_APP_EXIT);

  InstallGraphClipboard();
  StoreCommandLineArgs();
  // No file: one new, empty window; files: the first is opened through the
  // template and its document hands all of them to its view.
  if (CommandLineArgs.size() < 2) {
    if (!NewDocumentWindow()) return false;
  } else if (!docManager_->CreateDocument(PathToWx(CommandLineArgs[1]), 0)) {
    return false;
  }
  frame->Show();
  StartLink();
  return true;
}

int CMirvexPlusApp::OnExit() {
  link_.reset();
  if (docManager_) {
    docManager_->CloseDocuments(true);
    delete docManager_;
    docManager_ = nullptr;
  }
  singleInstance_.reset();
  dialogPlacement_.reset();
  boxWatch_.reset();
  {
    // The GUI's own state is kept where it can be: on a full disk its last
    // write fails without a word of the toolkit's (whose log would show a
    // box after the application went).
    wxLogNull quiet;
    delete wxConfigBase::Set(nullptr);
  }
  return wxApp::OnExit();
}

void CMirvexPlusApp::StartLink() {
  if (!frame_) return;
  link_ = std::make_unique<LinkRequestWatcher>(*frame_);
  std::string reason;
  if (link_->Start(reason)) return;
  link_.reset();
  // No box at start-up: the program works without the link.
  const std::string text = mirvex::UiText(frame_->UiTranslator.Language, "LinkUnavailable", {reason});
  std::fprintf(stderr, "%s\n", text.c_str());
  frame_->SetStatusText(wxString::FromUTF8(text));
}

void CMirvexPlusApp::AddToRecentFileList(const std::string& path) {
  if (!recentFiles_ || path.empty()) return;
  wxFileName name(wxString::FromUTF8(path));
  name.MakeAbsolute();
  recentFiles_->AddFileToHistory(name.GetFullPath());
  SaveRecentFileList();
}

void CMirvexPlusApp::RemoveFromRecentFileList(size_t index) {
  if (!recentFiles_ || index >= recentFiles_->GetCount()) return;
  recentFiles_->RemoveFileFromHistory(index);
  SaveRecentFileList();
}

void CMirvexPlusApp::RemoveFromRecentFileList(const std::string& path) {
  if (!recentFiles_) return;
  const wxString wanted = wxString::FromUTF8(path);
  for (size_t i = 0; i < recentFiles_->GetCount(); ++i)
    if (recentFiles_->GetHistoryFile(i) == wanted) return RemoveFromRecentFileList(i);
}

CMirvexPlusDoc* CMirvexPlusApp::NewDocumentWindow() {
  return docManager_ ? wxDynamicCast(docManager_->CreateDocument(wxString(), wxDOC_NEW), CMirvexPlusDoc) : nullptr;
}

int CMirvexPlusApp::OnRun() {
  const int loopCode = wxApp::OnRun();
  return exitCode_ != 0 ? exitCode_ : loopCode;
}

bool CMirvexPlusApp::OnExceptionInMainLoop() {
  if (!std::current_exception()) return true;
  // A repaint under the box that throws again adds no second box.
  if (showingException_) return true;
  const mirvex::Language language = UiLanguage();
  std::string reason;
  try {
    throw;
  } catch (const std::bad_alloc&) {
    reason = mirvex::UiText(language, "FailOutOfMemory");
  } catch (const std::exception& e) {
    reason = mirvex::UiText(language, "CommandFailedException", {e.what()});
  } catch (...) {
    reason = mirvex::UiText(language, "CommandFailedUnknown");
  }
  showingException_ = true;
  try {
    wxMessageBox(wxString::FromUTF8(mirvex::UiText(language, "CommandFailed", {reason})), wxMessageBoxCaptionStr,
                 wxOK | wxICON_WARNING);
  } catch (...) {
    // Without memory for the box the program still goes on.
  }
  showingException_ = false;
  return true;
}

void CMirvexPlusApp::ProcessPendingEvents() {
  try {
    wxApp::ProcessPendingEvents();
  } catch (...) {
    OnExceptionInMainLoop();
  }
}

void CMirvexPlusApp::ExitProgram(int exitCode) {
  if (exitCode != 0) exitCode_ = exitCode;
  CallAfter([this] {
    if (frame_) frame_->Close(true);
  });
}

void CMirvexPlusApp::SaveRecentFileList() {
  wxConfigBase* state = wxConfigBase::Get(false);
  if (!state) return;
  state->DeleteGroup(kRecentFileGroup);
  state->SetPath(kRecentFileGroup);
  recentFiles_->Save(*state);
  state->SetPath("/");
  // As the application look's: kept where it can be, without a box of the toolkit's.
  wxLogNull quiet;
  state->Flush();
}

namespace {

std::vector<std::string>& RawArguments() {
  static std::vector<std::string> args;
  return args;
}

const wxMBConvUTF8& PathConversion() {
  static const wxMBConvUTF8 conversion(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
  return conversion;
}

}  // namespace

void CMirvexPlusApp::KeepRawArguments(int count, char** values) {
  RawArguments().assign(values, values + count);
}

wxString CMirvexPlusApp::PathToWx(const std::string& path) { return wxString(path.c_str(), PathConversion()); }

std::string CMirvexPlusApp::PathFromWx(const wxString& path) {
  const wxCharBuffer bytes = path.mb_str(PathConversion());
  return bytes.data() ? std::string(bytes.data()) : std::string();
}

void CMirvexPlusApp::StoreCommandLineArgs() {
  CommandLineArgs.clear();
  std::vector<std::string> given;
  for (int i = 0; i < argc; ++i) given.push_back(argv[i].utf8_string());
  const std::vector<std::string>& raw = RawArguments();
  if (raw.empty() || given.empty()) {
    CommandLineArgs = given;
    return;
  }
  // The raw list in order, less what the toolkit took: an option missing
  // from its list, and the value right after such an option without '='.
  // A raw argument the toolkit dropped (not convertible) stays.
  CommandLineArgs.push_back(raw[0]);
  size_t next = 1;
  bool afterTakenOption = false;
  for (size_t i = 1; i < raw.size(); ++i) {
    if (next < given.size() && raw[i] == given[next]) {
      CommandLineArgs.push_back(raw[i]);
      ++next;
      afterTakenOption = false;
    } else if (raw[i].rfind("-", 0) == 0) {
      afterTakenOption = raw[i].find('=') == std::string::npos;
    } else if (afterTakenOption) {
      afterTakenOption = false;
    } else {
      CommandLineArgs.push_back(raw[i]);
    }
  }
}

void CMirvexPlusApp::OnAbout(wxCommandEvent&) {
  CAboutDlg dialog;
  dialog.ShowModal();
}
