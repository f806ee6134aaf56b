#pragma once
// The program started in-process for the GUI tests, and a recorder that
// answers every modal box at once.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/docview.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/MirvexPlusApp.h"
#include "app/MirvexPlusDoc.h"
#include "app/MirvexPlusDrawView.h"
#include "app/MirvexPlusTabView.h"

namespace mirvex::test {

// The longest wait for the program to reach a state: a loaded machine may
// take seconds where an idle one takes milliseconds, and a wait ends as soon
// as the state holds.
constexpr std::chrono::seconds kStateWait(30);

// Answers every modal box at once and keeps its text.
class MessageBoxRecorder : public wxModalDialogHook {
 public:
  MessageBoxRecorder() { Register(); }
  ~MessageBoxRecorder() override { Unregister(); }
  std::vector<std::string> Texts;
  std::vector<std::string> Titles;  // each box's own title
  std::vector<wxWindow*> Parents;  // each dialog's parent window
  int Answer = wxID_OK;  // what every box answers
  std::function<void()> OnEnter;  // called as each box opens

 protected:
  int Enter(wxDialog* dialog) override {
    if (OnEnter) OnEnter();
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    Texts.push_back(box ? box->GetMessage().utf8_string() : std::string("(dialog)"));
    Titles.push_back(dialog->GetTitle().utf8_string());
    Parents.push_back(dialog->GetParent());
    return Answer;
  }
  void Exit(wxDialog*) override {}
};

// Whether a key press reaches past a window's own key filter (the char
// hook): false when the window swallowed it.
inline bool KeyPassesOn(wxWindow& window, int key) {
  wxKeyEvent event(wxEVT_CHAR_HOOK);
  event.m_keyCode = key;
  event.SetEventObject(&window);
  window.GetEventHandler()->ProcessEvent(event);
  return event.GetSkipped();
}

// The program started in-process with a command line, and shut down the way
// its main loop ends.
class RunningProgram {
 public:
  explicit RunningProgram(std::vector<std::string> args) : args_(std::move(args)) {
    args_.insert(args_.begin(), "MirvexPlus");
    for (std::string& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    argc_ = static_cast<int>(args_.size());
    // As main does: the arguments' bytes before the toolkit converts them.
    CMirvexPlusApp::KeepRawArguments(argc_, argv_.data());
    wxApp::SetInstance(new CMirvexPlusApp());
    started_ = wxEntryStart(argc_, argv_.data());
    if (started_) initialised_ = wxTheApp->CallOnInit();
  }
  ~RunningProgram() {
    CMirvexPlusApp::KeepRawArguments(0, nullptr);
    if (!started_) return;
    if (initialised_) {
      // As the main loop ends: the main frame closes the windows, then the
      // application exits.
      if (wxWindow* top = wxTheApp->GetTopWindow()) top->Close(true);
      Pump(std::chrono::milliseconds(0));
      wxTheApp->OnExit();
    }
    wxEntryCleanup();
  }
  bool Started() const { return started_ && initialised_; }

  // Handles events until `done` holds or the time is up.
  template <class F>
  bool PumpUntil(F done, std::chrono::milliseconds limit = kStateWait) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Pump(std::chrono::milliseconds(10));
    }
    return true;
  }
  static void Pump(std::chrono::milliseconds wait) {
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    wxMilliSleep(static_cast<unsigned long>(wait.count()));
  }

  // The first window once its graph context exists, it holds `dataCount`
  // data sets and it is settled as the program takes its pictures (under a
  // window manager, the manager has sized the frame); null when that does
  // not happen in time.
  CMirvexPlusDoc* FirstWindowWithData(int dataCount) {
    if (!Started() || Documents().empty()) return nullptr;
    CMirvexPlusDoc* doc = Documents()[0];
    const bool ready = PumpUntil([&] {
      CMirvexPlusDrawView* view = doc->GetDrawView();
      return view && view->HasContext() && doc->GetCore().GetDataCount() == dataCount && view->IsSettled();
    });
    return ready ? doc : nullptr;
  }

  // A menu command sent to the main frame, as the ribbon sends it; true
  // when a handler took it.
  static bool SendMenuCommand(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(GetMainFrame());
    const bool handled = GetMainFrame()->ProcessWindowEvent(event);
    Pump(std::chrono::milliseconds(10));
    return handled;
  }

  static std::vector<CMirvexPlusDoc*> Documents() {
    std::vector<CMirvexPlusDoc*> docs;
    for (wxDocument* d : wxDocManager::GetDocumentManager()->GetDocumentsVector())
      docs.push_back(wxDynamicCast(d, CMirvexPlusDoc));
    return docs;
  }

 private:
  std::vector<std::string> args_;
  std::vector<char*> argv_;
  int argc_ = 0;
  bool started_ = false;
  bool initialised_ = false;
};

// A menu command sent to the main frame by the number of a command
// (CommandNumber); true when a handler took it.
inline bool SendNumber(int number) { return RunningProgram::SendMenuCommand(CommandNumber(number)); }

// The window frame of a document's graph tab.
inline CChildFrame* FrameOf(CMirvexPlusDoc* doc) {
  return dynamic_cast<CChildFrame*>(doc->GetTabView()->GetFrame());
}

}  // namespace mirvex::test
