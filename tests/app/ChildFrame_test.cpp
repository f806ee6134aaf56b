// The document window's layout on a display without a window manager, the
// main frame resized from outside (xdotool) to sizes a user's tool can give
// it: GTK is never asked to lay a widget out below its own minimum (its
// warnings read from the process's standard error, start-up included), and
// the settings column keeps its width through it all.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/NativeMinimumSize.h"
#include "ConsoleCapture.h"
#include "ProgramHarness.h"
#include "TestSupport.h"
#include "ViewSession.h"

namespace {

using mirvex::test::DataPath;
using mirvex::test::MainWindowId;
using mirvex::test::RunningProgram;
using mirvex::test::StandardErrorCapture;
using mirvex::test::TempDir;
using mirvex::test::ViewSession;

TEST(ChildFrame, SmallWindowSizesLeaveTheLayoutWhole) {
  TempDir dir;
  StandardErrorCapture errors(dir.File("stderr.txt"));
  ViewSession s(DataPath("csv/ft3_grid.csv"));
  ASSERT_TRUE(s.Ready());
  const std::string frame = MainWindowId();
  ASSERT_FALSE(frame.empty());
  auto* child = dynamic_cast<CChildFrame*>(s.View().GetParent()->GetParent());
  ASSERT_NE(child, nullptr);
  const int rule = CMainFrame::SettingsColumnWidth();
  EXPECT_EQ(child->GetSettingsColumnWidth(), rule);

  // Short, tiny and narrow sizes, then large again. GTK lays the window's
  // own box (menu bar and client area) out itself: the test goes no
  // narrower than that box can be.
  const int narrow = NativeMinimumSize(*GetMainFrame()).GetWidth();
  const std::vector<std::pair<int, int>> sizes = {{400, 300}, {200, 150}, {narrow, 80}, {narrow, 40},
                                                  {150, 600}, {narrow, 600}, {1200, 900}};
  auto resizeThroughAll = [&] {
    for (const auto& [w, h] : sizes) {
      s.Send("windowsize " + frame + " " + std::to_string(w) + " " + std::to_string(h));
      for (int i = 0; i < 10; ++i) RunningProgram::Pump(std::chrono::milliseconds(20));
    }
  };
  resizeThroughAll();
  EXPECT_EQ(child->GetSettingsColumnWidth(), rule);
  EXPECT_EQ(GetMainFrame()->GetClientSize().GetWidth(), 1200);

  // A hidden column stays hidden, and comes back at its width.
  ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_TAB_VIEW_WINDOW_ALL_HIDE));
  resizeThroughAll();
  EXPECT_EQ(child->GetSettingsColumnWidth(), 0);
  ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_TAB_VIEW_WINDOW_ALL_SHOW));
  for (int i = 0; i < 10; ++i) RunningProgram::Pump(std::chrono::milliseconds(20));
  EXPECT_EQ(child->GetSettingsColumnWidth(), rule);

  const std::string text = errors.Text();
  EXPECT_EQ(text.find("Gtk-"), std::string::npos) << text;
}

}  // namespace
