// Loading data files into the graph core, reloading and replacing them, and
// the rollbacks that keep a graph as it was when a read fails.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "FakeClipboard.h"
#include "SquareTables.h"
#include "TestSupport.h"
#include "core/CGraphDrawCore.h"
#include "import/ClipboardTable.h"
#include "render/ContourScale.h"

namespace {

using mirvex::test::DataPath;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;
using mirvex::test::kFarSquare;
using mirvex::test::kSquare;

// Loads small tables and sample files into a graph core and checks what follows from each load:
// data sets, groups, axis ranges, legends and drawing defaults. Tests write their input into a
// temporary folder, load, replace or reload it, and read the state back from the core. Several
// first record a good state and then provoke a failure, to show that the old data and ranges
// survive. The last argument of the load calls chooses between adding to the graph (false) and
// replacing its data sets (true).
class GraphLoading : public ::testing::Test {
 protected:
  // Returns the full path, so that a call can stand directly as the argument of a load. The
  // extension in the name matters, because the core picks the reader by it.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir.File(name);
    WriteBytes(path, text);
    return path;
  }
  CShapeData& Data(int i) { return core.GetDataAt(i)->Data; }

  TempDir dir;
  CGraphDrawCore core;
  // Shared by all loads of a test; a test that checks the text or the count clears it first.
  std::vector<std::string> messages;
};

TEST_F(GraphLoading, FirstFileMakesTheLegendGroupAxesAndRedColour) {
  ASSERT_TRUE(core.LoadDataFile(Write("a.csv", kSquare), &messages, false));
  ASSERT_EQ(core.GetDataCount(), 1);
  EXPECT_EQ(core.Legends.GetCount(), 1);
  ASSERT_EQ(core.Groups.GetCount(), 1);
  EXPECT_EQ(core.Groups.Entries[0].Members, std::vector<int>{0});
  EXPECT_EQ(Data(0).GetName(), "a.csv");
  EXPECT_DOUBLE_EQ(Data(0).Draw.SurfaceColor[0], 1.0);  // palette red
  EXPECT_DOUBLE_EQ(Data(0).Draw.SurfaceColor[2], 0.0);
  EXPECT_DOUBLE_EQ(core.AxisScales[2].DataMin, 0.0);
  // The scale keeps two ranges: DataMin and DataMax follow the data, while ScaleMin and ScaleMax
  // are what the axis shows.
  EXPECT_DOUBLE_EQ(core.AxisScales[2].DataMax, 2.0);
  EXPECT_FALSE(core.SameDataScaleFlg);  // a CSV file
}

TEST_F(GraphLoading, SecondFileWithResetExtendsTheAxesAndTakesBlue) {
  ASSERT_TRUE(core.LoadDataFile(Write("a.csv", kSquare), &messages, false));
  ASSERT_TRUE(core.LoadDataFile(Write("b.csv", kFarSquare), &messages, false));
  ASSERT_EQ(core.GetDataCount(), 2);
  EXPECT_DOUBLE_EQ(Data(1).Draw.SurfaceColor[2], 1.0);  // palette blue
  // The reset flag is left at its default here, and the x range grows from the first square's 1 to
  // 20.
  EXPECT_DOUBLE_EQ(core.AxisScales[0].DataMax, 20.0);
  EXPECT_EQ(core.Groups.Entries[0].Members, (std::vector<int>{0, 1}));
}

TEST_F(GraphLoading, SecondFileWithoutResetKeepsTheAxesAndColour) {
  // Set before the first load, so it is off for both. The first file still has to give the axes a
  // range, which is why the limits are recorded after it.
  core.ReadAfterScaleResetFlg = false;
  ASSERT_TRUE(core.LoadDataFile(Write("a.csv", kSquare), &messages, false));
  const double min = core.AxisScales[0].ScaleMin, max = core.AxisScales[0].ScaleMax;
  ASSERT_TRUE(core.LoadDataFile(Write("b.csv", kFarSquare), &messages, false));
  EXPECT_DOUBLE_EQ(core.AxisScales[0].ScaleMin, min);
  EXPECT_DOUBLE_EQ(core.AxisScales[0].ScaleMax, max);
  EXPECT_DOUBLE_EQ(core.AxisScales[0].DataMax, 20.0);  // only the data range grows
  EXPECT_DOUBLE_EQ(Data(1).Draw.SurfaceColor[0], 0.8);  // no palette colour
}

TEST_F(GraphLoading, FirstMeshFileSwitchesOnTheSameScale) {
  ASSERT_TRUE(core.LoadDataFile(DataPath("stl/cube_ascii.stl"), &messages, false));
  EXPECT_TRUE(core.SameDataScaleFlg);
}

TEST_F(GraphLoading, OwnDocumentsInAnyCaseAndAnEmptyClipboard) {
  // The own document's extension in any case goes to the document reader.
  for (const char* name : {"x.mirvex", "x.MIRVEX", "x.Mirvex"}) {
    messages.clear();
    EXPECT_FALSE(core.LoadDataFile(Write(name, "anything"), &messages, false)) << name;
    ASSERT_EQ(messages.size(), 1u) << name;
    EXPECT_NE(messages[0].find("#GraphData"), std::string::npos);
  }
  // No text on the clipboard: no data set, no reader message (the command
  // says "Clipboard Error").
  messages.clear();
  EXPECT_FALSE(core.LoadClipboardData(&messages, false));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(core.GetDataCount(), 0);
}

// A pasted table is a data set named "ClipBoard"; its temporary file is
// gone afterwards. A clipboard without a
// usable table leaves the graph as it was, in both modes.
TEST_F(GraphLoading, ClipboardTableIsADataSetAndAFailureKeepsTheGraph) {
  mirvex::test::FakeClipboard clipboard("0\t0\t0\r\n1\t0\t1\r\n0\t1\t1\r\n1\t1\t2\r\n");
  const std::string tmp = dir.File("tmp");
  ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0);
  // A folder of its own for temporary files lets the emptiness check see just what this test
  // leaves behind.
  mirvex::test::ScopedEnv tmpdir("TMPDIR", tmp.c_str());
  auto tmpIsEmpty = [&] { return std::filesystem::is_empty(tmp); };

  // Loaded first so that the pasted table becomes data set 1 and the failures below have a
  // file-based neighbour to preserve.
  ASSERT_TRUE(core.LoadDataFile(Write("a.csv", kFarSquare), &messages, false));
  ASSERT_TRUE(core.LoadClipboardData(&messages, false)) << (messages.empty() ? "" : messages[0]);
  ASSERT_EQ(core.GetDataCount(), 2);
  EXPECT_EQ(Data(1).GetName(), "ClipBoard");
  EXPECT_TRUE(Data(1).FromClipboardFlg);
  EXPECT_TRUE(Data(1).TempFilePath.empty());
  EXPECT_EQ(core.Groups.Entries[0].Members, (std::vector<int>{0, 1}));
  EXPECT_TRUE(tmpIsEmpty());

  // A reload of all data reads the clipboard again.
  clipboard.Set("0\t0\t0\r\n1\t0\t1\r\n0\t1\t1\r\n1\t1\t30\r\n");
  ASSERT_TRUE(core.ReloadDataFiles(&messages));
  // The box holds the x minimum at index 0 and the z maximum at index 5. Only the last z changed,
  // from 2 to 30, so 30 proves that the new clipboard text was read.
  EXPECT_DOUBLE_EQ(Data(1).GetBoundingBox()[5], 30.0);
  EXPECT_TRUE(tmpIsEmpty());

  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace);
    for (bool text : {false, true}) {
      clipboard.Set("no\tnumbers\r\nat\tall\r\n");
      // Without text the clipboard is emptied again, so the inner loop covers both an empty
      // clipboard and text that is no table.
      if (!text) clipboard.Empty();
      messages.clear();
      EXPECT_FALSE(core.LoadClipboardData(&messages, replace));
      EXPECT_EQ(core.GetDataCount(), 2);
      EXPECT_EQ(Data(0).GetName(), "a.csv");
      EXPECT_TRUE(tmpIsEmpty());
    }
  }
  // A refused table names the clipboard and quotes the start of the pasted
  // text, never the temporary copy or a row of it.
  const struct {
    const char* Pasted;
    const char* Quoted;
  } refused[] = {
      {"no\tnumbers\r\nat\tall\r\n", "no\tnumbers"},
      {"1\t2\n3\t4\n", ""},  // a layout of its own: no row quoted
      {"a line of words without any tab\n", "a line of words without any tab"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.Pasted);
    clipboard.Set(r.Pasted);
    messages.clear();
    EXPECT_FALSE(core.LoadClipboardData(&messages, false));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("ClipBoard"), std::string::npos) << messages[0];
    if (*r.Quoted) {  // the fixture's language quotes in corner brackets
      EXPECT_NE(messages[0].find(std::string("\u300c") + r.Quoted + "\u300d"), std::string::npos) << messages[0];
    }
    EXPECT_EQ(messages[0].find(".csv"), std::string::npos) << messages[0];
    EXPECT_EQ(core.GetDataCount(), 2);
    EXPECT_TRUE(tmpIsEmpty());
  }
}

TEST_F(GraphLoading, FailedFileLeavesTheGraphAsItWasInBothModes) {
  ASSERT_TRUE(core.LoadDataFile(Write("a.csv", kSquare), &messages, false));
  const double max = core.AxisScales[2].ScaleMax;
  // Replace mode is the harder case: the old data set may only go once the new file has been read.
  for (bool replace : {false, true}) {
    messages.clear();
    EXPECT_FALSE(core.LoadDataFile(dir.File("missing.csv"), &messages, replace));
    EXPECT_FALSE(messages.empty());  // the reader says why
    ASSERT_EQ(core.GetDataCount(), 1);
    EXPECT_EQ(Data(0).GetName(), "a.csv");
    EXPECT_TRUE(Data(0).HasGeometry());
    EXPECT_DOUBLE_EQ(core.AxisScales[2].ScaleMax, max);
  }
}

TEST_F(GraphLoading, ReplaceModeSwapsTheDataSetsOnSuccess) {
  ASSERT_TRUE(core.LoadDataFile(Write("a.csv", kSquare), &messages, false));
  ASSERT_TRUE(core.LoadDataFile(Write("b.csv", kFarSquare), &messages, true));
  ASSERT_EQ(core.GetDataCount(), 1);
  EXPECT_EQ(Data(0).GetName(), "b.csv");
  // A minimum of 10 instead of 0 shows that the range of the replaced square was not merged into
  // the new one.
  EXPECT_DOUBLE_EQ(core.AxisScales[0].DataMin, 10.0);
  EXPECT_EQ(core.Groups.Entries[0].Members, std::vector<int>{0});
}

TEST_F(GraphLoading, FailedEmbeddedSettingsRemoveOnlyTheNewDataSet) {
  ASSERT_TRUE(core.LoadDataFile(Write("a.csv", kSquare), &messages, false));
  // Minimum and maximum of axis i lie at 2 * i and 2 * i + 1, so the y axis uses 2 and 3.
  double before[6];
  for (int i = 0; i < 3; ++i) {
    before[2 * i] = core.AxisScales[i].ScaleMin;
    before[2 * i + 1] = core.AxisScales[i].ScaleMax;
  }
  // A reference, so the checks in the loop read the legend's current values; the two doubles below
  // hold the copies from before the failures.
  const ContourScale& scale = core.Legends.Legends[0].Scale;
  const double legendMin = scale.ScaleMin[3], legendMax = scale.ScaleMax[3];
  // The table reads; a value of the settings after it does not convert.
  core.SetLanguage(mirvex::Language::English);
  // The failure comes after a table that is good in itself, so the core has to undo a data set
  // already read, not just report an unreadable file.
  const std::string bad = Write("b.csv", std::string(kFarSquare) + "\n[Window]\nWindowSize=a b\n");
  for (bool replace : {false, true}) {
    messages.clear();
    EXPECT_FALSE(core.LoadDataFile(bad, &messages, replace));
    EXPECT_EQ(messages, std::vector<std::string>{"Can't read b.csv: a value of the settings after the table can't be read."});
    ASSERT_EQ(core.GetDataCount(), 1) << replace;
    EXPECT_EQ(Data(0).GetName(), "a.csv");
    EXPECT_EQ(core.Groups.Entries[0].Members, std::vector<int>{0});
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(core.AxisScales[i].ScaleMin, before[2 * i]);
      EXPECT_DOUBLE_EQ(core.AxisScales[i].ScaleMax, before[2 * i + 1]);
    }
    EXPECT_DOUBLE_EQ(scale.ScaleMin[3], legendMin);
    EXPECT_DOUBLE_EQ(scale.ScaleMax[3], legendMax);
    // Compared with the saved scale maximum, since data and scale maximum agree for this legend
    // after the first load.
    EXPECT_DOUBLE_EQ(scale.DataMax[3], legendMax);
  }
}

TEST_F(GraphLoading, ReloadReadsTheNewContentAndAFailedReloadKeepsTheOld) {
  const std::string path = Write("a.csv", kSquare);
  ASSERT_TRUE(core.LoadDataFile(path, &messages, false));
  // Set by hand after the load, so the file cannot supply it; the reload has to carry it over to
  // the new content.
  Data(0).Draw.SurfaceType = 1;
  WriteBytes(path, kFarSquare);
  ASSERT_TRUE(core.ReloadDataFiles(&messages));
  EXPECT_DOUBLE_EQ(Data(0).GetBoundingBox()[0], 10.0);
  EXPECT_EQ(Data(0).Draw.SurfaceType, 1);  // draw types stay
  EXPECT_EQ(Data(0).GetName(), "a.csv");

  WriteBytes(path, "this is no table\n");
  messages.clear();
  EXPECT_FALSE(core.ReloadDataFiles(&messages));
  EXPECT_TRUE(Data(0).HasGeometry());
  // The box is that of the last successful reload, x from 10, not that of the first load, x from
  // 0.
  EXPECT_DOUBLE_EQ(Data(0).GetBoundingBox()[0], 10.0);
}

TEST_F(GraphLoading, ReplaceDataFromFileKeepsGroupAndRefusesBadCalls) {
  ASSERT_TRUE(core.LoadDataFile(Write("a.csv", kSquare), &messages, false));
  messages.clear();
  // With one data set, index 1 is just past the end. This line also writes b.csv, which the
  // successful replacement at the end of the test reads.
  EXPECT_FALSE(core.ReplaceDataFromFile(1, Write("b.csv", kFarSquare), &messages));
  EXPECT_FALSE(core.ReplaceDataFromFile(-1, dir.File("b.csv"), &messages));
  EXPECT_FALSE(core.ReplaceDataFromFile(0, Write("c.MIRVEX", "x"), &messages));
  // The three calls above are refused without a message: two for their index, one because a
  // document of the program cannot replace a single data set. A missing file, below, is a failed
  // read and keeps the old data set too.
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(core.ReplaceDataFromFile(0, dir.File("missing.csv"), &messages));
  EXPECT_EQ(Data(0).GetName(), "a.csv");
  EXPECT_TRUE(Data(0).HasGeometry());

  ASSERT_TRUE(core.ReplaceDataFromFile(0, dir.File("b.csv"), &messages));
  EXPECT_EQ(Data(0).GetName(), "b.csv");
  EXPECT_EQ(Data(0).GroupIndex, 0);
  EXPECT_DOUBLE_EQ(core.AxisScales[0].DataMin, 10.0);
}

TEST_F(GraphLoading, RecalculateAxisRangesFollowsTheRemainingData) {
  ASSERT_TRUE(core.LoadDataFile(Write("a.csv", kSquare), &messages, false));
  ASSERT_TRUE(core.LoadDataFile(Write("b.csv", kFarSquare), &messages, false));
  core.DeleteDataAt(1);
  // Group members are data set indices, so they are rebuilt after the deletion and before the
  // ranges are worked out again. The x maximum then falls from 20 back to 1.
  core.RebuildGroupMembers();
  core.RecalculateAxisRanges();
  EXPECT_DOUBLE_EQ(core.AxisScales[0].DataMax, 1.0);
}

TEST_F(GraphLoading, LegendStepsWithoutLegendsTouchNothing) {
  // A data set added without a file brings no legend, which leaves a group that the legend steps
  // below must pass over without creating one.
  ASSERT_TRUE(core.AddData());
  core.RebuildGroupMembers();
  ASSERT_EQ(core.Legends.GetCount(), 0);
  core.UpdateLegendRanges();
  core.UpdateGroupLegendRange(0);
  core.RecalculateLegends();
  core.SelectLegendDataArrays();
  EXPECT_EQ(core.Legends.GetCount(), 0);
}

}  // namespace

namespace {

TEST(GraphLoadingDefaults, CsvLayoutsChooseTheirDrawingDefaults) {
  // A value of -1 for pointType or ellipseType means that the file sets no expectation for it, and
  // the check is skipped.
  struct Case {
    const char* file;
    int vectorSizeType, pointType, bubbleRadiusType, ellipseType;
  };
  const Case cases[] = {
      {"csv/ft5_vectors.csv", 1, -1, 0, -1},
      {"csv/ft6_vectors.csv", 1, -1, 0, -1},
      {"csv/ft23_grid.csv", 0, 4, 1, -1},
      {"csv/ft24_ellipses.csv", 0, -1, 0, 2},
  };
  for (const Case& c : cases) {
    // A new core for each file makes every one the first data set, with no settings carried over
    // from the file before.
    CGraphDrawCore core;
    std::vector<std::string> messages;
    ASSERT_TRUE(core.LoadDataFile(DataPath(c.file), &messages, false)) << c.file;
    const CGeometry_Draw& draw = core.GetDataAt(0)->Data.Draw;
    EXPECT_EQ(draw.VectorDraw.VectorSizeType, c.vectorSizeType) << c.file;
    // The arrow size goes with the size type: 100 for type 1, otherwise 25.
    EXPECT_DOUBLE_EQ(draw.VectorDraw.ArrowSize, c.vectorSizeType == 1 ? 100.0 : 25.0) << c.file;
    if (c.pointType >= 0) {
      EXPECT_EQ(draw.PointDraw.GetPointType(), c.pointType) << c.file;
    }
    EXPECT_EQ(draw.PointDraw.BubbleRadiusType, c.bubbleRadiusType) << c.file;
    if (c.ellipseType >= 0) {
      EXPECT_EQ(draw.EllipseDraw.EllipseType, c.ellipseType) << c.file;
    }
  }
}

// A one-data CSV: the table, an empty line, the settings of the data set.
TEST_F(GraphLoading, SettingsAfterTheTableApplyAndKeepTheFileOpened) {
  // FileName and GroupIndex are there to be overruled: the data set keeps the path it was opened
  // from and joins group 0, although the settings name another file and group 3. The name, point
  // size and background colour do apply.
  const std::string text = std::string(kSquare) +
                           "\n[GraphDraw]\nFileName=/elsewhere/old.csv\nName=Shown name\nGroupIndex=3\n"
                           "[GraphPoint]\nPointSize=7.000000\n[Window]\nBackColor=0.000000 0.000000 0.500000\n";
  const std::string path = Write("one.csv", text);
  ASSERT_TRUE(core.LoadDataFile(path, &messages, false)) << (messages.empty() ? "" : messages[0]);
  EXPECT_EQ(Data(0).GetFilePath(), path);
  EXPECT_EQ(Data(0).GetName(), "Shown name");
  EXPECT_EQ(Data(0).GroupIndex, 0);
  EXPECT_DOUBLE_EQ(Data(0).Draw.PointDraw.PointSize, 7.0);
  EXPECT_DOUBLE_EQ(core.BackColor[2], 0.5);

  // Switched off, the table alone is read.
  CGraphDrawCore plain;
  // Must be set before the load, as the flag decides whether the text after the table is used. The
  // values checked below are then the defaults: the file's own name, point size 3 and a blue part
  // of 1.
  plain.ReadCsvSettingDataFlg = false;
  ASSERT_TRUE(plain.LoadDataFile(path, &messages, false));
  EXPECT_EQ(plain.GetDataAt(0)->Data.GetName(), "one.csv");
  EXPECT_DOUBLE_EQ(plain.GetDataAt(0)->Data.Draw.PointDraw.PointSize, 3.0);
  EXPECT_DOUBLE_EQ(plain.BackColor[2], 1.0);
}

// Default graph settings reach every new data set before the file's own
// settings.
TEST_F(GraphLoading, DefaultGraphSettingsComeBeforeTheFilesSettings) {
  ASSERT_TRUE(core.DefaultGraphSettings.Parse({"[GraphPoint]", "PointSize=5.000000", "BubbleSizeMin=150.000000"}));
  const std::string own = Write("own.csv", std::string(kSquare) + "\n[GraphPoint]\nPointSize=8.000000\n");
  ASSERT_TRUE(core.LoadDataFile(Write("a.csv", kSquare), &messages, false));
  ASSERT_TRUE(core.LoadDataFile(own, &messages, false));
  EXPECT_DOUBLE_EQ(Data(0).Draw.PointDraw.PointSize, 5.0);
  EXPECT_DOUBLE_EQ(Data(1).Draw.PointDraw.PointSize, 8.0);
  // The file sets PointSize alone, so its 8 replaces the default 5, while BubbleSizeMin keeps the
  // 150 from the default settings.
  EXPECT_DOUBLE_EQ(Data(1).Draw.PointDraw.BubbleSizeMin, 150.0);
}

// Binding a group to another legend gives both legends their new data
// ranges at once.
TEST_F(GraphLoading, SetLegendGroupsUpdatesTheLegendRanges) {
  ASSERT_TRUE(core.LoadDataFile(Write("a.csv", kSquare), &messages, false));
  core.Groups.AppendGroup(true, "far");
  // The active group receives the next data set, so the far square goes to group 1 and the first
  // one stays in group 0.
  core.Groups.ActiveIndex = 1;
  ASSERT_TRUE(core.LoadDataFile(Write("b.csv", kFarSquare), &messages, false));
  core.Legends.CreateContourLegend(1);
  // Both references are taken once the second legend exists, and they show the ranges before and
  // after the binding.
  const ContourScale& first = core.Legends.Legends[0].Scale;
  const ContourScale& second = core.Legends.Legends[1].Scale;
  ASSERT_DOUBLE_EQ(first.DataMax[2], 7.0);  // both groups on legend 0
  // Legend 1 takes group 1. The shared z range of 0 to 7 splits into 0 to 2 for the first legend
  // and 5 to 7 for the second, with no separate update call.
  core.SetLegendGroups(1, {1});
  EXPECT_DOUBLE_EQ(first.DataMin[2], 0.0);
  EXPECT_DOUBLE_EQ(first.DataMax[2], 2.0);
  EXPECT_DOUBLE_EQ(second.DataMin[2], 5.0);
  EXPECT_DOUBLE_EQ(second.DataMax[2], 7.0);
}

TEST_F(GraphLoading, FlatDrawingAsFirstDataHidesTheAxes) {
  ASSERT_TRUE(core.LoadDataFile(DataPath("dxf/r12_dimensions.dxf"), &messages, false));  // z = 0 throughout
  EXPECT_FALSE(core.ScaleAxes.DrawFlg);
  EXPECT_FALSE(core.Axis.DrawFlg);
  // The second drawing gets an empty core, so that it too is first data and decides about the axes
  // itself.
  CGraphDrawCore solid;
  ASSERT_TRUE(solid.LoadDataFile(DataPath("dxf/r12_entities.dxf"), &messages, false));
  EXPECT_TRUE(solid.ScaleAxes.DrawFlg);
  EXPECT_TRUE(solid.Axis.DrawFlg);
}

}  // namespace
