// The own text document: written from a graph, read back into a fresh one.
#include "core/GraphDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>

#include "ModelSceneFixture.h"
#include "GraphData.h"
#include "GraphSnapshot.h"
#include "OpenCounter.h"
#include "TestSupport.h"
#include "core/CGraphDrawCore.h"
#include "core/SettingFiles.h"
#include "import/DataSetContent.h"
#include "import/FormatTypeWriter.h"
#include "platform/ProcessMemory.h"
#include "util/StringHelpers.h"

using mirvex::test::Data;
using mirvex::test::DataPath;
using mirvex::test::GraphSnapshot;
using mirvex::test::OpenCounter;
using mirvex::test::ReadBytes;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

int32_t PointCount(CGraphDrawCore& core, int i) {
  const ModelData* mesh = FirstTableMesh(Data(core, i));
  return mesh ? mesh->PointCount() : -1;
}

// Something other than the defaults in every block.
void Decorate(CGraphDrawCore& core) {
  core.Groups.AppendGroup(true, "第二");
  core.Groups.ActiveIndex = 1;
  CreateContourLegends(core.Legends, 2);
  core.Legends.Legends[1].Groups = {1};
  core.Legends.Legends[1].Label = "圧力";
  Data(core, 0).GroupIndex = 1;
  Data(core, 0).Draw.PointDraw.SetPointType(5);
  Data(core, 0).Draw.SurfaceColor[1] = 0.25;
  core.SectionLines.Lines.resize(1);
  core.SectionLines.Lines[0].SectionType = 2;
  core.SectionLines.RebuildGroupIndex();
  core.Memos.Memos.resize(1);
  core.Memos.Memos[0].TextLines = {"メモ", "line two"};
  core.View.SetDrawScale(321);
  core.View.SetWindowSize(800, 600, true);
  core.BackColor[2] = 0.5;
  core.AxisScales[1].Label = "Y軸";
  core.RebuildGroupMembers();
}

// The first line where two texts differ, with its number.
std::string DiffLines(const std::string& a, const std::string& b) {
  size_t i = 0, line = 1;
  while (i < a.size() && i < b.size() && a[i] == b[i]) line += a[i++] == '\n';
  const size_t from = a.rfind('\n', i == 0 ? 0 : i - 1);
  const size_t start = from == std::string::npos ? 0 : from + 1;
  return "line " + std::to_string(line) + ": \"" + a.substr(start, a.find('\n', start) - start) + "\" vs \"" +
         b.substr(start, b.find('\n', start) - start) + "\"";
}

class GraphDocumentTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::vector<std::string> messages;

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir.File(name);
    WriteBytes(path, bytes);
    return path;
  }
};

// Every reader's data, with settings changed in every block, saves, reopens
// into a fresh graph and saves again to the same bytes.
TEST_F(GraphDocumentTest, EveryReaderRoundTripsByteForByte) {
  const char* const fixtures[] = {
      "csv/ft1_header.csv",    "csv/ft4_steps.csv",     "csv/ft2_grid.csv",       "csv/ft3_grid.csv",
      "csv/ft5_vectors.csv",   "csv/ft6_vectors.csv",   "csv/ft23_grid.csv",      "csv/ft24_ellipses.csv",
      "csv/ft32_segments.csv", "csv/ft33_segments.csv", "csv/ft52_colours.csv",   "csv/ft53_labels.csv",
      "csv/ft53_cp932.csv",    "csv/ft102_header.csv",  "csv/ft103_noheader.csv", "csv/ft112_planes.csv",
      "csv/ft113_planes.csv",  "csv/ft200_arrays.csv",  "csv/ft200_mesh.csv",     "csv/ft201_numbered.csv",
      "csv/ft210_elements.csv", "stl/cube_ascii.stl",   "stl/cube_binary.stl",    "obj/mixed.obj",
      "xyz/named_tabs.xyz",    "nastran/small.nas",     "vtk/triangles.vtp",      "vtk/lines_and_polys.vtp",
      "las/v12_f2.las",        "dxf/faces.dxf",         "dxf/r12_entities.dxf",   "iges/box.igs",
      "jww/minimal.jww",       "vrml/vtk_plain.wrl",
  };
  for (const char* fixture : fixtures) {
    SCOPED_TRACE(fixture);
    CGraphDrawCore a;
    ASSERT_TRUE(a.LoadDataFile(DataPath(fixture), &messages, false)) << messages.front();
    ASSERT_TRUE(a.LoadDataFile(DataPath("csv/ft200_mesh.csv"), &messages, false));
    Decorate(a);
    const std::string first = dir.File("first.mirvex");
    ASSERT_TRUE(a.SaveGraphFile(first, false, &messages));
    EXPECT_EQ(a.DocumentPath, first);

    CGraphDrawCore b;
    messages.clear();
    ASSERT_TRUE(b.LoadDataFile(first, &messages, false)) << (messages.empty() ? "" : messages.front());
    ASSERT_EQ(b.GetDataCount(), 2);
    EXPECT_EQ(b.DocumentPath, first);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(Data(b, i).GetDataKind(), Data(a, i).GetDataKind());
      EXPECT_EQ(Data(b, i).GetFilePath(), Data(a, i).GetFilePath());
      EXPECT_EQ(PointCount(b, i), PointCount(a, i));
    }
    const std::string second = dir.File("second.mirvex");
    ASSERT_TRUE(b.SaveGraphFile(second, false, &messages));
    EXPECT_TRUE(ReadBytes(second) == ReadBytes(first)) << DiffLines(ReadBytes(first), ReadBytes(second));
  }
}

// A small document of two data sets, and the graph it was saved from.
std::string SmallDocument(const TempDir& dir) {
  CGraphDrawCore core;
  std::vector<std::string> messages;
  EXPECT_TRUE(core.LoadDataFile(DataPath("csv/ft200_mesh.csv"), &messages, false));
  EXPECT_TRUE(core.LoadDataFile(DataPath("csv/ft3_grid.csv"), &messages, false));
  Decorate(core);
  const std::string path = dir.File("small.mirvex");
  EXPECT_TRUE(core.SaveGraphFile(path, false, &messages));
  return ReadBytes(path);
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The graph a document is read into: one data set of its own, settings of
// its own.
void Target(CGraphDrawCore& core) {
  std::vector<std::string> messages;
  ASSERT_TRUE(core.LoadDataFile(DataPath("stl/cube_ascii.stl"), &messages, false));
  core.BackColor[0] = 0.25;
  core.DocumentPath = "/somewhere/before.mirvex";
}

// A document that fails anywhere (the second data set included) adds no data
// set, says why, and leaves the graph as it was, whether it was to replace
// the graph's data or be added to them.
TEST_F(GraphDocumentTest, BadDocumentsLeaveTheGraphAsItWas) {
  const std::string good = SmallDocument(dir);
  const size_t second = good.rfind("#GraphData");
  const std::string secondTable = good.substr(second, good.find("[GraphDraw]", second) - second);
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"empty file", ""},
      {"no data block", good.substr(0, good.find("\r\n#GraphData"))},
      {"a data block head as the last line", good.substr(0, good.find("#GraphData") + 10)},
      {"second table cut after its header", good.substr(0, good.find("header two", second) + 10)},
      {"unknown FormatType", Replace(good, "FormatType,3\r\n", "FormatType,999\r\n")},
      {"junk instead of the table", Replace(good, secondTable, "#GraphData\r\njunk;;;\r\n")},
      {"index outside the points", Replace(good, "<element>\r\n0,1,2\r\n", "<element>\r\n0,1,7\r\n")},
      {"huge index", Replace(good, "<element>\r\n0,1,2\r\n", "<element>\r\n0,1,99999999999999\r\n")},
      {"negative index", Replace(good, "<element>\r\n0,1,2\r\n", "<element>\r\n0,-1,2\r\n")},
      {"point rows with too few fields", Replace(good, "0.000000e+00,0.000000e+00,0.000000e+00\r\n1",
                                                 "0.000000e+00,0.000000e+00\r\n1")},
      {"fewer values than points", Replace(good, "<data>\r\n1.000000e+00\r\n", "<data>\r\n")},
      {"second data set's settings do not convert",
       Replace(good.substr(0, second) + Replace(good.substr(second), "PointSize=", "PointSize=x"), "", "")},
      {"binary document", "Mirvex Binary\0\0\0\0\0\0\0\0\0\0\0\0\x05\0\0\0"},
  };
  for (const bool replace : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (replace ? " (replacing)" : " (adding)"));
      CGraphDrawCore core;
      Target(core);
      const std::string before = GraphSnapshot(core);
      messages.clear();
      EXPECT_FALSE(core.LoadDataFile(Write("bad.mirvex", c.text), &messages, replace));
      ASSERT_FALSE(messages.empty());
      EXPECT_NE(messages.front().find("bad.mirvex"), std::string::npos) << messages.front();
      EXPECT_EQ(GraphSnapshot(core), before);
    }
    CGraphDrawCore core;
    Target(core);
    const std::string before = GraphSnapshot(core);
    EXPECT_FALSE(core.LoadDataFile(dir.File("missing.mirvex"), &messages, replace));
    EXPECT_EQ(GraphSnapshot(core), before);
  }
}

// A document saved as UTF-16 (either byte order, with or without a mark) is
// refused for its encoding, when opened and when reloaded.
TEST_F(GraphDocumentTest, Utf16AndUtf32DocumentsSayTheirEncoding) {
  // Its data sets reload from the document itself.
  std::string good = SmallDocument(dir);
  for (size_t at; (at = good.find("FileName=/")) != std::string::npos;) good.erase(at, good.find("\r\n", at) + 2 - at);
  // The text in code units of `width` bytes, with or without the mark.
  auto wide = [](const std::string& text, size_t width, bool littleEndian, bool mark) {
    std::string out;
    auto unit = [&](unsigned char c) {
      std::string u(width, '\0');
      u[littleEndian ? 0 : width - 1] = static_cast<char>(c);
      out += u;
    };
    if (mark) {
      const std::string bom = width == 2 ? "\xFF\xFE" : std::string("\xFF\xFE\0\0", 4);
      out += littleEndian ? bom : std::string(bom.rbegin(), bom.rend());
    }
    for (char c : text) unit(static_cast<unsigned char>(c));
    return out;
  };
  auto said = [](size_t width) {
    return "Can't read wide.mirvex: the text is UTF-" + std::to_string(8 * width) + "; save it as UTF-8 text.";
  };
  for (const size_t width : {2, 4}) {
    for (const bool littleEndian : {true, false}) {
      for (const bool mark : {true, false}) {
        SCOPED_TRACE("UTF-" + std::to_string(8 * width) + (littleEndian ? " LE" : " BE") + (mark ? " with a mark" : ""));
        CGraphDrawCore core;
        core.SetLanguage(mirvex::Language::English);
        messages.clear();
        EXPECT_FALSE(core.LoadDataFile(Write("wide.mirvex", wide(good, width, littleEndian, mark)), &messages, false));
        EXPECT_EQ(messages, std::vector<std::string>{said(width)});
      }
    }
  }
  for (const size_t width : {2, 4}) {
    CGraphDrawCore core;
    core.SetLanguage(mirvex::Language::English);
    const std::string path = Write("wide.mirvex", good);
    ASSERT_TRUE(core.LoadDataFile(path, &messages, false));
    WriteBytes(path, wide(good, width, true, true));
    messages.clear();
    EXPECT_FALSE(core.ReloadDataFiles(&messages));
    EXPECT_NE(std::find(messages.begin(), messages.end(), said(width)), messages.end()) << messages.front();
  }
}

// A failed document adds its reasons after what the caller's list already
// holds (text and binary documents, failing early and in a data block).
TEST_F(GraphDocumentTest, FailuresAppendToTheCallersMessages) {
  const std::string good = SmallDocument(dir);
  const std::pair<const char*, std::string> cases[] = {
      {"missing", ""},
      {"no data block", good.substr(0, good.find("\r\n#GraphData"))},
      {"unknown FormatType", Replace(good, "FormatType,3\r\n", "FormatType,999\r\n")},
      {"binary", std::string("Mirvex Binary\0\0\0\0\0\0\0\0\0\0\0\0\x05\0\0\0", 29)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    CGraphDrawCore core;
    Target(core);
    const std::string path = std::string(name) == "missing" ? dir.File("absent.mirvex") : Write("bad.mirvex", bytes);
    messages = {"earlier message"};
    EXPECT_FALSE(core.LoadDataFile(path, &messages, false));
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0], "earlier message");
    EXPECT_NE(messages[1].find(GetFileName(path)), std::string::npos) << messages[1];
  }
}

// Cut anywhere: either the part before the cut reads as a document, or the
// read fails and the graph is as it was; never a crash.
TEST_F(GraphDocumentTest, DocumentsCutAnywhere) {
  const std::string good = SmallDocument(dir);
  int read = 0, failed = 0;
  // About 150 cuts, spread over the whole document.
  const size_t step = good.size() / 150 | 1;
  for (size_t cut = 0; cut < good.size(); cut += step) {
    CGraphDrawCore core;
    Target(core);
    const std::string before = GraphSnapshot(core);
    messages.clear();
    if (core.LoadDataFile(Write("cut.mirvex", good.substr(0, cut)), &messages, cut % 2 == 0)) {
      ++read;
      EXPECT_GE(core.GetDataCount(), 1);
    } else {
      ++failed;
      EXPECT_FALSE(messages.empty()) << cut;
      EXPECT_EQ(GraphSnapshot(core), before) << cut;
    }
  }
  EXPECT_GT(read, 0);
  EXPECT_GT(failed, 0);
}

// Blocks are found by scanning: any order, unknown blocks between them, and
// the legends follow the number of contour blocks.
TEST_F(GraphDocumentTest, BlocksInAnyOrder) {
  const std::string good = SmallDocument(dir);
  const size_t data = good.find("\r\n#GraphData") + 2;
  const size_t groups = good.find("#GroupSetting");
  const size_t contours = good.find("#ContourSetting");
  const std::string draw = good.substr(0, groups);
  const std::string rest = good.substr(groups, data - groups);
  const std::string oneContour = good.substr(contours, good.find("#ContourSetting", contours + 1) - contours);
  const std::string shuffled = good.substr(data) + "#Unknown\r\n[Whatever]\r\nKey=1\r\n" + rest + oneContour + draw;

  CGraphDrawCore a;
  ASSERT_TRUE(a.LoadDataFile(Write("a.mirvex", good), &messages, false));
  CGraphDrawCore b;
  ASSERT_TRUE(b.LoadDataFile(Write("b.mirvex", shuffled), &messages, false)) << messages.front();
  ASSERT_EQ(b.GetDataCount(), 2);
  EXPECT_EQ(b.Legends.GetCount(), 4);  // three contour blocks and one more
  EXPECT_EQ(b.Legends.Legends[1].Label, "圧力");
  EXPECT_EQ(b.BackColor[2], 0.5);
  EXPECT_EQ(b.Groups.Entries.size(), a.Groups.Entries.size());
  EXPECT_EQ(b.SectionLines.Lines.size(), 1u);

  // Without a group block the groups come from the draw block's lines.
  CGraphDrawCore c;
  const std::string noGroups = draw + good.substr(good.find("#SectionSetting"));
  ASSERT_TRUE(c.LoadDataFile(Write("c.mirvex", noGroups), &messages, false));
  EXPECT_EQ(c.Groups.Entries.size(), 1u);
  EXPECT_EQ(c.Legends.GetCount(), 3);
}

// A document added to a graph that holds data: its data sets are added
// after the graph's, its section lines are not applied and the graph keeps
// its document path; replacing takes them.
TEST_F(GraphDocumentTest, AddingAndReplacing) {
  const std::string path = Write("doc.mirvex", SmallDocument(dir));
  CGraphDrawCore core;
  Target(core);
  ASSERT_TRUE(core.LoadDataFile(path, &messages, false));
  ASSERT_EQ(core.GetDataCount(), 3);
  EXPECT_EQ(Data(core, 0).GetName(), "cube_ascii.stl");
  EXPECT_EQ(Data(core, 2).GetName(), "ft3_grid.csv");
  EXPECT_TRUE(core.SectionLines.Lines.empty());
  EXPECT_EQ(core.DocumentPath, "/somewhere/before.mirvex");

  ASSERT_TRUE(core.LoadDocumentFile(path, &messages, true));
  ASSERT_EQ(core.GetDataCount(), 2);
  EXPECT_EQ(Data(core, 0).GetName(), "ft200_mesh.csv");
  EXPECT_EQ(core.SectionLines.Lines.size(), 1u);
  EXPECT_EQ(core.DocumentPath, path);
}

// Saving checks before it opens anything: a failure keeps the old file and
// the document path, and says why.
TEST_F(GraphDocumentTest, FailedSavesKeepTheOldFile) {
  const std::string path = Write("keep.mirvex", "old");
  CGraphDrawCore core;
  core.SetLanguage(mirvex::Language::English);
  Target(core);
  ASSERT_TRUE(core.AddData());  // a data set without a mesh
  const struct {
    std::string path;
    const char* message;
  } cases[] = {
      {path, "Can't save keep.mirvex: data set 2 holds nothing its table can hold."},
      {"", "Can't save: no file name was given."},
      {dir.File("no/such/folder/x.mirvex"), "Can't save x.mirvex: data set 2 holds nothing its table can hold."},
  };
  for (const auto& c : cases) {
    messages.clear();
    EXPECT_FALSE(core.SaveGraphFile(c.path, false, &messages)) << c.path;
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
  }
  EXPECT_FALSE(core.SaveGraphFile(dir.File("no/such/folder/x.mirvex"), true, &messages));
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(core.DocumentPath, "/somewhere/before.mirvex");
  EXPECT_FALSE(core.MemoRebuildFlg);

  // A graph without data sets (its document failed to open) never replaces
  // a file, and writes no new one: no document without a data set opens.
  CGraphDrawCore empty;
  empty.SetLanguage(mirvex::Language::English);
  messages.clear();
  EXPECT_FALSE(empty.SaveGraphFile(path, false, &messages));
  EXPECT_EQ(messages, std::vector<std::string>{"Can't save keep.mirvex: the graph holds no data; the existing file is kept."});
  EXPECT_EQ(ReadBytes(path), "old");
  for (const bool binary : {false, true}) {
    for (const char* name : {"fresh.mirvex", "fresh.xyz"}) {
      messages.clear();
      EXPECT_FALSE(empty.SaveGraphFile(dir.File(name), binary, &messages)) << name;
      EXPECT_EQ(messages, std::vector<std::string>{"Can't save " + std::string(name) + ": the graph holds no data."});
      EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
    }
  }
  EXPECT_EQ(empty.DocumentPath, "");
  EXPECT_FALSE(empty.MemoRebuildFlg);
}

// The documents of the fuzzing corpus: each reads or says why and adds
// nothing; what is read saves again and that reads back.
TEST_F(GraphDocumentTest, FuzzCorpusReadsOrSaysWhy) {
  namespace fs = std::filesystem;
  std::vector<fs::path> inputs;
  for (const auto& file : fs::directory_iterator(DataPath("fuzz/mirvex"))) inputs.push_back(file.path());
  std::sort(inputs.begin(), inputs.end());
  ASSERT_GE(inputs.size(), 3u);
  int read = 0;
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.string());
    CGraphDrawCore core;
    messages.clear();
    if (!core.LoadDataFile(Write("input.mirvex", ReadBytes(input.string())), &messages, false)) {
      EXPECT_FALSE(messages.empty());
      EXPECT_EQ(core.GetDataCount(), 0);
      continue;
    }
    ++read;
    ASSERT_TRUE(core.SaveGraphFile(dir.File("again.mirvex"), false));
    CGraphDrawCore back;
    ASSERT_TRUE(back.LoadDataFile(dir.File("again.mirvex"), &messages, false));
    EXPECT_EQ(back.GetDataCount(), core.GetDataCount());
  }
  EXPECT_GE(read, 2);
}

// Data sets that came from one document (no file of their own named) reload
// from its first and second data blocks; a document that no longer reads
// leaves them as they were.
TEST_F(GraphDocumentTest, ReloadingFromTheDocument) {
  std::string text = SmallDocument(dir);
  for (size_t at; (at = text.find("FileName=/")) != std::string::npos;) text.erase(at, text.find("\r\n", at) + 2 - at);
  const std::string path = Write("reload.mirvex", text);
  CGraphDrawCore core;
  ASSERT_TRUE(core.LoadDataFile(path, &messages, false));
  ASSERT_EQ(Data(core, 1).GetFilePath(), path);
  const int32_t gridPoints = PointCount(core, 1);

  // The mesh's last point rises to z = 5.
  text = Replace(text, "1.000000e+00,1.000000e+00,0.000000e+00\r\n<element>",
                 "1.000000e+00,1.000000e+00,5.000000e+00\r\n<element>");
  WriteBytes(path, text);
  ASSERT_TRUE(core.ReloadDataFiles(&messages)) << messages.front();
  EXPECT_EQ(Data(core, 0).GetBoundingBox()[5], 5.0);
  EXPECT_EQ(PointCount(core, 1), gridPoints);
  EXPECT_EQ(Data(core, 1).GetDataKind(), 1);

  WriteBytes(path, Replace(text, "<element>\r\n0,1,2", "<element>\r\n0,1,99"));
  messages.clear();
  EXPECT_FALSE(core.ReloadDataFiles(&messages));
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.front().find("reload.mirvex"), std::string::npos);
  EXPECT_EQ(Data(core, 0).GetBoundingBox()[5], 5.0);
  EXPECT_EQ(PointCount(core, 0), 4);
}

}  // namespace

namespace {

// A drawing opened through its one-data CSV is saved as the name of its CAD
// file, not as its first entity: reopened, it holds the whole drawing.
TEST_F(GraphDocumentTest, DrawingsOpenedThroughTheirTableKeepTheirFile) {
  const std::string drawing = dir.File("plan.jww");
  std::filesystem::copy_file(DataPath("jww/drawing.jww"), drawing);
  const std::string table = Write("plan.csv", "FormatType,300\r\nh\r\nh\r\nplan.jww\r\n");
  CShapeData direct;
  ASSERT_TRUE(direct.LoadFile(drawing, messages, true, false));
  CGraphDrawCore core;
  ASSERT_TRUE(core.LoadDataFile(table, &messages, false)) << (messages.empty() ? "" : messages[0]);
  EXPECT_EQ(Data(core, 0).GetFilePath(), table);  // reloaded from the table
  const std::string path = dir.File("plan.mirvex");
  ASSERT_TRUE(core.SaveGraphFile(path, false, &messages));
  EXPECT_NE(ReadBytes(path).find("#GraphData\r\nFormatType,300\r\nh\r\nh\r\n" + drawing + "\r\n"), std::string::npos);
  ASSERT_TRUE(core.SaveShapeDataFile(0, dir.File("again.csv"), false, &messages));
  EXPECT_EQ(ReadBytes(dir.File("again.csv")), "FormatType,300\r\nh\r\nh\r\n" + drawing + "\r\n");
  CGraphDrawCore back;
  ASSERT_TRUE(back.LoadDataFile(path, &messages, false));
  EXPECT_EQ(back.GetDataAt(0)->Data.Model.Meshes.TotalPointCount, direct.Model.Meshes.TotalPointCount);
  EXPECT_EQ(back.GetDataAt(0)->Data.Model.Meshes.Entities.size(), direct.Model.Meshes.Entities.size());
}

// A drawing whose file is gone leaves its data set out: the rest of the
// document opens, and its reasons follow the caller's messages, naming the
// document and the data set. A document of nothing else fails whole.
TEST_F(GraphDocumentTest, DrawingsWhoseFileIsGoneAreLeftOut) {
  const std::string drawing = dir.File("plan.jww");
  std::filesystem::copy_file(DataPath("jww/drawing.jww"), drawing);
  const std::string table = Write("plan.csv", "FormatType,300\r\nh\r\nh\r\nplan.jww\r\n");
  CGraphDrawCore core;
  core.SetLanguage(mirvex::Language::English);
  ASSERT_TRUE(core.LoadDataFile(table, &messages, false));
  const std::string alone = dir.File("alone.mirvex");
  ASSERT_TRUE(core.SaveGraphFile(alone, false, &messages));
  ASSERT_TRUE(core.LoadDataFile(DataPath("csv/ft200_mesh.csv"), &messages, false));
  const std::string both = dir.File("both.mirvex");
  ASSERT_TRUE(core.SaveGraphFile(both, false, &messages));
  std::filesystem::remove(drawing);

  CGraphDrawCore back;
  back.SetLanguage(mirvex::Language::English);
  messages = {"earlier message"};
  ASSERT_TRUE(back.LoadDataFile(both, &messages, true));
  ASSERT_EQ(back.GetDataCount(), 1);
  EXPECT_EQ(Data(back, 0).GetName(), "ft200_mesh.csv");
  EXPECT_EQ(back.DocumentPath, both);
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages[0], "earlier message");
  EXPECT_NE(messages[1].find("both.mirvex"), std::string::npos) << messages[1];
  EXPECT_NE(messages[1].find("the table of data set 1 can't be read"), std::string::npos) << messages[1];

  CGraphDrawCore target;
  target.SetLanguage(mirvex::Language::English);
  Target(target);
  const std::string before = GraphSnapshot(target);
  messages.clear();
  EXPECT_FALSE(target.LoadDataFile(alone, &messages, false));
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages[0].find("the table of data set 1 can't be read"), std::string::npos) << messages[0];
  EXPECT_EQ(GraphSnapshot(target), before);
}

// A document whose 2,000 tables name one drawing opens it once (the kernel
// counts the opens) and gives every table a copy of the same drawing, well
// within what one document may load.
TEST_F(GraphDocumentTest, ADrawingNamedByManyTablesIsReadOnce) {
  const std::string drawing = dir.File("plan.dxf");
  std::filesystem::copy_file(DataPath("dxf/curves.dxf"), drawing);
  CShapeData direct;
  ASSERT_TRUE(direct.LoadFile(drawing, messages, true, false));
  const int64_t points = direct.Model.Meshes.TotalPointCount;
  ASSERT_GT(points, 0);
  auto document = [&](int tables) {
    std::string text = "#DrawSetting\r\n[Window]\r\nWindowSize=400 300\r\n";
    for (int i = 0; i < tables; ++i) text += "#GraphData\r\nFormatType,300\r\nh\r\nh\r\nplan.dxf\r\n";
    return Write("plans" + std::to_string(tables) + ".mirvex", text);
  };
  const std::string one = document(1), many = document(2000);
  OpenCounter opens(drawing);
  ASSERT_TRUE(opens.Ready());
  CGraphDrawCore single;
  ASSERT_TRUE(single.LoadDataFile(one, &messages, false));
  const int opensOfOneRead = opens.Take();
  ASSERT_GT(opensOfOneRead, 0);

  CGraphDrawCore core;
  core.SetLanguage(mirvex::Language::English);
  messages.clear();
  const double peak = mirvex::PeakMemoryMiB();
  ASSERT_TRUE(core.LoadDataFile(many, &messages, false));
  EXPECT_EQ(opens.Take(), opensOfOneRead);
  EXPECT_LT(mirvex::PeakMemoryMiB() - peak, 1024.0 * mirvex::test::kMemoryGrowthFactor);
  // Every table a copy, each the whole drawing.
  ASSERT_EQ(core.GetDataCount(), 2000);
  for (int i : {0, 1999}) EXPECT_EQ(Data(core, i).Model.Meshes.TotalPointCount, points) << i;
}

// Tables that spell one drawing each their own way, or reach it through a
// symbolic or a hard link, name one file: it is opened as often as one
// table opens it, and every table holds it.
TEST_F(GraphDocumentTest, ADrawingIsKnownByTheFileItIsHoweverItIsNamed) {
  const std::string drawing = dir.File("plan.dxf");
  std::filesystem::copy_file(DataPath("dxf/curves.dxf"), drawing);
  std::filesystem::create_directory(dir.File("sub"));
  std::filesystem::create_symlink(drawing, dir.File("sub/linked.dxf"));
  std::filesystem::create_hard_link(drawing, dir.File("hard.dxf"));
  const std::vector<std::string> names = {"plan.dxf",     ".//.//plan.dxf", "././/.//plan.dxf", "sub/../plan.dxf",
                                          drawing,        "sub//linked.dxf", "hard.dxf",        "./sub/./linked.dxf"};
  std::string text = "#DrawSetting\r\n[Window]\r\nWindowSize=400 300\r\n";
  for (const std::string& name : names) text += "#GraphData\r\nFormatType,300\r\nh\r\nh\r\n" + name + "\r\n";
  const std::string document = Write("spelled.mirvex", text);
  const std::string one = Write("one.mirvex", "#GraphData\r\nFormatType,300\r\nh\r\nh\r\nplan.dxf\r\n");
  OpenCounter opens(drawing);
  ASSERT_TRUE(opens.Ready());
  CGraphDrawCore single;
  ASSERT_TRUE(single.LoadDataFile(one, &messages, false));
  const int opensOfOneRead = opens.Take();
  const int64_t points = Data(single, 0).Model.Meshes.TotalPointCount;
  CGraphDrawCore core;
  ASSERT_TRUE(core.LoadDataFile(document, &messages, false)) << (messages.empty() ? "" : messages[0]);
  EXPECT_EQ(opens.Take(), opensOfOneRead);
  ASSERT_EQ(core.GetDataCount(), static_cast<int>(names.size()));
  for (int i = 0; i < core.GetDataCount(); ++i) EXPECT_EQ(Data(core, i).Model.Meshes.TotalPointCount, points) << i;
}

// A table, alone or in a document, whose drawing path has 450,000 folders
// (split by slashes or backslashes) is refused at once with the system's
// reason, although the drawing's name lies beside it; the graph stays as it
// was.
TEST_F(GraphDocumentTest, DrawingPathsLongerThanTheSystemOpensAreRefusedAtOnce) {
  std::filesystem::copy_file(DataPath("dxf/curves.dxf"), dir.File("plan.dxf"));
  const std::string reason = std::strerror(ENAMETOOLONG);
  for (const char* separator : {"/", "\\"}) {
    std::string row;
    for (int i = 0; i < 450000; ++i) row += std::string("a") + separator;
    row += "plan.dxf";
    const std::string table = "FormatType,300\r\nh\r\nh\r\n" + row + "\r\n";
    for (const std::string& path : {Write("long.csv", table), Write("long.mirvex", "#GraphData\r\n" + table)}) {
      SCOPED_TRACE(path + " " + separator);
      CGraphDrawCore core;
      core.SetLanguage(mirvex::Language::English);
      Target(core);
      const std::string before = GraphSnapshot(core);
      messages.clear();
      const auto start = std::chrono::steady_clock::now();
      EXPECT_FALSE(core.LoadDataFile(path, &messages, false));
      EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
      EXPECT_EQ(GraphSnapshot(core), before);
      ASSERT_FALSE(messages.empty());
      EXPECT_NE(messages.back().find("The CAD file can't be read: a" + std::string(separator) + "a"), std::string::npos)
          << messages.back().substr(0, 200);
      EXPECT_NE(messages.back().find(": " + reason), std::string::npos) << messages.back().substr(0, 200);
      EXPECT_LT(messages.back().size(), 200u);
    }
  }
}

// Survey coordinates and a jitter of 1e-9 come back as the same doubles.
TEST_F(GraphDocumentTest, DataRealsComeBackExactly) {
  const std::string table = Write("survey.csv",
                                  "FormatType,200\nh\nh\n<point>\n512511.822,5412542.327,101.25\n"
                                  "512512.000000001,5412542.327,101.250000001\n512511.822,5412543.000000002,99.5\n"
                                  "<element>\n0,1,2\n");
  CGraphDrawCore core;
  ASSERT_TRUE(core.LoadDataFile(table, &messages, false));
  const std::string path = dir.File("survey.mirvex");
  ASSERT_TRUE(core.SaveGraphFile(path, false, &messages));
  CGraphDrawCore back;
  ASSERT_TRUE(back.LoadDataFile(path, &messages, false));
  EXPECT_EQ(FirstTableMesh(Data(back, 0))->Points.Points, FirstTableMesh(Data(core, 0))->Points.Points);
}

// A name the document would cut at its line break is refused with a
// message; the old file stays.
TEST_F(GraphDocumentTest, NamesWithLineBreaksAreRefused) {
  const std::string path = Write("keep.mirvex", "old");
  CGraphDrawCore core;
  core.SetLanguage(mirvex::Language::English);
  ASSERT_TRUE(core.LoadDataFile(DataPath("csv/ft3_grid.csv"), &messages, false));
  Data(core, 0).SetName("two\nlines");
  messages.clear();
  EXPECT_FALSE(core.SaveGraphFile(path, false, &messages));
  EXPECT_EQ(messages, std::vector<std::string>{
                          "Can't save keep.mirvex: the name \"two\\nlines\" holds a line break, which the file can't hold."});
  const std::string table = Write("keep.csv", "old");
  EXPECT_FALSE(core.SaveShapeDataFile(0, table, true, &messages));
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(ReadBytes(table), "old");
}

// Bar sizes follow the axes of a data set that rescales them (a grid: one
// step), documents included; added without rescaling, a data set keeps its own.
TEST_F(GraphDocumentTest, BarSizesOfAddedDataSets) {
  CGraphDrawCore core;
  ASSERT_TRUE(core.LoadDataFile(DataPath("csv/ft3_grid.csv"), &messages, false));  // 3 x 3 over 2 x 1 x 3
  const double* bars = Data(core, 0).Draw.LineDraw.BarSize;
  EXPECT_EQ(std::vector<double>(bars, bars + 3), (std::vector<double>{2.0 / 3, 1.0 / 3, 3.0 / 20}));
  core.ReadAfterScaleResetFlg = false;
  ASSERT_TRUE(core.LoadDataFile(DataPath("csv/ft200_mesh.csv"), &messages, false));
  bars = Data(core, 1).Draw.LineDraw.BarSize;
  EXPECT_EQ(std::vector<double>(bars, bars + 3), (std::vector<double>{1, 1, 1}));

  // A document without bar sizes of its own gets the grid's.
  ASSERT_TRUE(core.SaveGraphFile(dir.File("bars.mirvex"), false, &messages));
  std::string text = ReadBytes(dir.File("bars.mirvex"));
  for (size_t at; (at = text.find("BarSize=")) != std::string::npos;) text.erase(at, text.find('\n', at) + 1 - at);
  CGraphDrawCore back;
  ASSERT_TRUE(back.LoadDataFile(Write("nobars.mirvex", text), &messages, false));
  bars = Data(back, 0).Draw.LineDraw.BarSize;
  EXPECT_EQ(std::vector<double>(bars, bars + 3), (std::vector<double>{2.0 / 3, 1.0 / 3, 3.0 / 20}));
}

}  // namespace

namespace {

// Matrix tables of tests/data/document/matrix_table.py (numpy).
class BigMatrixTest : public GraphDocumentTest {
 protected:
  std::string script = "/usr/bin/python3 '" + DataPath("document/matrix_table.py") + "' ";

  std::string Make(int rows, int cols, int digits) {
    const std::string path = dir.File("matrix" + std::to_string(rows) + "x" + std::to_string(cols) + ".csv");
    mirvex::test::RunLines(script + "make " + Shape(rows, cols, digits) + "'" + path + "'");
    return path;
  }
  static std::string Shape(int rows, int cols, int digits) {
    return std::to_string(rows) + " " + std::to_string(cols) + " " + std::to_string(digits) + " ";
  }
  // numpy's verdict on every point of the data set's table against the matrix.
  std::string Check(CGraphDrawCore& core, int index, int rows, int cols, int digits) {
    const ModelData* mesh = FirstTableMesh(Data(core, index));
    if (!mesh) return "no table";
    std::string text;
    char line[96];
    for (int32_t i = 0; i < mesh->PointCount(); ++i) {
      const double* p = mesh->Points.Point(i);
      std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", p[0], p[1], p[2]);
      text += line;
    }
    const std::string points = dir.File("points.txt");
    WriteBytes(points, text);
    const std::vector<std::string> out =
        mirvex::test::RunLines(script + "check " + Shape(rows, cols, digits) + "'" + points + "'");
    return out.empty() ? "" : out.back();
  }
  // Saved to `path`, opened into a fresh graph and saved there again: the
  // same bytes. The reopened graph is left in `back`.
  void ResaveSame(CGraphDrawCore& core, const std::string& path, bool binary, CGraphDrawCore& back) {
    messages.clear();
    ASSERT_TRUE(core.SaveGraphFile(path, binary, &messages)) << (messages.empty() ? "" : messages[0]);
    const std::string first = ReadBytes(path);
    back.SetLanguage(mirvex::Language::English);
    ASSERT_TRUE(back.LoadDataFile(path, &messages, false)) << (messages.empty() ? "" : messages.back());
    ASSERT_TRUE(back.SaveGraphFile(path, binary, &messages));
    const std::string second = ReadBytes(path);
    EXPECT_TRUE(second == first) << (binary ? "binary" : DiffLines(first, second));
  }
};

// A matrix table whose text passes 1 MiB is read on several threads. In a
// document, followed by another data set or last, it comes back whole with
// its name and settings and the blocks after it, in both forms, and saves
// again to the same bytes; the one-data CSV does the same.
TEST_F(BigMatrixTest, MatricesOverAMebibyteReopenWhole) {
  SKIP_WITHOUT_PYTHON();
  const int rows = 100, cols = 850, digits = 12;
  const std::string matrix = Make(rows, cols, digits);
  for (const bool matrixFirst : {true, false}) {
    for (const bool binary : {false, true}) {
      SCOPED_TRACE(std::string(matrixFirst ? "matrix first" : "matrix last") + (binary ? ", binary" : ", text"));
      CGraphDrawCore a;
      a.SetLanguage(mirvex::Language::English);
      const std::string files[2] = {matrixFirst ? matrix : DataPath("csv/ft3_grid.csv"),
                                    matrixFirst ? DataPath("csv/ft3_grid.csv") : matrix};
      for (const std::string& f : files) ASSERT_TRUE(a.LoadDataFile(f, &messages, false));
      const int m = matrixFirst ? 0 : 1;
      Decorate(a);
      Data(a, m).SetName("行列");
      Data(a, m).Draw.SurfaceColor[0] = 0.125;
      const std::string path = dir.File(binary ? "big_binary.mirvex" : "big.mirvex");
      CGraphDrawCore b;
      ResaveSame(a, path, binary, b);
      if (!binary) {
        ASSERT_GT(ReadBytes(path).size(), size_t(1) << 20);
      }
      ASSERT_EQ(b.GetDataCount(), 2);
      EXPECT_EQ(Data(b, m).GetName(), "行列");
      EXPECT_EQ(Data(b, m).Draw.SurfaceColor[0], 0.125);
      EXPECT_EQ(Data(b, 0).GroupIndex, 1);
      EXPECT_EQ(b.View.Scale, 321);
      EXPECT_EQ(b.Legends.GetCount(), a.Legends.GetCount());
      EXPECT_EQ(PointCount(b, 1 - m), PointCount(a, 1 - m));
      EXPECT_EQ(Check(b, m, rows, cols, digits), "ok " + std::to_string(rows * cols));
      // A reload reads the data blocks again.
      ASSERT_TRUE(b.ReloadDataFiles(&messages)) << messages.back();
      EXPECT_EQ(Check(b, m, rows, cols, digits), "ok " + std::to_string(rows * cols));
    }
  }
  CGraphDrawCore one;
  ASSERT_TRUE(one.LoadDataFile(matrix, &messages, false));
  const std::string csv = dir.File("one.csv");
  // The first save names the matrix's file, later ones the table's own.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(one.SaveShapeDataFile(0, csv, true, &messages));
  const std::string first = ReadBytes(csv);
  CGraphDrawCore back;
  ASSERT_TRUE(back.LoadDataFile(csv, &messages, false));
  EXPECT_EQ(Check(back, 0, rows, cols, digits), "ok " + std::to_string(rows * cols));
  ASSERT_TRUE(back.SaveShapeDataFile(0, csv, true, &messages));
  EXPECT_TRUE(ReadBytes(csv) == first) << DiffLines(first, ReadBytes(csv));
}

// The 5-million-value matrix, after another data set, saves again to the
// same bytes (once, in the text form the threads read; the binary form has
// no size-dependent path and is checked above).
TEST_F(BigMatrixTest, FiveMillionValuesReachAFixpoint) {
  SKIP_WITHOUT_PYTHON();
  const std::string matrix = Make(2000, 2500, 3);
  CGraphDrawCore a;
  ASSERT_TRUE(a.LoadDataFile(DataPath("csv/ft3_grid.csv"), &messages, false));
  ASSERT_TRUE(a.LoadDataFile(matrix, &messages, false));
  CGraphDrawCore b;
  ResaveSame(a, dir.File("five.mirvex"), false, b);
  ASSERT_EQ(b.GetDataCount(), 2);
  EXPECT_EQ(PointCount(b, 1), 5000000);
}

}  // namespace
