/*
 * Calls the graph core directly and reads its members back to check the chain of data sets, the
 * groups and legends bound to it, and the axis ranges with their clip planes. Chain tests give
 * data sets one-letter names, so that the joined names show order and count in one string. Group
 * tests build on that: they set group indexes and legend lists, and RebuildGroupMembers then
 * derives the members and bindings from them. Axis tests go from a bounding box through
 * ResetAxisScales and SetupAxisRanges to the clip planes, which they read from an offscreen OpenGL
 * context.
 */
#include "core/CGraphDrawCore.h"

#include <GL/gl.h>

#include <cmath>

#include <gtest/gtest.h>

#include "platform/offscreen/OffscreenGlContext.h"

namespace {

// A core holding data sets named by the letters of `names`, in that order.
class ChainTest : public ::testing::Test {
 protected:
  // Appends to whatever the chain already holds, so a test that loops over cases calls
  // DeleteAllData first. A failed ASSERT leaves this helper but not the test that called it.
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
  // The index must lie inside the chain, since GetDataAt returns null outside it and the result is
  // used unchecked. The reference ends with the data set, and the same index may name another one
  // after a deletion, move or sort.
  CShapeData& Data(int i) { return core.GetDataAt(i)->Data; }

  CGraphDrawCore core;
};

// The stated members after construction: no data set, group or legend, the
// language "Japanese" (also of the groups), window size 10, 10, mouse mode 1
// (rotate), DPI factor 1.0 and no context, the four System flags on, the
// same-scale, single-view, transparent-image and drag flags off, an identity
// graph transform, a white background, animation frame 0, the title drawn at
// (0.0, -100.0) with empty text, scale axes and background image drawn, no
// document path, camera scale 100.0.
TEST_F(ChainTest, NewCoreDefaults) {
  EXPECT_EQ(core.GetDataCount(), 0);
  EXPECT_EQ(core.Groups.GetCount(), 0);
  EXPECT_EQ(core.Groups.ActiveIndex, 0);
  EXPECT_EQ(core.Legends.GetCount(), 0);
  EXPECT_EQ(core.Language, mirvex::Language::Japanese);
  EXPECT_EQ(core.Groups.Language, mirvex::Language::Japanese);
  EXPECT_EQ(core.WindowWidth, 10);
  EXPECT_EQ(core.WindowHeight, 10);
  EXPECT_EQ(core.MouseMode, 1);
  EXPECT_DOUBLE_EQ(core.Render.DpiFactor, 1.0);
  EXPECT_EQ(core.Render.Context, nullptr);
  EXPECT_TRUE(core.ReadCsvSettingDataFlg && core.ReadAfterScaleResetFlg && core.DeleteAfterScaleResetFlg &&
              core.RunMultiAppFlg);
  EXPECT_FALSE(core.SameDataScaleFlg || core.SingleViewFlg || core.ImageTransparentFlg || core.DragFlg);
  // Indexes 0, 5, 10 and 15 are the diagonal of the 4 x 4 matrix.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(core.GraphTransform[i], i % 5 == 0 ? 1.0 : 0.0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(core.BackColor[i], 1.0);
  EXPECT_EQ(core.AnimationFrame, 0);
  EXPECT_TRUE(core.Title.DrawFlg);
  EXPECT_EQ(core.Title.DrawPosition[0], 0.0);
  EXPECT_EQ(core.Title.DrawPosition[1], -100.0);
  EXPECT_EQ(core.Title.Title, "");
  EXPECT_TRUE(core.ScaleAxes.DrawFlg && core.BackImage.DrawFlg);
  EXPECT_EQ(core.DocumentPath, "");
  EXPECT_EQ(core.View.Scale, 100.0);
}

TEST_F(ChainTest, AddDataAppendsFreshDataSetsWithTheCoreLanguage) {
  // The language is set before the data sets are added, so the check on d.Language shows that
  // AddData hands it on to new ones.
  core.SetLanguage(mirvex::Language::English);
  Fill("AB");
  EXPECT_EQ(Names(), "AB");
  const CShapeData& d = Data(1);
  EXPECT_EQ(d.Language, mirvex::Language::English);
  EXPECT_EQ(d.GetDataKind(), 1);
  EXPECT_EQ(d.FormatType, 1);
  EXPECT_EQ(d.GroupIndex, 0);
  EXPECT_EQ(d.Draw.SurfaceType, 2);
  EXPECT_EQ(d.Draw.SurfaceShadeType, 0);
  EXPECT_FALSE(d.Memo.DrawFlg);
  EXPECT_TRUE(d.GetDrawFlg());
  EXPECT_EQ(core.Groups.Language, mirvex::Language::English);
  EXPECT_EQ(core.Legends.Language, mirvex::Language::English);
}

TEST_F(ChainTest, GetDataAtOutsideTheChainIsNull) {
  EXPECT_EQ(core.GetDataAt(0), nullptr);
  Fill("ABC");
  EXPECT_EQ(core.GetDataAt(-1), nullptr);
  EXPECT_EQ(core.GetDataAt(3), nullptr);
  EXPECT_EQ(core.GetDataAt(2)->Data.GetName(), "C");
}

TEST_F(ChainTest, DeleteDataAt) {
  // Each position of a chain is deleted once, then the indexes just outside it at both ends and
  // index 0 of an empty chain, which must change nothing.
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
  // The two data sets swap places and those between them stay: 0 and 3 turn ABCD into DBCA, where
  // a shift would give BCDA. One index outside the chain is enough to cancel the move, as with 1
  // and 4.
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
  // The old entry shows that the vector is emptied even when there is no name to put into it.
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
  // Declared outside the block that holds the core, because the core's destructor deletes lists in
  // this context and glIsList needs a current context after that.
  mirvex::OffscreenGlContext gl;
  ASSERT_TRUE(gl.Create(16, 16));
  ASSERT_TRUE(gl.MakeCurrent());
  // Builds the glyphs of a new data set's text and returns the display list of its letter A, whose
  // existence then stands for the data set's OpenGL resources.
  auto addWithList = [&gl](CGraphDrawCore& core) {
    EXPECT_TRUE(core.AddData());
    CGeometry_Draw& draw = core.GetDataAt(core.GetDataCount() - 1)->Data.Draw;
    draw.TextGlyphs.Acquire(&gl, draw.TextFontName, 0.0, true);
    return GlyphList(*draw.TextGlyphs.Get(), U'A');
  };
  GLuint deleted, all, left;
  {
    CGraphDrawCore core;
    deleted = addWithList(core);
    core.DeleteDataAt(0);
    // Checked before the next data set is made, because OpenGL may give a deleted list's number to
    // a new list.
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
  // The rebuild comes last because it reads everything set before it: the group index of each data
  // set, the groups and the legends' lists. Data sets beyond the end of groupOf keep group 0.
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
  core.SetLanguage(mirvex::Language::English);
  Fill("AB");
  Data(1).GroupIndex = 5;
  // Neither group 5 nor active group 3 exists, as there are no groups yet. The rebuild makes one,
  // and both indexes fall back to 0. Its name is the English one because the language was set
  // first.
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
  // With three groups, -1 and 7 name none, so B and C go to active group 2. D keeps group 0 and A
  // keeps group 1. The rebuild also writes the new index back into the data set, not just into the
  // member list.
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
  // Adding a group empties the member lists and sets the legend indexes to 0, so neither can be
  // used until the rebuild below. The legends' own lists survive, and group 1 gets legend 1 back
  // from them.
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
  // B and D belong to group 1 and go with it. Each reference to group 2 must drop by one, in the
  // legends' lists as well as in the data sets, or it would point past the two groups that are
  // left.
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
  // Group 1 loses its legend and falls back to legend 0. Group 2 keeps its own, whose index drops
  // from 2 to 1 as the later legends move up.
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

// Removing a legend moves the later ones: every legend's lists go first.
TEST_F(GroupTest, DeleteLegendReleasesTheLegendLists) {
  mirvex::OffscreenGlContext gl;
  ASSERT_TRUE(gl.Create(8, 8));
  ASSERT_TRUE(gl.MakeCurrent());
  Setup("AB", {0, 1}, 2, {{0}, {1}, {}});
  std::vector<GLuint> lists;
  // Gives each legend a real but empty display list, including the one after the deleted legend
  // and the one before it. After the deletion -1 must stand in BarList, so that no legend keeps
  // the number of a deleted list.
  for (ContourLegend& legend : core.Legends.Legends) {
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEndList();
    legend.BarList = static_cast<int>(list);
    lists.push_back(list);
  }
  core.DeleteLegend(1);
  for (GLuint list : lists) EXPECT_FALSE(glIsList(list)) << list;
  for (const ContourLegend& legend : core.Legends.Legends) EXPECT_EQ(legend.BarList, -1);
}

TEST_F(GroupTest, SetLegendGroups) {
  Setup("ABC", {0, 1, 2}, 3, {{0, 1}, {2}});
  // Groups 7 and -1 do not exist and are dropped. Group 0 moves from legend 0 to legend 1, and
  // group 2, no longer listed there, falls back to legend 0. A group thus stands in one legend's
  // list at a time.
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
  // Group 0 owns positions 0, 2 and 4 with b, a and c. Sorting spreads a, b, c over those same
  // positions and leaves x and Y where they are, so the member list stays 0, 2, 4.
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
  // These names have up to three letters, which Fill can't make. The bytes compare as unsigned:
  // "B" (0x42) comes before "a" (0x61), and "グ", which starts with 0xE3, comes last, where signed
  // bytes would put it first.
  for (const char* n : {"ab", "a", "B", "グ", "abc"}) {
    core.AddData();
    Data(core.GetDataCount() - 1).SetName(n);
  }
  // The sort works on the group's members, so the data sets just added have to be entered in group
  // 0 first.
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
  // B and C are shown at this point, and turning the mode on keeps the first shown one, B, and
  // hides the other.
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

// Axis ranges from bounding boxes, the mapping and the clip planes of one
// drawing pass, read back from an OSMesa context.
class AxisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.Create(64, 64));
    ASSERT_TRUE(gl.MakeCurrent());
    // OpenGL transforms a clip plane by the modelview matrix in force when it is set and returns
    // it in eye coordinates. With the identity the coefficients read back are the ones in graph
    // space.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  // The box holds minimum and maximum of X, then Y, then Z. ResetAxisScales takes over the box,
  // and SetupAxisRanges then derives what the mapping and the clip planes use, so both calls are
  // needed in this order.
  void Load(const double box[6]) {
    core.ResetAxisScales(box);
    core.SetupAxisRanges();
  }
  bool Enabled(int plane) { return glIsEnabled(GL_CLIP_PLANE0 + plane) == GL_TRUE; }
  // Mesa keeps the planes in single precision.
  void ExpectPlane(int plane, double a, double b, double c, double d) {
    // The plane keeps points with a x + b y + c z + d >= 0. The tolerance of 1e-7 is still finer
    // than the 1e-6 margin of the section planes.
    double eq[4];
    glGetClipPlane(GL_CLIP_PLANE0 + plane, eq);
    EXPECT_NEAR(eq[0], a, 1e-7) << "plane " << plane;
    EXPECT_NEAR(eq[1], b, 1e-7) << "plane " << plane;
    EXPECT_NEAR(eq[2], c, 1e-7) << "plane " << plane;
    EXPECT_NEAR(eq[3], d, 1e-7) << "plane " << plane;
  }
  // Character i stands for plane i: 0 and 1 bound X below and above, 2 and 3 Y, 4 and 5 Z.
  std::string EnabledPlanes() {
    std::string s;
    for (int i = 0; i < 6; ++i) s += Enabled(i) ? '1' : '0';
    return s;
  }

  mirvex::OffscreenGlContext gl;
  CGraphDrawCore core;
};

TEST_F(AxisTest, RangesFromBoxesInTheCallingOrder) {
  const double first[6] = {0, 4, -1, 1, 5, 5}, second[6] = {-6, 2, 0, 3, 5, 5};
  core.ResetAxisScales(first);
  core.ExtendAxisScales(second);
  // X joins 0 .. 4 and -6 .. 2 into -6 .. 4. That length of 10 maps to 1, hence the factor 0.1,
  // and the centre -1 has to go to 0, hence the shift of 0.1. Z runs from 5 to 5 in both boxes and
  // counts as the flat axis.
  core.SetupAxisRanges();
  EXPECT_EQ(core.AxisScales[0].ScaleMin, -6.0);
  EXPECT_EQ(core.AxisScales[1].ScaleMax, 3.0);
  EXPECT_EQ(core.FlatAxisCount, 1);
  EXPECT_DOUBLE_EQ(core.GraphTransform[0], 0.1);
  EXPECT_DOUBLE_EQ(core.GraphTransform[12], 0.1);
  // The data-only pair keeps the axis ranges.
  const double wider[6] = {-20, 20, 0, 1, 0, 1};
  EXPECT_TRUE(core.SetDataBox(wider));
  core.ExtendDataBox(second);
  EXPECT_EQ(core.AxisScales[0].DataMin, -20.0);
  EXPECT_EQ(core.AxisScales[0].ScaleMin, -6.0);
  core.SetupAxisRanges();
  EXPECT_EQ(core.FlatAxisCount, 1);  // Z keeps its axis range 5 .. 5
  EXPECT_EQ(core.AxisScales[0].ScaleMin, -6.0);

  const double points[6] = {-6, 0, 5, 4.5, 3, 5};
  double out[6], single[3];
  uint8_t inside[2];
  // The return value counts the points inside the ranges. The point outside is still mapped: x =
  // 4.5 gives 0.55, and the call for a single point must return false with that same coordinate.
  EXPECT_EQ(core.MapToGraphSpace(points, out, 2, inside), 1u);
  EXPECT_EQ(inside[0], 1);
  EXPECT_EQ(inside[1], 0);  // x beyond the axis maximum 4
  EXPECT_DOUBLE_EQ(out[0], -0.5);
  EXPECT_FALSE(core.MapToGraphSpace(points + 3, single));
  EXPECT_EQ(single[0], out[3]);
}

TEST_F(AxisTest, BoxPlanesEncloseTheMappedBox) {
  const double box[6] = {0, 10, -4, 4, 100, 300};
  // Half the default size of 100 gives Y a half length of 0.25 instead of 0.5. The planes lie
  // 0.001 outside the mapped box, hence 0.251 and 0.501. Reversing Z leaves its planes as they
  // are, because the box is symmetric about 0.
  core.AxisScales[1].Size = 50;
  core.AxisScales[2].ReverseFlg = true;
  Load(box);
  core.EnableBoxClipPlanes();
  EXPECT_EQ(EnabledPlanes(), "111111");
  ExpectPlane(0, 1, 0, 0, 0.501);
  ExpectPlane(1, -1, 0, 0, 0.501);
  ExpectPlane(2, 0, 1, 0, 0.251);
  ExpectPlane(3, 0, -1, 0, 0.251);
  ExpectPlane(4, 0, 0, 1, 0.501);
  ExpectPlane(5, 0, 0, -1, 0.501);
  core.DisableClipPlanes();
  EXPECT_EQ(EnabledPlanes(), "000000");

  // A flat axis has no planes.
  const double flat[6] = {0, 10, 2, 2, 0, 1};
  Load(flat);
  core.EnableBoxClipPlanes();
  EXPECT_EQ(EnabledPlanes(), "110011");
  core.DisableClipPlanes();
  EXPECT_EQ(EnabledPlanes(), "000000");
}

TEST_F(AxisTest, BoxPlanesClipTheDrawing) {
  const double box[6] = {0, 10, 0, 10, 0, 10};
  Load(box);
  glViewport(0, 0, 64, 64);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  core.EnableBoxClipPlanes();
  glColor3f(1, 0, 0);
  // The quad covers the whole viewport, so what stays blue has been clipped. Pixel 18 lies near
  // -0.42 and is inside the box, pixel 4 lies near -0.86 and is outside.
  glBegin(GL_QUADS);
  glVertex2f(-1, -1);
  glVertex2f(1, -1);
  glVertex2f(1, 1);
  glVertex2f(-1, 1);
  glEnd();
  core.DisableClipPlanes();
  gl.SwapBuffers();
  EXPECT_EQ(gl.PixelAt(32, 32), 0xFF0000FFu);
  EXPECT_EQ(gl.PixelAt(18, 46), 0xFF0000FFu);  // inside -0.5 .. 0.5
  EXPECT_EQ(gl.PixelAt(4, 32), 0x0000FFFFu);
  EXPECT_EQ(gl.PixelAt(32, 60), 0x0000FFFFu);
}

TEST_F(AxisTest, AxisSectionTakesOverOneBoxPlane) {
  const double box[6] = {0, 10, 0, 10, 0, 10};
  Load(box);
  core.ViewSection.OnFlg = true;
  // On the axis 0 .. 10 the position 7.5 maps to 0.25. The plane gets a further 1e-6 so that
  // points exactly at the position are kept.
  core.ViewSection.Ranges[0].Position = 7.5;
  core.EnableSectionClipPlane();
  EXPECT_EQ(EnabledPlanes(), "010000");
  ExpectPlane(1, -1, 0, 0, 0.25 + 1e-6);  // keeps x up to the position
  // The section plane uses the slot of the box's upper X plane. EnableBoxClipPlanes must fill the
  // other five and leave this one, or the cut would move back to 0.501.
  core.EnableBoxClipPlanes();
  EXPECT_EQ(EnabledPlanes(), "111111");
  ExpectPlane(1, -1, 0, 0, 0.25 + 1e-6);
  core.DisableClipPlanes();
  EXPECT_EQ(EnabledPlanes(), "010000");
  // DisableClipPlanes leaves an axis section's plane on, so the test turns it off itself before it
  // selects another.
  glDisable(GL_CLIP_PLANE1);

  core.ViewSection.SectionType = 2;
  core.ViewSection.Side = 1;
  // Type and side take effect on the plane's slot through this call: type 0 with side 0 used plane
  // 1, type 2 with side 1 uses plane 4. Position 2.5 maps to -0.25, which gives z + 0.25 >= 0.
  core.ViewSection.SelectClipPlane();
  core.ViewSection.Ranges[2].Position = 2.5;
  core.EnableSectionClipPlane();
  ExpectPlane(4, 0, 0, 1, 1e-6 + 0.25);  // keeps z from the position on
  EXPECT_EQ(EnabledPlanes(), "000010");
  glDisable(GL_CLIP_PLANE4);

  // No plane on a flat axis.
  const double flat[6] = {3, 3, 0, 10, 0, 10};
  Load(flat);
  core.ViewSection.SectionType = 0;
  core.ViewSection.Side = 0;
  core.ViewSection.SelectClipPlane();
  core.EnableSectionClipPlane();
  EXPECT_EQ(EnabledPlanes(), "000000");
  core.EnableBoxClipPlanes();
  EXPECT_EQ(EnabledPlanes(), "001111");
  core.DisableClipPlanes();
}

// The cut plane through (5, 5, 5) with the normal (1, 1, 0): data to the
// frame u = (-1, 1, 0) / sqrt 2, v = (0, 0, 1), n.
void SetCustomPlane(ViewSectionSetting& s) {
  const double h = std::sqrt(0.5);
  const double rows[3][3] = {{-h, h, 0}, {0, 0, 1}, {h, h, 0}};
  const double p0[3] = {5, 5, 5};
  for (int r = 0; r < 3; ++r) {
    // The matrix is stored by columns, so row r of column c is element 4 * c + r. The last column
    // is minus the rotated point, which takes (5, 5, 5) to the origin of the frame; its third
    // entry is -10 * sqrt(0.5).
    for (int c = 0; c < 3; ++c) s.ClipMatrix[4 * c + r] = rows[r][c];
    s.ClipMatrix[12 + r] = -(rows[r][0] * p0[0] + rows[r][1] * p0[1] + rows[r][2] * p0[2]);
  }
  s.OnFlg = true;
  s.SectionType = 4;
  s.SelectClipPlane();
  s.CustomPlaneFlg = true;
}

TEST_F(AxisTest, CustomSectionPlane) {
  core.SameDataScaleFlg = true;
  const double box[6] = {0, 10, 0, 10, 0, 10};
  Load(box);
  SetCustomPlane(core.ViewSection);
  const double h = std::sqrt(0.5);
  core.EnableSectionClipPlane();
  EXPECT_EQ(EnabledPlanes(), "100000");
  // The point (5, 5, 5) is the centre of the box and maps to the origin, so the offset is just the
  // margin of 1e-6.
  ExpectPlane(0, -h, -h, 0, 1e-6);  // side 0 keeps the side below the plane
  // Unlike an axis section, a custom plane keeps the six box planes off, and DisableClipPlanes
  // turns it off along with the rest.
  core.EnableBoxClipPlanes();
  EXPECT_EQ(EnabledPlanes(), "100000");
  core.DisableClipPlanes();
  EXPECT_EQ(EnabledPlanes(), "000000");

  core.ViewSection.Side = 1;
  core.EnableSectionClipPlane();
  ExpectPlane(0, h, h, 0, 1e-6);
  glDisable(GL_CLIP_PLANE0);
  core.ViewSection.CustomPlaneFlg = false;  // no valid plane: nothing
  core.EnableSectionClipPlane();
  core.EnableBoxClipPlanes();
  EXPECT_EQ(EnabledPlanes(), "111111");
  core.DisableClipPlanes();
}

// Axes of different lengths: the clip plane still passes through the mapped
// points of the data plane.
TEST_F(AxisTest, CustomSectionPlaneOnAxesOfDifferentLengths) {
  core.SameDataScaleFlg = true;
  core.AxisScales[0].Size = 50;
  core.AxisScales[2].ReverseFlg = true;
  const double box[6] = {0, 10, 0, 10, 0, 10};
  Load(box);
  SetCustomPlane(core.ViewSection);
  core.EnableSectionClipPlane();
  double eq[4];
  glGetClipPlane(GL_CLIP_PLANE0, eq);
  glDisable(GL_CLIP_PLANE0);
  // Each point has x + y = 10 and so lies on the data plane, whatever its z. Its mapped position
  // must give the margin of 1e-6, though X is half as long as the other axes and Z is reversed.
  const double onPlane[][3] = {{10, 0, 0}, {0, 10, 7}, {5, 5, 10}, {2, 8, 3}};
  for (const auto& p : onPlane) {
    double g[3];
    core.MapToGraphSpace(p, g);
    EXPECT_NEAR(eq[0] * g[0] + eq[1] * g[1] + eq[2] * g[2] + eq[3], 1e-6, 1e-7);
  }
  // A point on the kept side (below the plane, side 0) passes.
  double g[3];
  // Here x + y = 4, below 10. The limit of 0.01 is far above the margin, so a point on the plane
  // itself would not pass this check.
  const double below[3] = {2, 2, 5};
  core.MapToGraphSpace(below, g);
  EXPECT_GT(eq[0] * g[0] + eq[1] * g[1] + eq[2] * g[2] + eq[3], 0.01);
}

}  // namespace
