#pragma once
// The program started in-process for the GUI tests, and a recorder that
// answers every modal box at once.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gdk/gdk.h>
#include <glib.h>
#include <gtest/gtest.h>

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
#include "PrivateDisplay.h"

namespace mirvex::test {

// How many times longer than a plain build the sanitizers in use make the
// program take (GCC and clang name them; tests/CMakeLists.txt scales the
// tests' time limits alike).
#if defined(__SANITIZE_THREAD__)
constexpr int kSanitizerSlowdown = 5;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int kSanitizerSlowdown = 2;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int kSanitizerSlowdown = 5;
#elif __has_feature(address_sanitizer)
constexpr int kSanitizerSlowdown = 2;
#else
constexpr int kSanitizerSlowdown = 1;
#endif
#else
constexpr int kSanitizerSlowdown = 1;
#endif

// The longest wait for the program to reach a state: a loaded machine may
// take seconds where an idle one takes milliseconds, and a wait ends as soon
// as the state holds.
constexpr std::chrono::seconds kStateWait(15 * kSanitizerSlowdown);

// Somewhat longer than a frame of GDK's frame clock (60 frames a second).
constexpr unsigned long kFrameMilliseconds = 20;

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
// its main loop ends. It runs on a display of the test process's own (the
// one the test chose, or else one started here): windows of the tests that
// run at the same time neither lie over its windows nor take input meant
// for it.
class RunningProgram {
 public:
  explicit RunningProgram(std::vector<std::string> args) : args_(std::move(args)) {
    if (!PrivateDisplay::InUse() && !PrivateDisplay::Use()) return;
    args_.insert(args_.begin(), "MirvexPlus");
    for (std::string& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    argc_ = static_cast<int>(args_.size());
    // As main does: the arguments' bytes before the toolkit converts them.
    CMirvexPlusApp::KeepRawArguments(argc_, argv_.data());
    wxApp::SetInstance(new CMirvexPlusApp());
    started_ = wxEntryStart(argc_, argv_.data());
    // The one failure that the suite's run (scripts/test) gives a second
    // chance: GTK never came up on the display.
    if (!started_) std::fprintf(stderr, "mirvex test: the toolkit did not start\n");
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
  [[nodiscard]] bool PumpUntil(F done, std::chrono::milliseconds limit = kStateWait) {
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
  // Handles events until none is left to handle: the X server has answered
  // every request made so far (a round trip), nothing waits in GLib's or the
  // toolkit's queues, no idle handler asks for more, and that still holds a
  // frame of GDK's clock later (GDK holds input events back until the next
  // frame). A failure when that does not come within `limit`, naming what
  // still kept the program busy.
  [[nodiscard]] static ::testing::AssertionResult HandleAll(std::chrono::milliseconds limit = kStateWait) {
    const auto end = std::chrono::steady_clock::now() + limit;
    GdkDisplay* display = gdk_display_get_default();
    bool quietBefore = false;
    for (;;) {
      if (display) gdk_display_sync(display);
      wxTheApp->Yield(true);
      wxTheApp->ProcessPendingEvents();
      const bool moreIdle = wxTheApp->ProcessIdle();
      if (display) gdk_display_sync(display);
      const bool pending = wxTheApp->HasPendingEvents(), sources = g_main_context_pending(nullptr);
      const bool quiet = !moreIdle && !pending && !sources;
      if (quiet && quietBefore) return ::testing::AssertionSuccess();
      if (std::chrono::steady_clock::now() > end)
        return ::testing::AssertionFailure()
               << "the program did not go quiet within " << limit.count() << " ms: "
               << (moreIdle  ? "an idle handler still asked for more"
                   : pending ? "events were still pending"
                   : sources ? "GLib still had sources ready"
                             : "it was busy again a frame after going quiet");
      if (quiet) wxMilliSleep(kFrameMilliseconds);
      quietBefore = quiet;
    }
  }

  // The first window once its graph context exists, it holds `dataCount`
  // data sets and it is settled as the program takes its pictures (under a
  // window manager, the manager has sized the frame); null when that does
  // not happen in time, with what was missing on standard error.
  CMirvexPlusDoc* FirstWindowWithData(int dataCount) {
    if (!Started() || Documents().empty()) return nullptr;
    CMirvexPlusDoc* doc = Documents()[0];
    const bool ready = PumpUntil([&] {
      CMirvexPlusDrawView* view = doc->GetDrawView();
      return view && view->HasContext() && doc->GetCore().GetDataCount() == dataCount && view->IsSettled();
    });
    if (!ready) {
      const CMirvexPlusDrawView* view = doc->GetDrawView();
      std::string missing = !view                                        ? "the window has no graph view"
                            : doc->GetCore().GetDataCount() != dataCount ? "the graph holds " +
                                                                               std::to_string(doc->GetCore().GetDataCount()) +
                                                                               " data sets, not " + std::to_string(dataCount)
                                                                         : view->UnsettledReason();
      std::fprintf(stderr, "FirstWindowWithData: the first window is not ready: %s\n", missing.c_str());
    }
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

// For a helper that returns a value of its own: whether `wait` (a wait's
// bool or AssertionResult) got its state; when not, a failure of the test at
// the call that names the wait and what was missing.
#define MIRVEX_WAITED(wait) ::mirvex::test::Waited(::testing::AssertionResult(wait), #wait, __FILE__, __LINE__)
[[nodiscard]] inline bool Waited(const ::testing::AssertionResult& result, const char* wait, const char* file,
                                 int line) {
  if (!result) ADD_FAILURE_AT(file, line) << "the wait " << wait << " failed: " << result.message();
  return static_cast<bool>(result);
}

// A menu command sent to the main frame by the number of a command
// (CommandNumber); true when a handler took it.
inline bool SendNumber(int number) { return RunningProgram::SendMenuCommand(CommandNumber(number)); }

// The window frame of a document's graph tab.
inline CChildFrame* FrameOf(CMirvexPlusDoc* doc) {
  return dynamic_cast<CChildFrame*>(doc->GetTabView()->GetFrame());
}

}  // namespace mirvex::test
