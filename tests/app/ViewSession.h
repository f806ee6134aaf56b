#pragma once
// A program with one graph window on the test process's own display, and
// xdotool input sent to it.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include <wx/menu.h>
#include <wx/settings.h>

#include "app/MirvexPlusDoc.h"
#include "app/MirvexPlusDrawView.h"
#include "core/CGraphDrawCore.h"
#include "files/CIniFile.h"
#include "IniTestFolders.h"
#include "PrivateDisplay.h"
#include "ProgramHarness.h"

namespace mirvex::test {

// The X window of this process's main frame (its first visible top-level
// window), as xdotool finds it; empty when none.
inline std::string MainWindowId() {
  std::string id;
  if (FILE* pipe = ::popen(("xdotool search --onlyvisible --pid " + std::to_string(::getpid())).c_str(), "r")) {
    char line[64];
    if (std::fgets(line, sizeof line, pipe)) id = std::to_string(std::strtoul(line, nullptr, 10));
    ::pclose(pipe);
  }
  return id;
}

// A program with one graph window showing `file`, its view on screen with
// its context made and settled (RunningProgram::FirstWindowWithData), on the
// process's own display.
class ViewSession {
 public:
  // `setup` runs in the fresh settings folders before the program starts.
  explicit ViewSession(const std::string& file, const std::function<void()>& setup = {})
      : display_(mirvex::test::PrivateDisplay::Use()), setUp_(RunSetup(setup)), program_({file}) {
    if (!program_.Started() || RunningProgram::Documents().empty()) return;
    doc_ = RunningProgram::Documents()[0];
    ready_ = program_.FirstWindowWithData(1) == doc_;
    RunningProgram::Pump(std::chrono::milliseconds(100));
  }
  bool Ready() const { return display_ && ready_; }
  CMirvexPlusDoc& Doc() { return *doc_; }
  CMirvexPlusDrawView& View() { return *doc_->GetDrawView(); }
  ViewTransform& Camera() { return doc_->GetCore().View; }
  // Screen position of a point of the view, from its centre.
  std::string At(int dx, int dy) {
    const wxPoint origin = View().GetScreenPosition();
    const wxSize size = View().GetClientSize();
    return std::to_string(origin.x + size.x / 2 + dx) + " " + std::to_string(origin.y + size.y / 2 + dy);
  }
  // Runs xdotool, then handles the events it caused. A press comes after
  // the toolkit's double-click time since the press before, as separate
  // presses of a user do (the toolkit takes a second press within it for the
  // second half of a double click). A failure when xdotool failed or the
  // program did not go quiet after it.
  [[nodiscard]] ::testing::AssertionResult Send(const std::string& args) {
    const bool press = args.find("click") != std::string::npos || args.find("mousedown") != std::string::npos;
    if (press) {
      const int doubleClick = std::max(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC), 400);
      const auto apart = lastPress_ + std::chrono::milliseconds(doubleClick + 50);
      if (!program_.PumpUntil([&] { return std::chrono::steady_clock::now() >= apart; }))
        return ::testing::AssertionFailure() << "the double-click time did not pass before: " << args;
    }
    const bool ok = Xdo(args);
    if (press) lastPress_ = std::chrono::steady_clock::now();
    ::testing::AssertionResult handled = RunningProgram::HandleAll();
    if (!ok) return ::testing::AssertionFailure() << "xdotool failed: " << args;
    if (!handled) return handled << " (after xdotool " << args << ")";
    return handled;
  }
  // A drag with `button` (1 left, 3 right) and `key` held ("" for none), in
  // steps, so that each motion is handled while the button is down (GTK
  // reads the pointer state when it handles a motion).
  [[nodiscard]] ::testing::AssertionResult Drag(int button, const std::string& key, int dx, int dy) {
    ::testing::AssertionResult ok = Send("mousemove " + At(0, 0) + (key.empty() ? "" : " keydown " + key) +
                                         " mousedown " + std::to_string(button));
    for (int i = 1; i <= 2 && ok; ++i) ok = Send("mousemove " + At(dx * i / 2, dy * i / 2));
    ::testing::AssertionResult up = Send("mouseup " + std::to_string(button) + (key.empty() ? "" : " keyup " + key));
    return ok ? up : ok;
  }
  RunningProgram& Program() { return program_; }

 private:
  mirvex::test::IniTestFolders folders_;
  // The program starts in Japanese unless `setup` stores another language.
  static bool RunSetup(const std::function<void()>& setup) {
    CIniFile().WriteString("Setting", "LocalizationType", "Japanese");
    if (setup) setup();
    return true;
  }

  bool display_;
  bool setUp_;
  RunningProgram program_;
  CMirvexPlusDoc* doc_ = nullptr;
  bool ready_ = false;
  std::chrono::steady_clock::time_point lastPress_;
};

// Sends `keys` with xdotool as soon as `ready` holds, polled from a timer of
// whatever loop runs then (a popup menu's or a modal box's own); after
// kStateWait they are sent anyway. Nothing is sent when `ready` answers that
// the window it waits for is gone.
inline void KeysOnceReady(std::function<std::optional<bool>()> ready, const std::string& keys) {
  struct Pending {
    std::function<std::optional<bool>()> Ready;
    std::string Keys;
    std::chrono::steady_clock::time_point End;
  };
  auto* pending = new Pending{std::move(ready), keys, std::chrono::steady_clock::now() + kStateWait};
  g_timeout_add(5, [](gpointer data) -> gboolean {
    auto* p = static_cast<Pending*>(data);
    const std::optional<bool> now = p->Ready();
    if (now && !*now && std::chrono::steady_clock::now() < p->End) return G_SOURCE_CONTINUE;
    if (now) {
      gdk_display_sync(gdk_display_get_default());  // the server has what the window asked for
      Xdo("key " + p->Keys);
    }
    delete p;
    return G_SOURCE_REMOVE;
  }, pending);
}

// Sends `keys` to the popup `menu` once it is mapped and holds the keyboard
// (a key sent before reaches the window below).
inline void KeysToMenuOnceShown(wxMenu& menu, const std::string& keys) {
  std::shared_ptr<GtkWidget> widget(GTK_WIDGET(g_object_ref(menu.m_menu)), [](GtkWidget* w) { g_object_unref(w); });
  KeysOnceReady([widget]() -> std::optional<bool> {
    GdkDisplay* display = gdk_display_get_default();
    return gtk_widget_get_mapped(gtk_widget_get_toplevel(widget.get())) &&
           gdk_display_device_is_grabbed(display, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
  }, keys);
}

// Every menu the view of `s` opens, as its item texts; each is then answered
// with `keys` (closed by default).
inline void RecordMenus(ViewSession& s, std::vector<std::vector<std::string>>& shown,
                        const std::string& keys = "Escape") {
  s.View().Bind(wxEVT_MENU_OPEN, [&shown, keys](wxMenuEvent& event) {
    std::vector<std::string> labels;
    wxMenu* menu = event.GetMenu();
    if (menu)
      for (const wxMenuItem* item : menu->GetMenuItems()) labels.push_back(item->GetItemLabelText().utf8_string());
    shown.push_back(labels);
    if (menu) KeysToMenuOnceShown(*menu, keys);
  });
}

}  // namespace mirvex::test
