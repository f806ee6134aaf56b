#pragma once
// Answers a save dialog in GTK's chooser as the user does (see the class).
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include "ChosenFileDialog.h"
#include "ProgramHarness.h"

namespace mirvex::test {

// A save dialog answered in GTK's chooser as the user does: once it is on
// the screen the type of entry `entry` (1-based) is picked, Return saves
// under the name the chooser then holds, and GTK's question whether to
// replace a file is answered with Replace. Keeps the entries' names, the
// name after the pick and the question's title.
class PickedSaveType : public wxModalDialogHook {
 public:
  explicit PickedSaveType(int entry) : entry_(entry) { Register(); }
  ~PickedSaveType() override { Unregister(); }
  std::vector<std::string> Entries;
  std::string NameAfterPick;
  std::vector<std::string> QuestionTitles;
  std::vector<std::string> Boxes;

 protected:
  int Enter(wxDialog* dialog) override {
    auto* files = dynamic_cast<wxFileDialogBase*>(dialog);
    if (!files) return AnsweredBox(dialog, Boxes);
    if (dialog == open_) return wxID_NONE;
    open_ = dialog;
    poll_ = std::make_unique<wxTimer>();
    poll_->Bind(wxEVT_TIMER, [this, dialog](wxTimerEvent&) {
      auto* widget = static_cast<GtkWidget*>(dialog->GetHandle());
      if (!gtk_widget_get_mapped(widget)) return;
      GtkFileChooser* chooser = GTK_FILE_CHOOSER(widget);
      if (Entries.empty()) {
        GSList* filters = gtk_file_chooser_list_filters(chooser);
        for (GSList* f = filters; f; f = f->next) Entries.emplace_back(gtk_file_filter_get_name(GTK_FILE_FILTER(f->data)));
        GSList* picked = g_slist_nth(filters, static_cast<guint>(entry_ - 1));
        if (picked) gtk_file_chooser_set_filter(chooser, GTK_FILE_FILTER(picked->data));
        g_slist_free(filters);
        return;
      }
      if (NameAfterPick.empty()) {
        gchar* name = gtk_file_chooser_get_current_name(chooser);
        NameAfterPick = name ? name : "(none)";
        g_free(name);
        const unsigned long id = gdk_x11_window_get_xid(gtk_widget_get_window(widget));
        XdoInBackground("timeout 60 xdotool windowfocus --sync " + std::to_string(id) + " key Return");
        // GTK asks in a loop of its own, where the program's timers wait.
        question_ = g_timeout_add(200, AnswerQuestion, this);
      }
    });
    poll_->Start(200);
    cancel_ = CancelBeforeTheLimit(open_);
    return wxID_NONE;
  }
  void Exit(wxDialog* dialog) override {
    if (dialog != open_) return;
    if (question_) g_source_remove(question_);
    question_ = 0;
    poll_.reset();
    cancel_.reset();
    open_ = nullptr;
  }

 private:
  // GTK's own question over the chooser, answered with Replace.
  static gboolean AnswerQuestion(gpointer data) {
    auto* self = static_cast<PickedSaveType*>(data);
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next)
      if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) {
        const gchar* shown = gtk_window_get_title(GTK_WINDOW(l->data));
        self->QuestionTitles.emplace_back(shown ? shown : "");
        gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_ACCEPT);
      }
    g_list_free(tops);
    return G_SOURCE_CONTINUE;
  }
  int entry_;
  guint question_ = 0;
  wxDialog* open_ = nullptr;
  std::unique_ptr<wxTimer> poll_, cancel_;
};

}  // namespace mirvex::test
