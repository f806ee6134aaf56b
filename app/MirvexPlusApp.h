#pragma once
// The application: the single-instance rule, the one document template, the
// main frame, the command line kept for the first document window, and the
// recent-file list kept in the GUI's own state ("Mirvex Plus.conf" in the
// user's application-data folder).
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/weakref.h>

#include "CommandIds.h"

class wxDocManager;
class wxFileHistory;
class wxSingleInstanceChecker;
class CMainFrame;
class LinkRequestWatcher;
class CMirvexPlusDoc;
class DialogPlacementHook;
class ModalBoxWatch;

class CMirvexPlusApp : public wxApp {
 public:
  CMirvexPlusApp();
  ~CMirvexPlusApp() override;

  bool OnInit() override;
  int OnExit() override;

  // Every command-line argument, the program path included, in order, as
  // the bytes the program was given (KeepRawArguments) where it has them:
  // the toolkit's copy is converted by the locale, which under LANG=C
  // drops every non-ASCII argument. Options the toolkit took are left out.
  void StoreCommandLineArgs();
  // The arguments of main as given; called before the toolkit starts.
  static void KeepRawArguments(int argc, char** argv);
  // A path as the toolkit's string and back, byte for byte (bytes that are
  // no UTF-8 travel in the private-use range).
  static wxString PathToWx(const std::string& path);
  static std::string PathFromWx(const wxString& path);
  void OnAbout(wxCommandEvent& event);
  // A new, empty document window; null when it cannot be made.
  CMirvexPlusDoc* NewDocumentWindow();
  // Ends the program the way closing the main window does: every document
  // closes (and writes the system settings) first. Runs after the current
  // event; the process then exits with `exitCode`.
  void ExitProgram(int exitCode = 0);
  int OnRun() override;
  // An exception that reached the event loop (a command whose allocation
  // was refused): one warning box says why, and the program goes on with
  // the graphs it has. The command that threw left no state of its own
  // behind (CommandEnvelope).
  bool OnExceptionInMainLoop() override;
  // So is one from an event posted for later (CallAfter: a ribbon command
  // chosen in an opened panel), which the toolkit would let pass through
  // its C code, ending the program.
  void ProcessPendingEvents() override;

  // The recent-file list: 8 entries, the latest first, each an absolute
  // path; every change is written at once.
  static constexpr int kRecentFileBaseId = ID_FILE_MRU_FILE1;
  static constexpr size_t kRecentFileCount = 8;
  wxFileHistory* GetRecentFiles() const { return recentFiles_.get(); }
  void AddToRecentFileList(const std::string& path);
  void RemoveFromRecentFileList(size_t index);
  // Drops the entry of `path`, when the list has one.
  void RemoveFromRecentFileList(const std::string& path);

  // The look of the ribbon: command id 210-220.
  unsigned AppLook = 220;

  // True until the first document open has looked at CommandLineArgs.
  bool FirstOpenFlg = true;
  std::vector<std::string> CommandLineArgs;

 private:
  void SaveRecentFileList();
  // Listens for link requests; when that fails the program runs without.
  void StartLink();

  std::unique_ptr<wxSingleInstanceChecker> singleInstance_;
  // Requests of other programs through the link library.
  std::unique_ptr<LinkRequestWatcher> link_;
  std::unique_ptr<wxFileHistory> recentFiles_;
  std::unique_ptr<DialogPlacementHook> dialogPlacement_;
  std::unique_ptr<ModalBoxWatch> boxWatch_;
  wxDocManager* docManager_ = nullptr;
  // The main frame; null once it is gone.
  wxWeakRef<CMainFrame> frame_;
  int exitCode_ = 0;
  // While the box of an exception is open.
  bool showingException_ = false;
};

// The running application, or null when the running wxApp is another one.
CMirvexPlusApp* GetMirvexApp();

// The application title; also names the single-instance lock.
extern const char* const kApplicationTitleText;
// The address of the product's web page (the About box's link, the web-page
// command).
extern const char* const kProductPageAddress;
// Opens that page in the desktop's browser; false (and no box of the
// library's own) when none takes it.
bool OpenProductPage();
