// The data tree's model without its widget: the items of a graph, the
// check-box clicks, the selection, the right and double clicks, the context
// commands and the drops, each checked on the graph it changes.
#include "app/FileListTreeModel.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/AnimationController.h"
#include "core/CGraphDrawCore.h"

namespace {

// A graph of data sets with the given names and groups, `groups` groups
// g0.., legends bound to the given groups and section lines bound to the
// given groups.
class TreeModelTest : public ::testing::Test {
 protected:
  // Lets a table-driven test build a new graph for each of its cases within one fixture. The model
  // is not refilled here, so its rows still describe the old graph until Build ends with Rebuild.
  void Reset() {
    core.DeleteAllData();
    core.Groups.Clear();
    core.Legends.Legends.clear();
    core.SectionLines.Lines.clear();
  }
  // Data sets are appended to what the graph already holds, so a second Build in one test needs
  // Reset first. The default `{{}}` for legends means one legend bound to no group, while the
  // default `{}` for lines means no line. A failed ASSERT_TRUE leaves this helper but not the test
  // that called it.
  void Build(const std::vector<std::pair<std::string, int>>& data, int groups,
             const std::vector<std::vector<int>>& legendGroups = {{}},
             const std::vector<std::vector<int32_t>>& lineGroups = {}) {
    for (const auto& [name, group] : data) {
      ASSERT_TRUE(core.AddData());
      core.GetDataAt(core.GetDataCount() - 1)->Data.SetName(name);
      core.GetDataAt(core.GetDataCount() - 1)->Data.GroupIndex = group;
    }
    for (int g = 0; g < groups; ++g) core.Groups.AppendGroup(true, "g" + std::to_string(g));
    for (size_t l = 0; l < legendGroups.size(); ++l) {
      core.Legends.Legends.emplace_back();
      core.Legends.Legends.back().Name = "L" + std::to_string(l);
      core.Legends.Legends.back().Groups = legendGroups[l];
    }
    for (size_t s = 0; s < lineGroups.size(); ++s) {
      SectionLineData line;
      line.Name = "S" + std::to_string(s);
      line.GroupIndex = lineGroups[s];
      core.SectionLines.Lines.push_back(line);
    }
    // The line index and the member lists are derived from the group numbers written above, so
    // they come after those, and the model is filled last so that it reads both in their final
    // state.
    core.SectionLines.RebuildGroupIndex();
    core.RebuildGroupMembers();
    model.Rebuild();
  }
  // A legend or section line can have one row under its root and more under groups, so kind and
  // index alone may fit several rows; pass a parent when the test means a certain one. The result
  // is -1 when no row fits.
  int Item(int32_t kind, int32_t index, int parent = -2) const { return model.FindItem(kind, index, parent); }
  // The item must be a valid row number: -1 from a failed lookup would turn into a huge index. The
  // reference is for use before the next Rebuild, which fills the rows anew.
  const TreeItem& At(int item) const { return model.Items()[static_cast<size_t>(item)]; }
  int Group(int g) const { return Item(kTreeGroup, g); }
  int DataItem(int j) const { return Item(kTreeData, j); }
  // Texts of the item's children, in order.
  std::vector<std::string> ChildTexts(int item) const {
    // A negative item stands for the level above the roots, so ChildTexts(-1) gives the top rows
    // of the tree.
    std::vector<std::string> out;
    for (int c : item < 0 ? model.RootItems() : At(item).Children) out.push_back(At(c).Text);
    return out;
  }
  // Gives row numbers, not data indices, so the result compares with DataItem() and Group(), and
  // only until the next Rebuild.
  std::set<int> Selected() const {
    std::set<int> out;
    for (const TreeItem& item : model.Items())
      if (item.Record.Selected) out.insert(item.Record.Item);
    return out;
  }
  bool Shown(int j) { return core.GetDataAt(j)->Data.GetDrawFlg(); }
  std::vector<bool> DataFlags() {
    // Returning the flags of the whole graph lets one comparison also catch a command that changed
    // a neighbour it should have left alone.
    std::vector<bool> out;
    for (int j = 0; j < core.GetDataCount(); ++j) out.push_back(Shown(j));
    return out;
  }
  std::vector<bool> GroupFlags() const {
    std::vector<bool> out;
    for (const GroupEntry& e : core.Groups.Entries) out.push_back(e.DrawFlg);
    return out;
  }

  // The order of these members matters: the model is bound to the core and to the animation's
  // address, so both are constructed before it and destroyed after it.
  CGraphDrawCore core;
  AnimationController animation;
  FileListTreeModel model{core, &animation};
};

TEST_F(TreeModelTest, EmptyGraphHasNoItemsNotEvenTheRoots) {
  model.Rebuild();
  EXPECT_TRUE(model.Items().empty());
  // Row numbers 0 and 1 are past the end of an empty tree, so the handlers have to check the range
  // themselves: a click or drop answers with no effects and a right click with no menu.
  EXPECT_EQ(model.OnStateIconClick(0), 0u);
  EXPECT_EQ(model.OnRightClick(0), -1);
  EXPECT_EQ(model.OnDrop(0, 1), 0u);
}

TEST_F(TreeModelTest, ItemsOfLegendsSectionLinesGroupsAndDataInTreeOrder) {
  core.SetLanguage(mirvex::Language::English);
  // S1 names both groups, so it gets three rows: under the section line root, under g0 and under
  // g1. The data sets a and c of g1 have b of g0 between them, which shows that a group takes only
  // its own and keeps their order in the graph.
  Build({{"a", 1}, {"b", 0}, {"c", 1}}, 2, {{0}, {1}}, {{1}, {0, 1}});
  EXPECT_EQ(ChildTexts(-1), (std::vector<std::string>{"Legend", "Section Line", "g0", "g1"}));
  EXPECT_EQ(ChildTexts(Item(kTreeLegendRoot, 0)), (std::vector<std::string>{"L0", "L1"}));
  EXPECT_EQ(ChildTexts(Item(kTreeSectionRoot, 0)), (std::vector<std::string>{"S0", "S1"}));
  // A group holds its legend, its section lines, then its data sets in
  // chain order.
  EXPECT_EQ(ChildTexts(Group(0)), (std::vector<std::string>{"L0", "S1", "b"}));
  EXPECT_EQ(ChildTexts(Group(1)), (std::vector<std::string>{"L1", "S0", "S1", "a", "c"}));
  const TreeItem& c = At(DataItem(2));
  EXPECT_EQ(c.Record.Kind, kTreeData);
  EXPECT_EQ(c.Parent, Group(1));
  EXPECT_EQ(c.Image, 2);
  EXPECT_FALSE(c.Record.Selected);
  // Legend 1 also has a row under the legend root; the parent argument picks the one inside the
  // group.
  EXPECT_EQ(At(Item(kTreeLegend, 1, Group(1))).Image, 3);
  EXPECT_EQ(At(Item(kTreeSectionLine, 0, Group(1))).Image, 4);
  // The current group's folder shows the check mark.
  EXPECT_EQ(At(Group(0)).Image, 1);
  EXPECT_EQ(At(Group(1)).Image, 0);

  // The roots' texts in Japanese.
  core.SetLanguage(mirvex::Language::Japanese);
  // The rows are filled again after the switch so that the root texts come from the new language.
  // Group names belong to the graph and stay g0 and g1 in both.
  model.Rebuild();
  EXPECT_EQ(ChildTexts(-1), (std::vector<std::string>{"凡例", "断面線", "g0", "g1"}));
}

TEST_F(TreeModelTest, DataNamingNoGroupGoesUnderTheCurrentGroupOrIsLeftOut) {
  Build({{"a", 0}, {"b", 1}}, 2);
  core.GetDataAt(1)->Data.GroupIndex = 9;  // not rebuilt: the tree meets it as it is
  core.Groups.ActiveIndex = 0;
  model.Rebuild();
  // Index 9 fits neither of the two groups, so the row falls back to the current group, here 0.
  // Data.GroupIndex itself is what the model reads, as the member lists were not rebuilt after the
  // change.
  EXPECT_EQ(At(DataItem(1)).Parent, Group(0));
  // A negative index takes the same way as one that is too large: with group 1 current, -4 puts
  // the row under g1.
  core.GetDataAt(1)->Data.GroupIndex = -4;
  core.Groups.ActiveIndex = 1;
  model.Rebuild();
  EXPECT_EQ(At(DataItem(1)).Parent, Group(1));
  // With the current group out of range too, the data set is not shown.
  core.Groups.ActiveIndex = 5;
  model.Rebuild();
  EXPECT_EQ(DataItem(1), -1);
  // The data set a keeps its row although the current group is out of range, because its own index
  // 0 is valid and needs no fallback.
  EXPECT_NE(DataItem(0), -1);
  // A legend index past the legends gives the group no legend item.
  core.Groups.Entries[0].LegendIndex = 3;
  model.Rebuild();
  EXPECT_EQ(ChildTexts(Group(0)), (std::vector<std::string>{"a"}));
}

TEST_F(TreeModelTest, CheckBoxClicks) {
  // The flags are given for all three groups and data sets, before and after, so a row of the
  // table also states what the click must leave alone.
  struct Case {
    const char* Name;
    bool SingleGroup, SingleData;
    std::vector<bool> Groups, Data;  // before
    int32_t Kind;
    int32_t Index;
    std::vector<bool> GroupsAfter, DataAfter;
    unsigned Effects;
  };
  // In a single mode a click does not simply invert. Unless the clicked one is the only one shown,
  // it ends up shown alone: {true, true, false} with a click on 1 gives {false, true, false},
  // where inverting would give {true, false, false}. Only when it is already alone does the click
  // hide it, leaving none shown.
  const std::vector<Case> cases = {
      {"group toggles", false, false, {true, true, true}, {true, true, true}, kTreeGroup, 1,
       {true, false, true}, {true, true, true}, kCommandRedraw},
      {"hidden group shows", false, false, {false, true, false}, {true, true, true}, kTreeGroup, 0,
       {true, true, false}, {true, true, true}, kCommandRedraw},
      {"single group: another one alone", true, false, {false, true, false}, {true, true, true}, kTreeGroup, 2,
       {false, false, true}, {true, true, true}, kCommandRedraw},
      {"single group: the only shown one hides", true, false, {false, true, false}, {true, true, true}, kTreeGroup,
       1, {false, false, false}, {true, true, true}, kCommandRedraw},
      {"single group: one of two shown stays alone", true, false, {true, true, false}, {true, true, true},
       kTreeGroup, 1, {false, true, false}, {true, true, true}, kCommandRedraw},
      {"data toggles", false, false, {true, true, true}, {true, true, true}, kTreeData, 2,
       {true, true, true}, {true, true, false}, kCommandRedraw},
      {"single data: another one alone", false, true, {true, true, true}, {true, false, false}, kTreeData, 1,
       {true, true, true}, {false, true, false}, kCommandRedraw},
      {"single data: the only shown one hides", false, true, {true, true, true}, {false, true, false}, kTreeData, 1,
       {true, true, true}, {false, false, false}, kCommandRedraw},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    // One data set per group, so the indices 0 to 2 serve for both kinds in the table.
    Build({{"a", 0}, {"b", 1}, {"c", 2}}, 3);
    for (size_t g = 0; g < c.Groups.size(); ++g) core.Groups.Entries[g].DrawFlg = c.Groups[g];
    for (size_t j = 0; j < c.Data.size(); ++j) core.GetDataAt(static_cast<int>(j))->Data.SetDrawFlg(c.Data[j]);
    core.Groups.SingleGroupFlg = c.SingleGroup;
    core.SingleViewFlg = c.SingleData;
    // Cleared here so that finding it set after the click proves that the click set it.
    core.MemoRebuildFlg = false;
    // The flags were written to the core past the model, so the boxes have to be brought into line
    // before the click. This keeps the rows and their numbers, unlike Rebuild.
    model.UpdateCheckStates();
    EXPECT_EQ(model.OnStateIconClick(Item(c.Kind, c.Index)), c.Effects);
    EXPECT_EQ(GroupFlags(), c.GroupsAfter);
    EXPECT_EQ(DataFlags(), c.DataAfter);
    EXPECT_TRUE(core.MemoRebuildFlg);
    // The box shows the new state.
    const int item = Item(c.Kind, c.Index);
    // Checks the model's own copy of the state: the click has to update the row as well as the
    // graph, without a call of UpdateCheckStates from outside.
    EXPECT_EQ(At(item).Checked, c.Kind == kTreeGroup ? c.GroupsAfter[static_cast<size_t>(c.Index)]
                                                     : c.DataAfter[static_cast<size_t>(c.Index)]);
  }
}

TEST_F(TreeModelTest, CheckBoxClicksOnLegendsAndSectionLines) {
  // L1 and S1 belong to no group, so their only rows are under the roots, while L0 and S0 also
  // have a row under g0.
  Build({{"a", 0}}, 1, {{0}, {}}, {{0}, {}});
  const int legendRoot = Item(kTreeLegendRoot, 0);
  const int lineRoot = Item(kTreeSectionRoot, 0);
  EXPECT_TRUE(At(legendRoot).Checked);
  // One legend hidden: the root still shows checked; its click hides all.
  core.Legends.Legends[1].DrawFlg = false;
  // A root has no flag of its own: its box is worked out from its children and stays checked while
  // at least one of them is shown.
  model.UpdateCheckStates();
  EXPECT_TRUE(At(legendRoot).Checked);
  // The click goes by the root's box, not by each legend's flag. With L0 shown and L1 hidden both
  // end hidden; inverting each would only have swapped them.
  EXPECT_EQ(model.OnStateIconClick(legendRoot), kCommandRedraw);
  EXPECT_FALSE(core.Legends.Legends[0].DrawFlg);
  EXPECT_FALSE(core.Legends.Legends[1].DrawFlg);
  EXPECT_FALSE(At(legendRoot).Checked);
  // Unchecked root: its click shows every legend.
  model.OnStateIconClick(legendRoot);
  EXPECT_TRUE(core.Legends.Legends[0].DrawFlg && core.Legends.Legends[1].DrawFlg);
  // One legend (under its group, too) inverts.
  model.OnStateIconClick(Item(kTreeLegend, 0, Group(0)));
  EXPECT_FALSE(core.Legends.Legends[0].DrawFlg);
  // Both rows of legend 0 stand for one flag, so a click on the row under the group must also
  // clear the box of the row under the root.
  EXPECT_FALSE(At(Item(kTreeLegend, 0, legendRoot)).Checked);

  // Section lines rebuild the graph.
  EXPECT_EQ(model.OnStateIconClick(Item(kTreeSectionLine, 1)), kCommandRedraw | kCommandRebuild);
  EXPECT_FALSE(core.SectionLines.Lines[1].DrawFlg);
  // S0 is still shown, so the root stays checked, by the same rule as for the legends.
  EXPECT_TRUE(At(lineRoot).Checked);
  model.OnStateIconClick(lineRoot);
  EXPECT_FALSE(core.SectionLines.Lines[0].DrawFlg);
  EXPECT_FALSE(At(lineRoot).Checked);
  model.OnStateIconClick(lineRoot);
  EXPECT_TRUE(core.SectionLines.Lines[0].DrawFlg && core.SectionLines.Lines[1].DrawFlg);
  // The group index survives the write-back.
  EXPECT_EQ(core.SectionLines.GroupLines[0], (std::vector<int32_t>{0}));
  // No item, or no item at all: nothing.
  EXPECT_EQ(model.OnStateIconClick(-1), 0u);
  // The number of rows is the first number past the end, the closest wrong value to a valid row.
  EXPECT_EQ(model.OnStateIconClick(static_cast<int>(model.Items().size())), 0u);
}

TEST_F(TreeModelTest, SelectionByCtrlAndShift) {
  Build({{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 1}}, 2, {{}}, {});
  // The row numbers are taken once and hold for all the clicks below, since a label click does not
  // refill the tree.
  const int a = DataItem(0), b = DataItem(1), c = DataItem(2), d = DataItem(3), e = DataItem(4);
  const int g0 = Group(0), g1 = Group(1);
  // The clicks form one sequence: each starts from the selection the one before it left, so they
  // cannot be reordered or taken out singly.
  struct Click {
    int Item;
    bool Ctrl, Shift;
    std::set<int> After;
  };
  // In the sixth click a, b, d and e are selected and c is clicked with Shift. The first selected
  // sibling is a, so a to c become selected and d, behind c, drops out. The row e is under another
  // group, is not a sibling of c, and stays.
  const std::vector<Click> clicks = {
      {b, false, false, {b}},
      {d, false, true, {b, c, d}},        // after the first selected sibling
      {a, false, true, {a, b, c, d}},     // before: up to the last selected one
      {c, true, false, {a, b, d}},        // Ctrl toggles
      {e, true, false, {a, b, d, e}},     // data sets of another group join
      {c, false, true, {a, b, c, e}},     // Shift among c's siblings only
      {g1, true, false, {g1}},            // a group clears the data selection
      {a, true, false, {a}},              // and a data set clears the group
      {g0, false, true, {g0}},
      {g1, false, true, {g1}},            // groups are never selected together
      {c, false, false, {c}},
  };
  for (size_t i = 0; i < clicks.size(); ++i) {
    SCOPED_TRACE(i);
    model.OnLabelClick(clicks[i].Item, clicks[i].Ctrl, clicks[i].Shift);
    EXPECT_EQ(Selected(), clicks[i].After);
  }
  std::vector<int> indices;
  // This gives indices of data sets in the graph, not row numbers: after the last click only c is
  // selected, which is data set 2.
  EXPECT_TRUE(model.GetSelectedDataIndices(indices));
  EXPECT_EQ(indices, (std::vector<int>{2}));
  // Shift with nothing selected among the siblings selects the clicked one.
  model.ClearSelection();
  model.OnLabelClick(b, false, true);
  EXPECT_EQ(Selected(), (std::set<int>{b}));
  // A refill drops the selection, so code that needs it afterwards must read it before Rebuild.
  model.Rebuild();
  EXPECT_TRUE(Selected().empty());
}

TEST_F(TreeModelTest, RightAndDoubleClicksSetTheCurrentRecord) {
  Build({{"a", 0}, {"b", 0}}, 1, {{0}}, {{0}});
  // The data kind decides which settings page a double click opens: b gets the model page below,
  // while a, left at its default kind, gets the shape page.
  core.GetDataAt(1)->Data.SetDataKind(6);
  const int a = DataItem(0), b = DataItem(1);
  // An unselected item is selected alone; one data set gives sub-menu 0.
  EXPECT_EQ(model.OnRightClick(a), 0);
  EXPECT_EQ(model.Current.Kind, kTreeData);
  EXPECT_EQ(model.Current.Index, 0);
  model.OnLabelClick(b, true, false);
  // b is already part of the selection, so the right click keeps both data sets selected. On an
  // unselected row it would have selected that row alone, as it did for a.
  EXPECT_EQ(model.OnRightClick(b), 4);  // several selected
  EXPECT_EQ(Selected(), (std::set<int>{a, b}));
  const std::vector<std::pair<int, int>> menus = {{Group(0), 1},
                                                  {Item(kTreeLegendRoot, 0), 2},
                                                  {Item(kTreeLegend, 0), 3},
                                                  {Item(kTreeSectionRoot, 0), 5},
                                                  {Item(kTreeSectionLine, 0), 6}};
  // Each of these rows is unselected when it is clicked, so the two data sets selected above, and
  // then each earlier row, give way to the clicked one.
  for (const auto& [item, menu] : menus) {
    EXPECT_EQ(model.OnRightClick(item), menu);
    EXPECT_EQ(Selected(), (std::set<int>{item}));
  }
  // A click on no item leaves the kind and sets the index to -1.
  EXPECT_EQ(model.OnRightClick(-1), -1);
  EXPECT_EQ(model.Current.Kind, kTreeSectionLine);
  EXPECT_EQ(model.Current.Index, -1);

  const std::vector<std::pair<int, TreeSettingPage>> pages = {
      {a, TreeSettingPage::ShapeData},         {b, TreeSettingPage::ModelData},
      {Group(0), TreeSettingPage::Group},      {Item(kTreeLegend, 0, Group(0)), TreeSettingPage::Legend},
      {Item(kTreeSectionLine, 0), TreeSettingPage::SectionLine},
      {Item(kTreeLegendRoot, 0), TreeSettingPage::None}, {Item(kTreeSectionRoot, 0), TreeSettingPage::None}};
  // The roots have no settings page, yet a double click on them still makes them the current
  // record.
  for (const auto& [item, page] : pages) {
    EXPECT_EQ(model.OnDoubleClick(item), page);
    EXPECT_EQ(model.Current.Item, item);
  }
}

TEST_F(TreeModelTest, ContextCommandsOnTheCurrentRecord) {
  // x of g1 stands between the data sets of g0, at index 1, so the sorts and the show and hide
  // commands can be seen to pass over it.
  Build({{"b", 0}, {"x", 1}, {"a", 0}, {"c", 0}}, 2, {{0, 1}, {}}, {{0}, {1}});
  // The right click matters for the record it sets: the commands run below take their kind and
  // index from it, not from an argument.
  auto on = [&](int item) { model.OnRightClick(item); };
  auto names = [&] {
    std::string out;
    for (int j = 0; j < core.GetDataCount(); ++j) out += core.GetDataAt(j)->Data.GetName();
    return out;
  };

  // Data set: save, settings and delete go to the window.
  on(DataItem(2));
  TreeCommandResult r = model.RunCommand(kTreeSaveData);
  EXPECT_EQ(r.Request, TreeRequest::SaveData);
  EXPECT_EQ(r.Index, 2);
  r = model.RunCommand(kTreeDataSettings);
  EXPECT_EQ(r.Request, TreeRequest::OpenPage);
  EXPECT_EQ(r.Page, TreeSettingPage::ShapeData);
  model.OnLabelClick(DataItem(0), true, false);
  r = model.RunCommand(kTreeDeleteData);
  EXPECT_EQ(r.Request, TreeRequest::DeleteSelectedData);
  // The Ctrl click came second but its index comes first: the list follows the graph's order, not
  // the order of the clicks.
  EXPECT_EQ(r.Indices, (std::vector<int>{0, 2}));
  // Group commands on a data set do nothing.
  for (int command : {kTreeMakeCurrent, kTreeSortAscending, kTreeDeleteGroup, kTreeShowGroupData, kTreeGroupSettings,
                      kTreeLegendSettings, kTreeDeleteLegend, kTreeResetColor, kTreeAddSection, kTreeDeleteSection})
    EXPECT_EQ(model.RunCommand(command).Request, TreeRequest::None) << command;
  // Make Current was among the commands just tried, so the current group must still be the first.
  EXPECT_EQ(core.Groups.ActiveIndex, 0);

  // Group: make current, sort, show and hide its data, settings, delete.
  on(Group(1));
  model.RunCommand(kTreeMakeCurrent);
  EXPECT_EQ(core.Groups.ActiveIndex, 1);
  // The check mark moves from one folder to the other within the command; no Rebuild is needed to
  // see it.
  EXPECT_EQ(At(Group(1)).Image, 1);
  EXPECT_EQ(At(Group(0)).Image, 0);
  on(Group(0));
  // Both flags are set by hand so that the sort, which changes the order of the data sets, can be
  // seen to stop a running animation.
  animation.Playing = true;
  animation.ImageSequenceFlg = true;
  r = model.RunCommand(kTreeSortAscending);
  // The group's names are sorted within the places 0, 2 and 3 that the group already holds: "bxac"
  // becomes "axbc", and descending "cxba". The x of the other group keeps place 1.
  EXPECT_EQ(names(), "axbc");
  EXPECT_TRUE(r.Steps & kCommandRefreshTree);
  EXPECT_FALSE(animation.Playing || animation.ImageSequenceFlg);
  model.RunCommand(kTreeSortDescending);
  EXPECT_EQ(names(), "cxba");
  r = model.RunCommand(kTreeHideGroupData);
  EXPECT_EQ(r.Steps, kCommandRedraw);
  EXPECT_EQ(DataFlags(), (std::vector<bool>{false, true, false, false}));
  EXPECT_FALSE(At(DataItem(0)).Checked);
  model.RunCommand(kTreeShowGroupData);
  EXPECT_EQ(DataFlags(), (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(model.RunCommand(kTreeGroupSettings).Page, TreeSettingPage::Group);
  r = model.RunCommand(kTreeDeleteGroup);
  // The model only names the group and leaves the deletion to its caller.
  EXPECT_EQ(r.Request, TreeRequest::DeleteGroup);
  EXPECT_EQ(r.Index, 0);

  // Commands without a condition.
  model.RunCommand(kTreeHideAllGroups);
  EXPECT_EQ(GroupFlags(), (std::vector<bool>{false, false}));
  EXPECT_FALSE(At(Group(1)).Checked);
  model.RunCommand(kTreeShowAllGroups);
  EXPECT_EQ(GroupFlags(), (std::vector<bool>{true, true}));
  // With the first group hidden, the mode has to keep the first one shown, which is group 1, and
  // not simply the first in the list.
  core.Groups.Entries[0].DrawFlg = false;
  model.RunCommand(kTreeSingleGroup);
  EXPECT_TRUE(core.Groups.SingleGroupFlg);
  EXPECT_EQ(GroupFlags(), (std::vector<bool>{false, true}));
  core.Groups.Entries[0].DrawFlg = true;
  model.RunCommand(kTreeSingleGroup);  // off again: the flags stay
  EXPECT_FALSE(core.Groups.SingleGroupFlg);
  EXPECT_EQ(GroupFlags(), (std::vector<bool>{true, true}));
  core.GetDataAt(0)->Data.SetDrawFlg(false);
  model.RunCommand(kTreeSingleData);
  EXPECT_TRUE(core.SingleViewFlg);
  // Data set 0 was hidden before the mode came on, so 1 is the first shown and the only one left.
  // Switching the mode off brings the others back no more than it does for groups.
  EXPECT_EQ(DataFlags(), (std::vector<bool>{false, true, false, false}));
  model.RunCommand(kTreeSingleData);
  EXPECT_FALSE(core.SingleViewFlg);
  EXPECT_EQ(DataFlags(), (std::vector<bool>{false, true, false, false}));
  r = model.RunCommand(kTreeAddGroup);
  EXPECT_EQ(core.Groups.GetCount(), 3);
  // The three are the data sets 0, 2 and 3 of the first group; the new group starts without any.
  EXPECT_EQ(core.Groups.Entries[0].Members.size(), 3u);  // members rebuilt
  EXPECT_TRUE(r.Steps & kCommandRefreshTree);
  EXPECT_EQ(model.RunCommand(kTreeAddLegend).Request, TreeRequest::AddLegend);
  r = model.RunCommand(kTreeSelectLegendGroups);
  EXPECT_EQ(r.Page, TreeSettingPage::LegendGroupSelect);
  EXPECT_TRUE(r.Steps & kCommandRemoveTabs);

  // Legend: settings, colour reset, delete.
  on(Item(kTreeLegend, 1));
  EXPECT_EQ(model.RunCommand(kTreeLegendSettings).Page, TreeSettingPage::Legend);
  r = model.RunCommand(kTreeResetGrayBlackWhite);
  EXPECT_EQ(r.Steps, kCommandRebuildWithImages);
  EXPECT_EQ(core.ChangedSettings.count(30), 1u);
  // For the last colour, 19, this comes to 0.956, the bright end of the gray ramp.
  EXPECT_DOUBLE_EQ(core.Legends.Legends[1].Scale.BaseColor[1][19], 0.082 + 0.046 * 19);
  r = model.RunCommand(kTreeDeleteLegend);
  EXPECT_EQ(r.Request, TreeRequest::DeleteLegend);
  EXPECT_EQ(r.Index, 1);

  // Section lines: add (a new line: index -1), settings, delete.
  model.Rebuild();
  on(Item(kTreeSectionRoot, 0));
  r = model.RunCommand(kTreeAddSection);
  EXPECT_EQ(r.Page, TreeSettingPage::AddSectionLine);
  // The right click on the root set the record, and the command then overwrites its index.
  EXPECT_EQ(model.Current.Index, -1);
  on(Item(kTreeSectionLine, 0));
  EXPECT_EQ(model.RunCommand(kTreeSectionSettings).Page, TreeSettingPage::SectionLine);
  r = model.RunCommand(kTreeDeleteSection);
  // Unlike data sets, groups and legends, a section line is deleted by the model itself, so the
  // result carries steps to run and not a request.
  EXPECT_EQ(r.Steps, kCommandRebuild | kCommandRefreshTree);
  ASSERT_EQ(core.SectionLines.GetCount(), 1);
  EXPECT_EQ(core.SectionLines.Lines[0].Name, "S1");
  EXPECT_EQ(core.SectionLines.Lines[0].Index, 0);
  // S1 belongs to group 1, so nothing is left under key 0. count() asks without creating the key,
  // which a lookup with [] could do.
  EXPECT_EQ(core.SectionLines.GroupLines.count(0), 0u);
  // The record still names line 0; a second delete of a line past the end
  // does nothing.
  model.Current.Index = 4;
  // Index 4 is past the one line left. The result has no steps, so the caller does not rebuild for
  // a command that changed nothing.
  EXPECT_EQ(model.RunCommand(kTreeDeleteSection).Steps, 0u);
  EXPECT_EQ(core.SectionLines.GetCount(), 1);
}

TEST_F(TreeModelTest, LegendColourResets) {
  Build({{"a", 0}}, 1, {{0}});
  // The resets change this scale in place, so one reference serves for the whole test.
  ContourScale& scale = core.Legends.Legends[0].Scale;
  model.OnRightClick(Item(kTreeLegend, 0));
  model.RunCommand(kTreeResetGrayBlackWhite);
  // The gray ramp rises in steps of 0.046: 0.082 for colour 0, 0.404 for colour 7 and 0.956 for
  // colour 19.
  for (int j : {0, 7, 19}) EXPECT_NEAR(scale.BaseColor[2][j], 0.082 + 0.046 * j, 1e-12);
  model.RunCommand(kTreeResetGrayWhiteBlack);
  // The same ramp read backwards: colour 0 is now 0.956, colour 7 is 0.634 and colour 19 is 0.082.
  for (int j : {0, 7, 19}) EXPECT_NEAR(scale.BaseColor[0][j], 0.082 + 0.046 * (19 - j), 1e-12);
  // The same reset again changes nothing and leaves the flag clear.
  scale.ChangedFlg = false;
  model.RunCommand(kTreeResetGrayWhiteBlack);
  EXPECT_FALSE(scale.ChangedFlg);
  // Specification: between the first and last colour.
  const double first[3] = {1.0, 0.0, 0.2}, last[3] = {0.0, 1.0, 0.2};
  scale.SetBaseColor(0, first);
  scale.SetBaseColor(19, last);
  // Cleared after the two end colours are set, so that the flag found below comes from the reset
  // and not from this preparation.
  scale.ChangedFlg = false;
  model.RunCommand(kTreeResetSpecified);
  EXPECT_TRUE(scale.ChangedFlg);
  EXPECT_NEAR(scale.BaseColor[0][19], 0.0, 1e-12);
  // Each channel runs in a straight line over 19 steps. Green goes from 0 to 1, so colour 10 has
  // 10/19, about 0.526; blue has 0.2 at both ends and keeps it in between.
  EXPECT_NEAR(scale.BaseColor[1][10], 10.0 / 19.0, 1e-12);
  EXPECT_NEAR(scale.BaseColor[2][5], 0.2, 1e-12);
  // Color: the built-in ramp, as a new scale has it.
  model.RunCommand(kTreeResetColor);
  // A newly made scale is the reference, so the test holds no second copy of the built-in colours.
  const ContourScale fresh;
  for (int c = 0; c < 3; ++c)
    for (int j = 0; j < 20; ++j) EXPECT_EQ(scale.BaseColor[c][j], fresh.BaseColor[c][j]);
}

TEST_F(TreeModelTest, Drops) {
  // Data sets a, b in g0, c in g1; legend L0 for g0, L1 for g1; S0 in g0,
  // S1 in no group.
  using Pick = std::function<int()>;
  // The table is written before any graph exists, and each case builds its own, so a row is given
  // as a function that looks its number up after Build.
  auto data = [this](int j) -> Pick { return [this, j] { return DataItem(j); }; };
  auto group = [this](int g) -> Pick { return [this, g] { return Group(g); }; };
  // Names the row under the root, not one under a group: where a dragged legend or line starts
  // from can change what the drop does.
  auto rootItem = [this](int32_t kind, int index) -> Pick {
    return [this, kind, index] {
      return Item(kind, index, Item(kind == kTreeLegend ? kTreeLegendRoot : kTreeSectionRoot, 0));
    };
  };
  auto inGroup = [this](int32_t kind, int index, int g) -> Pick {
    return [this, kind, index, g] { return Item(kind, index, Group(g)); };
  };
  const Pick legendRoot = [this] { return Item(kTreeLegendRoot, 0); };
  // The expected state covers data sets, legends and lines in each case, so a drop of one kind
  // that disturbed another would show. Changed stands for the effects the drop must report.
  struct Case {
    const char* Name;
    std::vector<int> Select;  // data sets selected before the drag
    Pick Source, Target;
    std::vector<int> GroupOfData;
    std::vector<std::vector<int>> LegendGroups;
    std::vector<std::vector<int32_t>> LineGroups;
    bool Changed;
  };
  const std::vector<int> start = {0, 0, 1};
  const std::vector<std::vector<int>> legends = {{0}, {1}};
  const std::vector<std::vector<int32_t>> lines = {{0}, {}};
  // A group has one legend, so binding L0 to g1 also takes g1 away from L1: {{0}, {1}} becomes
  // {{0, 1}, {}}. Dropping L0 on a row of its own group leaves the bindings as they are but still
  // reports a change.
  const std::vector<Case> cases = {
      {"data on a group moves the selected ones", {0, 1}, data(0), group(1), {1, 1, 1}, legends, lines, true},
      {"an unselected data set moves alone", {1}, data(0), group(1), {1, 0, 1}, legends, lines, true},
      {"nothing selected: the dragged one moves", {}, data(0), group(1), {1, 0, 1}, legends, lines, true},
      {"data on a data set of another group", {0}, data(0), data(2), {1, 0, 1}, legends, lines, true},
      {"data on itself", {0}, data(0), data(0), start, legends, lines, false},
      {"data on a legend under the root", {0}, data(0), rootItem(kTreeLegend, 1), start, legends, lines, false},
      {"data on the legend root", {0}, data(0), legendRoot, start, legends, lines, false},
      {"legend on a group binds it too", {}, rootItem(kTreeLegend, 0), group(1), start, {{0, 1}, {}}, lines, true},
      {"legend on its own group", {}, rootItem(kTreeLegend, 0), data(0), start, legends, lines, true},
      {"legend on a line under the root", {}, rootItem(kTreeLegend, 0), rootItem(kTreeSectionLine, 1), start,
       legends, lines, false},
      {"line on an item inside a group joins it", {}, rootItem(kTreeSectionLine, 1), data(2), start, legends,
       {{0}, {1}}, true},
      {"line on the group item itself: nothing", {}, rootItem(kTreeSectionLine, 1), group(1), start, legends, lines,
       false},
      {"line from a group onto the root's lines leaves the group", {}, inGroup(kTreeSectionLine, 0, 0),
       rootItem(kTreeSectionLine, 1), start, legends, {{}, {}}, true},
      {"line from the root onto the root's lines: nothing", {}, rootItem(kTreeSectionLine, 0),
       rootItem(kTreeSectionLine, 1), start, legends, lines, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    Build({{"a", 0}, {"b", 0}, {"c", 1}}, 2, legends, lines);
    // Ctrl adds each one to the selection; a plain click would leave only the last selected.
    for (int j : c.Select) model.OnLabelClick(DataItem(j), true, false);
    const int source = c.Source(), target = c.Target();
    // A row that was not found would give -1, and a drop that does nothing could then pass for an
    // expected refusal.
    ASSERT_GE(source, 0);
    ASSERT_GE(target, 0);
    EXPECT_TRUE(model.CanDrag(source));
    EXPECT_EQ(model.OnDrop(source, target), c.Changed ? kCommandRebuild | kCommandRefreshTree : 0u);
    std::vector<int> groupOf;
    for (int j = 0; j < core.GetDataCount(); ++j) groupOf.push_back(core.GetDataAt(j)->Data.GroupIndex);
    EXPECT_EQ(groupOf, c.GroupOfData);
    for (size_t l = 0; l < c.LegendGroups.size(); ++l) {
      // Compared as sets, because the order in which a legend lists its groups does not matter
      // here.
      const std::set<int> got(core.Legends.Legends[l].Groups.begin(), core.Legends.Legends[l].Groups.end());
      EXPECT_EQ(got, std::set<int>(c.LegendGroups[l].begin(), c.LegendGroups[l].end())) << "legend " << l;
    }
    for (size_t l = 0; l < c.LineGroups.size(); ++l) EXPECT_EQ(core.SectionLines.Lines[l].GroupIndex, c.LineGroups[l]);
    // The member lists follow every move.
    for (int j = 0; j < core.GetDataCount(); ++j) {
      // Looks in the list of the group the data set names now, so a move that changed GroupIndex
      // without rebuilding the members fails.
      const std::vector<int>& members = core.Groups.Entries[static_cast<size_t>(groupOf[static_cast<size_t>(j)])].Members;
      EXPECT_NE(std::find(members.begin(), members.end(), j), members.end());
    }
  }
  // Groups and roots are not dragged.
  for (int item : {Group(0), Item(kTreeLegendRoot, 0), Item(kTreeSectionRoot, 0)}) EXPECT_FALSE(model.CanDrag(item));
}

TEST_F(TreeModelTest, LongAndEmptyNamesAndDeletedThingsLeaveNoDanglingItem) {
  Build({{"", 0}, {std::string(1000, 'n'), 0}}, 1);
  core.Groups.Entries[0].SetName(std::string(1000, 'g'));
  model.Rebuild();
  EXPECT_EQ(At(DataItem(0)).Text, "");
  // A data set's name is shown in full, while a group's name of the same length is cut to
  // kNameBytes.
  EXPECT_EQ(At(DataItem(1)).Text.size(), 1000u);
  EXPECT_EQ(At(Group(0)).Text.size(), GroupEntry::kNameBytes);
  // Records of things deleted behind the tree's back do nothing.
  model.OnRightClick(DataItem(1));
  // The row number is taken before the deletion and the model is not refilled, so the row still
  // stands there and names data set 1, which the graph no longer has.
  const int stale = DataItem(1);
  core.DeleteDataAt(1);
  core.RebuildGroupMembers();
  EXPECT_EQ(model.OnStateIconClick(stale), 0u);
  // The current record was set by the right click before the deletion and is just as stale, so the
  // command must check its index against the graph.
  EXPECT_EQ(model.RunCommand(kTreeDataSettings).Request, TreeRequest::None);
  core.DeleteAllData();
  // The group's row can still be found, as the model keeps its old rows until Rebuild, but its
  // click must have no effect on the emptied graph.
  EXPECT_EQ(model.OnStateIconClick(Group(0)), 0u);
  model.Rebuild();
  EXPECT_TRUE(model.Items().empty());
}

}  // namespace
