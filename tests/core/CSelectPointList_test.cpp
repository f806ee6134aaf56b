// Selected points: the list and its minimum and maximum markers, the values
// and label texts of a point, the two point-list files and the selection
// block of documents.
#include "core/CSelectPointList.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/CGraphDrawCore.h"
#include "platform/offscreen/OffscreenGlContext.h"

using mirvex::test::ReadBytes;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

const char* kGrid =
    "FormatType,3\nheader one\nheader two\n"
    "0.0,0.0,0.0,4.0\n1.0,0.0,1.0,-2.0\n2.0,0.0,2.0,9.5\n0.0,1.0,0.5,-2.0\n1.0,1.0,1.5,9.5\n2.0,1.0,2.5,3.0\n";
const char* kNumbered =
    "FormatType,201\nheader one\nheader two\n<point>\n101,0,0,0\n102,1,0,0\n103,0,1,0\n<element>\n101,102,103\n"
    "<data>\n101,1.5\n102,2.5\n103,3.5\n";

// A graph of the given tables, each loaded as the open command does.
class SelectionTest : public ::testing::Test {
 protected:
  void Load(const std::string& name, const std::string& text) {
    const std::string path = dir.File(name);
    WriteBytes(path, text);
    std::vector<std::string> messages;
    ASSERT_TRUE(core.LoadDataFile(path, &messages, false)) << (messages.empty() ? "" : messages[0]);
  }
  SelectPointRecord Record(int data, int point) {
    SelectPointRecord r;
    EXPECT_TRUE(core.MakeSelectRecord(data, 0, point, r));
    return r;
  }
  std::vector<std::string> Label(const SelectPointRecord& r, int number = 1) {
    std::vector<std::string> lines;
    core.ActivePointList().MakeMarkerLabelText(core, number, r, lines);
    return lines;
  }
  std::vector<int> Kinds() const {
    std::vector<int> kinds;
    for (const SelectPointRecord& r : core.ActivePointList().Records()) kinds.push_back(r.Kind * 100 + r.PointIndex);
    return kinds;
  }

  TempDir dir;
  CGraphDrawCore core;
};

std::string Run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// The rows of a comma-separated file as python's csv module reads them, one
// line each, fields joined by '|'.
std::string PythonCsvRows(const std::string& path) {
  return Run("/usr/bin/python3 -c \"import csv,sys\nfor row in csv.reader(open(sys.argv[1], newline='')): "
             "print('|'.join(row))\" '" + path + "'");
}

TEST_F(SelectionTest, APointIsListedOnceAndCtrlRemovesItOrTheNearestOnScreen) {
  Load("grid.csv", kGrid);
  EXPECT_TRUE(core.OnPointPicked(0, 0, 2, false));
  EXPECT_TRUE(core.IsPointSelecting());
  EXPECT_EQ(core.MouseMode, 9);
  EXPECT_FALSE(core.OnPointPicked(0, 0, 2, false));  // listed already
  EXPECT_TRUE(core.OnPointPicked(0, 0, 4, false));
  EXPECT_FALSE(core.OnPointPicked(0, 0, 6, false));  // no such point
  EXPECT_EQ(Kinds(), (std::vector<int>{2, 4}));
  EXPECT_EQ(core.ActivePointList().MarkerRebuildState, 1);

  // The first column of M scales data distances to the screen: point 1
  // lies 1.118 from point 4 (the nearer) and 1.414 from point 2; 0.02 per
  // unit puts point 4 0.022 view units away.
  CSelectPointList& list = core.ActivePointList();
  double m[16] = {0.02, 0, 0, 0, 0, 0.02, 0, 0, 0, 0, 0.02, 0, 0, 0, 0, 1};
  EXPECT_TRUE(list.RemovePoint(m, Record(0, 1)));
  EXPECT_EQ(Kinds(), (std::vector<int>{2}));
  m[0] = 0.04;  // point 5 lies 1.118 from point 2: 0.045, too far
  EXPECT_FALSE(list.RemovePoint(m, Record(0, 5)));
  EXPECT_TRUE(list.RemovePoint(m, Record(0, 2)));  // the point itself
  EXPECT_TRUE(list.Empty());
  EXPECT_FALSE(list.RemovePoint(m, Record(0, 2)));

  // The hash set follows removals: a removed point can be picked again.
  EXPECT_TRUE(core.OnPointPicked(0, 0, 4, false));
  EXPECT_TRUE(core.OnPointPicked(0, 0, 4, true));  // Ctrl-click on it
  EXPECT_TRUE(list.Empty());
  EXPECT_TRUE(core.EndPointSelection());
  EXPECT_EQ(core.MouseMode, 3);
}

TEST_F(SelectionTest, MinimumAndMaximumComeFirstOnceAndTakeNoNumber) {
  Load("grid.csv", kGrid);
  core.RebuildGroupMembers();
  core.OnPointPicked(0, 0, 5, false);
  core.OnPointPicked(0, 0, 0, false);
  core.AddMinMaxPoints();
  // Ties keep the first point: -2 at points 1 and 3, 9.5 at points 2 and 4.
  EXPECT_EQ(Kinds(), (std::vector<int>{1001, 2002, 5, 0}));
  EXPECT_EQ(core.ActivePointList().MarkerRebuildState, 2);
  core.AddMinMaxPoints();
  EXPECT_EQ(Kinds(), (std::vector<int>{1001, 2002, 5, 0}));
  const std::vector<SelectPointRecord>& r = core.ActivePointList().Records();
  EXPECT_EQ(r[0].Values, std::vector<double>{-2.0});
  EXPECT_EQ(Label(r[0]).front(), "Minimum");
  EXPECT_EQ(Label(r[1]).front(), "Maximum");
  core.RemoveMinMaxPoints();
  EXPECT_EQ(Kinds(), (std::vector<int>{5, 0}));
  // Without a kind-3 tool the command starts point selection first.
  core.EndPointSelection();
  core.AddMinMaxPoints();
  EXPECT_EQ(Kinds(), (std::vector<int>{1001, 2002}));
}

TEST_F(SelectionTest, EqualValuesGiveTheFirstPointForBothMarkers) {
  Load("flat.csv", "FormatType,3\na\nb\n0,0,0,7\n1,0,0,7\n2,0,0,7\n");
  core.RebuildGroupMembers();
  core.AddMinMaxPoints();
  EXPECT_EQ(Kinds(), (std::vector<int>{1000, 2000}));
}

TEST_F(SelectionTest, ValuesByFormatTypeFromTheComponentsTheArrayHas) {
  Load("v5.csv", "FormatType,5\na\nb\n0,0,0,3,0,4\n");
  Load("v24.csv", "FormatType,24\na\nb\n0,0,0,1,2,3,4,5,6\n");
  Load("c52.csv", "FormatType,52\na\nb\n0,0,0,0.25,0.5,0.75,1\n");
  Load("grid.csv", kGrid);
  Load("numbered.csv", kNumbered);
  Load("plain.csv", "FormatType,2\na\nb\n0,0,0\n");
  struct Case {
    int data, point;
    std::vector<std::string> names;
    std::vector<double> values;
  } cases[] = {
      {0, 0, {"Vx", "Vy", "Vz", "Length"}, {3, 0, 4, 5}},
      {1, 0, {"a", "b", "Vx", "Vy", "Vz", "Data"}, {1, 2, 3, 4, 5, 6}},
      {2, 0, {"R", "G", "B", "A"}, {0.25, 0.5, 0.75, 1}},
      {3, 2, {"Data"}, {9.5}},
      {4, 1, {"Data"}, {2.5}},
      {5, 0, {}, {}},
  };
  for (const Case& c : cases) {
    const SelectPointRecord r = Record(c.data, c.point);
    EXPECT_EQ(r.ValueNames, c.names) << c.data;
    EXPECT_EQ(r.Values, c.values) << c.data;
  }
  // A FormatType whose row needs more components than the array holds reads
  // only those it has (one here), never past the end.
  core.GetDataAt(3)->Data.FormatType = 24;
  SelectPointRecord r = Record(3, 5);
  EXPECT_EQ(r.ValueNames, std::vector<std::string>{"a"});
  EXPECT_EQ(r.Values, std::vector<double>{3.0});
  core.GetDataAt(3)->Data.FormatType = 6;
  r = Record(3, 5);
  EXPECT_EQ(r.ValueNames, std::vector<std::string>{"Vx"});
  // An entity or point out of range gets no values.
  r.EntityIndex = 7;
  FillSelectPointValues(core.GetDataAt(3)->Data, r);
  EXPECT_TRUE(r.Values.empty());
}

TEST_F(SelectionTest, LabelLinesFollowTheLabelSettings) {
  Load("grid.csv", kGrid);
  Load("numbered.csv", kNumbered);
  CSelectPointList& list = core.ActivePointList();
  SelectPointRecord grid = Record(0, 2);
  EXPECT_EQ(Label(grid, 3), (std::vector<std::string>{"No.3", "X=2.000, Y=0.000, Z=2.000", "Data=9.500"}));
  EXPECT_EQ(Label(Record(1, 1)),
            (std::vector<std::string>{"No.1", "ID=102, X=1.000, Y=0.000, Z=0.000", "Data=2.500"}));
  list.LabelCoordinatePrintValueType = 3;
  list.LabelCoordinatePrintValueFiguret = 1;
  list.LabelDataNameDrawFlg = false;
  list.LabelDataPrintValueType = 1;
  EXPECT_EQ(Label(grid), (std::vector<std::string>{"No.1", "X=2.0e+0, Y=0.0e+0, Z=2.0e+0", "9"}));
  list.LabelNumberDrawFlg = list.LabelCoordinateDrawFlg = list.LabelDataDrawFlg = false;
  EXPECT_TRUE(Label(grid).empty());
  EXPECT_FALSE(list.HasLabel(grid));
  grid.Kind = SelectPointRecord::kMaximum;
  EXPECT_EQ(Label(grid), std::vector<std::string>{"Maximum"});
}

TEST_F(SelectionTest, SavedListHasSortedValueColumnsAndReadsBackWithPythonCsv) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "/usr/bin/python3 is needed";
  Load("grid.csv", kGrid);
  Load("v5.csv", "FormatType,5\na\nb\n0,0,0,3,0,4\n1,2,3,0,1,0\n");
  Load("numbered.csv", kNumbered);
  core.RebuildGroupMembers();
  const std::string path = dir.File("list.csv");
  EXPECT_FALSE(core.SaveSelectionList(path));  // nothing selected
  core.OnPointPicked(1, 0, 1, false);
  core.OnPointPicked(2, 0, 2, false);
  core.AddMinMaxPoints();
  ASSERT_TRUE(core.SaveSelectionList(path));
  EXPECT_EQ(ReadBytes(path).substr(0, 44), "No.,Name,ID,X,Y,Z,Data,Length,Vx,Vy,Vz,\r\nMin");
  EXPECT_EQ(PythonCsvRows(path),
            "No.|Name|ID|X|Y|Z|Data|Length|Vx|Vy|Vz|\n"
            "Minimum|grid.csv|1|1|0|1|-2.000|||||\n"
            "Maximum|grid.csv|2|2|0|2|9.500|||||\n"
            "1|v5.csv|1|1|2|3||1.000|0.000|1.000|0.000|\n"
            "2|numbered.csv|103|0|1|0|3.500|||||\n");
}

TEST_F(SelectionTest, SpecifiedPointsComeByNumberThenByDataSet) {
  Load("grid.csv", kGrid);
  Load("numbered.csv", kNumbered);
  core.RebuildGroupMembers();
  std::vector<InputInformation> inputs;
  core.CollectInputInformation(inputs);
  ASSERT_EQ(inputs.size(), 2u);
  const std::string path = dir.File("points.csv");
  ASSERT_TRUE(core.SaveSpecifiedPoints(path, inputs, {102, 1, 9999, 103}));
  const std::string group = core.Groups.Entries[0].Name;
  EXPECT_EQ(ReadBytes(path), "Group,Name,ID,X,Y,Z,Data\r\n" + group + ",numbered.csv,102,1.000,0.000,0.000,2.500\r\n" +
                                 group + ",grid.csv,1,1.000,0.000,1.000,-2.000\r\n" + group +
                                 ",numbered.csv,103,0.000,1.000,0.000,3.500\r\n");
  ASSERT_TRUE(core.SaveSpecifiedPoints(path, inputs, {77}));
  EXPECT_EQ(ReadBytes(path), "Group,Name,ID,X,Y,Z,Data\r\n");
  EXPECT_EQ(ParseSpecifiedPointIds("12, -3,abc,, 7x,+4,"), (std::vector<int64_t>{12, 7, 4}));
}

TEST_F(SelectionTest, DocumentKeepsSelectedPointsAndSavesAgainByteIdentical) {
  Load("grid.csv", kGrid);
  core.RebuildGroupMembers();
  core.OnPointPicked(0, 0, 4, false);
  core.OnPointPicked(0, 0, 1, false);
  core.ActivePointList().At(1).LabelOffsetX = -0.25;
  const std::string first = dir.File("first.mirvex"), second = dir.File("second.mirvex");
  ASSERT_TRUE(core.SaveGraphFile(first, false));
  const std::string text = ReadBytes(first);
  EXPECT_NE(text.find("\r\n#SelectData\r\n[SelectData]\r\nMarkerData=0 4 0 0.500000 0.500000\r\n"
                      "MarkerData=0 1 0 -0.250000 0.500000\r\n"),
            std::string::npos);

  CGraphDrawCore reopened;
  std::vector<std::string> messages;
  ASSERT_TRUE(reopened.LoadDocumentFile(first, &messages, true));
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(reopened.IsPointSelecting());
  EXPECT_EQ(reopened.MouseMode, 9);
  ASSERT_EQ(reopened.ActivePointList().Count(), 2u);
  EXPECT_EQ(reopened.ActivePointList().Records()[0].Values, std::vector<double>{9.5});
  ASSERT_TRUE(reopened.SaveGraphFile(second, false));
  EXPECT_EQ(ReadBytes(second), text);

  // A graph without selected points writes no block.
  core.EndPointSelection();
  ASSERT_TRUE(core.SaveGraphFile(second, false));
  EXPECT_EQ(ReadBytes(second).find("#SelectData"), std::string::npos);
}

TEST_F(SelectionTest, SelectDataNamingMissingPointsDropsThemWithOneMessage) {
  Load("grid.csv", kGrid);
  core.RebuildGroupMembers();
  core.Language = mirvex::Language::English;
  std::vector<std::string> messages;
  EXPECT_FALSE(core.ReadSelectData({"[Select1]", "MarkerData=0 3 0 0.1 0.2", "MarkerData=0 6 0 0.5 0.5",
                                    "MarkerData=4 0 0 0.5 0.5", "MarkerData=0 1 0 0.5", "MarkerData=0 2 0 0.5 0.5 3",
                                    "MarkerData=0 3 20 0.5 0.5", "MarkerData=0,5,10,x,1e0"},
                                   &messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("4 selected point"), std::string::npos) << messages[0];
  EXPECT_EQ(Kinds(), (std::vector<int>{3, 1005}));  // the same point once; "x" reads 0
  EXPECT_EQ(core.ActivePointList().Records()[1].LabelOffsetX, 0.0);
  EXPECT_EQ(core.ActivePointList().Records()[1].LabelOffsetY, 1.0);
  EXPECT_EQ(core.ActivePointList().MarkerRebuildState, 0);
  messages.clear();
  EXPECT_TRUE(core.ReadSelectData({"[Other]", "MarkerData=0 0 0 0.5 0.5"}, &messages));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(core.ActivePointList().Count(), 2u);
}

// Labels built for a view: a new label sits 0.7 right of and 0.15 above its
// marker, a change of the marker type keeps every label on the screen, and
// a click hits the label drawn last.
TEST_F(SelectionTest, LabelsKeepTheirPlaceAndTheLastDrawnIsHit) {
  mirvex::OffscreenGlContext gl;
  ASSERT_TRUE(gl.Create(400, 300));
  ASSERT_TRUE(gl.MakeCurrent());
  core.Render.Context = &gl;
  Load("grid.csv", kGrid);
  core.RebuildGroupMembers();
  core.View.SetWindowSize(400, 300, false);
  core.SetViewport(400, 300);
  core.RebuildDisplayLists();
  CSelectPointList& list = core.ActivePointList();
  list.SetMarkerType(4);
  core.OnPointPicked(0, 0, 0, false);
  list.BuildLists(core);
  const SelectPointRecord& r = list.Records()[0];
  EXPECT_NEAR(r.LabelOffsetX, 0.7, 1e-12);
  EXPECT_NEAR(r.LabelOffsetY, 0.15, 1e-12);
  EXPECT_GT(r.LabelWidth, 0.1);
  EXPECT_GT(r.LabelHeight, 0.05);
  double before[2], after[2];
  list.GetLabelCenter(4, r, core, before);
  list.SetMarkerType(2);
  list.BuildLists(core);
  EXPECT_EQ(list.MarkerRebuildState, 0);
  list.GetLabelCenter(2, r, core, after);
  EXPECT_NEAR(after[0], before[0], 1e-9);
  EXPECT_NEAR(after[1], before[1], 1e-9);

  // Two labels on one place of the screen: the later one is hit.
  list.SetMarkerType(6);
  core.OnPointPicked(0, 0, 5, false);
  list.BuildLists(core);
  for (size_t i = 0; i < 2; ++i) {
    list.At(i).LabelOffsetX = 0.25;
    list.At(i).LabelOffsetY = -0.1;
  }
  // Window pixel (250, 170) is (0.25, -0.1) in view units.
  EXPECT_TRUE(list.HitTestLabel(250, 170, core));
  EXPECT_TRUE(list.LabelDragFlg);
  EXPECT_EQ(list.PickedLabel, 1);
  EXPECT_FALSE(list.HitTestLabel(5, 5, core));
  EXPECT_FALSE(list.LabelDragFlg);
  list.SetMarkerType(1);  // markers only: no labels to hit
  EXPECT_FALSE(list.HitTestLabel(250, 170, core));
  list.DeleteLists();
  core.ReleaseAll();
}

}  // namespace

// A graph selects at most 1,024 points, the minimum and maximum markers
// included: a pick or markers past that are refused with the limit named
// and the list as it was, and a document saved at the limit, text or
// binary, opens with every point.
TEST_F(SelectionTest, PicksAndMarkersStopAtTheLimitAndTheSavedDocumentReopens) {
  std::string table = "FormatType,3\nheader one\nheader two\n";
  for (int i = 0; i < 1100; ++i)
    table += std::to_string(i % 40) + ".0," + std::to_string(i / 40) + ".0,0.0," + std::to_string(i) + ".0\n";
  Load("many.csv", table);
  core.RebuildGroupMembers();
  core.Language = mirvex::Language::English;
  for (int p = 1; p <= 1022; ++p) ASSERT_TRUE(core.OnPointPicked(0, 0, p, false)) << p;
  std::vector<std::string> messages;
  ASSERT_TRUE(core.AddMinMaxPoints(&messages));
  ASSERT_EQ(core.ActivePointList().Count(), 1024u);
  EXPECT_EQ(core.ActivePointList().Records()[1].PointIndex, 1099);
  const std::vector<int> full = Kinds();

  // Past the limit: a pick, the markers again after one pick went, and the
  // pick through the mouse path's list; a listed point stays as it was.
  EXPECT_FALSE(core.OnPointPicked(0, 0, 1050, false, &messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("at most 1024 points"), std::string::npos) << messages[0];
  EXPECT_EQ(Kinds(), full);
  EXPECT_FALSE(core.OnPointPicked(0, 0, 5, false, &messages));
  EXPECT_EQ(messages.size(), 1u);
  core.AddMinMaxPoints(&messages);  // replacing the markers keeps the count
  EXPECT_EQ(Kinds(), full);
  core.RemoveMinMaxPoints();
  ASSERT_TRUE(core.OnPointPicked(0, 0, 1030, false));
  ASSERT_TRUE(core.OnPointPicked(0, 0, 1031, false));
  const std::vector<int> picked = Kinds();
  messages.clear();
  EXPECT_FALSE(core.AddMinMaxPoints(&messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(Kinds(), picked);
  EXPECT_TRUE(core.SelectionMessages.empty());
  EXPECT_FALSE(core.OnPointPicked(0, 0, 1050, false));
  EXPECT_EQ(core.SelectionMessages.size(), 1u);
  EXPECT_EQ(Kinds(), picked);

  core.RemoveMinMaxPoints();
  core.ActivePointList().RemoveAt(1023);
  core.ActivePointList().RemoveAt(1022);
  ASSERT_TRUE(core.AddMinMaxPoints(&messages));
  ASSERT_EQ(Kinds(), full);
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    const std::string path = dir.File(binary ? "full_binary.mirvex" : "full.mirvex");
    ASSERT_TRUE(core.SaveGraphFile(path, binary));
    CGraphDrawCore reopened;
    messages.clear();
    ASSERT_TRUE(reopened.LoadDocumentFile(path, &messages, true)) << (messages.empty() ? "" : messages[0]);
    EXPECT_TRUE(messages.empty()) << messages[0];
    std::vector<int> kinds;
    for (const SelectPointRecord& r : reopened.ActivePointList().Records()) kinds.push_back(r.Kind * 100 + r.PointIndex);
    EXPECT_EQ(kinds, full);
  }
}
