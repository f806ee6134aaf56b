// The data page (1000) over data sets read from the fixtures: the groups of
// each data kind and format, the frame's group move, each drawing group's
// conversions and limits, the feature edges, and the group page writing its
// drawing groups into every member.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GridLayout.h"
#include "GridTestHost.h"
#include "cad/CGeometry.h"
#include "settings_grid/CSettingPropertyGridCtrl.h"

namespace {

using mirvex::test::DataPath;
using mirvex::test::GridTestHost;
using mirvex::test::Layout;

// Loads a fixture as the next data set of the host's graph.
void Load(GridTestHost& host, const char* fixture) {
  // The messages are only gathered here: a failed load reports the fixture's name, not their text.
  std::vector<std::string> messages;
  // A fatal assertion in a void helper leaves only the helper, so the calling test runs on after a
  // failed load.
  ASSERT_TRUE(host.Core.LoadDataFile(DataPath(fixture), &messages, false)) << fixture;
}

// Labels come in page order, so comparing the whole list checks the position of each group as well
// as its presence. The edits below rely on those positions.
std::vector<std::string> TopLevelLabels(const CSettingPropertyGridCtrl& grid) {
  std::vector<std::string> labels;
  for (int i = 0; i < grid.GetPropertyCount(); ++i) labels.push_back(grid.GetProperty(i)->Label);
  return labels;
}

// Sets the row to the option of that text (the same choice in both twins
// when given by position).
void Choose(CSettingPropertyGridCtrl& grid, int prop, int sub, int subsub, int option) {
  // An index of -1 means that the path stops one level higher: (1, 0, -1) is row 0 of group 1,
  // while (1, 2, 1) is row 1 of the subgroup in row 2.
  PropertyNode* row = grid.FindProperty(prop, sub, subsub);
  ASSERT_NE(row, nullptr);
  // The bound keeps the subscript below inside the list. A page that lost an option then fails
  // here instead of reading past the end.
  ASSERT_LT(option, static_cast<int>(row->Options.size()));
  // Only the text is written; Selection keeps the position it had. The stored value changes when
  // HandlePropertyChanged reads the row.
  row->Value = row->Options[static_cast<size_t>(option)];
}

// Puts raw text into a row, as a user would type it. Nothing is parsed or limited here, so a text
// such as "-5" reaches the apply unaltered.
void Type(CSettingPropertyGridCtrl& grid, int prop, int sub, int subsub, const std::string& text) {
  PropertyNode* row = grid.FindProperty(prop, sub, subsub);
  ASSERT_NE(row, nullptr);
  row->Value = text;
}

// The groups between the frame and the point groups for a mesh drawn with surfaces. Being five,
// they move "Bubble Dot" to top-level index 6: the frame is 0 and these are 1 to 5.
const std::vector<std::string> kContourAndOn = {"Contour (Surface)", "Contour Line", "Contour Lines", "Outline",
                                                "Wireframe"};
// "Bubble Dot" comes first, so its index on a page equals the number of groups before it: 1 after
// the frame alone, 2 after the frame and "Wireframe".
const std::vector<std::string> kPointGroups = {"Bubble Dot", "Bar Graph & Vertical Line", "Simplified View"};

// Appends the lists in the order given and keeps duplicates, so the expected page reads from top
// to bottom in the call.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Each case loads a fixture, may override its kind, format or mesh count, and compares the page's
// groups. Where there is a "Bubble Dot" group it also edits that group, since an apply that looked
// for it at a fixed index would fail on pages with fewer groups before it.
TEST(DataPage, TopLevelGroupsByDataKindAndFormat) {
  const std::vector<std::string> frame = {"Graph Settings"};
  const std::vector<std::string> info = {"File Information"};
  // InfoRows is 0 without a "File Information" group, 1 for the point count alone and 2 when the
  // element count follows. The same header fixture shows what the format alone does: as read it
  // has the five surface groups, and with format 33 only "Wireframe" in their place.
  const struct {
    const char* Fixture;
    int Kind;    // -1: as read
    int Format;  // -1: as read
    bool TwoMeshEntries;
    std::vector<std::string> Groups;
    int InfoRows;
    int BubbleDot;  // top-level index of "Bubble Dot", -1 none
  } cases[] = {
      {"csv/ft1_header.csv", -1, -1, false, Join({frame, kContourAndOn, kPointGroups, info}), 1, 6},
      {"stl/cube_ascii.stl", -1, -1, false, Join({frame, kContourAndOn, kPointGroups, info}), 2, 6},
      {"stl/cube_ascii.stl", -1, -1, true, Join({frame, kContourAndOn, kPointGroups}), 0, 6},
      {"csv/ft32_segments.csv", -1, -1, false, Join({frame, {"Wireframe"}, kPointGroups, info}), 2, 2},
      {"csv/ft33_segments.csv", -1, -1, false, Join({frame, {"Wireframe"}, kPointGroups, info}), 2, 2},
      {"csv/ft1_header.csv", -1, 33, false, Join({frame, {"Wireframe"}, kPointGroups, info}), 1, 2},
      {"csv/ft5_vectors.csv", -1, -1, false, Join({frame, {"Vector"}, kPointGroups, info}), 1, 2},
      {"csv/ft24_ellipses.csv", -1, -1, false, Join({frame, {"Ellipse"}, kPointGroups, info}), 1, 2},
      {"xyz/named_tabs.xyz", -1, -1, false, Join({frame, kPointGroups, info}), 1, 1},
      {"csv/ft52_colours.csv", -1, -1, false, {"Graph Settings", "Point"}, 0, -1},
      {"csv/ft53_labels.csv", -1, -1, false, {"Graph Settings", "Point"}, 0, -1},
      {"dxf/cp1252_text.dxf", -1, -1, false, {"Data Settings"}, 0, -1},
      {"csv/ft1_header.csv", 0, -1, false, {"Graph Settings"}, 0, -1},  // a kind without a page entry
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Fixture) + " kind " + std::to_string(c.Kind) + " format " + std::to_string(c.Format));
    // A new host for each case keeps the overrides and recorded codes of one case out of the next.
    GridTestHost host;
    Load(host, c.Fixture);
    CShapeData& data = host.Core.GetDataAt(0)->Data;
    // The overrides have to come before the page is built, because the build picks its groups from
    // the kind and format it finds then.
    if (c.Kind >= 0) data.SetDataKind(c.Kind);
    if (c.Format >= 0) data.FormatType = c.Format;
    // The table holds its entries without owning them: one entry twice
    // counts as two.
    if (c.TwoMeshEntries) data.Model.Meshes.Entities.push_back(data.Model.Meshes.Entities[0]);
    CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
    grid.BuildPropertyPage(1000);
    ASSERT_EQ(TopLevelLabels(grid), c.Groups);
    if (c.InfoRows > 0) {
      // "File Information" is the last group where it exists, so it is found from the end whatever
      // number of groups comes before it.
      const PropertyNode* infoGroup = grid.GetProperty(grid.GetPropertyCount() - 1);
      ASSERT_EQ(infoGroup->GetChildCount(), c.InfoRows);
      const CGeometry* mesh = data.Model.Meshes.Entities[0];
      // The expected counts come from the loaded mesh rather than from fixed numbers, so the check
      // holds for each fixture that shows the group.
      EXPECT_EQ(infoGroup->GetChild(0)->Value, std::to_string(mesh->Model.PointCount()));
      EXPECT_FALSE(infoGroup->GetChild(0)->Enabled);
      if (c.InfoRows == 2) {
        EXPECT_EQ(infoGroup->GetChild(1)->Value, std::to_string(mesh->Model.Elements.size()));
      }
    }
    if (c.BubbleDot < 0) continue;
    // The apply reads "Bubble Dot" where the build put it.
    ASSERT_EQ(grid.GetProperty(c.BubbleDot)->Label, "Bubble Dot");
    Choose(grid, c.BubbleDot, 0, -1, 5);  // "Circle: Fixed Color"
    // The flag is lowered before the first apply, which the test calls itself. Once per grid is
    // enough: tests further down build the page again and apply without lowering it a second time.
    grid.BuildingFlg = false;
    grid.HandlePropertyChanged();
    EXPECT_EQ(data.Draw.PointDraw.GetPointType(), 5);
    // The set must hold exactly the page's own code; an extra code would fail the comparison too.
    EXPECT_EQ(host.Core.ChangedSettings, (std::set<int>{1000}));
    EXPECT_EQ(host.Core.EditedDataIndex, 0);
    // Takes the doubled entry out again before the host is destroyed. The case with two entries
    // has a "Bubble Dot" index of 6, so it gets past the continue above and does reach this line.
    if (c.TwoMeshEntries) data.Model.Meshes.Entities.pop_back();
  }
}

// Builds three pages from one grid: data set 0 with the full frame, data set 1 from a CAD file
// with a single group under another title, and index 2, which names nothing.
TEST(DataPage, FrameInBothLanguagesAndCadTitles) {
  for (mirvex::Language language : {mirvex::Language::English, mirvex::Language::Japanese}) {
    GridTestHost host;
    Load(host, "csv/ft52_colours.csv");
    Load(host, "dxf/cp1252_text.dxf");
    host.Core.GetDataAt(0)->Data.SetName("Colours");
    host.Core.GetDataAt(0)->Data.Memo.DrawFlg = true;
    CSettingPropertyGridCtrl grid(language, &host);
    grid.BuildPropertyPage(1000);
    const std::vector<std::string> layout = Layout(grid);
    ASSERT_GE(layout.size(), 6u);
    // The path depends on where the fixtures lie and the group name on the host, so both are asked
    // for rather than written into the expected text.
    const std::string path = host.Core.GetDataAt(0)->Data.GetFilePath();
    const std::string group = host.Core.Groups.GetGroupName(0);
    // One line for the group's title and five for its rows. A line holds the row's position,
    // label, value and options in brackets, or "(disabled)"; the group row offers a single option
    // because the host has one group here.
    const std::vector<std::string> expected =
        language == mirvex::Language::English ? std::vector<std::string>{"0 Graph Settings",
                                                 "0.0 GraphDisplay = Display [Display|Do Not Display]",
                                                 "0.1 Name = Colours",
                                                 "0.2 NameDisplay = Display [Display|Do Not Display]",
                                                 "0.3 File Name = " + path + " (disabled)",
                                                 "0.4 Group = " + group + " [" + group + "]"}
                      : std::vector<std::string>{"0 グラフの設定",
                                                 "0.0 グラフの表示 = 表示する [表示する|表示しない]",
                                                 "0.1 名前 = Colours",
                                                 "0.2 名前の表示 = 表示する [表示する|表示しない]",
                                                 "0.3 ファイル名 = " + path + " (disabled)",
                                                 "0.4 グループ = " + group + " [" + group + "]"};
    EXPECT_EQ(std::vector<std::string>(layout.begin(), layout.begin() + 6), expected);
    EXPECT_EQ(layout[6], language == mirvex::Language::English ? "1 Point" : "1 点");
    // A new EditIndex shows only after the page is built again.
    grid.EditIndex = 1;
    grid.BuildPropertyPage(1000);
    ASSERT_EQ(grid.GetPropertyCount(), 1);
    EXPECT_EQ(grid.GetProperty(0)->Label, language == mirvex::Language::English ? "Data Settings" : "データの設定");
    EXPECT_EQ(grid.FindProperty(0, 0)->Label, language == mirvex::Language::English ? "DataDisplay" : "データの表示");
    grid.EditIndex = 2;  // no such data set: an empty page
    grid.BuildPropertyPage(1000);
    EXPECT_EQ(grid.GetPropertyCount(), 0);
  }
}

// Groups "Beams", "Columns", "Beams" and the data set in the first.
void ThreeGroups(GridTestHost& host) {
  // Two groups share the name "Beams", so the text alone can't tell them apart. The members are
  // rebuilt last, because the lists must follow the GroupIndex set just before.
  Load(host, "xyz/named_tabs.xyz");
  host.Core.Groups.Clear();
  for (const char* name : {"Beams", "Columns", "Beams"}) host.Core.Groups.AppendGroup(true, name);
  host.Core.GetDataAt(0)->Data.GroupIndex = 0;
  host.Core.RebuildGroupMembers();
}

// Moves the data set from the first "Beams" to the second, where the row's text is the same before
// and after and only Selection tells the two apart; then moves it by text alone.
TEST(DataPage, GroupIsChosenByTheOptionsPosition) {
  GridTestHost host;
  ThreeGroups(host);
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(1000);
  PropertyNode* row = grid.FindProperty(0, 4);
  EXPECT_EQ(row->Selection, 0);
  // The second "Beams": same text, another group.
  row->Selection = 2;
  // Equal to the text the row already had. An apply that compared texts only would see no edit
  // here.
  row->Value = "Beams";
  grid.BuildingFlg = false;
  grid.HandlePropertyChanged();
  const CGraphDrawCore& core = host.Core;
  EXPECT_EQ(core.GetDataAt(0)->Data.GroupIndex, 2);
  // The apply must refresh both member lists as well as the data set's own index: data set 0
  // appears under group 2 and is gone from group 0.
  EXPECT_EQ(core.Groups.Entries[2].Members, (std::vector<int>{0}));
  EXPECT_TRUE(core.Groups.Entries[0].Members.empty());
  // The move stops the animation, rebuilds the tree and the name label; no
  // drawing setting changed, so no 1000.
  EXPECT_EQ(host.Calls, (std::vector<std::string>{"stop animation", "tree", "invalidate", "rebuild"}));
  // Code 73 also comes with a new name, as the next test shows.
  EXPECT_EQ(core.ChangedSettings, (std::set<int>{73}));
  // A text set without a position takes the first group of that text.
  host.Calls.clear();
  host.Core.ChangedSettings.clear();
  // "Columns" stands at position 1 of the list, so index 1 is expected although no position was
  // given.
  grid.FindProperty(0, 4)->Value = "Columns";
  grid.HandlePropertyChanged();
  EXPECT_EQ(core.GetDataAt(0)->Data.GroupIndex, 1);
}

// GroupIndex 7 lies past the three groups, so the row shows an empty text, and group 1 has an
// empty name too. If the apply looked up the text of an untouched row, it would match group 1 and
// move the data set; only an edited row may do that.
TEST(DataPage, UnchangedGroupRowKeepsAnIndexThatNamesNoGroup) {
  GridTestHost host;
  ThreeGroups(host);
  host.Core.Groups.Entries[1].Name.clear();  // an empty name, as the row of a missing group shows
  host.Core.GetDataAt(0)->Data.GroupIndex = 7;
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(1000);
  EXPECT_EQ(grid.FindProperty(0, 4)->Value, "");
  // -1 marks a row whose value is at no position of its options.
  EXPECT_EQ(grid.FindProperty(0, 4)->Selection, -1);
  Type(grid, 0, 1, -1, "Renamed");  // another row of the frame
  grid.BuildingFlg = false;
  grid.HandlePropertyChanged();
  EXPECT_EQ(host.Core.GetDataAt(0)->Data.GroupIndex, 7);
  EXPECT_EQ(host.Core.GetDataAt(0)->Data.GetName(), "Renamed");
  // The same calls as for a group move but without "stop animation", which shows that the rename
  // alone was taken.
  EXPECT_EQ(host.Calls, (std::vector<std::string>{"tree", "invalidate", "rebuild"}));
  EXPECT_EQ(host.Core.ChangedSettings, (std::set<int>{73}));
}

// Option 1 is "Do Not Display". Hiding a data set refreshes the check marks instead of the whole
// tree, and leaves the set of changed codes empty.
TEST(DataPage, DisplayOnlyChangeRecordsNoCode) {
  GridTestHost host;
  Load(host, "xyz/named_tabs.xyz");
  CSettingPropertyGridCtrl grid(mirvex::Language::Japanese, &host);
  grid.BuildPropertyPage(1000);
  Choose(grid, 0, 0, -1, 1);
  grid.BuildingFlg = false;
  grid.HandlePropertyChanged();
  EXPECT_FALSE(host.Core.GetDataAt(0)->Data.GetDrawFlg());
  EXPECT_TRUE(host.Core.ChangedSettings.empty());
  EXPECT_EQ(host.Calls, (std::vector<std::string>{"checks", "invalidate", "rebuild"}));
}

// An apply reads back every row, so a row that shows fewer digits than are stored could overwrite
// the value with its rounded text. The test stores such values, applies without an edit, builds
// again and expects the same settings text for each fixture in both languages.
TEST(DataPage, RoundTripWithoutEditsChangesNothing) {
  for (const char* fixture : {"csv/ft1_header.csv", "stl/cube_ascii.stl", "csv/ft32_segments.csv",
                              "csv/ft5_vectors.csv", "csv/ft24_ellipses.csv", "xyz/named_tabs.xyz",
                              "csv/ft52_colours.csv", "dxf/cp1252_text.dxf"}) {
    for (mirvex::Language language : {mirvex::Language::English, mirvex::Language::Japanese}) {
      GridTestHost host;
      Load(host, fixture);
      // Values the rows show rounded stay as stored.
      CShapeData& data = host.Core.GetDataAt(0)->Data;
      data.Draw.SurfaceTranslucentAlpha = 0.123;
      data.Draw.EllipseDraw.EllipseSize = 150.4;
      data.Draw.VectorDraw.SizeMin = 12.345;
      // No option stands for direction 7. Unlike the rounded values above, it is not kept on pages
      // that have the bar rows.
      data.Draw.LineDraw.BarDirectionType = 7;
      // Taken after the values above are set, so that they are part of what must survive.
      const std::string before = host.SettingsText();
      CSettingPropertyGridCtrl grid(language, &host);
      grid.BuildPropertyPage(1000);
      grid.BuildingFlg = false;
      grid.HandlePropertyChanged();
      grid.BuildPropertyPage(1000);
      SCOPED_TRACE(fixture);
      // The direction may have gone from 7 to 2 by now, yet no code is recorded: a change counts
      // by the edit of a row, not by the stored value.
      EXPECT_TRUE(host.Core.ChangedSettings.empty());
      EXPECT_FALSE(grid.ValueChangedFlg || grid.FeatureEdgeRebuildFlg || grid.TreeRebuildFlg);
      EXPECT_EQ(data.Draw.SurfaceTranslucentAlpha, 0.123);
      EXPECT_EQ(data.Draw.EllipseDraw.EllipseSize, 150.4);
      EXPECT_EQ(data.Draw.VectorDraw.SizeMin, 12.345);
      // A direction code without an option shows empty and reads back as Z.
      if (data.GetDataKind() != 4 && data.GetDataKind() != 6) {
        EXPECT_EQ(data.Draw.LineDraw.BarDirectionType, 2);
        // Put back so that the text comparison below, taken with 7 stored, covers everything else.
        // For kinds 4 and 6 the 7 has to be there still, without this step.
        data.Draw.LineDraw.BarDirectionType = 7;
      }
      EXPECT_EQ(host.SettingsText(), before);
    }
  }
}

// One edit on the page of a fixture's data set: the row at (prop, sub,
// subsub) takes option `Option` or else the text; then the stored values.
struct DataEdit {
  // Name goes into the trace of a failed case. Option picks the way of editing: 0 or more is a
  // position in the row's options and Text stays null; -1 means that Text is typed and must not be
  // null.
  const char* Name;
  const char* Fixture;
  int Prop, Sub, SubSub;
  int Option;
  const char* Text;
  bool Changed;  // code 1000 recorded
  // Gets the data set after the apply, so it sees the value as converted and limited.
  std::function<void(const CShapeData&)> Check;
};

// Positions and stored codes differ, so each choice needs its own check: bubble option 2 stores 4,
// perpendicular bar option 3 stores 1, vector option 0 stores 1. Limits differ too: 3 bubble
// divisions become 8 but 2 ellipse divisions become 5, and large counts stay as typed. A
// transparency of 0 becomes 0.00001 and 1.5 becomes 1. The threshold turns -5 into 1 but keeps 0.
const DataEdit kDataEdits[] = {
    {"divisions 3 become 8", "xyz/named_tabs.xyz", 1, 1, 3, -1, "3", true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.PointDraw.BubbleSubdivNumber, 8); }},
    {"divisions kept as typed", "xyz/named_tabs.xyz", 1, 1, 3, -1, "1000000000", true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.PointDraw.BubbleSubdivNumber, 1000000000); }},
    {"minimum radius 0.5 becomes 1", "xyz/named_tabs.xyz", 1, 1, 1, -1, "0.5", true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.PointDraw.BubbleSizeMin, 1.0); }},
    {"transparency 0", "xyz/named_tabs.xyz", 1, 1, 6, -1, "0", true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.PointDraw.BubbleTranslucentAlpha, 0.00001); }},
    {"transparency 1.5", "xyz/named_tabs.xyz", 1, 1, 6, -1, "1.5", true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.PointDraw.BubbleTranslucentAlpha, 1.0); }},
    {"radius as scale", "xyz/named_tabs.xyz", 1, 1, 4, 0, nullptr, true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.PointDraw.BubbleRadiusType, 1); }},
    {"bubble contour", "xyz/named_tabs.xyz", 1, 0, -1, 2, nullptr, true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.PointDraw.GetPointType(), 4); }},
    {"pixel size", "xyz/named_tabs.xyz", 1, 2, 1, -1, "7.5", true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.PointDraw.PointSize, 7.5); }},
    {"bar contour", "xyz/named_tabs.xyz", 2, 0, -1, 2, nullptr, true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.LineDraw.GetLineType(), 4); }},
    {"perpendicular fixed", "xyz/named_tabs.xyz", 2, 0, -1, 3, nullptr, true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.LineDraw.GetLineType(), 1); }},
    {"bar direction Y", "xyz/named_tabs.xyz", 2, 1, 1, 1, nullptr, true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.LineDraw.BarDirectionType, 1); }},
    {"bar size Y", "xyz/named_tabs.xyz", 2, 1, 3, -1, "0.25", true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.LineDraw.BarSize[1], 0.25); }},
    {"line direction X", "xyz/named_tabs.xyz", 2, 2, 1, 0, nullptr, true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.LineDraw.LineDirectionType, 0); }},
    {"threshold -5 becomes 1", "xyz/named_tabs.xyz", 3, 0, -1, -1, "-5", true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.SimpleDraw.NumberOfPointLimit, 1); }},
    {"threshold 0 stays 0", "xyz/named_tabs.xyz", 3, 0, -1, -1, "0", true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.SimpleDraw.NumberOfPointLimit, 0); }},
    {"point circle data colour", "csv/ft52_colours.csv", 1, 0, -1, 4, nullptr, true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.PointDraw.GetPointType(), 6); }},
    {"surface fixed", "csv/ft1_header.csv", 1, 0, -1, 1, nullptr, true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.SurfaceType, 1); }},
    {"shadow front only", "csv/ft1_header.csv", 1, 2, -1, 2, nullptr, true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.SurfaceShadeType, 2); }},
    {"surface transparency 5", "csv/ft1_header.csv", 1, 5, -1, -1, "5", true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.SurfaceTranslucentAlpha, 1.0); }},
    {"contour line width", "csv/ft1_header.csv", 2, 2, -1, -1, "2.75", true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.ContourLineWidth, 2.75); }},
    {"outline contour", "csv/ft1_header.csv", 4, 0, -1, 2, nullptr, true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.OutSideLineType, 2); }},
    {"wireframe fixed", "csv/ft1_header.csv", 5, 0, -1, 1, nullptr, true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.WireFrameType, 1); }},
    {"segments wireframe", "csv/ft32_segments.csv", 1, 2, -1, -1, "3", true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.WireFrameWidth, 3.0); }},
    {"vector fixed", "csv/ft5_vectors.csv", 1, 0, -1, 0, nullptr, true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.VectorDraw.VectorType, 1); }},
    {"vector scale factor", "csv/ft5_vectors.csv", 1, 4, -1, -1, "2.5", true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.VectorDraw.SizeScaleRate, 2.5); }},
    {"vector midpoint", "csv/ft5_vectors.csv", 1, 12, -1, 1, nullptr, true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.VectorDraw.DrawPositionType, 1); }},
    {"ellipse off", "csv/ft24_ellipses.csv", 1, 0, -1, 0, nullptr, true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.EllipseDraw.EllipseType, 0); }},
    {"ellipse divisions 2 become 5", "csv/ft24_ellipses.csv", 1, 3, -1, -1, "2", true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.EllipseDraw.MajorAxisSubdivisions, 5); }},
    {"ellipse minor divisions as typed", "csv/ft24_ellipses.csv", 1, 4, -1, -1, "123456789", true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.EllipseDraw.MinorAxisSubdivisions, 123456789); }},
    {"ellipse size 150.4", "csv/ft24_ellipses.csv", 1, 2, -1, -1, "150.4", true,
     [](const CShapeData& d) { EXPECT_EQ(d.Draw.EllipseDraw.EllipseSize, 150.4); }},
};

// The grid lives only inside this function while the host belongs to the caller, so what the
// caller checks is what the apply stored, not what a row shows.
void RunDataEdit(const DataEdit& c, mirvex::Language language, GridTestHost& host) {
  Load(host, c.Fixture);
  CSettingPropertyGridCtrl grid(language, &host);
  grid.BuildPropertyPage(1000);
  // Position 0 is a valid choice, hence the test for 0 or more.
  if (c.Option >= 0)
    Choose(grid, c.Prop, c.Sub, c.SubSub, c.Option);
  else
    Type(grid, c.Prop, c.Sub, c.SubSub, c.Text);
  grid.BuildingFlg = false;
  grid.HandlePropertyChanged();
}

// Runs each edit on two separate hosts, one per language. The English result is checked against
// the table and the Japanese one against the English, so a row out of place or a different
// conversion in one twin shows up as unequal settings text.
TEST(DataPage, GroupEditsStoreConvertedAndLimitedValuesInBothTwins) {
  for (const DataEdit& c : kDataEdits) {
    SCOPED_TRACE(c.Name);
    GridTestHost english, japanese;
    RunDataEdit(c, mirvex::Language::English, english);
    RunDataEdit(c, mirvex::Language::Japanese, japanese);
    c.Check(english.Core.GetDataAt(0)->Data);
    EXPECT_EQ(english.Core.ChangedSettings, c.Changed ? std::set<int>{1000} : std::set<int>{});
    // Compares all settings, not just the edited one, and so also catches a twin that writes a
    // second value.
    EXPECT_EQ(japanese.SettingsText(), english.SettingsText());
    EXPECT_EQ(japanese.Core.ChangedSettings, english.Core.ChangedSettings);
  }
}

// A stored code without an option gives an empty row, and an empty row is read back as a default
// of its own group: 1 for the point type, 2 for the vector type.
TEST(DataPage, OffListCodesShowEmptyAndReadBackAsThePartSays) {
  GridTestHost host;
  Load(host, "csv/ft52_colours.csv");
  Load(host, "csv/ft5_vectors.csv");
  host.Core.GetDataAt(0)->Data.Draw.PointDraw.SetPointType(3);  // a bubble: no "Point" option
  host.Core.GetDataAt(1)->Data.Draw.VectorDraw.VectorType = 0;
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(1000);
  EXPECT_EQ(grid.FindProperty(1, 0)->Value, "");
  grid.BuildingFlg = false;
  grid.HandlePropertyChanged();
  EXPECT_EQ(host.Core.GetDataAt(0)->Data.Draw.PointDraw.GetPointType(), 1);
  // The second half uses the same grid on the other data set; its group also stands at index 1.
  grid.EditIndex = 1;
  grid.BuildPropertyPage(1000);
  EXPECT_EQ(grid.FindProperty(1, 0)->Value, "");
  grid.HandlePropertyChanged();
  EXPECT_EQ(host.Core.GetDataAt(1)->Data.Draw.VectorDraw.VectorType, 2);
  // Both stored codes were replaced, but no row was edited, so nothing is recorded.
  EXPECT_TRUE(host.Core.ChangedSettings.empty());
}

// Reads the rows' texts right after the build, without an apply. On this page the vector group is
// 1, the bars 3 and the simplified view 4.
TEST(DataPage, NumbersShowInTheirFormats) {
  GridTestHost host;
  Load(host, "csv/ft5_vectors.csv");
  CShapeData& data = host.Core.GetDataAt(0)->Data;
  data.Draw.LineDraw.BarSize[0] = 0.000001;
  data.Draw.LineDraw.BarSize[1] = 2.5;
  data.Draw.VectorDraw.SizeScaleRate = 0.000001;
  data.Draw.SimpleDraw.PointSize = 5.5;
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(1000);
  // Plain notation would give "0.000001" here; the row turns to an exponent for so small a value,
  // while 2.5 in the next row of the same kind keeps six decimals.
  EXPECT_EQ(grid.FindProperty(3, 1, 2)->Value, "1.000000e-06");
  EXPECT_EQ(grid.FindProperty(3, 1, 3)->Value, "2.500000");
  EXPECT_EQ(grid.FindProperty(1, 4)->Value, "1.000000e-06");
  // 5.5 is exact in binary and lies halfway, so the format rounds it to the even neighbour, 6.
  EXPECT_EQ(grid.FindProperty(4, 1)->Value, "6");  // "%.f"
}

// Two switches govern which rows can be edited. Rows 2 and 3 are open with size type 0 and row 4
// with size type 1; row 7 is open while the arrows don't follow the length, rows 8 and 9 while
// they do.
TEST(DataPage, VectorRowsFollowSizeAndArrowModes) {
  GridTestHost host;
  Load(host, "csv/ft5_vectors.csv");
  host.Core.GetDataAt(0)->Data.Draw.VectorDraw.VectorSizeType = 0;
  host.Core.GetDataAt(0)->Data.Draw.VectorDraw.ArrowSizeLinkedWithLengthFlg = false;
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(1000);
  // Gives one digit per row in the order 2, 3, 4, 7, 8, 9, so "110100" means that rows 2, 3 and 7
  // are open. The rows are looked up at each call, so no pointer is kept across an apply.
  auto enabled = [&] {
    std::string s;
    for (int row : {2, 3, 4, 7, 8, 9}) s += grid.FindProperty(1, row)->Enabled ? '1' : '0';
    return s;
  };
  EXPECT_EQ(enabled(), "110100");
  Choose(grid, 1, 11, -1, 0);  // the size of the scale: "Yes"
  grid.BuildingFlg = false;
  grid.HandlePropertyChanged();
  // "Yes" is option 0 but is stored as 1.
  EXPECT_EQ(host.Core.GetDataAt(0)->Data.Draw.VectorDraw.VectorSizeType, 1);
  // The test doesn't build the page again, so the apply itself has to bring the row states up to
  // date.
  EXPECT_EQ(enabled(), "001100");
  Choose(grid, 1, 10, -1, 0);  // arrows follow the length
  // Both switches are turned before one apply, so all six digits flip from "001100" to "110011".
  Choose(grid, 1, 11, -1, 1);
  grid.HandlePropertyChanged();
  EXPECT_EQ(enabled(), "110011");
  EXPECT_TRUE(host.Core.GetDataAt(0)->Data.Draw.VectorDraw.ArrowSizeLinkedWithLengthFlg);
}

// The shadow row needs only the texture flag. The smoothing row needs it too, and disappears with
// a translucent surface, a logarithmic axis, a cut at the scale's top or contour type 1, 3 or 4;
// type 2 leaves it in place.
TEST(DataPage, ShadowAndSmoothingRowsByLegendScalesAndTranslucency) {
  const struct {
    const char* Name;
    std::function<void(CGraphDrawCore&)> Set;
    bool Shadow, Smoothing;
  } cases[] = {
      {"texture", [](CGraphDrawCore&) {}, true, true},
      {"no texture", [](CGraphDrawCore& c) { c.FreeTextureSizeFlg = false; }, false, false},
      {"translucent", [](CGraphDrawCore& c) { c.GetDataAt(0)->Data.Draw.SurfaceTranslucentFlg = true; }, true, false},
      {"log axis", [](CGraphDrawCore& c) { c.AxisScales[1].LogScaleFlg = true; }, true, false},
      {"over cut", [](CGraphDrawCore& c) { c.Legends.GetLegend(0)->Scale.ScaleOverCutFlg = true; }, true, false},
      {"logarithm", [](CGraphDrawCore& c) { c.Legends.GetLegend(0)->Scale.ContourType = 1; }, true, false},
      {"tolerance", [](CGraphDrawCore& c) { c.Legends.GetLegend(0)->Scale.ContourType = 3; }, true, false},
      {"numerical", [](CGraphDrawCore& c) { c.Legends.GetLegend(0)->Scale.ContourType = 4; }, true, false},
      {"absolute", [](CGraphDrawCore& c) { c.Legends.GetLegend(0)->Scale.ContourType = 2; }, true, true},
      // A group whose legend lies past the list takes the last legend.
      {"legend past the list",
       [](CGraphDrawCore& c) {
         // Type 3 hides the smoothing row, so a hidden row proves that index 9 still led to a
         // legend and its scale was read.
         c.Legends.GetLegend(0)->Scale.ContourType = 3;
         c.Groups.Entries[0].LegendIndex = 9;
       },
       true, false},
  };
  for (const auto& c : cases) {
    GridTestHost host;
    Load(host, "csv/ft1_header.csv");
    ASSERT_GE(host.Core.Legends.GetCount(), 1);
    // Raised before Set runs, so that the "no texture" case can lower it again and the other cases
    // start from a page with both rows.
    host.Core.FreeTextureSizeFlg = true;
    c.Set(host.Core);
    CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
    grid.BuildPropertyPage(1000);
    // Shown is checked here, not Enabled: these rows leave the page instead of turning grey.
    EXPECT_EQ(grid.FindProperty(1, 2)->Shown, c.Shadow) << c.Name;
    EXPECT_EQ(grid.FindProperty(1, 3)->Shown, c.Smoothing) << c.Name;
    // A hidden row is still read back.
    Choose(grid, 1, 3, -1, 1);
    grid.BuildingFlg = false;
    grid.HandlePropertyChanged();
    // Holds in each case, including those where the smoothing row is hidden, so hiding a row must
    // not drop its value.
    EXPECT_EQ(host.Core.GetDataAt(0)->Data.Draw.SurfaceNormalShadeType, 1) << c.Name;
  }
}

// An edge counts as a feature line when its faces meet at more than the set angle. At 30 degrees
// the cube's edges at 90 count and the flat diagonals at 0 don't, which gives 12; at 120 the edges
// fall below the limit too, which gives 0.
TEST(DataPage, AngleOfTheFeatureLinesRebuildsTheEdges) {
  GridTestHost host;
  Load(host, "stl/cube_ascii.stl");
  CShapeData& data = host.Core.GetDataAt(0)->Data;
  ModelData& model = data.Model.Meshes.Entities[0]->Model;
  // Checks first that the loaded model has one normal per point, before the page is used on it.
  ASSERT_EQ(model.PointNormals.Count(), model.PointCount());
  // The cube's twelve edges meet at 90 degrees; its face diagonals at 0.
  ASSERT_EQ(model.FeatureEdges.FeatureEdgeCount(), 12);
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(1000);
  EXPECT_EQ(grid.FindProperty(3, 3)->Value, "30.00");
  Type(grid, 3, 3, -1, "120");
  grid.BuildingFlg = false;
  grid.HandlePropertyChanged();
  // Marks that this apply built the edges anew, which the second edit below must not do.
  EXPECT_TRUE(grid.FeatureEdgeRebuildFlg);
  EXPECT_EQ(model.FeatureEdges.FeatureLineAngle, 120.0);
  EXPECT_EQ(model.FeatureEdges.FeatureEdgeCount(), 0);
  EXPECT_EQ(host.Core.ChangedSettings, (std::set<int>{1000}));
  // Another row alone leaves the edges as they are.
  host.Core.ChangedSettings.clear();
  grid.BuildPropertyPage(1000);
  Type(grid, 3, 2, -1, "4");
  grid.HandlePropertyChanged();
  // The flag was raised by the first edit and must be down again after an apply that left the
  // angle alone.
  EXPECT_FALSE(grid.FeatureEdgeRebuildFlg);
  EXPECT_EQ(model.FeatureEdges.FeatureEdgeCount(), 0);
  EXPECT_EQ(host.Core.ChangedSettings, (std::set<int>{1000}));
  // Back to 30 degrees through the page: the twelve edges again.
  Type(grid, 3, 3, -1, "30");
  grid.HandlePropertyChanged();
  EXPECT_EQ(model.FeatureEdges.FeatureEdgeCount(), 12);
}

// The page is built for data set 1, then data set 0 is deleted and the edited one moves to index
// 0. The typed name must reach neither it nor anything else, as index 1 is now past the end.
TEST(DataPage, ApplyAfterTheDataSetWentWritesNothing) {
  GridTestHost host;
  Load(host, "xyz/named_tabs.xyz");
  Load(host, "csv/ft5_vectors.csv");
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.EditIndex = 1;
  grid.BuildPropertyPage(1000);
  Type(grid, 0, 1, -1, "Renamed");
  host.Core.DeleteDataAt(0);
  // Taken after the deletion, so the comparison covers only what the apply does.
  const std::string before = host.SettingsText();
  grid.BuildingFlg = false;
  grid.HandlePropertyChanged();
  EXPECT_EQ(host.SettingsText(), before);
  EXPECT_TRUE(host.Core.ChangedSettings.empty());
  EXPECT_EQ(grid.GetPropertyCount(), 0);  // index 1 names no data set now
}

// The page of group 0 shows the values of its first member, and an edit in a drawing group writes
// all drawing rows to each member. The members are first made to differ in two untouched values,
// so the copying of whole groups can be seen.
TEST(GroupPage, DrawingGroupsOfTheFirstMemberGoToEveryMember) {
  GridTestHost host;
  Load(host, "xyz/named_tabs.xyz");
  Load(host, "xyz/named_tabs.xyz");
  CGraphDrawCore& core = host.Core;
  for (int i = 0; i < 2; ++i) core.GetDataAt(i)->Data.GroupIndex = 0;
  // The page works from the member lists, so they must follow the indices set in the loop.
  core.RebuildGroupMembers();
  ASSERT_EQ(core.Groups.Entries[0].Members.size(), 2u);
  CShapeData& first = core.GetDataAt(0)->Data;
  CShapeData& second = core.GetDataAt(1)->Data;
  second.Draw.LineDraw.LineWidth = 9.0;
  second.Draw.PointDraw.BubbleSizeMax = 55.0;
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(100);
  // Two groups come before the drawing groups here, against one on the data page, so "Bubble Dot"
  // is at index 2 and the pixel size at (2, 2, 1) instead of (1, 2, 1).
  ASSERT_EQ(TopLevelLabels(grid),
            (std::vector<std::string>{"Group Settings", "Graph Settings", "Bubble Dot", "Bar Graph & Vertical Line",
                                      "Simplified View", "File Information"}));
  Type(grid, 2, 2, 1, "4.5");  // pixel size
  grid.BuildingFlg = false;
  grid.HandlePropertyChanged();
  // The group page records its own code, 100, and not the data page's 1000, although data sets
  // were written.
  EXPECT_EQ(core.ChangedSettings, (std::set<int>{100}));
  EXPECT_EQ(core.EditedGroupIndex, 0);
  EXPECT_EQ(first.Draw.PointDraw.PointSize, 4.5);
  EXPECT_EQ(second.Draw.PointDraw.PointSize, 4.5);
  // Every row of the page, not only the edited one.
  EXPECT_EQ(second.Draw.LineDraw.LineWidth, first.Draw.LineDraw.LineWidth);
  EXPECT_EQ(second.Draw.PointDraw.BubbleSizeMax, first.Draw.PointDraw.BubbleSizeMax);
  // Without an edit of a drawing group nothing goes to the members.
  core.ChangedSettings.clear();
  // Makes the members differ again; a copy made without an edit would replace the 9.0.
  second.Draw.LineDraw.LineWidth = 9.0;
  grid.BuildPropertyPage(100);
  grid.HandlePropertyChanged();
  EXPECT_TRUE(core.ChangedSettings.empty());
  // The second member keeps its own width, so opening and applying the page can't level out the
  // members by itself.
  EXPECT_EQ(second.Draw.LineDraw.LineWidth, 9.0);
}

}  // namespace
