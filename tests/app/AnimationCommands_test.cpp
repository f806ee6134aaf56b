// The animation commands in a graph window: Play steps the graph on the
// view's timer, Stop stops it, Back and Next step by hand, with the update
// rules; the ribbon's type list holds the four modes.
#include <chrono>
#include <set>
#include <string>

#include <wx/combobox.h>
#include <wx/dnd.h>

#include <gtest/gtest.h>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/MirvexPlusDoc.h"
#include "app/MirvexPlusDrawView.h"
#include "core/CGraphDrawCore.h"
#include "ProgramHarness.h"
#include "TestSupport.h"
#include "ViewSession.h"

namespace {

using mirvex::test::RunningProgram;
using mirvex::test::TempDir;
using mirvex::test::ViewSession;
using mirvex::test::WriteBytes;

bool Enabled(int id) {
  wxUpdateUIEvent event(id);
  event.SetEventObject(GetMainFrame());
  GetMainFrame()->ProcessWindowEvent(event);
  return !event.GetSetEnabled() || event.GetEnabled();
}

void Send(int id) {
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(GetMainFrame());
  GetMainFrame()->ProcessWindowEvent(event);
  RunningProgram::Pump(std::chrono::milliseconds(10));
}

TEST(AnimationCommands, PlayStepsOnTheTimerAndStopStops) {
  TempDir dir;
  const std::string a = dir.File("a.csv"), b = dir.File("b.csv"), c = dir.File("c.csv");
  WriteBytes(a, "0,0,0\n1,0,1\n0,1,1\n1,1,2\n");
  WriteBytes(b, "0,0,1\n1,0,2\n0,1,2\n1,1,3\n");
  WriteBytes(c, "0,0,2\n1,0,3\n0,1,3\n1,1,4\n");
  ViewSession s(a);
  ASSERT_TRUE(s.Ready());
  wxDropFilesEvent drop(wxEVT_DROP_FILES, 2, new wxString[2]);
  drop.GetFiles()[0] = wxString::FromUTF8(b);
  drop.GetFiles()[1] = wxString::FromUTF8(c);
  s.View().GetEventHandler()->ProcessEvent(drop);
  RunningProgram::Pump(std::chrono::milliseconds(20));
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
  Send(ID_ANIMATION_NEXT);
  EXPECT_TRUE(core.GetDataAt(1)->Data.GetDrawFlg());
  EXPECT_EQ(core.AnimationFrame, 1);
  Send(ID_ANIMATION_FORWARD);  // back again
  EXPECT_EQ(core.AnimationFrame, 0);

  Send(ID_ANIMATION_PLAY);
  ASSERT_TRUE(s.Doc().Animation.Playing);
  EXPECT_TRUE(Enabled(ID_ANIMATION_STOP));
  EXPECT_FALSE(Enabled(ID_ANIMATION_NEXT));
  std::set<int> frames;
  for (int i = 0; i < 40 && frames.size() < 3; ++i) {
    RunningProgram::Pump(std::chrono::milliseconds(50));
    frames.insert(core.AnimationFrame);
  }
  EXPECT_EQ(frames.size(), 3u);  // every position came up on the timer

  Send(ID_ANIMATION_STOP);
  EXPECT_FALSE(s.Doc().Animation.Playing);
  const int stopped = core.AnimationFrame;
  RunningProgram::Pump(std::chrono::milliseconds(400));
  EXPECT_EQ(core.AnimationFrame, stopped);
  EXPECT_TRUE(Enabled(ID_ANIMATION_PLAY));
}

}  // namespace
