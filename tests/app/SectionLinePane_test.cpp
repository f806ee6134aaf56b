// The section-line pane in a graph window: a new line is named after the
// count, the first Apply appends it and later ones edit it, Close stores it
// too, groups are bound as checked at Apply or Close, and steps are stored
// as typed whether or not they give cut positions.
#include "app/SectionLinePane.h"

#include <cfloat>

#include <gtest/gtest.h>

#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "render/ScaleSetting.h"
#include "PaneSession.h"

namespace {

using mirvex::test::ClickButton;
using mirvex::test::DataPath;
using mirvex::test::MessageBoxRecorder;
using mirvex::test::Settle;
using mirvex::test::TabClasses;
using mirvex::test::TypeInto;
using mirvex::test::Tabs;
using mirvex::test::ViewSession;
using mirvex::test::Xdo;

wxCheckListBox* Groups(wxWindow* pane) { return dynamic_cast<wxCheckListBox*>(pane->FindWindow(1101)); }

TEST(SectionLinePane, ApplyTwiceAddsOneLineAndGroupsBindAtApplyAndClose) {
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    ViewSession s(DataPath("csv/ft1_header.csv"), language == 0 ? mirvex::test::UseEnglish : std::function<void()>());
    ASSERT_TRUE(s.Ready());
    CGraphDrawCore& core = s.Doc().GetCore();
    ASSERT_TRUE(core.Groups.AddGroup());
    ASSERT_TRUE(core.Groups.AddGroup());
    core.SectionLines.Lines.resize(3);
    auto* pane = dynamic_cast<CSectionDataSettingFormView*>(Tabs(s).OpenSettingPage(4, 2));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(pane->GetLineIndex(), -1);
    EXPECT_EQ(pane->GetCaption().utf8_string(), language == 1 ? "断面線の追加" : "Add Section Line");
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(pane->FindWindow(1102))->GetValue().utf8_string(),
              language == 1 ? "断面4" : "Section4");
    ASSERT_NE(pane->FindWindow(kApplyButtonId), nullptr);
    ASSERT_EQ(Groups(pane)->GetCount(), 3u);

    Groups(pane)->Check(1);
    ClickButton(pane, kApplyButtonId);
    ASSERT_EQ(core.SectionLines.GetCount(), 4);
    EXPECT_EQ(core.SectionLines.Lines[3].GroupIndex, std::vector<int32_t>{1});
    EXPECT_EQ(pane->GetLineIndex(), 3);
    // "Select All" binds nothing until the next Apply.
    ClickButton(pane, 1106);
    EXPECT_EQ(core.SectionLines.Lines[3].GroupIndex, std::vector<int32_t>{1});
    TypeInto(pane, 1102, wxString::FromUTF8("断面 X"));
    ClickButton(pane, kApplyButtonId);
    ASSERT_EQ(core.SectionLines.GetCount(), 4);
    EXPECT_EQ(core.SectionLines.Lines[3].GroupIndex, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(core.SectionLines.Lines[3].Name, "断面 X");
    EXPECT_EQ(pane->GetCaption().utf8_string(), language == 1 ? "断面線の追加" : "Add Section Line");
    ClickButton(pane, 1107);
    Groups(pane)->Check(2);
    ClickButton(pane, kCloseButtonId);
    EXPECT_EQ(core.SectionLines.Lines[3].GroupIndex, std::vector<int32_t>{2});
    ASSERT_TRUE(Settle());
    EXPECT_EQ(core.SectionLines.GetCount(), 4);
    EXPECT_EQ(TabClasses(s), std::vector<std::string>{"CFileListTreeView"});

    // Close without Apply adds the line all the same; edit mode edits.
    Tabs(s).OpenSettingPage(4, 0);
    ClickButton(Tabs(s).GetTabWindow()->GetPage(1), kCloseButtonId);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(core.SectionLines.GetCount(), 5);
    pane = dynamic_cast<CSectionDataSettingFormView*>(Tabs(s).OpenSettingPage(5, 3));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetCaption().utf8_string(), language == 1 ? "断面線の設定" : "Section Line Settings");
    EXPECT_TRUE(Groups(pane)->IsChecked(2));
    EXPECT_FALSE(Groups(pane)->IsChecked(0));
    ClickButton(pane, kApplyButtonId);
    EXPECT_EQ(core.SectionLines.GetCount(), 5);
    Tabs(s).RemoveSettingTabs();
    // A line deleted meanwhile: the pane stores nothing.
    pane = dynamic_cast<CSectionDataSettingFormView*>(Tabs(s).OpenSettingPage(5, 9));
    ClickButton(pane, kApplyButtonId);
    EXPECT_EQ(core.SectionLines.GetCount(), 5);
  }
}

// Steps and bounds are stored as typed; those that cannot step from the
// minimum to the maximum give no cut positions, without a message.
TEST(SectionLinePane, StepsAreStoredAsTypedAndBadOnesGiveNoPositions) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  MessageBoxRecorder boxes;
  struct Case {
    const char *Min, *Max, *Step;
    double StoredStep;
    size_t Positions;
  };
  const Case cases[] = {
      {"0", "1", "0.25", 0.25, 5},  {"0", "1", "0", 0.0, 0},       {"0", "1", "-0.5", -0.5, 0},
      {"0", "1", "1e-310", 1e-310, 0}, {"1", "0", "0.1", 0.1, 0}, {"0", "1", "abc", 0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Step);
    auto* pane = dynamic_cast<CSectionDataSettingFormView*>(Tabs(s).OpenSettingPage(4, 0));
    ASSERT_NE(pane, nullptr);
    auto* type = dynamic_cast<wxChoice*>(pane->FindWindow(1100));
    type->SetSelection(3);  // the data section: positions from the typed bounds
    TypeInto(pane, 1089, c.Min);
    TypeInto(pane, 1091, c.Max);
    TypeInto(pane, 1099, c.Step);
    ClickButton(pane, kCloseButtonId);
    ASSERT_TRUE(Settle());
    const SectionLineData& line = core.SectionLines.Lines.back();
    EXPECT_EQ(line.SectionType, 3);
    EXPECT_EQ(line.PositionStep, c.StoredStep);
    EXPECT_EQ(line.PositionMin, std::atof(c.Min));
    EXPECT_EQ(line.Positions.size(), c.Positions);
  }
  EXPECT_TRUE(boxes.Texts.empty());
  // A step that no longer moves the position stops after the first cut.
  SectionLineData tiny;
  tiny.SectionType = 3;
  tiny.PositionMin = 1.0;
  tiny.PositionMax = 2.0;
  tiny.PositionStep = 1e-300;
  tiny.ComputeGenericPositions(1.0);
  EXPECT_LE(tiny.Positions.size(), SectionLineList::kMaxPositions);
}

// Three points on a line warn once and are stored; Enter in an edit does
// nothing.
TEST(SectionLinePane, InvalidThreePointsWarnAndEnterDoesNothing) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  MessageBoxRecorder boxes;
  auto* pane = dynamic_cast<CSectionDataSettingFormView*>(Tabs(s).OpenSettingPage(4, 0));
  ASSERT_NE(pane, nullptr);
  dynamic_cast<wxChoice*>(pane->FindWindow(1100))->SetSelection(4);
  const int ids[9] = {1053, 1059, 1060, 1062, 1065, 1068, 1071, 1074, 1078};
  for (int i = 0; i < 9; ++i) TypeInto(pane, ids[i], std::to_string(i / 3));
  auto* name = dynamic_cast<wxTextCtrl*>(pane->FindWindow(1102));
  GetMainFrame()->Raise();
  name->SetFocus();
  name->SetInsertionPointEnd();
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(Xdo("key Return"));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(TabClasses(s).size(), 2u);
  EXPECT_EQ(core.SectionLines.GetCount(), 0);
  ClickButton(pane, kApplyButtonId);
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_EQ(boxes.Texts[0], "任意断面（３点指定）の設定が不正です");
  ASSERT_EQ(core.SectionLines.GetCount(), 1);
  EXPECT_EQ(core.SectionLines.Lines[0].PlanePoint3_Point2[2], 2.0);
  EXPECT_EQ(core.SectionLines.Lines[0].Name, "断面1");
}

}  // namespace

// A graph holding 256 section lines opens no add pane: one warning box names
// the limit and the lines stay as they were.
TEST(SectionLinePane, AddIsRefusedAtTheLimit) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  core.SectionLines.Lines.resize(256);
  core.SectionLines.RebuildGroupIndex();
  MessageBoxRecorder boxes;
  const std::vector<std::string> tabs = TabClasses(s);
  EXPECT_EQ(Tabs(s).OpenSettingPage(4, 0), nullptr);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_NE(boxes.Texts[0].find("256"), std::string::npos) << boxes.Texts[0];
  EXPECT_EQ(core.SectionLines.GetCount(), 256);
  EXPECT_EQ(TabClasses(s), tabs);
}
