// The animation commands in a graph window: Play steps the graph on the
// view's timer, Stop stops it, Back and Next step by hand, with the update
// rules; the data tree's boxes follow the frames; the ribbon's type list
// holds the four modes and shows the active window's animation; every way a
// settings file comes in stops a playing animation.
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <wx/combobox.h>
#include <wx/dnd.h>
#include <wx/aui/tabmdi.h>
#include <wx/ribbon/bar.h>
#include <wx/spinctrl.h>

#include <gtest/gtest.h>

#include "app/CommandIds.h"
#include "app/FileListTreeView.h"
#include "app/MainFrame.h"
#include "app/MirvexPlusDoc.h"
#include "app/MirvexPlusDrawView.h"
#include "app/MirvexPlusTabView.h"
#include "app/StartupFileInfo.h"
#include "core/CGraphDrawCore.h"
#include "ConsoleCapture.h"
#include "ProgramHarness.h"
#include "TestSupport.h"
#include "ViewSession.h"

namespace {

using mirvex::test::RunningProgram;
using mirvex::test::TempDir;
using mirvex::test::ViewSession;
using mirvex::test::WriteBytes;
using mirvex::test::DataPath;

bool Enabled(int id) {
  wxUpdateUIEvent event(id);
  event.SetEventObject(GetMainFrame());
  GetMainFrame()->ProcessWindowEvent(event);
  return !event.GetSetEnabled() || event.GetEnabled();
}

// `count` grids of four points in `dir`, each one higher than the one before.
std::vector<std::string> WriteGrids(const TempDir& dir, int count) {
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    files.push_back(dir.File("grid" + std::to_string(i) + ".csv"));
    const std::string z[3] = {std::to_string(i), std::to_string(i + 1), std::to_string(i + 2)};
    WriteBytes(files.back(), "0,0," + z[0] + "\n1,0," + z[1] + "\n0,1," + z[1] + "\n1,1," + z[2] + "\n");
  }
  return files;
}

// The data sets' boxes in the window's tree, as shown, against the core's
// draw flags.
void ExpectTreeFollowsDrawFlags(CMirvexPlusDoc& doc) {
  CFileListTreeView* tree = doc.GetFileListTree();
  ASSERT_TRUE(tree);
  const std::vector<TreeItem>& items = tree->GetModel()->Items();
  int boxes = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].Record.Kind != kTreeData) continue;
    ++boxes;
    const bool ticked = tree->GetTree()->GetItemState(tree->TreeItemOf(static_cast<int>(i))) == 1;
    EXPECT_EQ(ticked, doc.GetCore().GetDataAt(items[i].Record.Index)->Data.GetDrawFlg()) << items[i].Text;
  }
  EXPECT_EQ(boxes, doc.GetCore().GetDataCount());
}

TEST(AnimationCommands, PlayStepsOnTheTimerAndStopStops) {
  TempDir dir;
  const std::vector<std::string> files = WriteGrids(dir, 3);
  const std::string &a = files[0], &b = files[1], &c = files[2];
  ViewSession s(a);
  ASSERT_TRUE(s.Ready());
  wxDropFilesEvent drop(wxEVT_DROP_FILES, 2, new wxString[2]);
  drop.GetFiles()[0] = wxString::FromUTF8(b);
  drop.GetFiles()[1] = wxString::FromUTF8(c);
  s.View().GetEventHandler()->ProcessEvent(drop);
  ASSERT_TRUE(RunningProgram::HandleAll());
  CGraphDrawCore& core = s.Doc().GetCore();
  ASSERT_EQ(core.GetDataCount(), 3);

  // The type list shows the four modes of the UI language.
  auto* type = dynamic_cast<wxComboBox*>(wxWindow::FindWindowById(ID_ANIMATION_TYPE, GetMainFrame()));
  ASSERT_TRUE(type);
  EXPECT_EQ(type->GetCount(), 4u);
  EXPECT_EQ(type->GetString(3).utf8_string(), "各グループ内データ");

  s.Doc().SetAnimationMode(0);
  s.Doc().SetAnimationInterval(0);
  EXPECT_TRUE(Enabled(ID_ANIMATION_PLAY));
  EXPECT_FALSE(Enabled(ID_ANIMATION_STOP));
  // Next by hand from A shown alone: B.
  core.SetAllDataDrawFlg(false);
  core.GetDataAt(0)->Data.SetDrawFlg(true);
  RunningProgram::SendMenuCommand(ID_ANIMATION_NEXT);
  EXPECT_TRUE(core.GetDataAt(1)->Data.GetDrawFlg());
  EXPECT_EQ(core.AnimationFrame, 1);
  ExpectTreeFollowsDrawFlags(s.Doc());
  RunningProgram::SendMenuCommand(ID_ANIMATION_FORWARD);  // back again
  EXPECT_EQ(core.AnimationFrame, 0);
  ExpectTreeFollowsDrawFlags(s.Doc());

  RunningProgram::SendMenuCommand(ID_ANIMATION_PLAY);
  ASSERT_TRUE(s.Doc().Animation.Playing);
  EXPECT_TRUE(Enabled(ID_ANIMATION_STOP));
  EXPECT_FALSE(Enabled(ID_ANIMATION_NEXT));
  std::set<int> frames;
  ASSERT_TRUE(s.Program().PumpUntil([&] {
    frames.insert(core.AnimationFrame);
    // The tree shows each frame the timer made.
    ExpectTreeFollowsDrawFlags(s.Doc());
    return frames.size() >= 3;
  }, mirvex::test::kStateWait));
  EXPECT_EQ(frames.size(), 3u);  // every position came up on the timer

  RunningProgram::SendMenuCommand(ID_ANIMATION_STOP);
  EXPECT_FALSE(s.Doc().Animation.Playing);
  const int stopped = core.AnimationFrame;
  RunningProgram::Pump(std::chrono::milliseconds(400));
  EXPECT_EQ(core.AnimationFrame, stopped);
  EXPECT_TRUE(Enabled(ID_ANIMATION_PLAY));
}

// A new empty window beside the open one.
CMirvexPlusDoc* SecondWindow() {
  RunningProgram::SendMenuCommand(ID_FILE_NEW_JP);
  if (!MIRVEX_WAITED(RunningProgram::HandleAll())) return nullptr;
  return RunningProgram::Documents().size() == 2 ? RunningProgram::Documents()[1] : nullptr;
}

// With two windows the ribbon's type list and interval box show the
// animation of the window that became active.
TEST(AnimationCommands, TheRibbonShowsTheActiveWindowsAnimation) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CMirvexPlusDoc& first = s.Doc();
  first.SetAnimationMode(0);
  first.SetAnimationInterval(3);
  CMirvexPlusDoc* second = SecondWindow();
  ASSERT_TRUE(second);
  auto* type = dynamic_cast<wxComboBox*>(wxWindow::FindWindowById(ID_ANIMATION_TYPE, GetMainFrame()));
  auto* interval = dynamic_cast<wxSpinCtrl*>(wxWindow::FindWindowById(ID_ANIMATION_INTERVAL, GetMainFrame()));
  ASSERT_TRUE(type && interval);
  // A new window shows its own (the INI file's) values.
  EXPECT_EQ(type->GetSelection(), second->Animation.Mode);
  EXPECT_EQ(interval->GetValue(), second->Animation.Interval);
  second->SetAnimationMode(2);
  second->SetAnimationInterval(7);
  struct Case {
    CMirvexPlusDoc* Doc;
    int Mode, Interval;
  };
  const Case cases[] = {{&first, 0, 3}, {second, 2, 7}, {&first, 0, 3}};
  for (const Case& c : cases) {
    auto* frame = dynamic_cast<wxAuiMDIChildFrame*>(c.Doc->GetTabView()->GetFrame());
    ASSERT_TRUE(frame);
    frame->Activate();
    EXPECT_TRUE(s.Program().PumpUntil([&] { return type->GetSelection() == c.Mode; }));
    EXPECT_EQ(interval->GetValue(), c.Interval);
    // The list sets the mode of the window it shows.
    EXPECT_EQ(wxDocManager::GetDocumentManager()->GetCurrentDocument(), c.Doc);
  }
}

// A settings file stops a playing animation, whichever way it comes: the
// command's dialog, a drop on the view, a list of files (command line) and a
// key file.
TEST(AnimationCommands, EverySettingsFileStopsThePlay) {
  TempDir dir;
  const std::vector<std::string> files = WriteGrids(dir, 2);
  const std::string look = dir.File("look.MirvexSetting");
  WriteBytes(look, "[Window]\nBackColor=0 0 0.25\n");
  ViewSession s(files[0]);
  ASSERT_TRUE(s.Ready());
  s.View().OpenFiles({files[1]});
  CGraphDrawCore& core = s.Doc().GetCore();
  ASSERT_EQ(core.GetDataCount(), 2);
  s.Doc().SetAnimationMode(0);
  s.Doc().SetAnimationInterval(0);
  const std::function<bool()> ways[] = {
      [&] { return s.Doc().OpenSettingFile(-1, look); },
      [&] {
        wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, new wxString[1]);
        drop.GetFiles()[0] = wxString::FromUTF8(look);
        return s.View().GetEventHandler()->ProcessEvent(drop);
      },
      [&] { return s.View().OpenFileList({look}); },
      [&] {
        StartupFileInfo info(dir.File("run.key"));
        info.SettingFileName = look;
        return s.View().RunStartupFileInfo(info);
      },
  };
  int way = 0;
  for (const auto& open : ways) {
    SCOPED_TRACE(way++);
    core.BackColor[2] = 1.0;
    RunningProgram::SendMenuCommand(ID_ANIMATION_PLAY);
    ASSERT_TRUE(s.Doc().Animation.Playing);
    ASSERT_TRUE(open());
    EXPECT_EQ(core.BackColor[2], 0.25);
    EXPECT_FALSE(s.Doc().Animation.Playing);
    EXPECT_NE(s.View().GetTimerKind(), 1);
    const int frame = core.AnimationFrame;
    RunningProgram::Pump(std::chrono::milliseconds(150));
    EXPECT_EQ(core.AnimationFrame, frame);
  }
}

// The Animation page opened by a click on its tab in the ribbon's tab row
// shows its type list and interval box whole: GTK complains of no size it
// is given, in either language.
TEST(AnimationCommands, TheAnimationPageOpensByItsTabWithoutToolkitComplaints) {
  for (const char* language : {"Japanese", "English"}) {
    SCOPED_TRACE(language);
    TempDir dir;
    mirvex::test::StandardErrorCapture errors(dir.File("stderr.txt"));
    {
      ViewSession s(DataPath("csv/ft1_header.csv"),
                    [&] { CIniFile().WriteString("Setting", "LocalizationType", language); });
      ASSERT_TRUE(s.Ready());
      wxRibbonBar* ribbon = GetMainFrame()->GetRibbonBar();
      ASSERT_TRUE(ribbon);
      ASSERT_EQ(ribbon->GetActivePage(), 0);
      // The tabs lie in the ribbon's row above its pages, from its left edge.
      const wxRect bar = ribbon->GetScreenRect();
      const int row = (bar.y + ribbon->GetPage(0)->GetScreenRect().y) / 2;
      for (int x = bar.x + 4; x < bar.x + bar.width / 2 && ribbon->GetActivePage() != 2; x += 8)
        ASSERT_TRUE(s.Send("mousemove " + std::to_string(x) + " " + std::to_string(row) + " click 1"));
      ASSERT_EQ(ribbon->GetActivePage(), 2);
      auto* interval = dynamic_cast<wxSpinCtrl*>(wxWindow::FindWindowById(ID_ANIMATION_INTERVAL, ribbon));
      ASSERT_TRUE(interval);
      EXPECT_TRUE(s.Program().PumpUntil([&] { return interval->IsShownOnScreen(); }));
      ASSERT_TRUE(RunningProgram::HandleAll());
    }
    for (const std::string& line : mirvex::test::ToolkitComplaints(errors.Text())) ADD_FAILURE() << line;
  }
}

}  // namespace
