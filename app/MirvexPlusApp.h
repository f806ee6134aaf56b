#pragma once
// The application: the single-instance rule, the one document template, the
// main frame, and the command line kept for the first document window.
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>

class wxDocManager;
class wxSingleInstanceChecker;
class CMainFrame;

class CMirvexPlusApp : public wxApp {
 public:
  CMirvexPlusApp();
  ~CMirvexPlusApp() override;

  bool OnInit() override;
  int OnExit() override;

  // Every command-line argument, the program path included, in order.
  void StoreCommandLineArgs();
  void OnAbout(wxCommandEvent& event);

  // True until the first document open has looked at CommandLineArgs.
  bool FirstOpenFlg = true;
  std::vector<std::string> CommandLineArgs;

 private:
  std::unique_ptr<wxSingleInstanceChecker> singleInstance_;
  wxDocManager* docManager_ = nullptr;
};

// The running application, or null when the running wxApp is another one.
CMirvexPlusApp* GetMirvexApp();

// The application title; also names the single-instance lock.
extern const char* const kApplicationTitleText;
