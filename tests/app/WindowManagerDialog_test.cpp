// The window command: its dialog lists the open graph windows by title,
// activates one, saves the chosen ones through their own Save and closes
// them, stacked or tiled; overlay and tile need two windows.
#include "app/WindowManagerDialog.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/modalhook.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>

#include <gtest/gtest.h>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/FileDialogState.h"
#include "app/GraphWindowBook.h"
#include "app/MainFrame.h"
#include "app/MirvexPlusDoc.h"
#include "app/MirvexPlusDrawView.h"
#include "app/MirvexPlusTabView.h"
#include "core/CGraphDrawCore.h"
#include "files/SystemIniSettings.h"
#include "resources/UiResources.h"
#include "IniTestFolders.h"
#include "ProgramHarness.h"
#include "TestSupport.h"

namespace {

using mirvex::test::DataPath;
using mirvex::test::ReadBytes;
using mirvex::test::RunningProgram;
using mirvex::test::TempDir;
using mirvex::test::FrameOf;

// Runs `act` on the next window dialog, which then ends at once.
class WindowDialogHook : public wxModalDialogHook {
 public:
  explicit WindowDialogHook(std::function<void(CWindowManagerDialog&)> act) : act_(std::move(act)) { Register(); }
  ~WindowDialogHook() override { Unregister(); }
  int Opened = 0;

 protected:
  int Enter(wxDialog* dialog) override {
    auto* windows = dynamic_cast<CWindowManagerDialog*>(dialog);
    if (!windows) return wxID_CANCEL;
    ++Opened;
    windows->TransferDataToWindow();
    act_(*windows);
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}

 private:
  std::function<void(CWindowManagerDialog&)> act_;
};

// The titles the dialog lists.
std::vector<std::string> Listed(const CWindowManagerDialog& dialog) {
  std::vector<std::string> titles;
  for (unsigned i = 0; i < dialog.GetList()->GetCount(); ++i) titles.push_back(dialog.GetList()->GetString(i).utf8_string());
  return titles;
}

// Only row `row` selected, as a click on it leaves the list.
void Choose(CWindowManagerDialog& dialog, int row) {
  dialog.GetList()->DeselectAll();
  dialog.GetList()->SetSelection(row);
  wxCommandEvent changed(wxEVT_LISTBOX, dialog.GetList()->GetId());
  changed.SetEventObject(dialog.GetList());
  dialog.GetList()->ProcessWindowEvent(changed);
}

// A click on the dialog's button of text `key`; false when it is missing or
// greyed.
bool Click(CWindowManagerDialog& dialog, const char* key) {
  for (wxWindow* child : dialog.GetChildren())
    if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == UiText(key)) {
      if (!button->IsEnabled()) return false;
      wxCommandEvent click(wxEVT_BUTTON, button->GetId());
      click.SetEventObject(button);
      return button->ProcessWindowEvent(click);
    }
  return false;
}

// Answers the save dialog with one path.
class SavePrompts : public DocumentPrompts {
 public:
  explicit SavePrompts(std::string path) : path_(std::move(path)) { Install(this); }
  ~SavePrompts() override { Install(nullptr); }
  std::vector<std::string> Keys;
  FileDialogAnswer AskFile(wxWindow*, const FileDialogRequest& request, const FileDialogStart&) override {
    Keys.push_back(request.Key);
    FileDialogAnswer answer;
    answer.Ok = true;
    answer.Paths = {path_};
    answer.FilterIndex = 1;
    return answer;
  }

 private:
  std::string path_;
};

bool Enabled(int id) {
  wxUpdateUIEvent event(id);
  event.SetEventObject(GetMainFrame());
  GetMainFrame()->ProcessWindowEvent(event);
  return !event.GetSetEnabled() || event.GetEnabled();
}

// Two more windows beside the program's first one, which shows a data file,
// each with its graph context; their frames in order, empty on failure.
std::vector<CChildFrame*> OpenThreeWindows(RunningProgram& program) {
  if (!program.FirstWindowWithData(1) || !RunningProgram::SendMenuCommand(ID_FILE_NEW_JP) ||
      !RunningProgram::SendMenuCommand(ID_FILE_NEW_JP))
    return {};
  const std::vector<CMirvexPlusDoc*> docs = RunningProgram::Documents();
  if (docs.size() != 3u || !program.PumpUntil([&] {
        for (CMirvexPlusDoc* doc : docs)
          if (!doc->GetDrawView() || !doc->GetDrawView()->HasContext()) return false;
        return true;
      }))
    return {};
  std::vector<CChildFrame*> frames;
  for (CMirvexPlusDoc* doc : docs) frames.push_back(FrameOf(doc));
  return frames;
}

TEST(WindowManagerDialog, ListsTheWindowsAndActivatesOne) {
  for (mirvex::Language language : {mirvex::Language::English, mirvex::Language::Japanese}) {
    SCOPED_TRACE(mirvex::LanguageName(language));
    mirvex::test::IniTestFolders folders;
    WriteLocalizationType(language);
    RunningProgram program({DataPath("csv/ft1_header.csv")});
    ASSERT_TRUE(program.Started());
    const std::vector<CChildFrame*> frames = OpenThreeWindows(program);
    ASSERT_EQ(frames.size(), 3u);
    CMainFrame* parent = GetMainFrame();
    ASSERT_TRUE(program.PumpUntil([&] { return parent->GetActiveChild() == frames[2]; }));

    // The list: every window under its title, the active one chosen; the
    // first window is brought to the front.
    const std::vector<std::string> titles = {frames[0]->GetTitle().utf8_string(), "newfile", "newfile"};
    EXPECT_NE(titles[0], "newfile");
    EXPECT_TRUE(Enabled(ID_WINDOW_MANAGER));
    WindowDialogHook activate([&](CWindowManagerDialog& dialog) {
      EXPECT_EQ(dialog.GetTitle(), UiText("WindowManagerTitle"));
      EXPECT_EQ(Listed(dialog), titles);
      EXPECT_EQ(dialog.ListedWindows(), frames);
      wxArrayInt rows;
      EXPECT_EQ(dialog.GetList()->GetSelections(rows), 1);
      EXPECT_EQ(rows[0], 2);
      Choose(dialog, 0);
      EXPECT_TRUE(Click(dialog, "WindowManagerActivate"));
    });
    EXPECT_TRUE(RunningProgram::SendMenuCommand(ID_WINDOW_MANAGER));
    EXPECT_EQ(activate.Opened, 1);
    EXPECT_TRUE(program.PumpUntil([&] { return parent->GetActiveChild() == frames[0]; }));
  }
}

TEST(WindowManagerDialog, SavesAndClosesTheChosenWindows) {
  mirvex::test::IniTestFolders folders;
  TempDir dir;
  const std::string saved = dir.File("graph.Mirvex");
  RunningProgram program({DataPath("csv/ft1_header.csv")});
  ASSERT_TRUE(program.Started());
  const std::vector<CChildFrame*> frames = OpenThreeWindows(program);
  ASSERT_EQ(frames.size(), 3u);

  // Save runs the chosen window's own Save; Close closes the chosen one and
  // the list follows; closing the rest ends the dialog.
  SavePrompts prompts(saved);
  WindowDialogHook manage([&](CWindowManagerDialog& dialog) {
    Choose(dialog, 0);
    EXPECT_TRUE(Click(dialog, "WindowManagerSave"));
    EXPECT_EQ(prompts.Keys, std::vector<std::string>{"SaveGraphAll"});
    Choose(dialog, 1);
    EXPECT_TRUE(Click(dialog, "WindowManagerClose"));
    EXPECT_EQ(dialog.ListedWindows(), (std::vector<CChildFrame*>{frames[0], frames[2]}));
    EXPECT_EQ(dialog.GetList()->GetCount(), 2u);
    dialog.GetList()->SetSelection(0);
    dialog.GetList()->SetSelection(1);
    EXPECT_TRUE(Click(dialog, "WindowManagerClose"));
    EXPECT_EQ(dialog.GetList()->GetCount(), 0u);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
  });
  EXPECT_TRUE(RunningProgram::SendMenuCommand(ID_WINDOW_MANAGER));
  EXPECT_EQ(manage.Opened, 1);
  EXPECT_TRUE(program.PumpUntil([] { return RunningProgram::Documents().empty(); }));
  // The first window's graph, saved whole.
  EXPECT_NE(ReadBytes(saved).find("#GraphData"), std::string::npos);
  // No window: the command is greyed.
  EXPECT_FALSE(Enabled(ID_WINDOW_MANAGER));
}

// Overlay and the two tilings need two windows: greyed with one, enabled
// with two; their buttons give no reason to be greyed.
TEST(WindowManagerDialog, ArrangeCommandsNeedTwoWindows) {
  for (mirvex::Language language : {mirvex::Language::English, mirvex::Language::Japanese}) {
    SCOPED_TRACE(mirvex::LanguageName(language));
    mirvex::test::IniTestFolders folders;
    WriteLocalizationType(language);
    RunningProgram program({});
    ASSERT_TRUE(program.Started());
    const int ids[] = {ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT};
    for (int id : ids) EXPECT_FALSE(Enabled(id)) << id;
    ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_FILE_NEW_JP));
    ASSERT_EQ(RunningProgram::Documents().size(), 2u);
    int found = 0;
    for (int id : ids) {
      EXPECT_TRUE(Enabled(id)) << id;
      for (wxWindow* panel : GetMainFrame()->GetRibbonBar()->GetPage(0)->GetChildren())
        for (wxWindow* child : panel->GetChildren())
          if (auto* bar = dynamic_cast<wxRibbonButtonBar*>(child); bar && bar->GetItemById(id)) {
            ++found;
            const wxRect rect = bar->GetItemRect(id);
            wxMouseEvent move(wxEVT_MOTION);
            move.SetPosition(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
            move.SetEventObject(bar);
            bar->ProcessWindowEvent(move);
            EXPECT_EQ(bar->GetToolTipText(), wxString()) << id;
          }
    }
    EXPECT_EQ(found, 3);
  }
}

// The dialog on tiled windows: it lists them in the order of their tiles,
// activates one and closes one; the windows left share the area again.
TEST(WindowManagerDialog, ActivatesAndClosesTiledWindows) {
  mirvex::test::IniTestFolders folders;
  RunningProgram program({DataPath("csv/ft1_header.csv")});
  ASSERT_TRUE(program.Started());
  const std::vector<CChildFrame*> frames = OpenThreeWindows(program);
  ASSERT_EQ(frames.size(), 3u);
  ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_WINDOW_TILE_VERT));
  CMainFrame* parent = GetMainFrame();
  WindowDialogHook activate([&](CWindowManagerDialog& dialog) {
    EXPECT_EQ(dialog.ListedWindows(), frames);
    Choose(dialog, 0);
    EXPECT_TRUE(Click(dialog, "WindowManagerActivate"));
  });
  EXPECT_TRUE(RunningProgram::SendMenuCommand(ID_WINDOW_MANAGER));
  EXPECT_TRUE(program.PumpUntil([&] { return parent->GetActiveChild() == frames[0]; }));
  WindowDialogHook close([&](CWindowManagerDialog& dialog) {
    Choose(dialog, 1);
    EXPECT_TRUE(Click(dialog, "WindowManagerClose"));
    EXPECT_EQ(dialog.ListedWindows(), (std::vector<CChildFrame*>{frames[0], frames[2]}));
  });
  EXPECT_TRUE(RunningProgram::SendMenuCommand(ID_WINDOW_MANAGER));
  ASSERT_TRUE(program.PumpUntil([] { return RunningProgram::Documents().size() == 2; }));
  // Two columns of equal width, side by side, over the whole area.
  const wxRect area = parent->GetWindowBook()->GetScreenRect();
  EXPECT_TRUE(program.PumpUntil([&] {
    const wxRect left = frames[0]->GetScreenRect(), right = frames[2]->GetScreenRect();
    return std::abs(left.width - right.width) <= 4 && left.GetRight() < right.x && area.Contains(left) &&
           area.Contains(right) && left.width + right.width >= area.width - 16;
  }));
  EXPECT_EQ(parent->GetActiveChild(), frames[0]);
}

}  // namespace
