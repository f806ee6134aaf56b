#include "core/CGraphDrawCore.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "platform/offscreen/OffscreenGlContext.h"

namespace {

// A core holding data sets named by the letters of `names`, in that order.
class ChainTest : public ::testing::Test {
 protected:
  void Fill(const std::string& names) {
    for (char c : names) {
      ASSERT_TRUE(core.AddData());
      core.GetDataAt(core.GetDataCount() - 1)->Data.SetName(std::string(1, c));
    }
  }
  std::string Names() const {
    std::vector<std::string> names;
    core.GetDataNames(names);
    std::string joined;
    for (const std::string& n : names) joined += n;
    return joined;
  }
  CShapeData& Data(int i) { return core.GetDataAt(i)->Data; }

  CGraphDrawCore core;
};

TEST_F(ChainTest, NewCoreDefaults) {
  EXPECT_EQ(core.GetDataCount(), 0);
  EXPECT_EQ(core.Groups.GetCount(), 0);
  EXPECT_EQ(core.Legends.GetCount(), 0);
  EXPECT_EQ(core.LanguageName, "Japanese");
  EXPECT_EQ(core.Groups.LanguageName, "Japanese");
  EXPECT_EQ(core.WindowWidth, 10);
  EXPECT_EQ(core.WindowHeight, 10);
  EXPECT_EQ(core.MouseMode, 1);
  EXPECT_DOUBLE_EQ(core.Render.DpiFactor, 1.0);
  EXPECT_EQ(core.Render.Context, nullptr);
  EXPECT_TRUE(core.ReadCsvSettingDataFlg && core.ReadAfterScaleResetFlg && core.DeleteAfterScaleResetFlg &&
              core.RunMultiAppFlg);
  EXPECT_FALSE(core.SameDataScaleFlg || core.SingleViewFlg || core.ImageTransparentFlg || core.DragFlg);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(core.GraphTransform[i], i % 5 == 0 ? 1.0 : 0.0);
  EXPECT_EQ(core.BackColor[0] + core.BackColor[1] + core.BackColor[2], 3.0);
}

TEST_F(ChainTest, AddDataAppendsFreshDataSetsWithTheCoreLanguage) {
  core.SetLanguageName("English");
  Fill("AB");
  EXPECT_EQ(Names(), "AB");
  const CShapeData& d = Data(1);
  EXPECT_EQ(d.GetLanguageName(), "English");
  EXPECT_EQ(d.GetDataKind(), 1);
  EXPECT_EQ(d.FormatType, 1);
  EXPECT_EQ(d.GroupIndex, 0);
  EXPECT_EQ(d.Draw.SurfaceType, 2);
  EXPECT_EQ(d.Draw.SurfaceShadeType, 0);
  EXPECT_FALSE(d.Memo.DrawFlg);
  EXPECT_TRUE(d.GetDrawFlg());
  EXPECT_EQ(core.Groups.LanguageName, "English");
  EXPECT_EQ(core.Legends.LanguageName, "English");
}

TEST_F(ChainTest, GetDataAtOutsideTheChainIsNull) {
  EXPECT_EQ(core.GetDataAt(0), nullptr);
  Fill("ABC");
  EXPECT_EQ(core.GetDataAt(-1), nullptr);
  EXPECT_EQ(core.GetDataAt(3), nullptr);
  EXPECT_EQ(core.GetDataAt(2)->Data.GetName(), "C");
}

TEST_F(ChainTest, DeleteDataAt) {
  const struct {
    const char* chain;
    int index;
    const char* after;
  } cases[] = {{"A", 0, ""}, {"ABC", 0, "BC"}, {"ABC", 1, "AC"}, {"ABC", 2, "AB"},
               {"ABC", -1, "ABC"}, {"ABC", 3, "ABC"}, {"", 0, ""}};
  for (const auto& c : cases) {
    core.DeleteAllData();
    Fill(c.chain);
    core.DeleteDataAt(c.index);
    EXPECT_EQ(Names(), c.after) << c.chain << " at " << c.index;
  }
}

TEST_F(ChainTest, MoveDataExchangesTwoPositions) {
  const struct {
    int a, b;
    const char* after;
  } cases[] = {{1, 2, "ACBD"}, {0, 3, "DBCA"}, {3, 0, "DBCA"}, {2, 2, "ABCD"}, {0, 1, "BACD"},
               {-1, 2, "ABCD"}, {1, 4, "ABCD"}, {4, 4, "ABCD"}};
  for (const auto& c : cases) {
    core.DeleteAllData();
    Fill("ABCD");
    core.MoveData(c.a, c.b);
    EXPECT_EQ(Names(), c.after) << c.a << "," << c.b;
  }
}

TEST_F(ChainTest, GetDataNamesAndDeleteAll) {
  std::vector<std::string> names = {"old"};
  core.GetDataNames(names);
  EXPECT_TRUE(names.empty());
  Fill("AB");
  core.DocumentPath = "/x/graph.Mirvex";
  core.DeleteAllData();
  EXPECT_EQ(core.GetDataCount(), 0);
  EXPECT_EQ(core.DocumentPath, "");
}

// Every way a data set leaves the chain clears it first, so that its display
// lists are deleted while the context is current; the core's destructor frees
// what is left.
TEST(CGraphDrawCore, DataSetsAreClearedBeforeTheyAreFreed) {
  mirvex::OffscreenGlContext gl;
  ASSERT_TRUE(gl.Create(16, 16));
  ASSERT_TRUE(gl.MakeCurrent());
  auto addWithList = [](CGraphDrawCore& core) {
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEndList();
    EXPECT_TRUE(core.AddData());
    core.GetDataAt(core.GetDataCount() - 1)->Data.Draw.TextListRanges.push_back({static_cast<int>(list), 1});
    return list;
  };
  GLuint deleted, all, left;
  {
    CGraphDrawCore core;
    deleted = addWithList(core);
    core.DeleteDataAt(0);
    EXPECT_FALSE(glIsList(deleted));
    all = addWithList(core);
    core.DeleteAllData();
    EXPECT_FALSE(glIsList(all));
    left = addWithList(core);
    EXPECT_TRUE(glIsList(left));
  }
  EXPECT_FALSE(glIsList(left));
}

// Groups.

// Data sets A.. with the given group indices, groups named g0.., legends
// with the given group lists.
class GroupTest : public ChainTest {
 protected:
  void Setup(const std::string& names, const std::vector<int>& groupOf, int groupCount,
             const std::vector<std::vector<int>>& legendGroups = {}) {
    Fill(names);
    for (size_t i = 0; i < groupOf.size(); ++i) Data(static_cast<int>(i)).GroupIndex = groupOf[i];
    for (int g = 0; g < groupCount; ++g) core.Groups.AppendGroup(true, "g" + std::to_string(g));
    for (const std::vector<int>& groups : legendGroups) {
      core.Legends.Legends.emplace_back();
      core.Legends.Legends.back().Groups = groups;
    }
    core.RebuildGroupMembers();
  }
  std::vector<int> Members(int g) const { return core.Groups.Entries[static_cast<size_t>(g)].Members; }
  int LegendOf(int g) const { return core.Groups.Entries[static_cast<size_t>(g)].LegendIndex; }
  std::vector<int> LegendGroups(int l) const { return core.Legends.Legends[static_cast<size_t>(l)].Groups; }
};

TEST_F(GroupTest, FirstRebuildCreatesTheDefaultGroup) {
  core.SetLanguageName("English");
  Fill("AB");
  Data(1).GroupIndex = 5;
  core.Groups.ActiveIndex = 3;
  core.RebuildGroupMembers();
  ASSERT_EQ(core.Groups.GetCount(), 1);
  EXPECT_EQ(core.Groups.GetGroupName(0), "Graph");
  EXPECT_EQ(core.Groups.ActiveIndex, 0);
  EXPECT_EQ(Members(0), (std::vector<int>{0, 1}));
  EXPECT_EQ(Data(1).GroupIndex, 0);
}

TEST_F(GroupTest, DataSetsNamingNoGroupJoinTheActiveGroup) {
  Setup("ABCD", {1, 0, 0, 0}, 3);
  Data(1).GroupIndex = -1;
  Data(2).GroupIndex = 7;
  core.Groups.ActiveIndex = 2;
  core.RebuildGroupMembers();
  EXPECT_EQ(Members(0), (std::vector<int>{3}));
  EXPECT_EQ(Members(1), (std::vector<int>{0}));
  EXPECT_EQ(Members(2), (std::vector<int>{1, 2}));
  EXPECT_EQ(Data(1).GroupIndex, 2);
  core.Groups.ActiveIndex = 9;  // outside the groups: back to the first
  core.RebuildGroupMembers();
  EXPECT_EQ(core.Groups.ActiveIndex, 0);
}

TEST_F(GroupTest, AddingAGroupResetsBindingUntilTheRebuild) {
  Setup("ABC", {0, 1, 1}, 2, {{0}, {1}});
  EXPECT_EQ(LegendOf(1), 1);
  core.Groups.AddGroup();
  EXPECT_TRUE(Members(1).empty());
  EXPECT_EQ(LegendOf(1), 0);
  core.RebuildGroupMembers();
  EXPECT_EQ(Members(1), (std::vector<int>{1, 2}));
  EXPECT_EQ(LegendOf(0), 0);
  EXPECT_EQ(LegendOf(1), 1);
  EXPECT_EQ(LegendOf(2), 0);  // listed by no legend: legend 0
  EXPECT_EQ(LegendGroups(0), (std::vector<int>{0, 2}));
  EXPECT_EQ(LegendGroups(1), (std::vector<int>{1}));
}

TEST_F(GroupTest, DeleteGroupRemovesItsDataAndRenumbersTheRest) {
  Setup("ABCDE", {0, 1, 2, 1, 2}, 3, {{1, 2}, {0}});
  core.DeleteGroup(1);
  EXPECT_EQ(Names(), "ACE");
  ASSERT_EQ(core.Groups.GetCount(), 2);
  EXPECT_EQ(core.Groups.GetGroupName(1), "g2");
  EXPECT_EQ(LegendGroups(0), (std::vector<int>{1}));  // "2" became "1", "1" is gone
  EXPECT_EQ(LegendGroups(1), (std::vector<int>{0}));
  // The data sets of the later group follow it to index 1.
  EXPECT_EQ(Data(1).GroupIndex, 1);
  EXPECT_EQ(Data(2).GroupIndex, 1);
  core.RebuildGroupMembers();
  EXPECT_EQ(Members(0), (std::vector<int>{0}));
  EXPECT_EQ(Members(1), (std::vector<int>{1, 2}));
  EXPECT_EQ(LegendOf(1), 0);
  for (int bad : {-1, 2}) {
    core.DeleteGroup(bad);
    EXPECT_EQ(Names(), "ACE");
  }
}

TEST_F(GroupTest, DeleteLegendRebindsItsGroupsToTheFirst) {
  Setup("ABC", {0, 1, 2}, 3, {{0}, {1}, {2}});
  core.DeleteLegend(1);
  ASSERT_EQ(core.Legends.GetCount(), 2);
  EXPECT_EQ(LegendOf(0), 0);
  EXPECT_EQ(LegendOf(1), 0);
  EXPECT_EQ(LegendOf(2), 1);
  core.RebuildGroupMembers();
  EXPECT_EQ(LegendGroups(0), (std::vector<int>{0, 1}));
  EXPECT_EQ(LegendGroups(1), (std::vector<int>{2}));
  for (int bad : {-1, 2}) {
    core.DeleteLegend(bad);
    EXPECT_EQ(core.Legends.GetCount(), 2);
  }
}

TEST_F(GroupTest, SetLegendGroups) {
  Setup("ABC", {0, 1, 2}, 3, {{0, 1}, {2}});
  core.SetLegendGroups(1, {0, 7, -1});
  EXPECT_EQ(LegendOf(0), 1);
  EXPECT_EQ(LegendOf(1), 0);
  EXPECT_EQ(LegendOf(2), 0);  // its old legend was the target, whose list was emptied
  EXPECT_EQ(LegendGroups(0), (std::vector<int>{1, 2}));
  EXPECT_EQ(LegendGroups(1), (std::vector<int>{0}));
  core.SetLegendGroups(5, {2});  // past the end: the last legend
  EXPECT_EQ(LegendOf(2), 1);
  EXPECT_EQ(LegendGroups(1), (std::vector<int>{2}));
  EXPECT_EQ(LegendGroups(0), (std::vector<int>{0, 1}));
}

TEST_F(GroupTest, SortGroupDataKeepsOtherGroupsInPlace) {
  Setup("bxaYc", {0, 1, 0, 1, 0}, 2);
  core.SortGroupData(0, true);
  EXPECT_EQ(Names(), "axbYc");
  core.SortGroupData(0, false);
  EXPECT_EQ(Names(), "cxbYa");
  EXPECT_EQ(Members(0), (std::vector<int>{0, 2, 4}));
  core.SortGroupData(1, true);  // 'Y' < 'x' byte-wise
  EXPECT_EQ(Names(), "cYbxa");
  for (int bad : {-1, 2}) {
    core.SortGroupData(bad, true);
    EXPECT_EQ(Names(), "cYbxa");
  }
}

TEST_F(GroupTest, SortComparesBytesShorterFirst) {
  Setup("", {}, 1);
  for (const char* n : {"ab", "a", "B", "グ", "abc"}) {
    core.AddData();
    Data(core.GetDataCount() - 1).SetName(n);
  }
  core.RebuildGroupMembers();
  core.SortGroupData(0, true);
  std::vector<std::string> names;
  core.GetDataNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "ab", "abc", "グ"}));
}

TEST_F(GroupTest, DrawFlags) {
  Setup("ABC", {0, 1, 1}, 2);
  core.SetGroupMembersDrawFlg(1, false);
  EXPECT_TRUE(Data(0).GetDrawFlg());
  EXPECT_FALSE(Data(1).GetDrawFlg() || Data(2).GetDrawFlg());
  core.SetGroupMembersDrawFlg(2, true);  // no such group
  EXPECT_FALSE(Data(1).GetDrawFlg());
  core.SetAllDataDrawFlg(true);
  EXPECT_TRUE(Data(1).GetDrawFlg() && Data(2).GetDrawFlg());
}

TEST_F(GroupTest, SingleView) {
  Setup("ABC", {0, 0, 0}, 1);
  Data(0).SetDrawFlg(false);
  core.SetSingleViewFlg(true);
  EXPECT_FALSE(Data(0).GetDrawFlg());
  EXPECT_TRUE(Data(1).GetDrawFlg());
  EXPECT_FALSE(Data(2).GetDrawFlg());
  core.ShowSingleData(2);  // another one: only it is shown
  EXPECT_FALSE(Data(1).GetDrawFlg());
  EXPECT_TRUE(Data(2).GetDrawFlg());
  core.ShowSingleData(2);  // the only one shown: hidden
  EXPECT_FALSE(Data(0).GetDrawFlg() || Data(1).GetDrawFlg() || Data(2).GetDrawFlg());
  core.ShowSingleData(3);  // outside the chain
  core.ShowSingleData(0);
  EXPECT_TRUE(Data(0).GetDrawFlg());
  core.SetAllDataDrawFlg(false);
  core.SetSingleViewFlg(true);  // none shown: the first one
  EXPECT_TRUE(Data(0).GetDrawFlg());
  core.SetSingleViewFlg(false);
  core.ShowSingleData(1);  // only in single-view mode
  EXPECT_FALSE(Data(1).GetDrawFlg());
  EXPECT_FALSE(core.SingleViewFlg);
}

}  // namespace
