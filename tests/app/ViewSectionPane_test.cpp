// The view-section pane in a graph window: the scroll bar walks the cut
// position (lines 5 steps, pages 10, the thumb, clamped to 0 ... 1000, equal
// ratios on a logarithmic range), typed positions apply as typed, three
// points on a line give the warning, and a scroll moves the cut on screen;
// switched on, the section view shows its cut at once.
#include "app/ViewSectionPane.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/scrolbar.h>
#include <wx/textctrl.h>

#include "app/CommandIds.h"
#include "render/ListMemory.h"
#include "util/StringHelpers.h"
#include "PaneSession.h"

namespace {

using mirvex::test::ClickButton;
using mirvex::test::DataPath;
using mirvex::test::Frame;
using mirvex::test::MessageBoxRecorder;
using mirvex::test::Render;
using mirvex::test::SendCommand;
using mirvex::test::Settle;
using mirvex::test::TabClasses;
using mirvex::test::TypeInto;
using mirvex::test::Tabs;
using mirvex::test::ViewSession;
using Code = CViewSectionFormView::ScrollCode;

CViewSectionFormView* OpenSection(ViewSession& s) {
  return dynamic_cast<CViewSectionFormView*>(mirvex::test::OpenViewSection(s));
}

int Thumb(CViewSectionFormView* pane) { return dynamic_cast<wxScrollBar*>(pane->FindWindow(1049))->GetThumbPosition(); }

TEST(ViewSectionPane, ScrollCodesWalkTheStepsAndClamp) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CViewSectionFormView* pane = OpenSection(s);
  ASSERT_NE(pane, nullptr);
  ViewSectionSetting& v = s.Doc().GetCore().ViewSection;
  ASSERT_EQ(v.SectionType, 0);
  SectionRange& r = v.Ranges[0];
  ASSERT_GT(r.Step, 0.0);
  r.Position = r.Minimum;
  pane->UpdatePositionControls();
  ASSERT_EQ(Thumb(pane), 0);
  struct Case {
    Code Scroll;
    int Thumb;
    int Step;  // the step the position is at afterwards
  };
  const Case cases[] = {
      {Code::kLineDown, 0, 5},     {Code::kLineDown, 0, 10},   {Code::kPageDown, 0, 20},
      {Code::kLineUp, 0, 15},      {Code::kPageUp, 0, 5},      {Code::kPageUp, 0, 0},
      {Code::kLineUp, 0, 0},       {Code::kThumbTrack, 997, 997}, {Code::kPageDown, 0, 1000},
      {Code::kLineDown, 0, 1000},  {Code::kOtherScroll, 3, 1000}, {Code::kThumbTrack, 333, 333},
      {Code::kThumbTrack, 334, 334}, {Code::kOtherScroll, 0, 334},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Scroll << " " << c.Thumb);
    pane->OnHScroll(c.Scroll, c.Thumb);
    EXPECT_NEAR(r.Position, r.Minimum + c.Step * (r.Maximum - r.Minimum) / 1000.0, 1e-9 * (r.Maximum - r.Minimum));
    EXPECT_EQ(Thumb(pane), c.Step);
  }

  // A logarithmic range: every line step multiplies the position by the
  // same factor.
  r.LogFlg = true;
  r.LogMinimum = 0.0;
  r.LogMaximum = 3.0;
  r.Step = 0.003;
  r.Position = 1.0;
  pane->UpdatePositionControls();
  std::vector<double> positions;
  for (int i = 0; i < 3; ++i) {
    pane->OnHScroll(Code::kLineDown, 0);
    positions.push_back(r.Position);
  }
  EXPECT_NEAR(positions[0], std::pow(10.0, 0.015), 1e-12);
  EXPECT_NEAR(positions[1] / positions[0], positions[2] / positions[1], 1e-12);
  EXPECT_NEAR(positions[1] / positions[0], std::pow(10.0, 0.015), 1e-12);
}

// Typed positions beyond the range apply as typed (the bar at its end), a
// cylinder shows its angle, type 3 selects no entry, three points on a line
// warn, and Close hides the section.
TEST(ViewSectionPane, TypedValuesThreePointsAndClose) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  ViewSectionSetting& v = core.ViewSection;
  v.SectionType = 3;
  CViewSectionFormView* pane = OpenSection(s);
  ASSERT_NE(pane, nullptr);
  auto* kinds = dynamic_cast<wxChoice*>(pane->FindWindow(1119));
  EXPECT_EQ(kinds->GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(kinds->GetString(3).utf8_string(), "任意断面（３点指定）");
  v.SectionType = 0;
  pane->RefreshPane();

  TypeInto(pane, 1048, "1e6");
  ClickButton(pane, 1050);
  EXPECT_EQ(v.Ranges[0].Position, 1e6);
  EXPECT_EQ(Thumb(pane), 1000);
  {
    // A text that is no number moves nothing; one box says what it takes.
    MessageBoxRecorder refused;
    TypeInto(pane, 1048, "no number");
    ClickButton(pane, 1050);
    EXPECT_EQ(v.Ranges[0].Position, 1e6);
    EXPECT_EQ(refused.Texts, std::vector<std::string>{"断面位置: 数値を入力してください。"});
    EXPECT_EQ(CStringToDouble(dynamic_cast<wxTextCtrl*>(pane->FindWindow(1048))->GetValue().ToStdWstring()), 1e6);
  }

  kinds->SetSelection(4);
  wxCommandEvent pick(wxEVT_CHOICE, 1119);
  pick.SetEventObject(kinds);
  kinds->ProcessWindowEvent(pick);
  EXPECT_EQ(v.SectionType, 5);
  EXPECT_EQ(v.Ranges[5].Minimum, -90.0);
  EXPECT_EQ(v.Ranges[5].Maximum, 90.0);
  EXPECT_EQ(CStringToDouble(dynamic_cast<wxTextCtrl*>(pane->FindWindow(1048))->GetValue().ToStdWstring()), 0.0);

  MessageBoxRecorder boxes;
  const char* points[9] = {"0", "0", "0", "1", "1", "1", "2", "2", "2"};
  const int ids[9] = {1053, 1059, 1060, 1062, 1065, 1068, 1071, 1074, 1078};
  for (int i = 0; i < 9; ++i) TypeInto(pane, ids[i], points[i]);
  ClickButton(pane, 1117);
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_EQ(boxes.Texts[0], "任意断面（３点指定）の設定が不正です");
  EXPECT_EQ(v.Record.Plane.Point2[0], 2.0);
  EXPECT_EQ(v.Ranges[4].Maximum - v.Ranges[4].Minimum, 0.0);
  // Three points spanning a plane: no warning, a range over the data.
  TypeInto(pane, 1078, "5");
  TypeInto(pane, 1071, "0");
  ClickButton(pane, 1117);
  EXPECT_EQ(boxes.Texts.size(), 1u);
  EXPECT_GT(v.Ranges[4].Maximum, v.Ranges[4].Minimum);

  ClickButton(pane, kCloseButtonId);
  EXPECT_TRUE(v.OnFlg);  // still inside the click
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(v.OnFlg);
  EXPECT_EQ(TabClasses(s), std::vector<std::string>{"CFileListTreeView"});
}

// A scroll event of the bar moves the cut in the drawn graph.
TEST(ViewSectionPane, AScrollMovesTheCutOnScreen) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CViewSectionFormView* pane = OpenSection(s);
  ASSERT_NE(pane, nullptr);
  auto* bar = dynamic_cast<wxScrollBar*>(pane->FindWindow(1049));
  auto scroll = [&](int position) {
    wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, 1049, position, wxHORIZONTAL);
    event.SetEventObject(bar);
    bar->ProcessWindowEvent(event);
    ASSERT_TRUE(Settle());
  };
  scroll(250);
  const Frame before = Render(s);
  ASSERT_GT(before.Width, 100);
  scroll(750);
  EXPECT_EQ(bar->GetThumbPosition(), 750);
  const Frame after = Render(s);
  EXPECT_GT(after.CountChanged(before), 200);
  scroll(250);
  EXPECT_EQ(Render(s).CountChanged(before), 0);
}

// A cut or a rebuild that fails says so in the box of the command that
// failed: the pane's own step, the Graph Rebuild command, a settings apply.
TEST(ViewSectionPane, FailedBuildsShowTheirBoxInTheCommandThatFailed) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CViewSectionFormView* pane = OpenSection(s);
  ASSERT_NE(pane, nullptr);
  CGraphDrawCore& core = s.Doc().GetCore();
  MessageBoxRecorder boxes;
  const std::vector<std::string> section = {"Section Creation Error"};
  const struct {
    const char* Name;
    std::function<void()> Command;
  } commands[] = {
      {"scroll", [&] { pane->OnHScroll(Code::kLineDown, 0); }},
      {"rebuild", [&] { EXPECT_TRUE(SendCommand(ID_GRAPH_REBUILD)); }},
      {"settings", [&] {
         core.AddChangedSetting(20);
         s.View().RebuildGraphWithImages();
       }},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.Name);
    boxes.Texts.clear();
    SetListMemoryLimit(1);  // a byte: no cut fits
    c.Command();
    SetListMemoryLimit(0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(boxes.Texts, section);
    // Nothing is left over for the next command.
    boxes.Texts.clear();
    c.Command();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(boxes.Texts.empty());
    EXPECT_FALSE(core.TakeSectionError());
  }
  // Bubbles too big for the memory left, from a change of the data page:
  // that apply shows the rebuild's box.
  CGeometry_PointDraw& points = core.GetDataAt(0)->Data.Draw.PointDraw;
  points.SetPointType(3);
  points.SetBubbleSubdivNumber(1 << 30);
  core.EditedDataIndex = 0;
  core.AddChangedSetting(1000);
  boxes.Texts.clear();
  SetListMemoryLimit(1 << 20);
  s.View().RebuildGraphWithImages();
  SetListMemoryLimit(0);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(boxes.Texts, (std::vector<std::string>{"Graph Creation Error"}));
  EXPECT_FALSE(core.TakeCreationError());
}

// The section view's first switch shows the cut an unchanged Apply of its
// pane shows, not an empty graph.
TEST(ViewSectionPane, SwitchedOnItShowsTheCutAtOnce) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  const Frame whole = Render(s);
  CViewSectionFormView* pane = OpenSection(s);
  ASSERT_NE(pane, nullptr);
  const Frame first = Render(s);
  ClickButton(pane, 1050);  // Apply of the position as shown
  ASSERT_TRUE(Settle());
  const Frame applied = Render(s);
  ASSERT_GT(first.Width, 100);
  EXPECT_EQ(first.CountChanged(applied), 0);
  EXPECT_GT(first.CountChanged(whole), 200);
  // Off and on again: the same cut.
  ASSERT_TRUE(mirvex::test::SendCommand(ID_VIEW_SECTION_JP_JP));
  EXPECT_EQ(Render(s).CountChanged(whole), 0);
  ASSERT_NE(OpenSection(s), nullptr);
  EXPECT_EQ(Render(s).CountChanged(applied), 0);
}

}  // namespace
