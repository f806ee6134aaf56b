// Settings files applied to and written from a whole graph.
#include "core/SettingFiles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include <gtest/gtest.h>

#include "GraphData.h"
#include "SettingLines.h"
#include "TestSupport.h"
#include "core/CGraphDrawCore.h"
#include "platform/ProcessMemory.h"

using mirvex::test::Data;
using mirvex::test::ReadBytes;
using mirvex::test::SettingLines;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

// Data sets of the given kinds, named d0, d1, ... with paths /data/d0.csv, ...
void AddDataSets(CGraphDrawCore& core, const std::vector<int>& kinds) {
  for (int kind : kinds) {
    ASSERT_TRUE(core.AddData());
    const int i = core.GetDataCount() - 1;
    Data(core, i).SetDataKind(kind);
    Data(core, i).SetFilePath("/data/d" + std::to_string(i) + ".csv", true);
  }
  core.RebuildGroupMembers();
}

// Two data sets and the legend a graph with data has; texts in English.
void TwoDataSetsAndALegend(CGraphDrawCore& core) {
  core.SetLanguage(mirvex::Language::English);
  AddDataSets(core, {2, 2});
  CreateContourLegends(core.Legends, 1);
}

std::vector<std::string> AllLines(const CGraphDrawCore& core) {
  CSettingTextWriter w;
  BuildAllSettingLines(w, core);
  return w.Lines;
}

// A graph with something other than the defaults in every block.
void DecorateWithTwoGroups(CGraphDrawCore& core) {
  core.Groups.Clear();
  core.Groups.AppendGroup(true, "第一");
  core.Groups.AppendGroup(false, "Second");
  core.Groups.ActiveIndex = 1;
  CreateContourLegends(core.Legends, 2);
  core.Legends.Legends[0].Groups = {1};
  core.Legends.Legends[1].Groups = {0};
  core.Legends.Legends[1].Label = "圧力";
  core.Legends.Legends[1].Height = 200;
  Data(core, 0).GroupIndex = 1;
  Data(core, 1).Draw.PointDraw.SetPointType(5);
  Data(core, 2).Draw.LineDraw.SetLineType(4);
  Data(core, 2).Memo.Offset[0] = 12;
  core.SectionLines.Lines.resize(2);
  core.SectionLines.Lines[1].SectionType = 2;
  core.SectionLines.Lines[1].GroupIndex = {0, 1};
  core.SectionLines.RebuildGroupIndex();
  core.Memos.Memos.resize(1);
  core.Memos.Memos[0].TextLines = {"メモ", "line two"};
  core.View.SetDrawScale(321);
  core.View.SetWindowSize(800, 600, true);
  core.BackColor[2] = 0.5;
  core.AxisScales[0].ScaleMin = 0.1;
  core.AxisScales[0].ScaleMax = 1e-7;
  core.AxisScales[1].Label = "Y軸";
  core.SameDataScaleFlg = true;
  core.RebuildGroupMembers();
}

TEST(SettingFiles, WholeGraphRoundTripsByteForByte) {
  TempDir dir;
  CGraphDrawCore a;
  AddDataSets(a, {1, 3, 8});
  DecorateWithTwoGroups(a);
  const std::string path = dir.File("all.txt");
  ASSERT_TRUE(a.SaveSettingFile(-1, path));
  const std::string bytes = ReadBytes(path);
  EXPECT_NE(bytes.find("#GraphData\r\n[GraphDraw]\r\n"), std::string::npos);
  EXPECT_EQ(bytes.find("\r\r"), std::string::npos);

  // The same data sets in the same groups, loaded fresh: the file gives
  // them the rest (graph blocks go by group member order).
  CGraphDrawCore b;
  AddDataSets(b, {1, 3, 8});
  b.Groups.AppendGroup(true, "g");
  Data(b, 0).GroupIndex = 1;
  b.RebuildGroupMembers();
  ASSERT_TRUE(b.LoadSettingFile(-1, path));
  EXPECT_EQ(AllLines(b), AllLines(a));
  const std::string again = dir.File("again.txt");
  ASSERT_TRUE(b.SaveSettingFile(-1, again));
  EXPECT_EQ(ReadBytes(again), bytes);
}

// The whole text of two graphs that between them use every section and key
// form, against files written before the key tables replaced the hand-written
// lines: the writer's bytes stay those of the stored files.
TEST(SettingFiles, WholeGraphTextMatchesTheStoredFiles) {
  struct Case {
    std::vector<int> kinds;
    bool axisRotation;
    const char* fixture;
  };
  const Case cases[] = {{{1, 3, 8}, false, "settings/whole_graph.txt"},
                        {{2, 5, 6, 4, 7}, true, "settings/whole_graph_axis_rotation.txt"}};
  for (const Case& c : cases) {
    TempDir dir;
    CGraphDrawCore core;
    AddDataSets(core, c.kinds);
    DecorateWithTwoGroups(core);
    core.Legends.Legends[0].Scale.SetContourType(4);
    core.Legends.Legends[1].Scale.SetContourType(3);
    core.Memos.Memos[0].SubTextLines = {"sub"};
    if (c.axisRotation) core.View.SetDrawAxisRotate(1, 30, 45);
    const std::string path = dir.File("all.txt");
    ASSERT_TRUE(core.SaveSettingFile(-1, path));
    EXPECT_EQ(ReadBytes(path), ReadBytes(mirvex::test::DataPath(c.fixture))) << c.fixture;
  }
}

// The settings file of a new graph with new data sets of every kind that has
// sections of its own, read by python's configparser, holds the values the
// settings format states for a new graph, data set, legend and tool.
TEST(SettingFiles, NewGraphWritesTheStatedNewValues) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "/usr/bin/python3 is needed";
  TempDir dir;
  CGraphDrawCore core;
  AddDataSets(core, {1, 3, 8});
  CreateContourLegends(core.Legends, 1);
  const std::string path = dir.File("new.txt");
  ASSERT_TRUE(core.SaveSettingFile(-1, path));
  const std::string report = dir.File("report.txt");
  const int status = std::system(("/usr/bin/python3 '" + mirvex::test::DataPath("settings/new_values.py") + "' settings '" +
                                  path + "' > '" + report + "' 2>&1")
                                     .c_str());
  EXPECT_EQ(status, 0) << ReadBytes(report);
}

TEST(SettingFiles, GraphBlocksGoByGroupMemberOrder) {
  TempDir dir;
  const std::string path = dir.File("s.txt");
  WriteBytes(path,
             "#GraphData\r\n[GraphPoint]\r\nPointSize=11\r\n"
             "#GraphData\r\n[GraphPoint]\r\nPointSize=12\r\n"
             "#GraphData\r\n[GraphPoint]\r\nPointSize=13\r\n"
             "#GraphData\r\n[GraphPoint]\r\nPointSize=14\r\n");
  CGraphDrawCore core;
  AddDataSets(core, {2, 2, 2});
  core.Groups.AppendGroup(true, "g1");
  Data(core, 0).GroupIndex = 0;
  Data(core, 1).GroupIndex = 1;
  Data(core, 2).GroupIndex = 0;
  core.RebuildGroupMembers();
  core.MoveData(0, 2);  // group 0 now lists 2, 0 by the old positions
  core.Groups.Entries[0].Members = {2, 0};
  core.Groups.Entries[1].Members = {1};
  ASSERT_TRUE(core.LoadSettingFile(-1, path));
  EXPECT_EQ(Data(core, 2).Draw.PointDraw.PointSize, 11.0);
  EXPECT_EQ(Data(core, 0).Draw.PointDraw.PointSize, 12.0);
  EXPECT_EQ(Data(core, 1).Draw.PointDraw.PointSize, 13.0);
}

TEST(SettingFiles, PlainTextForAllAndForOne) {
  TempDir dir;
  const std::string path = dir.File("plain.txt");
  WriteBytes(path, "\xEF\xBB\xBF[GraphDraw]\nName=renamed\r\n[GraphPoint]\rPointSize=9\n[Window]\nWindowSize=300 200\n");
  CGraphDrawCore core;
  AddDataSets(core, {2, 2});
  ASSERT_TRUE(core.LoadSettingFile(-1, path));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Data(core, i).Draw.PointDraw.PointSize, 9.0);
    EXPECT_EQ(Data(core, i).GetName(), "d" + std::to_string(i) + ".csv");  // [GraphDraw] is not for all
  }
  EXPECT_EQ(core.View.WindowWidth, 300);
  ASSERT_TRUE(core.LoadSettingFile(1, path));
  EXPECT_EQ(Data(core, 1).GetName(), "renamed");
  EXPECT_FALSE(core.LoadSettingFile(5, path));  // no data set there

  // An empty file, a missing one and an empty path fail.
  const std::string empty = dir.File("empty.txt");
  WriteBytes(empty, "");
  EXPECT_FALSE(core.LoadSettingFile(-1, empty));
  EXPECT_FALSE(core.LoadSettingFile(-1, dir.File("missing.txt")));
  EXPECT_FALSE(core.SaveSettingFile(-1, ""));
}

TEST(SettingFiles, EmptyGraphLoadsTheNamedDataFiles) {
  TempDir dir;
  WriteBytes(dir.File("p.xyz"), "0 0 0\n1 2 3\n");
  WriteBytes(dir.File("q.xyz"), "0 0 0\n4 5 6\n");
  const std::string path = dir.File("s.txt");
  // The first file is found as written, the second beside the settings file.
  WriteBytes(path, "#GraphData\n[GraphDraw]\nFileName=" + dir.File("p.xyz") +
                       "\n[GraphPoint]\nPointSize=7\n"
                       "#GraphData\n[GraphDraw]\nFileName=C:\\elsewhere\\q.xyz\n[GraphPoint]\nPointSize=8\n");
  CGraphDrawCore core;
  ASSERT_TRUE(core.LoadSettingFile(-1, path));
  ASSERT_EQ(core.GetDataCount(), 2);
  EXPECT_EQ(Data(core, 0).GetFilePath(), dir.File("p.xyz"));
  EXPECT_EQ(Data(core, 1).GetFilePath(), dir.File("q.xyz"));
  EXPECT_EQ(Data(core, 1).Draw.PointDraw.PointSize, 8.0);
  // A file that cannot be found fails the load.
  WriteBytes(path, "#GraphData\n[GraphDraw]\nFileName=/nowhere/none.xyz\n");
  CGraphDrawCore other;
  EXPECT_FALSE(other.LoadSettingFile(-1, path));
  EXPECT_EQ(other.GetDataCount(), 0);
}

// Data files opened by relative paths are written as absolute paths without
// "..". The project folder moved whole, a settings file (text and binary)
// and a text document opened from another folder find the data below their
// own folder: the stored path's tail, then its bare name.
TEST(SettingFiles, StoredPathsFollowAMovedProjectFolder) {
  TempDir dir;
  const std::string old = dir.File("old/proj"), moved = dir.File("new/proj");
  std::filesystem::create_directories(old + "/data");
  std::filesystem::create_directories(old + "/cad");
  std::filesystem::create_directories(dir.File("new"));
  WriteBytes(old + "/data/p.xyz", "0 0 0\n1 2 3\n");
  std::filesystem::copy_file(mirvex::test::DataPath("iges/box.igs"), old + "/cad/box.igs");
  struct Folder {
    char Saved[4096] = {};
    Folder() { EXPECT_NE(getcwd(Saved, sizeof Saved), nullptr); }
    ~Folder() { EXPECT_EQ(chdir(Saved), 0); }
  } cwd;
  CGraphDrawCore core;
  std::vector<std::string> messages;
  ASSERT_EQ(chdir((old + "/cad").c_str()), 0);
  const bool loaded = core.LoadDataFile("../data/p.xyz", &messages, false) &&
                      core.LoadDataFile("./box.igs", &messages, false);
  ASSERT_EQ(chdir("/"), 0);  // saved from elsewhere
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(core.SaveSettingFile(-1, old + "/look.txt", &messages));
  ASSERT_TRUE(core.SaveSettingFile(-1, old + "/look.MirvexSetting", &messages));
  ASSERT_TRUE(core.SaveGraphFile(old + "/graph.mirvex", false, &messages));
  const std::string text = ReadBytes(old + "/look.txt");
  EXPECT_NE(text.find("FileName=" + old + "/data/p.xyz\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("FileName=" + old + "/cad/box.igs\r\n"), std::string::npos) << text;
  EXPECT_NE(ReadBytes(old + "/graph.mirvex").find("\r\n" + old + "/cad/box.igs\r\n"), std::string::npos);

  std::filesystem::rename(old, moved);
  for (const char* name : {"look.txt", "look.MirvexSetting"}) {
    SCOPED_TRACE(name);
    CGraphDrawCore applied;
    EXPECT_TRUE(applied.LoadSettingFile(-1, moved + "/" + name));
    ASSERT_EQ(applied.GetDataCount(), 2);
    EXPECT_EQ(Data(applied, 0).GetFilePath(), moved + "/data/p.xyz");
    EXPECT_EQ(Data(applied, 1).GetFilePath(), moved + "/cad/box.igs");
    EXPECT_EQ(Data(applied, 1).GetDataKind(), kKindCadDrawing);
  }
  CGraphDrawCore opened;
  ASSERT_TRUE(opened.LoadDataFile(moved + "/graph.mirvex", &messages, false)) << (messages.empty() ? "" : messages.back());
  ASSERT_EQ(opened.GetDataCount(), 2);
  EXPECT_EQ(Data(opened, 1).GetDataKind(), kKindCadDrawing);
  EXPECT_GT(Data(opened, 1).Model.Meshes.TotalPointCount, 0);
}

// A plain text of one data set opened into an empty graph: the data file it
// names is opened as a file open does (its own settings tail applies), then
// the text's settings, axis ranges included, win.
TEST(SettingFiles, PlainTextIntoAnEmptyGraphOpensItsDataFile) {
  TempDir dir;
  WriteBytes(dir.File("t.csv"), "0,0,0\n1,0,1\n0,1,1\n1,1,2\n\n[GraphDraw]\nName=From the table\n"
                                "[GraphPoint]\nPointSize=6\nBubbleSizeMin=150\n");
  const std::string path = dir.File("look.txt");
  WriteBytes(path, "[GraphDraw]\nFileName=" + dir.File("t.csv") +
                       "\n[GraphPoint]\nPointSize=9\n[ScaleX]\nScaleMin=-5\nScaleMax=5\n"
                       "[Window]\nBackColor=0 0 0.25\n");
  CGraphDrawCore core;
  ASSERT_TRUE(core.LoadSettingFile(-1, path));
  ASSERT_EQ(core.GetDataCount(), 1);
  const CShapeData& data = Data(core, 0);
  EXPECT_EQ(data.GetFilePath(), dir.File("t.csv"));
  EXPECT_EQ(data.GetName(), "From the table");
  EXPECT_EQ(data.Draw.PointDraw.PointSize, 9.0);
  EXPECT_EQ(data.Draw.PointDraw.BubbleSizeMin, 150.0);
  EXPECT_EQ(core.AxisScales[0].ScaleMin, -5.0);
  EXPECT_EQ(core.AxisScales[0].ScaleMax, 5.0);
  EXPECT_EQ(core.AxisScales[1].ScaleMax, 1.0);  // from the data
  EXPECT_EQ(core.BackColor[2], 0.25);
  EXPECT_EQ(core.Groups.Entries[0].Members, std::vector<int>{0});
}

TEST(SettingFiles, OneDataTextKeepsPathAndGroup) {
  TempDir dir;
  CGraphDrawCore a;
  AddDataSets(a, {2});
  Data(a, 0).SetName("保存名");
  Data(a, 0).Draw.PointDraw.PointSize = 4;
  a.Memos.Memos.resize(2);
  CreateContourLegends(a.Legends, 1);
  a.RebuildGroupMembers();
  const std::string csv = dir.File("one.csv");
  CSettingTextWriter w;
  BuildDataSettingLines(w, 0, a);
  std::vector<std::string> lines = {"FormatType,2\n", "0,0,0\n", "\n"};
  lines.insert(lines.end(), w.Lines.begin(), w.Lines.end());
  w.Lines = lines;
  w.FilePath = csv;
  ASSERT_TRUE(w.WriteLines());

  CGraphDrawCore b;
  AddDataSets(b, {2});
  b.Groups.AppendGroup(true, "g1");
  Data(b, 0).GroupIndex = 1;
  Data(b, 0).SetFilePath(csv, true);
  CSettingTextReader r;
  r.FileName = csv;
  ASSERT_TRUE(ReadSettingTextForData(r, 0, b));
  EXPECT_EQ(Data(b, 0).GetFilePath(), csv);  // the file the user opened
  EXPECT_EQ(Data(b, 0).GetName(), "保存名");
  EXPECT_EQ(Data(b, 0).GroupIndex, 1);
  EXPECT_EQ(Data(b, 0).Draw.PointDraw.PointSize, 4.0);
  EXPECT_EQ(b.Memos.GetCount(), 2);

  // Past the last data set: the active group's legend and the draw sections.
  CSettingTextWriter none;
  BuildDataSettingLines(none, 9, a);
  ASSERT_FALSE(none.Lines.empty());
  EXPECT_EQ(none.Lines[0], "[ContourDraw]\n");
}

TEST(SettingFiles, DrawSettingFileAndLegendsByPosition) {
  TempDir dir;
  const std::string path = dir.File("d.txt");
  WriteBytes(path,
             "#ContourSetting\n[ContourDraw]\nHeight=101\n"
             "#GraphData\n[GraphPoint]\nPointSize=50\n"
             "#ContourSetting\n[ContourDraw]\nHeight=102\n"
             "#ContourSetting\n[ContourDraw]\nHeight=103\n"
             "#DrawSetting\n[Window]\nWindowSize=320 240\n");
  CGraphDrawCore core;
  AddDataSets(core, {2});
  core.Legends.Language = mirvex::Language::English;
  CreateContourLegends(core.Legends, 1);
  CSettingTextReader r;
  r.FileName = path;
  ASSERT_TRUE(ReadDrawSettingFile(r, core));
  ASSERT_EQ(core.Legends.GetCount(), 3);
  EXPECT_EQ(core.Legends.Legends[2].Height, 103.0);
  EXPECT_EQ(core.Legends.Legends[2].Name, "Legend3");
  EXPECT_EQ(Data(core, 0).Draw.PointDraw.PointSize, 3.0);  // graph blocks are skipped
  EXPECT_EQ(core.View.WindowWidth, 320);
}

TEST(SettingFiles, JunkAndOtherEncodings) {
  TempDir dir;
  const std::string path = dir.File("junk.txt");
  // Junk, unknown sections and keys, a key with blanks, a CP932 name, a
  // block line with a trailing blank, absurd numbers.
  WriteBytes(path, std::string("garbage before\n[Nope]\nX=1\n[GraphDraw]\nName=\x91\xaa\x92\xe8\n"
                               "[GraphPoint]\nPointSize = 20\nPointSize=1e400\nBubbleSubdivNumber=99999999999\n"));
  CGraphDrawCore core;
  AddDataSets(core, {2});
  CreateContourLegends(core.Legends, 1);  // as a graph with data has
  const std::vector<std::string> before = AllLines(core);
  EXPECT_FALSE(core.LoadSettingFile(0, path));  // the integer overflows: the file is refused whole
  EXPECT_EQ(AllLines(core), before);
  // Without the numbers that overflow the CP932 name reads and the key with a blank is skipped.
  WriteBytes(path, std::string("garbage before\n[Nope]\nX=1\n[GraphDraw]\nName=\x91\xaa\x92\xe8\n"
                               "[GraphPoint]\nPointSize = 20\n"));
  std::vector<std::string> why;
  ASSERT_TRUE(core.LoadSettingFile(0, path, &why)) << why[0];
  EXPECT_EQ(Data(core, 0).GetName(), "測定");
  EXPECT_EQ(Data(core, 0).Draw.PointDraw.PointSize, 3.0);
  WriteBytes(path, "#DrawSetting \n[Window]\nWindowSize=50 50\n#DrawSetting\n[Window]\nWindowSize=60 60\n");
  ASSERT_TRUE(core.LoadSettingFile(-1, path));
  EXPECT_EQ(core.View.WindowWidth, 60);
  // Truncated in the middle of a line.
  WriteBytes(path, "#DrawSetting\n[Window]\nWindowSize=70 7");
  ASSERT_TRUE(core.LoadSettingFile(-1, path));
  EXPECT_EQ(core.View.WindowHeight, 7);
}

// Settings texts of 100,000 legend sections or blocks, and one of 1,000,000
// blocks (30 MB), are refused with the legend limit before any legend is
// made when they apply to every data set or to an empty graph; applied to one
// data set only that set's legend block is read. The peak memory grows by a
// small multiple of the text's size.
TEST(SettingFiles, HugeLegendCountsAreRefusedWithinAMultipleOfTheFileSize) {
  TempDir dir;
  const std::string path = dir.File("legends.txt");
  auto text = [](int n, bool blocks) {
    std::string t = blocks ? std::string() : std::string("#GroupSetting\n[Group]\nGroupData=1 g\n");
    t.reserve(static_cast<size_t>(n) * 30 + 64);
    for (int i = 0; i < n; ++i) t += blocks ? "#ContourSetting\n[ContourDraw]\n" : "[ContourData]\n";
    return t;
  };
  const struct {
    int N;
    bool Blocks;
    int Index;
    bool WithData;
  } cases[] = {
      {100000, false, -1, true}, {100000, false, 0, true}, {100000, false, 0, false},
      {100000, true, -1, true},  {100000, true, 0, true},  {100000, true, 0, false},
      {1000000, true, -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.N) + (c.Blocks ? " blocks" : " sections") + ", index " + std::to_string(c.Index) +
                 (c.WithData ? "" : ", empty graph"));
    const std::string bytes = text(c.N, c.Blocks);
    WriteBytes(path, bytes);
    CGraphDrawCore core;
    core.SetLanguage(mirvex::Language::English);
    if (c.WithData) AddDataSets(core, {2});
    const int legends = core.Legends.GetCount();
    std::vector<std::string> messages;
    const double peak = mirvex::PeakMemoryMiB();
    const bool ok = core.LoadSettingFile(c.Index, path, &messages);
    EXPECT_LT(mirvex::PeakMemoryMiB() - peak,
              (64.0 + 16.0 * static_cast<double>(bytes.size()) / (1 << 20)) * mirvex::test::kMemoryGrowthFactor);
    const bool one = c.Index >= 0 && c.WithData;
    EXPECT_EQ(ok, one);
    if (one) continue;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("more than 1024 legends"), std::string::npos) << messages[0];
    EXPECT_LE(core.Legends.GetCount(), std::max(legends, 1));
  }
}

// Hostile and broken settings files: every refusal says why (the key, its
// line and its value for a value that does not convert), counts that cost
// memory are bounded, and a file applied whole is reported as applied.
TEST(SettingFiles, RefusalsSayWhyAndCountsAreBounded) {
  TempDir dir;
  const std::string path = dir.File("s.txt");
  std::string manyLegendSections = "#GroupSetting\n[Group]\nGroupData=1 g\n";
  for (int i = 0; i <= CSettingTextReader::kMaxLegends; ++i) manyLegendSections += "[ContourData]\nName=L\n";
  std::string manyLegendBlocks;
  for (int i = 0; i <= CSettingTextReader::kMaxLegends; ++i) manyLegendBlocks += "#ContourSetting\n[ContourDraw]\n";
  // ASCII text as UTF-16, little-endian with a byte-order mark or big-endian without.
  auto utf16 = [](const std::string& text, bool littleEndian) {
    std::string out = littleEndian ? "\xFF\xFE" : "";
    for (char c : text) out += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
    return out;
  };
  auto utf32 = [](const std::string& text) {
    std::string out("\xFF\xFE\0\0", 4);
    for (char c : text) out += std::string{c, '\0', '\0', '\0'};
    return out;
  };
  const std::string plain = "[Window]\nWindowSize=50 50\n";
  const char* const nothingRead = "holds no setting the program reads";
  const struct {
    const char* name;
    std::string text;  // empty: no file at all
    bool ok;
    std::vector<std::string> said;  // parts of the message
  } cases[] = {
      {"bad value", "#DrawSetting\n[Window]\nWindowSize=50 50\n\n[ShapeData]\nDrawScale=abc\n", false,
       {"s.txt", "DrawScale", "\"abc\"", "[ShapeData]", "line 6"}},
      {"bad value, plain text", "[ShapeData]\nDrawScale=1\n[Window]\nWindowSize=5 x\n", false,
       {"WindowSize", "\"5 x\"", "line 4", "not an integer: x"}},
      {"last block empty", "#DrawSetting\n[Window]\nWindowSize=50 50\n#SectionSetting\n", true, {}},
      {"empty file", "\n\n", false, {"holds no settings"}},
      {"a script", "#!/bin/sh\necho GraphDraw=1\n", false, {"holds no settings"}},
      {"a table", "FormatType,2\nx,y,z\n1,2,3\n", false, {"holds no settings"}},
      {"no file", "", false, {"can't be opened"}},
      {"unknown sections and keys", "[Nothing]\nA=1\n", false, {nothingRead}},
      {"unknown keys of known sections", "[GraphDraw]\nNoSuchKey=1\n[ScaleX]\nAlso=2\n", false, {nothingRead}},
      {"unknown blocks", "#DrawSetting\n[Nothing]\nA=1\n#GraphData\n[Other]\nB=2\n", false, {nothingRead}},
      {"one known key among unknown ones", "[Nothing]\nA=1\n" + plain, true, {}},
      {"UTF-16 with a mark", utf16(plain, true), false, {"s.txt", "the text is UTF-16; save it as UTF-8 text"}},
      {"UTF-16 without a mark", utf16(plain, false), false, {"the text is UTF-16"}},
      {"UTF-32 with a mark", utf32(plain), false, {"s.txt", "the text is UTF-32; save it as UTF-8 text"}},
      // A real that is no finite number does not convert, as an overflow doesn't.
      {"nan", "[GraphPoint]\nPointSize=nan\n", false,
       {"the value \"nan\" of PointSize in [GraphPoint] (line 2) does not convert (not a finite number: nan)"}},
      {"inf", "[ShapeData]\nDrawScale=1\n[GraphPoint]\nPointSize=-inf\n", false,
       {"the value \"-inf\" of PointSize in [GraphPoint] (line 4) does not convert"}},
      {"infinity among reals", "[ShapeData]\nDrawAxisRotate=1 30 Infinity\n", false,
       {"\"1 30 Infinity\" of DrawAxisRotate in [ShapeData] (line 2)", "not a finite number: Infinity"}},
      {"overflow", "[GraphPoint]\nPointSize=1e999\n", false, {"\"1e999\" of PointSize", "not a number: 1e999"}},
      // Control characters of a value are shown escaped; the reason goes on
      // past them to its end.
      {"NUL in a value", std::string("[GraphPoint]\nPointSize=9\0\n", 26), false,
       {"the value \"9\\x00\" of PointSize in [GraphPoint] (line 2) does not convert (not a number: 9\\x00)"}},
      {"control characters in a value", "[GraphPoint]\nPointSize=9\x01\t\x7f\n", false,
       {"the value \"9\\x01\\t\\x7F\" of PointSize in [GraphPoint] (line 2)"}},
      {"legend sections", manyLegendSections, false, {"more than 1024 legends"}},
      {"legend blocks", manyLegendBlocks, false, {"more than 1024 legends"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path);
    if (!c.text.empty()) WriteBytes(path, c.text);
    CGraphDrawCore core;
    core.SetLanguage(mirvex::Language::English);
    AddDataSets(core, {2});
    std::vector<std::string> messages;
    EXPECT_EQ(core.LoadSettingFile(-1, path, &messages), c.ok);
    EXPECT_EQ(messages.size(), c.ok ? 0u : 1u);
    if (!messages.empty()) {
      EXPECT_EQ(messages[0].find('\0'), std::string::npos);
    }
    const std::string said = messages.empty() ? std::string() : messages[0];
    for (const std::string& part : c.said) EXPECT_NE(said.find(part), std::string::npos) << part << " in: " << said;
    EXPECT_LE(core.Legends.GetCount(), CSettingTextReader::kMaxLegends);
    if (c.ok) {
      EXPECT_EQ(core.View.WindowWidth, 50);
    }
  }
  // The reason in Japanese.
  WriteBytes(path, "[ShapeData]\nDrawScale=abc\n");
  CGraphDrawCore core;
  core.SetLanguage(mirvex::Language::Japanese);
  AddDataSets(core, {2});
  std::vector<std::string> messages;
  EXPECT_FALSE(core.LoadSettingFile(-1, path, &messages));
  ASSERT_EQ(messages.size(), 1u);
  // Its own order of section, key, value and line, without the detail.
  EXPECT_EQ(messages[0], "設定ファイルを読めません: " + path + ": [ShapeData]のDrawScaleの値 \"abc\" (2行目) を変換できません");
}

// What Save Settings File writes reads back: a data path far past 511
// characters is kept whole; a name the file can't hold as it is (a line
// break, bytes that are no UTF-8, more characters than a value holds) is
// refused with the reason, and no file is written, by the text and the
// binary settings writers and the binary document's.
TEST(SettingFiles, WhatIsSavedReadsBackOrIsRefused) {
  TempDir dir;
  const std::string path = dir.File("saved.txt");
  const std::string longPath = "/data/" + std::string(3000, 'p') + "/d.csv";
  {
    CGraphDrawCore core;
    AddDataSets(core, {2});
    Data(core, 0).SetFilePath(longPath, true);
    std::vector<std::string> messages;
    ASSERT_TRUE(core.SaveSettingFile(-1, path, &messages)) << messages[0];
    EXPECT_NE(ReadBytes(path).find("\r\nFileName=" + longPath + "\r\n"), std::string::npos);
    CSettingTextReader reader;
    reader.FileName = path;
    ASSERT_TRUE(reader.LoadAllLines());
    EXPECT_EQ(reader.GetSectionValue("[GraphDraw]", "FileName"), longPath);
  }
  std::filesystem::remove(path);
  const struct {
    const char* what;
    std::string name;
    std::string said;
  } cases[] = {
      {"line break", "two\nlines", "\"two\\nlines\" holds a line break"},
      {"not UTF-8", "caf\xE9 \x81", "\"caf\\xE9 \\x81\" holds bytes that are not UTF-8"},
      {"too long", std::string(kSettingValueChars + 1, 'n'), "more than " + std::to_string(kSettingValueChars)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CGraphDrawCore core;
    core.SetLanguage(mirvex::Language::English);
    AddDataSets(core, {2});
    Data(core, 0).SetName(c.name);
    for (const std::string& file : {path, dir.File("saved.MirvexSetting")}) {
      for (int index : {-1, 0}) {
        std::vector<std::string> messages;
        EXPECT_FALSE(core.SaveSettingFile(index, file, &messages)) << file;
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(c.said), std::string::npos) << messages[0].substr(0, 200);
        EXPECT_FALSE(std::filesystem::exists(file));
      }
    }
    std::vector<std::string> messages;
    const std::string binary = dir.File("saved.mirvex");
    EXPECT_FALSE(core.SaveGraphFile(binary, true, &messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(c.said), std::string::npos) << messages[0].substr(0, 200);
    EXPECT_FALSE(std::filesystem::exists(binary));
  }
}

// A text refused at any line changes nothing: every line is read and
// checked before the first applies, whichever way the text goes to the graph.
TEST(SettingFiles, ARefusedTextChangesNothing) {
  TempDir dir;
  const std::string path = dir.File("late.txt");
  // Good lines first (point colour, background, a legend, a section line),
  // then one that does not convert.
  const std::string good = "[GraphPoint]\nPointColor=1 0 0\n[Window]\nBackColor=0 0 1\nWindowSize=320 200\n";
  // drawRefuses: the draw-setting request reads the bad line too (it reads
  // no data set's lines).
  const struct {
    const char* name;
    std::string text;
    int index;
    bool drawRefuses;
  } cases[] = {
      {"plain, all", good + "[ContourDraw]\nHeight=150\n[GraphLine]\nLineWidth=wide\n", -1, false},
      {"plain, one", good + "[ContourDraw]\nHeight=150\n[GraphLine]\nLineWidth=wide\n", 1, false},
      {"plain, draw value last", good + "[ShapeData]\nDrawScale=abc\n", -1, true},
      {"contour value last", good + "[ContourDraw]\nHeight=150\nScaleMin=low\n", -1, true},
      {"blocks", "#DrawSetting\n" + good + "#ContourSetting\n[ContourDraw]\nHeight=150\n"
                 "#GraphData\n[GraphPoint]\nPointSize=4\n#SectionSetting\n[SectionLine]\nSectionType=x\n", -1, true},
      {"blocks, one", "#GraphData\n[GraphPoint]\nPointSize=4\n#DrawSetting\n" + good +
                      "#DrawSetting\n[ShapeData]\nDrawScale=abc\n", 0, true},
      {"blocks, groups last", "#GraphData\n[GraphPoint]\nPointSize=4\n#DrawSetting\n" + good +
                              "#GroupSetting\n[Group]\nActiveGroupIndex=first\n", -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(path, c.text);
    CGraphDrawCore core;
    TwoDataSetsAndALegend(core);
    const std::vector<std::string> before = AllLines(core);
    std::vector<std::string> messages;
    EXPECT_FALSE(core.LoadSettingFile(c.index, path, &messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("does not convert"), std::string::npos) << messages[0];
    EXPECT_EQ(AllLines(core), before);
    // The draw-setting request and the one-data reader refuse it as whole.
    CSettingTextReader draw;
    draw.FileName = path;
    if (c.drawRefuses) {
      EXPECT_FALSE(ReadDrawSettingFile(draw, core));
      EXPECT_EQ(AllLines(core), before);
    }
    CSettingTextReader one;
    one.FileName = path;
    if (!ReadDataSettingFile(one, 0, core)) {
      EXPECT_EQ(AllLines(core), before);
    }
  }
}

// Lines an apply passes over refuse nothing: a bad value in the [GraphDraw]
// keys each data set keeps, in a graph block past the data sets, in the data
// lines of a draw-setting request or the draw lines of a one-data request
// leaves the rest of the text to apply.
TEST(SettingFiles, LinesTheApplyPassesOverRefuseNothing) {
  TempDir dir;
  const std::string path = dir.File("skipped.txt");
  const std::string red = "[GraphPoint]\nPointColor=1 0 0\n";
  const std::string blue = "[Window]\nBackColor=0 0 1\n";
  enum Way { Load, DataText, DrawRequest, DataRequest };
  const struct {
    const char* name;
    Way way;
    std::string text;
    bool redPoints, blueBack;
  } cases[] = {
      {"plain onto every data set: [GraphDraw] is theirs", Load,
       "[GraphDraw]\nGroupIndex=abc\n" + red + blue, true, true},
      {"blocks: a graph block past the data sets", Load,
       "#GraphData\n" + red + "#GraphData\n" + red + "#GraphData\n[GraphPoint]\nPointSize=abc\n#DrawSetting\n" + blue,
       true, true},
      {"a data file's settings: its file and group stay", DataText, "[GraphDraw]\nGroupIndex=abc\n" + red + blue, true,
       true},
      {"draw request: the data lines", DrawRequest, blue + "[GraphLine]\nLineWidth=wide\n", false, true},
      {"one-data request: the draw lines", DataRequest, red + "[ShapeData]\nDrawScale=abc\n", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(path, c.text);
    CGraphDrawCore core;
    TwoDataSetsAndALegend(core);
    CSettingTextReader reader;
    reader.FileName = path;
    std::vector<std::string> messages;
    bool applied = false;
    switch (c.way) {
      case Load: applied = core.LoadSettingFile(-1, path, &messages); break;
      case DataText: applied = ApplySettingTextForData(reader, SettingLines(c.text), 1, core); break;
      case DrawRequest: applied = ReadDrawSettingFile(reader, core); break;
      case DataRequest: applied = ReadDataSettingFile(reader, 1, core); break;
    }
    ASSERT_TRUE(applied) << (messages.empty() ? std::string() : messages[0]);
    const double* colour = Data(core, 1).Draw.PointDraw.PointColor;
    EXPECT_EQ(colour[0] == 1.0 && colour[1] == 0.0 && colour[2] == 0.0, c.redPoints);
    EXPECT_EQ(core.BackColor[2] == 1.0 && core.BackColor[0] == 0.0, c.blueBack);
    EXPECT_EQ(Data(core, 0).GroupIndex, 0);
    EXPECT_EQ(Data(core, 1).GroupIndex, 0);
  }
}

// The settings texts of the fuzzing corpus, applied onto one data set as the
// fuzz target does: each applies or says why.
TEST(SettingFiles, FuzzCorpusAppliesOrSaysWhy) {
  namespace fs = std::filesystem;
  std::vector<fs::path> inputs;
  for (const auto& file : fs::directory_iterator(mirvex::test::DataPath("fuzz/settings"))) inputs.push_back(file.path());
  std::sort(inputs.begin(), inputs.end());
  ASSERT_GE(inputs.size(), 5u);
  TempDir dir;
  int applied = 0;
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.string());
    const std::string path = dir.File("input.txt");
    WriteBytes(path, ReadBytes(input.string()));
    CGraphDrawCore core;
    AddDataSets(core, {2});
    std::vector<std::string> messages;
    if (core.LoadSettingFile(-1, path, &messages)) ++applied;
    else EXPECT_EQ(messages.size(), 1u);
  }
  EXPECT_GE(applied, 2);
}

// Many group lines are each appended once, in order, with their flags.
TEST(SettingFiles, ManyGroupLinesAllArrive) {
  TempDir dir;
  const std::string path = dir.File("g.txt");
  const int n = 20000;
  std::string text = "#GroupSetting\n[Group]\n";
  for (int i = 0; i < n; ++i) text += "GroupData=" + std::to_string(i % 2) + " g" + std::to_string(i) + "\n";
  WriteBytes(path, text);
  CGraphDrawCore core;
  AddDataSets(core, {2});
  ASSERT_TRUE(core.LoadSettingFile(-1, path));
  ASSERT_EQ(core.Groups.GetCount(), n);
  EXPECT_EQ(core.Groups.Entries[n - 1].Name, "g" + std::to_string(n - 1));
  EXPECT_TRUE(core.Groups.Entries[n - 1].DrawFlg);
  EXPECT_FALSE(core.Groups.Entries[n - 2].DrawFlg);
}

}  // namespace

namespace {

// The first line where two texts differ, for a short failure message.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const size_t start = a.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t from = start == std::string::npos ? 0 : start + 1;
  return "'" + a.substr(from, a.find('\n', from) - from) + "' against '" + b.substr(from, b.find('\n', from) - from) + "'";
}

// A one-data CSV: the table, an empty line and the settings of its data set,
// CR LF throughout; reopened and saved again it gives the same bytes.
TEST(SettingFiles, OneDataCsvSavesAndReopensByteForByte) {
  TempDir dir;
  for (const char* fixture : {"csv/ft200_arrays.csv", "csv/ft5_vectors.csv", "csv/ft53_labels.csv"}) {
    const std::string path = dir.File("one.csv");
    WriteBytes(path, ReadBytes(mirvex::test::DataPath(fixture)));
    std::vector<std::string> messages;
    CGraphDrawCore a;
    ASSERT_TRUE(a.LoadDataFile(path, &messages, false)) << fixture;
    Data(a, 0).SetName("見える名前");
    Data(a, 0).Draw.PointDraw.PointSize = 6;
    a.Legends.Legends[0].Height = 222;
    a.BackColor[2] = 0.5;
    a.AxisScales[1].Label = "Y軸";
    a.View.SetWindowSize(640, 480, true);  // as the window gives it
    ASSERT_TRUE(a.SaveShapeDataFile(0, path, true)) << fixture;
    EXPECT_EQ(Data(a, 0).GetName(), "one.csv");
    const std::string first = ReadBytes(path);
    EXPECT_NE(first.find("\r\n\r\n[GraphDraw]\r\n"), std::string::npos) << first;
    EXPECT_EQ(first.find("\r\n#"), std::string::npos);  // no block line
    for (size_t at = first.find('\n'); at != std::string::npos; at = first.find('\n', at + 1))
      ASSERT_EQ(first[at - 1], '\r') << fixture << " at " << at;

    CGraphDrawCore b;
    ASSERT_TRUE(b.LoadDataFile(path, &messages, false)) << fixture;
    EXPECT_EQ(Data(b, 0).GetName(), "見える名前");
    EXPECT_EQ(Data(b, 0).GetFilePath(), path);
    EXPECT_EQ(Data(b, 0).Draw.PointDraw.PointSize, 6.0);
    EXPECT_EQ(b.Legends.Legends[0].Height, 222.0);
    EXPECT_EQ(b.BackColor[2], 0.5);
    ASSERT_TRUE(b.SaveShapeDataFile(0, path, true)) << fixture;
    const std::string second = ReadBytes(path);
    EXPECT_TRUE(second == first) << fixture << ": " << FirstDifference(second, first);
  }
}

TEST(SettingFiles, SavingOneDataSetChoosesByExtension) {
  TempDir dir;
  const std::string table = dir.File("t.csv");
  WriteBytes(table, "0,0,0\n1,0,1\n0,1,1\n1,1,2\n");
  CGraphDrawCore core;
  std::vector<std::string> messages;
  ASSERT_TRUE(core.LoadDataFile(table, &messages, false));
  // Not as the source: the table alone.
  const std::string plain = dir.File("plain.CSV");
  ASSERT_TRUE(core.SaveShapeDataFile(0, plain, false));
  EXPECT_EQ(ReadBytes(plain).find('['), std::string::npos);
  EXPECT_EQ(Data(core, 0).GetFilePath(), plain);
  ASSERT_TRUE(core.SaveShapeDataFile(0, dir.File("points.xyz"), true));
  EXPECT_EQ(ReadBytes(dir.File("points.xyz")).substr(0, 27), "0.000000 0.000000 0.000000\n");
  // Failures: no data set there, a folder that doesn't exist.
  EXPECT_FALSE(core.SaveShapeDataFile(1, dir.File("x.csv"), true));
  EXPECT_FALSE(core.SaveShapeDataFile(-1, dir.File("x.csv"), true));
  EXPECT_FALSE(core.SaveShapeDataFile(0, dir.File("no/such/x.csv"), true));
  EXPECT_EQ(Data(core, 0).GetFilePath(), dir.File("points.xyz"));
  EXPECT_FALSE(WriteDataDocument("", 0, core));
}

}  // namespace
