#pragma once
// Answers the program's file dialogs as the user does: each is shown as it
// is, and once it is on the screen the file is chosen in it (typed or pasted
// keys race with the chooser's own completion); once the chooser holds it
// the user's Return opens it. A dialog still open after the harness's limit
// is cancelled, so that one that missed the key fails the test instead of
// stopping it. Message boxes are answered at once and their texts kept.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include "PrivateDisplay.h"
#include "ProgramHarness.h"

// GDK's X window id (gdk/gdkx.h brings Xlib's names, which clash in one
// compilation of the tests).
extern "C" unsigned long gdk_x11_window_get_xid(GdkWindow* window);

namespace mirvex::test {

// Whether the GTK file chooser of `dialog` is on the screen showing a folder
// (it has read where it starts).
inline bool ChooserShowsAFolder(wxDialog& dialog) {
  auto* widget = static_cast<GtkWidget*>(dialog.GetHandle());
  if (!widget || !gtk_widget_get_mapped(widget)) return false;
  gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(widget));
  const bool shown = folder != nullptr;
  g_free(folder);
  return shown;
}

// Whether the toolkit window of `dialog` holds the keyboard and the program
// has handled all that came of it (a key before is lost).
inline bool HoldsTheKeyboard(wxDialog& dialog) {
  auto* widget = static_cast<GtkWidget*>(dialog.GetHandle());
  return widget && gtk_widget_get_mapped(widget) && gtk_window_is_active(GTK_WINDOW(widget)) &&
         !wxTheApp->HasPendingEvents() && !g_main_context_pending(nullptr);
}

// The window titled `title` given the keyboard by xdotool once the X server
// shows it, then the xdotool `commands` (none: only the keyboard); in the
// background, so that the program's loop runs meanwhile.
inline void XdoOnceShown(const std::string& title, const std::string& commands = "") {
  XdoInBackground("timeout 60 xdotool search --sync --onlyvisible --name '^" + title + "$' windowfocus --sync " +
                  commands);
}

// Another dialog than a file dialog, answered at once: its text (a message
// box's) is kept.
inline int AnsweredBox(wxDialog* dialog, std::vector<std::string>& boxes) {
  auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
  boxes.push_back(box ? box->GetMessage().utf8_string() : std::string("(dialog)"));
  return wxID_OK;
}

// Cancels the file dialog `open` points at, if it is still open shortly
// before the harness's limit.
inline std::unique_ptr<wxTimer> CancelBeforeTheLimit(wxDialog*& open) {
  auto cancel = std::make_unique<wxTimer>();
  cancel->Bind(wxEVT_TIMER, [&open](wxTimerEvent&) {
    if (open) open->EndModal(wxID_CANCEL);
  });
  cancel->StartOnce(static_cast<int>(std::chrono::milliseconds(2 * kStateWait).count()) - 5000);
  return cancel;
}

class ChosenFileDialog : public wxModalDialogHook {
 public:
  explicit ChosenFileDialog(std::string path) : path_(std::move(path)) { Register(); }
  ~ChosenFileDialog() override { Unregister(); }
  std::vector<std::string> Titles;  // of the file dialogs shown
  std::vector<std::string> Boxes;   // the texts of the other dialogs
  bool Closed = false;              // a file dialog was closed

 protected:
  int Enter(wxDialog* dialog) override {
    auto* files = dynamic_cast<wxFileDialogBase*>(dialog);
    if (!files) return AnsweredBox(dialog, Boxes);
    if (dialog == open_) return wxID_NONE;  // the file dialog's base class shows it
    open_ = dialog;
    Titles.push_back(files->GetMessage().utf8_string());
    // Made here: the program's toolkit exists only once it runs.
    choose_ = std::make_unique<wxTimer>();
    choose_->Bind(wxEVT_TIMER, [this, dialog](wxTimerEvent&) {
      auto* widget = static_cast<GtkWidget*>(dialog->GetHandle());
      if (!gtk_widget_get_mapped(widget)) return;
      GtkFileChooser* chooser = GTK_FILE_CHOOSER(widget);
      gchar* held = gtk_file_chooser_get_filename(chooser);
      const bool chosen = held && path_ == held;
      g_free(held);
      if (!chosen) {
        gtk_file_chooser_set_filename(chooser, path_.c_str());
        return;
      }
      choose_->Stop();
      XdoOnceShown(Titles.back(), "key Return");
    });
    choose_->Start(100);
    cancel_ = CancelBeforeTheLimit(open_);
    return wxID_NONE;
  }
  void Exit(wxDialog* dialog) override {
    if (dialog != open_) return;
    choose_.reset();
    cancel_.reset();
    open_ = nullptr;
    Closed = true;
  }

 private:
  std::string path_;
  wxDialog* open_ = nullptr;
  std::unique_ptr<wxTimer> choose_;
  std::unique_ptr<wxTimer> cancel_;
};

}  // namespace mirvex::test
