// The graph-choice dialog: its caption, its list in order, the first entry
// chosen on open, the position of the chosen entry on OK, Enter and Escape
// swallowed, and the prompts' answer for OK and Cancel.
#include <wx/choice.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include "IniTestFolders.h"
#include "PrivateDisplay.h"
#include "ProgramHarness.h"
#include "app/FileDialogState.h"
#include "app/GraphSelectDialog.h"

using mirvex::Language;

namespace {

using mirvex::test::RunningProgram;

wxChoice* ListOf(wxDialog& dialog) {
  for (wxWindow* child : dialog.GetChildren())
    if (auto* list = dynamic_cast<wxChoice*>(child)) return list;
  return nullptr;
}

// Closes the next modal dialog with `button` after `act` ran on it.
class ModalAnswer : public wxModalDialogHook {
 public:
  ModalAnswer(int button, std::function<void(wxDialog&)> act) : button_(button), act_(std::move(act)) { Register(); }
  ~ModalAnswer() override { Unregister(); }

 protected:
  int Enter(wxDialog* dialog) override {
    dialog->TransferDataToWindow();
    if (act_) act_(*dialog);
    return button_;
  }
  void Exit(wxDialog*) override {}

 private:
  int button_;
  std::function<void(wxDialog&)> act_;
};

TEST(GraphSelectDialog, ListsTheNamesAndAnswersThePosition) {
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  mirvex::test::IniTestFolders folders;
  RunningProgram program({});
  ASSERT_TRUE(program.Started());
  wxWindow* top = wxTheApp->GetTopWindow();

  for (Language language : {Language::English, Language::Japanese}) {
    CSelectGraphDialog dialog(top, language);
    bool prompt = false;
    for (wxWindow* child : dialog.GetChildren())
      if (auto* text = dynamic_cast<wxStaticText*>(child))
        prompt = prompt || text->GetLabel().utf8_string() ==
                               (language == Language::English ? "Please select a graph" : "グラフを選択してください");
    EXPECT_TRUE(prompt) << mirvex::LanguageName(language);
    // Without a caption the window has none; without names the list is
    // empty and the index stays 0.
    dialog.TransferDataToWindow();
    EXPECT_EQ(dialog.GetTitle(), "");
    EXPECT_EQ(ListOf(dialog)->GetCount(), 0u);
    EXPECT_EQ(dialog.SelectedIndex, 0);
  }

  CSelectGraphDialog dialog(top, Language::Japanese);
  dialog.SetCaption("設定ファイルの保存");
  dialog.Names = {"[すべてのグラフ]", "b.csv", "a.csv"};
  dialog.SelectedIndex = 2;
  dialog.TransferDataToWindow();
  wxChoice* list = ListOf(dialog);
  ASSERT_TRUE(list);
  EXPECT_EQ(dialog.GetTitle().utf8_string(), "設定ファイルの保存");
  ASSERT_EQ(list->GetCount(), 3u);
  EXPECT_EQ(list->GetString(1), "b.csv");
  EXPECT_EQ(list->GetSelection(), 0);
  EXPECT_EQ(dialog.SelectedIndex, 0);
  list->SetSelection(2);
  wxCommandEvent change(wxEVT_CHOICE, list->GetId());
  change.SetEventObject(list);
  list->GetEventHandler()->ProcessEvent(change);
  EXPECT_EQ(dialog.SelectedIndex, 2);
  for (int key : {int{WXK_RETURN}, int{WXK_NUMPAD_ENTER}, int{WXK_ESCAPE}, int{'A'}})
    EXPECT_EQ(mirvex::test::KeyPassesOn(dialog, key), key == 'A') << key;

  // The prompts: OK without a change gives 0, a chosen entry its position,
  // Cancel -1.
  DocumentPrompts& prompts = DocumentPrompts::Current();
  const std::vector<std::string> names = {"a", "b", "c"};
  {
    ModalAnswer answer(wxID_OK, {});
    EXPECT_EQ(prompts.SelectGraph(top, "x", names), 0);
  }
  {
    ModalAnswer answer(wxID_OK, [](wxDialog& d) {
      wxChoice* choice = ListOf(d);
      choice->SetSelection(1);
      wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
      event.SetEventObject(choice);
      choice->GetEventHandler()->ProcessEvent(event);
    });
    EXPECT_EQ(prompts.SelectGraph(top, "x", names), 1);
  }
  {
    ModalAnswer answer(wxID_CANCEL, {});
    EXPECT_EQ(prompts.SelectGraph(top, "x", names), -1);
  }
}

}  // namespace
