// The legend group pane in a graph window: the groups of the pane's legend
// show checked, and Close binds the checked groups to it; a group unchecked
// in another legend's pane falls back to legend 0.
#include "app/LegendGroupPane.h"

#include <gtest/gtest.h>

#include <wx/checklst.h>

#include "PaneSession.h"

namespace {

using mirvex::test::ClickButton;
using mirvex::test::DataPath;
using mirvex::test::Settle;
using mirvex::test::TabClasses;
using mirvex::test::Tabs;
using mirvex::test::ViewSession;

TEST(LegendGroupPane, CloseBindsTheCheckedGroups) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  ASSERT_TRUE(core.Groups.AddGroup());
  ASSERT_TRUE(core.Groups.AddGroup());
  core.Legends.CreateContourLegend(3 - core.Legends.GetCount());
  ASSERT_EQ(core.Legends.GetCount(), 3);
  struct Case {
    int Legend;
    std::vector<int> Before;  // legend of each group
    std::vector<bool> Shown;  // the boxes as the pane opens
    std::vector<bool> Checks; // the boxes at Close (empty: "Select All")
    std::vector<int> After;
  };
  const Case cases[] = {
      // Checking a group of another legend moves it here.
      {1, {0, 1, 2}, {false, true, false}, {true, true, false}, {1, 1, 2}},
      // Unchecking a group of this legend sends it to legend 0.
      {2, {0, 1, 2}, {false, false, true}, {false, false, false}, {0, 1, 0}},
      // In the first legend's pane unchecking changes nothing.
      {0, {0, 1, 0}, {true, false, true}, {false, false, false}, {0, 1, 0}},
      // "Select All" binds every group to this legend.
      {1, {0, 2, 0}, {false, false, false}, {}, {1, 1, 1}},
      // A legend index past the last one binds to the last legend, whose
      // unlisted groups fall back to legend 0.
      {7, {0, 1, 2}, {false, false, false}, {true, false, false}, {2, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Legend);
    // Both sides of the binding: each group's legend and each legend's groups.
    for (ContourLegend& legend : core.Legends.Legends) legend.Groups.clear();
    for (int g = 0; g < 3; ++g) {
      core.Groups.Entries[static_cast<size_t>(g)].LegendIndex = c.Before[g];
      core.Legends.Legends[static_cast<size_t>(c.Before[g])].Groups.push_back(g);
    }
    auto* pane = dynamic_cast<CContourSelectGroupFormView*>(Tabs(s).OpenSettingPage(6, c.Legend));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetCaption().utf8_string(), "凡例グループ選択");
    wxCheckListBox* list = pane->GetGroupList();
    ASSERT_EQ(list->GetCount(), 3u);
    for (unsigned g = 0; g < 3; ++g) EXPECT_EQ(list->IsChecked(g), c.Shown[g]) << g;
    if (c.Checks.empty()) {
      ClickButton(pane, 1095);
    } else {
      for (unsigned g = 0; g < 3; ++g) list->Check(g, c.Checks[g]);
    }
    ClickButton(pane, kCloseButtonId);
    ASSERT_TRUE(Settle());
    for (int g = 0; g < 3; ++g) EXPECT_EQ(core.Groups.Entries[static_cast<size_t>(g)].LegendIndex, c.After[g]) << g;
    EXPECT_EQ(TabClasses(s), std::vector<std::string>{"CFileListTreeView"});
  }
}

}  // namespace
