// The binary document and the binary settings file of a whole graph: saved,
// reopened into fresh graphs, decoded by an independent script, and read
// cut, damaged and hostile.
#include "core/BinaryGraphFiles.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "BinaryBytes.h"
#include "FullFileSystem.h"
#include "GraphData.h"
#include "GraphSnapshot.h"
#include "TestSupport.h"
#include "core/CGraphDrawCore.h"
#include "core/SettingFiles.h"
#include "platform/ProcessMemory.h"
#include "util/StringHelpers.h"

using mirvex::test::Data;
using mirvex::test::DataPath;
using mirvex::test::Compressed;
using mirvex::test::FirstDifference;
using mirvex::test::GraphSnapshot;
using mirvex::test::Int;
using mirvex::test::ReadBytes;
using mirvex::test::Real;
using mirvex::test::Str;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

// Settings changed in every block, a window as a shown graph has, pictures.
void DecorateWithPictures(CGraphDrawCore& core) {
  // The names here mix Japanese with ASCII, so a text conversion that loses bytes shows up in the
  // round trip. The new group gets index 1, which the legend and data set 0 refer to below.
  core.Groups.AppendGroup(true, "第二");
  // A new graph already has one legend, so adding two makes the three that the tests expect.
  CreateContourLegends(core.Legends, 2);
  core.Legends.Legends[1].Groups = {1};
  core.Legends.Legends[1].Label = "圧力";
  Data(core, 0).GroupIndex = 1;
  Data(core, 0).Draw.PointDraw.SetPointType(5);
  Data(core, 0).Draw.SurfaceColor[1] = 0.25;
  core.SectionLines.Lines.resize(1);
  core.SectionLines.Lines[0].SectionType = 2;
  // The lines were resized directly, so the index derived from them has to be rebuilt by hand.
  core.SectionLines.RebuildGroupIndex();
  core.Memos.Memos.resize(1);
  core.Memos.Memos[0].TextLines = {"メモ", "line two"};
  core.View.SetWindowSize(800, 600, true);
  core.BackColor[2] = 0.5;
  core.BackImage.FileName = "back.png";
  core.BackImage.Pixels.SetFileName("back.png");
  core.BackImage.Pixels.Width = 2;
  core.BackImage.Pixels.Height = 3;
  // 2 x 3 pixels of four bytes make the 24 bytes; the decoder later prints the first pixel as
  // 7f7f7f7f.
  core.BackImage.Pixels.Pixels.assign(24, 0x7f);
  core.ScalePlanes[1].ImagePixels.SetFileName("xz.png");
  // GroupIndex was written straight into the data set, so the groups' member lists are stale until
  // this call.
  core.RebuildGroupMembers();
}

// Counts the points of a list and of all the lists nested in it, for comparison with the decoder's
// total. Each cast relies on the Type test before it. A new kind of entity that holds others needs
// its own branch here, or the count falls short of what the file contains.
int32_t PointsIn(const GeometryList& list) {
  int32_t n = 0;
  for (const CGeometry* e : list) {
    n += e->Model.PointCount();
    if (e->Type == GeometryPolyLine) n += PointsIn(static_cast<const CGeometry_PolyLine*>(e)->Segments);
    if (e->Type == GeometryBrep) n += PointsIn(static_cast<const CGeometry_Brep*>(e)->Faces);
    if (e->Type == GeometryBrepFace) n += PointsIn(static_cast<const CGeometry_BrepFace*>(e)->Loops);
    if (e->Type == GeometryBrepLoop) {
      n += PointsIn(static_cast<const CGeometry_BrepLoop*>(e)->ParameterCurves);
      n += PointsIn(static_cast<const CGeometry_BrepLoop*>(e)->ModelCurves);
    }
    if (e->Type == GeometryDimension) n += PointsIn(static_cast<const CGeometry_Dimension*>(e)->Parts);
    if (e->Type == GeometryGroup) {
      n += PointsIn(static_cast<const CGeometry_Group*>(e)->Items);
      n += PointsIn(static_cast<const CGeometry_Group*>(e)->Children);
    }
  }
  return n;
}

// Runs a shell command and returns its output with stderr mixed in, so a failing assertion can
// print the reason. If the pipe can't be opened, status keeps the caller's value; callers that
// start it at -1 therefore don't take that for success.
std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int rc = ::pclose(pipe);
  // A process ended by a signal has no exit code and is reported as -1.
  status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// The decoder script's lines that start with `prefix`.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Text that ends in a newline yields no empty last line, since start then equals the size. A
  // last line without a newline is still examined before the break.
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test.
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Every test works in its own temporary folder and passes `messages` to the calls under test. Load
// and Save clear it first, so the entries belong to the latest call; tests that call the graph
// directly and count messages have to clear it themselves.
class BinaryGraphFilesTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::vector<std::string> messages;

  void Load(CGraphDrawCore& core, const std::string& path) {
    // The tests compare message texts, so the language is set before anything can fail.
    core.SetLanguage(mirvex::Language::English);
    messages.clear();
    // The last argument, false, adds to the data sets already there; true replaces them. A failed
    // ASSERT leaves this helper only, not the test that called it.
    ASSERT_TRUE(core.LoadDataFile(path, &messages, false)) << path << ": " << (messages.empty() ? "" : messages[0]);
  }
  // One data set of every kind: a table grid, a mesh, a coloured cloud,
  // labelled points, a B-rep model of NURBS faces, a drawing with texts and
  // dimensions.
  void EveryKind(CGraphDrawCore& core) {
    // The order of the files fixes the data set indices: DecorateWithPictures changes the grid at
    // index 0.
    for (const char* f : {"csv/ft2_grid.csv", "stl/cube_binary.stl", "las/v12_f2.las", "csv/ft53_labels.csv",
                          "iges/holed_block.igs", "dxf/r2000_dimensions.dxf", "dxf/r2000_entities.dxf"})
      Load(core, DataPath(f));
    DecorateWithPictures(core);
  }
  std::string Save(CGraphDrawCore& core, const std::string& name) {
    const std::string path = dir.File(name);
    messages.clear();
    // EXPECT lets the path come back even when saving failed, so the caller goes on and reports
    // what it finds there.
    EXPECT_TRUE(core.SaveGraphFile(path, true, &messages)) << (messages.empty() ? "" : messages[0]);
    return path;
  }
};

// Saves a graph, opens the file in a fresh graph and saves that again: equal bytes mean that
// nothing the writer emits was lost or altered by the reader. The field comparisons afterwards
// show which data set or property differs, which a byte offset alone would not tell.
TEST_F(BinaryGraphFilesTest, DocumentOfEveryKindRoundTripsByteForByte) {
  CGraphDrawCore a;
  EveryKind(a);
  const std::string first = Save(a, "every.mirvex");
  // A successful save makes the file the graph's current document.
  EXPECT_EQ(a.DocumentPath, first);
  CGraphDrawCore b;
  Load(b, first);
  const std::string again = Save(b, "again.mirvex");
  EXPECT_TRUE(ReadBytes(again) == ReadBytes(first)) << FirstDifference(ReadBytes(again), ReadBytes(first));

  ASSERT_EQ(b.GetDataCount(), a.GetDataCount());
  for (int i = 0; i < a.GetDataCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Data(b, i).GetFilePath(), Data(a, i).GetFilePath());
    EXPECT_EQ(Data(b, i).GetName(), Data(a, i).GetName());
    EXPECT_EQ(Data(b, i).GetDataKind(), Data(a, i).GetDataKind());
    EXPECT_EQ(Data(b, i).FormatType, Data(a, i).FormatType);
    EXPECT_EQ(Data(b, i).Model.Meshes.TotalPointCount, Data(a, i).Model.Meshes.TotalPointCount);
    EXPECT_EQ(Data(b, i).Model.Meshes.TotalElementCount, Data(a, i).Model.Meshes.TotalElementCount);
    EXPECT_EQ(Data(b, i).Model.Meshes.DataRanges.size(), Data(a, i).Model.Meshes.DataRanges.size());
    EXPECT_EQ(Data(b, i).Model.Layers.Count(), Data(a, i).Model.Layers.Count());
  }
  // What stands before the first '|' found from index 2 on is left out of the comparison; the rest
  // of the two snapshots must agree.
  EXPECT_EQ(GraphSnapshot(b).substr(GraphSnapshot(b).find('|', 2)),
            GraphSnapshot(a).substr(GraphSnapshot(a).find('|', 2)));
  EXPECT_EQ(b.BackImage.Pixels.Pixels, a.BackImage.Pixels.Pixels);
  // This image was given a name without pixels, so the name has to survive on its own.
  EXPECT_EQ(b.ScalePlanes[1].ImagePixels.FileName, "xz.png");
  EXPECT_EQ(b.Legends.GetCount(), 3);
}

// An independent decoder (python struct and zlib) reads what the program
// wrote: the frame, the sections in the writer's order, the entities with
// the points the graph holds.
TEST_F(BinaryGraphFilesTest, PythonDecoderReadsTheDocumentAndSettingsFile) {
  // The decoder runs under this exact interpreter; where it is missing or not executable the test
  // is skipped, not failed.
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "/usr/bin/python3 is needed";
  CGraphDrawCore a;
  EveryKind(a);
  const std::string path = Save(a, "decode.mirvex");
  int status = -1;
  const std::string script = "/usr/bin/python3 '" + DataPath("binary/decode_binary.py") + "' ";
  const std::string out = RunCommand(script + "'" + path + "'", status);
  // Must be an ASSERT: the checks below take element [0] of the lines found, which would be out of
  // range if the decoder had printed nothing.
  ASSERT_EQ(status, 0) << out;
  // The name field is 25 bytes long: 13 for "Mirvex Binary", a zero byte and eleven spaces. With
  // the 4-byte version after it, the compressed body begins at offset 29, which other tests here
  // use for cutting and patching.
  EXPECT_EQ(Lines(out, "magic")[0], "magic Mirvex Binary padding=2020202020202020202020");
  EXPECT_EQ(Lines(out, "version")[0], "version 5");
  // 78 9c is the usual zlib header for a 32 KiB window at the default compression level.
  EXPECT_EQ(Lines(out, "zlib")[0], "zlib header=789c");
  // The writer's order: one ShapeData for each data set, then the graph-wide sections, with a
  // ContourSetting for each of the three legends.
  std::vector<std::string> expected(static_cast<size_t>(a.GetDataCount()), "ShapeData");
  for (const char* s : {"DrawSetting", "GroupSetting", "SectionSetting", "ContourSetting", "ContourSetting",
                        "ContourSetting", "SelectData", "ImageData"})
    expected.push_back(s);
  std::vector<std::string> sections;
  for (const std::string& line : Lines(out, "section ")) {
    // "section " has 8 characters, and the name runs to the next space. If none follows, the
    // length is still large enough to take the rest of the line.
    const std::string name = line.substr(8, line.find(' ', 8) - 8);
    // There is one ShapeSetting for each data set, counted separately below, so these are kept out
    // of the order check.
    if (name != "ShapeSetting") sections.push_back(name);
  }
  EXPECT_EQ(sections, expected);
  EXPECT_EQ(Lines(out, "section ShapeSetting").size(), static_cast<size_t>(a.GetDataCount()));
  EXPECT_EQ(Lines(out, "marker").back(), "marker File End");
  int32_t points = 0, expectedPoints = 0;
  for (const std::string& line : Lines(out, "entity ")) {
    // Entity lines without a points field are passed over. " points=" has 8 characters, hence the
    // offset in the next step.
    const size_t at = line.find(" points=");
    if (at != std::string::npos) points += std::stoi(line.substr(at + 8));
  }
  // Summed from the graph in memory, so an entity that the writer or the decoder dropped makes the
  // totals differ.
  for (int i = 0; i < a.GetDataCount(); ++i) expectedPoints += PointsIn(Data(a, i).Model.Entities);
  EXPECT_EQ(points, expectedPoints);
  EXPECT_NE(out.find("image BackImageDraw name=back.png tag=1 size=2x3 first=7f7f7f7f"), std::string::npos);
  EXPECT_FALSE(Lines(out, "entity 0 BrepFace surface(r=0,2x2)").empty());
  EXPECT_FALSE(Lines(out, "entity 1 BrepLoop loop=Inner").empty());
  EXPECT_FALSE(Lines(out, "entity 0 Text").empty());

  const std::string settings = dir.File("decode.MirvexSetting");
  ASSERT_TRUE(a.SaveSettingFile(-1, settings, &messages));
  const std::string s = RunCommand(script + "'" + settings + "'", status);
  ASSERT_EQ(status, 0) << s;
  EXPECT_EQ(Lines(s, "magic")[0], "magic Mirvex Setting Binary padding=202020");
  // The header starts with the saved index, -1 for all data sets, followed by the number of data
  // sets and the three legends.
  EXPECT_EQ(Lines(s, "header")[0], "header -1 " + std::to_string(a.GetDataCount()) + " 3 0 0");
  EXPECT_EQ(Lines(s, "section ShapeSetting").size(), static_cast<size_t>(a.GetDataCount()));
  EXPECT_EQ(Lines(s, "section ContourSetting").size(), 3u);
  // A selection belongs to the document only; a settings file doesn't carry it.
  EXPECT_TRUE(Lines(s, "section SelectData").empty());
  // The comparison covers 20 characters, exactly the length of "section GroupSetting". Settings
  // files open with the groups, whereas in the document DrawSetting comes first after the data
  // sets.
  EXPECT_EQ(Lines(s, "section ")[0].substr(0, 20), "section GroupSetting");
}

// The selected points travel in the SelectData section: a reopened document
// selects the same points with their label places.
TEST_F(BinaryGraphFilesTest, SelectedPointsComeBackWithTheDocument) {
  CGraphDrawCore a;
  Load(a, DataPath("csv/ft3_grid.csv"));
  a.RebuildGroupMembers();
  ASSERT_TRUE(a.OnPointPicked(0, 0, 4, false));
  a.AddMinMaxPoints();
  // -1.5 has an exact binary and a short decimal form, so it can be compared with EXPECT_EQ after
  // the trip through the file.
  a.ActivePointList().At(2).LabelOffsetY = -1.5;
  const std::string path = Save(a, "selected.mirvex");
  CGraphDrawCore b;
  b.SetLanguage(mirvex::Language::English);
  // Opened through the document reader itself, with no messages expected even on success.
  ASSERT_TRUE(b.LoadDocumentFile(path, &messages, true));
  EXPECT_TRUE(messages.empty());
  ASSERT_TRUE(b.IsPointSelecting());
  EXPECT_EQ(b.BuildSelectDataLines(), a.BuildSelectDataLines());
  EXPECT_EQ(b.ActivePointList().Records()[2].LabelOffsetY, -1.5);
  // The list starts with the minimum although a point was picked before AddMinMaxPoints ran, so
  // the index of a record doesn't follow the order of picking.
  EXPECT_EQ(b.ActivePointList().Records()[0].Kind, SelectPointRecord::kMinimum);
}

TEST_F(BinaryGraphFilesTest, AddingToAGraphWithDataTakesOnlyItsDataSets) {
  CGraphDrawCore a;
  Load(a, DataPath("csv/ft200_mesh.csv"));
  Load(a, DataPath("csv/ft3_grid.csv"));
  DecorateWithPictures(a);
  const std::string path = Save(a, "two.mirvex");
  CGraphDrawCore c;
  Load(c, DataPath("stl/cube_ascii.stl"));
  // A value found in neither the defaults nor the saved document; if it is still there after the
  // load, the document's settings were not applied.
  c.BackColor[0] = 0.125;
  const int legends = c.Legends.GetCount();
  Load(c, path);
  EXPECT_EQ(c.GetDataCount(), 3);
  EXPECT_EQ(c.BackColor[0], 0.125);
  EXPECT_EQ(c.Legends.GetCount(), legends);
  EXPECT_TRUE(c.BackImage.Pixels.Pixels.empty());
  // Added data sets go after the existing one, so the document's index 1 becomes index 2 here.
  EXPECT_EQ(Data(c, 2).GetName(), Data(a, 1).GetName());
  // Replacing takes the document whole.
  messages.clear();
  ASSERT_TRUE(c.LoadDataFile(path, &messages, true));
  EXPECT_EQ(c.GetDataCount(), 2);
  EXPECT_EQ(c.BackColor[2], 0.5);
  EXPECT_EQ(c.DocumentPath, path);
}

// Once the marker matched, a bad file fails with its reason, changes
// nothing (adding or replacing) and never goes to the text reader.
TEST_F(BinaryGraphFilesTest, DamagedDocumentsSayWhyAndChangeNothing) {
  CGraphDrawCore a;
  Load(a, DataPath("csv/ft200_mesh.csv"));
  Load(a, DataPath("csv/ft3_grid.csv"));
  const std::string good = ReadBytes(Save(a, "good.mirvex"));
  std::string flipped = good, version = good, zero = good;
  // Flips one bit in the middle of the compressed body. Either inflating fails or the checksum
  // does not match, depending on where the bit falls, so the case's expected reason is empty and
  // matches any text.
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x40);
  // Offset 25 is the low byte of the little-endian version, just after the 25-byte name field. The
  // program writes 5, so this claims a newer format.
  version[25] = 6;
  zero[25] = 0;
  const std::string frame = good.substr(0, 29);
  // The last three cases are valid zlib streams with bad contents, so the checksum passes and the
  // section reader itself must refuse them. The first claims 0x7fffffff points with 100 bytes
  // left; the second has an element index of 1 where one point allows only 0. Cutting 3 bytes off
  // the good file leaves its 4-byte checksum incomplete.
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Reason;
  } cases[] = {
      {"flipped byte", flipped, ""},
      {"version 6", version, "version 6"},
      {"version 0", zero, "version 0"},
      {"cut before the trailer", good.substr(0, good.size() - 3), "cut short"},
      {"frame alone", frame, "cut short"},
      {"2^31 points claimed",
       frame + Compressed(Str("ShapeData Begin") + Str("GeometryTable Begin") + Str("Mesh") + Int(0) + Int(10) +
                          Int(0x7fffffff) + std::string(100, '\0')),
       "count"},
      {"element past the points",
       frame + Compressed(Str("ShapeData Begin") + Str("GeometryTable Begin") + Str("Mesh") + Int(0) + Int(10) +
                          Int(1) + Int(0) + Int(0) + Int(1) + std::string(24 + 24 + 24, '\0') + Int(0) + Int(1)),
       "index"},
      {"ShapeSetting value that does not convert",
       frame + Compressed(Str("ShapeData Begin") + Str("ShapeSetting Begin") + Int(2) + Str("[GraphPoint]\n") +
                          Str("PointSize=x\n")),
       "settings"},
  };
  // Replacing is the harder half: the old graph may be given up only once the new file has been
  // read in full.
  for (const bool replace : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (replace ? " (replacing)" : " (adding)"));
      CGraphDrawCore core;
      Load(core, DataPath("stl/cube_ascii.stl"));
      const std::string before = GraphSnapshot(core);
      const std::string path = dir.File("bad.mirvex");
      WriteBytes(path, c.Bytes);
      messages.clear();
      EXPECT_FALSE(core.LoadDataFile(path, &messages, replace));
      // Exactly one message: a file passed on to a second reader after the failure could add
      // another.
      ASSERT_EQ(messages.size(), 1u);
      // The message starts with the bare file name, not the whole path.
      EXPECT_EQ(messages[0].rfind("Can't read bad.mirvex: ", 0), 0u) << messages[0];
      EXPECT_NE(messages[0].find(c.Reason), std::string::npos) << messages[0];
      EXPECT_EQ(GraphSnapshot(core), before);
    }
  }
}

// Every prefix of a small document and settings file fails cleanly: the
// zlib trailer is missing from each.
TEST_F(BinaryGraphFilesTest, EveryPrefixFailsCleanly) {
  // Kept to one tiny table, because the loops below load a file for every byte of the document and
  // nearly every byte of the settings file.
  CGraphDrawCore a;
  Load(a, DataPath("csv/ft1_header.csv"));
  const std::string document = ReadBytes(Save(a, "small.mirvex"));
  ASSERT_TRUE(a.SaveSettingFile(-1, dir.File("small.MirvexSetting")));
  const std::string settings = ReadBytes(dir.File("small.MirvexSetting"));
  // One graph serves all the cuts, so a change left behind by any of them stays visible and is
  // caught by the next snapshot or by the last one after the loops.
  CGraphDrawCore core;
  Load(core, DataPath("csv/ft1_header.csv"));
  const std::string before = GraphSnapshot(core);
  const std::string cut = dir.File("cut.mirvex"), cutSettings = dir.File("cut.MirvexSetting");
  // The whole graph is compared at every 16th cut, its data sets at each.
  for (size_t n = 0; n < document.size(); ++n) {
    WriteBytes(cut, document.substr(0, n));
    messages.clear();
    // Even lengths replace and odd lengths add, so both ways of opening meet cuts throughout the
    // file.
    ASSERT_FALSE(core.LoadDataFile(cut, &messages, n % 2 == 0)) << n;
    ASSERT_FALSE(messages.empty()) << n;
    ASSERT_EQ(core.GetDataCount(), 1) << n;
    if (n % 16 == 0) {
      ASSERT_EQ(GraphSnapshot(core), before) << n;
    }
  }
  // Begins past the 25-byte name and the 4-byte version, so each cut has at least one byte
  // following the version.
  for (size_t n = 30; n < settings.size(); ++n) {
    WriteBytes(cutSettings, settings.substr(0, n));
    messages.clear();
    ASSERT_FALSE(core.LoadSettingFile(-1, cutSettings, &messages)) << n;
    ASSERT_FALSE(messages.empty()) << n;
    if (n % 16 == 0) {
      ASSERT_EQ(GraphSnapshot(core), before) << n;
    }
  }
  ASSERT_EQ(GraphSnapshot(core), before);
  messages.clear();
  WriteBytes(cut, document);
  // The whole files must still load into the graph that refused every cut; this also shows that
  // the cuts failed because of their length and not because of the paths or the graph.
  EXPECT_TRUE(core.LoadDataFile(cut, &messages, true));
  WriteBytes(cutSettings, settings);
  EXPECT_TRUE(core.LoadSettingFile(-1, cutSettings, &messages));
}

// A stream that ends cleanly between sections, without "File End", reads.
// So does a version-1 file, with the legend settings of its DrawSetting.
TEST_F(BinaryGraphFilesTest, DocumentEndingAfterItsDataSetsReads) {
  CGraphDrawCore a;
  Load(a, DataPath("csv/ft1_header.csv"));
  const std::string good = ReadBytes(Save(a, "full.mirvex"));
  // The body up to the end of the ShapeData section, compressed again.
  std::string body(1 << 20, '\0');
  // uncompress takes the buffer's capacity in `size` and returns the real length there. A body
  // larger than 1 MiB would give Z_BUF_ERROR and fail the assertion.
  uLongf size = static_cast<uLongf>(body.size());
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&body[0]), &size, reinterpret_cast<const Bytef*>(good.data() + 29),
                       static_cast<uLong>(good.size() - 29)),
            Z_OK);
  body.resize(size);
  // "ShapeData End" has 13 characters, so the cut falls right behind the marker. The document has
  // a single data set, so the first match is the end of its data.
  const size_t end = body.find("ShapeData End") + 13;
  // Compressing the shortened body again gives it a valid checksum, so its early end is the only
  // thing the reader can object to.
  WriteBytes(dir.File("short.mirvex"), good.substr(0, 29) + Compressed(body.substr(0, end)));
  CGraphDrawCore b;
  Load(b, dir.File("short.mirvex"));
  EXPECT_EQ(b.GetDataCount(), 1);
  // Version 1 keeps the first legend's settings in its DrawSetting section
  // (a hand-made file of the fuzzing corpus, also without "File End").
  CGraphDrawCore c;
  Load(c, DataPath("fuzz/binary/hand_version1.mirvex"));
  EXPECT_EQ(c.GetDataCount(), 1);
  EXPECT_EQ(c.BackColor[0], 0.5);
  EXPECT_EQ(c.Legends.Legends[0].Scale.ColorCount, 12);
  EXPECT_EQ(Data(c, 0).GetName(), "t");
  EXPECT_EQ(Data(c, 0).GetFilePath(), "t.csv");
}

// Three data sets in two groups, members in the order 0, 2, 1.
void ThreeInTwoGroups(CGraphDrawCore& core) {
  // Loaded one by one in this order, since the tests refer to the data sets by index.
  for (const char* f : {"csv/ft1_header.csv", "csv/ft3_grid.csv", "stl/cube_ascii.stl"}) {
    std::vector<std::string> messages;
    ASSERT_TRUE(core.LoadDataFile(DataPath(f), &messages, false));
  }
  core.Groups.AppendGroup(true, "g2");
  Data(core, 1).GroupIndex = 1;
  // Sizes 11, 12 and 13 mark each data set, so a section applied to the wrong one can be
  // recognised.
  for (int i = 0; i < 3; ++i) Data(core, i).Draw.PointDraw.PointSize = 11 + i;
  core.View.SetWindowSize(640, 480, true);
  core.RebuildGroupMembers();
}

TEST_F(BinaryGraphFilesTest, SettingsFilesRoundTripByteForByte) {
  CGraphDrawCore a;
  ThreeInTwoGroups(a);
  std::vector<int> members;
  a.Groups.GetAllMembers(members);
  // Group 0 holds data sets 0 and 2, group 1 holds 1. Because this differs from index order, a
  // reader that mixes up the two orders gives data sets 1 and 2 each other's PointSize.
  ASSERT_EQ(members, (std::vector<int>{0, 2, 1}));
  for (const int index : {-1, 2}) {
    SCOPED_TRACE(index);
    const std::string path = dir.File("s.MirvexSetting"), again = dir.File("again.MirvexSetting");
    ASSERT_TRUE(a.SaveSettingFile(index, path, &messages));
    CGraphDrawCore b;
    ThreeInTwoGroups(b);
    // Set to a value the files don't contain, so that 11 + i can come only from the file and 3
    // means untouched.
    for (int i = 0; i < 3; ++i) Data(b, i).Draw.PointDraw.PointSize = 3;
    b.BackColor[1] = 0.5;
    ASSERT_TRUE(b.LoadSettingFile(index, path, &messages));
    // Each section returned to its own data set (only the one for index 2).
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Data(b, i).Draw.PointDraw.PointSize, index < 0 || i == index ? 11 + i : 3) << i;
    // 1.0 is the first graph's unchanged value. It comes back for index 2 as well, so a one-data
    // file also carries the graph-wide settings.
    EXPECT_EQ(b.BackColor[1], 1.0);
    ASSERT_TRUE(b.SaveSettingFile(index, again, &messages));
    EXPECT_TRUE(ReadBytes(again) == ReadBytes(path)) << FirstDifference(ReadBytes(again), ReadBytes(path));
  }
  // A one-data file applied with -1 gives every data set the stored look.
  ASSERT_TRUE(a.SaveSettingFile(0, dir.File("one.MirvexSetting")));
  CGraphDrawCore c;
  ThreeInTwoGroups(c);
  ASSERT_TRUE(c.LoadSettingFile(-1, dir.File("one.MirvexSetting"), &messages));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Data(c, i).Draw.PointDraw.PointSize, 11);
  // Only the look is shared out: names and group membership stay with each data set, though the
  // file was saved from data set 0.
  EXPECT_EQ(Data(c, 1).GetName(), Data(a, 1).GetName());
  EXPECT_EQ(Data(c, 1).GroupIndex, 1);
  // Only the graph-wide settings: the data sets keep theirs.
  CGraphDrawCore d;
  ThreeInTwoGroups(d);
  for (int i = 0; i < 3; ++i) Data(d, i).Draw.PointDraw.PointSize = 3;
  d.BackColor[1] = 0.5;
  BinaryContainerFile file;
  file.FilePath = dir.File("s.MirvexSetting");
  // Calls the reader of the graph-wide part directly, without the graph's own LoadSettingFile, to
  // check that it leaves the sections of the data sets alone.
  ASSERT_TRUE(ReadBinaryDrawSettingFile(file, d));
  EXPECT_EQ(Data(d, 0).Draw.PointDraw.PointSize, 3);
  EXPECT_EQ(d.BackColor[1], 1.0);
}

// On an empty graph an all-data file loads the files it names, from where
// they were or, when that folder is gone, from beside the settings file.
TEST_F(BinaryGraphFilesTest, SettingsFileOnAnEmptyGraphLoadsItsDataFiles) {
  namespace fs = std::filesystem;
  const std::string gone = dir.File("gone");
  fs::create_directory(gone);
  // Works on copies, because the files are moved and deleted below and the fixtures must stay as
  // they are.
  for (const char* f : {"ft1_header.csv", "ft3_grid.csv"}) fs::copy_file(DataPath(std::string("csv/") + f), gone + "/" + f);
  CGraphDrawCore a;
  Load(a, gone + "/ft1_header.csv");
  Load(a, gone + "/ft3_grid.csv");
  // This file stays where it is, so one load covers both ways of finding data: by the stored path
  // and beside the settings file.
  Load(a, DataPath("stl/cube_ascii.stl"));
  Data(a, 1).Draw.PointDraw.PointSize = 9;
  const std::string path = dir.File("all.MirvexSetting");
  ASSERT_TRUE(a.SaveSettingFile(-1, path, &messages));
  for (const char* f : {"ft1_header.csv", "ft3_grid.csv"}) fs::rename(gone + "/" + f, dir.File(f));
  // fs::remove deletes a folder only when it is empty, so both files have to be moved out first.
  fs::remove(gone);
  CGraphDrawCore b;
  ASSERT_TRUE(b.LoadSettingFile(-1, path, &messages)) << (messages.empty() ? "" : messages[0]);
  ASSERT_EQ(b.GetDataCount(), 3);
  EXPECT_EQ(Data(b, 0).GetFilePath(), dir.File("ft1_header.csv"));
  // 9 was set on index 1 before saving; it shows that the reloaded files get their settings and
  // not only their data.
  EXPECT_EQ(Data(b, 1).Draw.PointDraw.PointSize, 9);
  // A named file found nowhere leaves out its data set alone, saying which;
  // the others load and get their own settings.
  fs::remove(dir.File("ft3_grid.csv"));
  CGraphDrawCore c;
  messages.clear();
  EXPECT_TRUE(c.LoadSettingFile(-1, path, &messages));
  ASSERT_EQ(c.GetDataCount(), 2);
  EXPECT_EQ(Data(c, 0).GetFilePath(), dir.File("ft1_header.csv"));
  // The data set after the missing one moves up from index 2 to 1.
  EXPECT_EQ(Data(c, 1).GetFilePath(), DataPath("stl/cube_ascii.stl"));
  // The 9 belonged to the missing file. Settings handed out by position after the gap would land
  // here.
  EXPECT_NE(Data(c, 1).Draw.PointDraw.PointSize, 9);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("ft3_grid.csv"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find(": 2"), std::string::npos) << messages[0];
}

// A one-data settings file applies its legend section to the legend of the
// data set's group, as the text reader does, not to the first legend.
TEST_F(BinaryGraphFilesTest, OneDataFileAppliesItsLegendToTheDataSetsGroupLegend) {
  CGraphDrawCore a;
  ThreeInTwoGroups(a);
  CreateContourLegends(a.Legends, 2);
  a.Legends.Legends[1].Groups = {1};
  // 37 marks the legend of group 1, so it can be told from the first legend after loading.
  a.Legends.Legends[1].Scale.SetColorCount(37);
  a.RebuildGroupMembers();
  const std::string path = dir.File("one.MirvexSetting");
  ASSERT_TRUE(a.SaveSettingFile(1, path, &messages));
  CGraphDrawCore b;
  ThreeInTwoGroups(b);
  ASSERT_TRUE(b.LoadSettingFile(1, path, &messages));
  // The second graph had only its first legend; loading creates the others before the section can
  // be applied to legend 1.
  ASSERT_EQ(b.Legends.GetCount(), a.Legends.GetCount());
  EXPECT_EQ(b.Groups.Entries[1].LegendIndex, 1);
  EXPECT_EQ(b.Legends.Legends[1].Scale.ColorCount, 37);
  // The first legend must keep its colour count, which is where a reader that ignores the group
  // would have put the 37.
  EXPECT_EQ(b.Legends.Legends[0].Scale.ColorCount, a.Legends.Legends[0].Scale.ColorCount);
}

TEST_F(BinaryGraphFilesTest, SettingsFileVersionsAndFailures) {
  // The explicit length is needed: built from the pointer alone, the string would end at the zero
  // byte. 21 letters, the zero and three spaces fill the 25 bytes.
  const std::string magic = std::string("Mirvex Setting Binary\0   ", 25);
  const std::string body = Compressed(Str("File Begin") + Str("DrawSetting Begin") + Int(2) + Str("[Window]\n") +
                                      Str("BackColor=0.250000 0.250000 0.250000\n") + Str("File End"));
  // Version 4 puts five integers between the version and the compressed body; versions 0 and 3
  // start the body at once. The last case stops after the first of the five, so the header itself
  // is incomplete.
  const struct {
    const char* Name;
    std::string Bytes;
    bool Ok;
    const char* Reason;
  } cases[] = {
      {"version 3: no header extension", magic + Int(3) + body, true, ""},
      {"version 0", magic + Int(0) + body, true, ""},
      {"version 4 header", magic + Int(4) + Int(-1) + Int(1) + Int(1) + Int(0) + Int(0) + body, true, ""},
      {"version 5", magic + Int(5) + body, false, "version 5"},
      {"version -1", magic + Int(-1) + body, false, "version -1"},
      {"version 4 cut in its header", magic + Int(4) + Int(-1), false, "ends inside"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir.File("v.MirvexSetting");
    WriteBytes(path, c.Bytes);
    CGraphDrawCore core;
    Load(core, DataPath("csv/ft1_header.csv"));
    const std::string before = GraphSnapshot(core);
    messages.clear();
    EXPECT_EQ(core.LoadSettingFile(0, path, &messages), c.Ok);
    if (c.Ok) {
      // 0.25 is exact in binary, so the value parsed from the text line can be compared without a
      // tolerance.
      EXPECT_EQ(core.BackColor[0], 0.25);
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find(c.Reason), std::string::npos) << messages[0];
      EXPECT_EQ(GraphSnapshot(core), before);
    }
  }
}

// A failed save says why and never replaces a good file.
TEST_F(BinaryGraphFilesTest, FailedSavesSayWhyAndKeepTheOldFile) {
  CGraphDrawCore a;
  Load(a, DataPath("csv/ft1_header.csv"));
  const std::string path = dir.File("keep.MirvexSetting");
  WriteBytes(path, "good");
  messages.clear();
  // The graph has one data set, so index 4 doesn't exist. The message counts from one, hence "data
  // set 5".
  EXPECT_FALSE(a.SaveSettingFile(4, path, &messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Can't save keep.MirvexSetting: there is no data set 5.");
  EXPECT_EQ(ReadBytes(path), "good");
  messages.clear();
  EXPECT_FALSE(a.SaveGraphFile(dir.File("missing/x.mirvex"), true, &messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Can't save x.mirvex: No such file or directory.");
  // A failed save must not make its path the current document, or a later save would go to a file
  // that was never written.
  EXPECT_TRUE(a.DocumentPath.empty());
  EXPECT_FALSE(a.SaveSettingFile(-1, "", &messages));
}

// On a full disk every save, binary or text, gives the system's reason and
// keeps the older file as it was, with no temporary file left.
TEST_F(BinaryGraphFilesTest, SavesOnAFullDiskGiveTheSystemsReason) {
  namespace fs = std::filesystem;
  mirvex::test::FullFileSystem disk;
  // The small file system has to be mounted, which not every machine allows; then the test is
  // skipped with the reason.
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  CGraphDrawCore core;
  Load(core, DataPath("csv/ft2_grid.csv"));
  // A graph file (binary or text) when Data is -2, else the settings of
  // data set Data (-1: all of them) in the form of the extension.
  struct Case {
    const char* Name;
    int Data;
  };
  const Case cases[] = {{"doc.mirvex", -2}, {"doc.txt", -2}, {"all.MirvexSetting", -1}, {"one.MirvexSetting", 0},
                        {"all.txt", -1}};
  // The older files must be written before the disk is filled, as there is no room for them
  // afterwards.
  for (const Case& c : cases) WriteBytes(disk.File(c.Name), std::string("older ") + c.Name);
  disk.Fill();
  for (const Case& c : cases) {
    messages.clear();
    const std::string path = disk.File(c.Name);
    // Among the graph files the extension picks the form here: doc.mirvex is saved as binary,
    // doc.txt as text. Settings saves don't use this flag.
    const bool binary = GetLowerExtension(path) == ".mirvex";
    EXPECT_FALSE(c.Data == -2 ? core.SaveGraphFile(path, binary, &messages)
                              : core.SaveSettingFile(c.Data, path, &messages))
        << c.Name;
    // Comparing the whole vector also checks that there is one message and no more.
    EXPECT_EQ(messages, std::vector<std::string>{std::string("Can't save ") + c.Name + ": No space left on device."});
    EXPECT_EQ(ReadBytes(disk.File(c.Name)), std::string("older ") + c.Name);
  }
  size_t entries = 0;
  // Adds 1 for each entry except the file that fills the disk, so a temporary file left behind
  // makes the count larger than the number of cases.
  for (const auto& entry : fs::directory_iterator(disk.Path())) entries += entry.path().filename() != ".filler";
  EXPECT_EQ(entries, std::size(cases));
}

TEST_F(BinaryGraphFilesTest, ProbeSavesAndOpensBothBinaryFiles) {
  // The probe is a separate program whose path is set at build time, so these checks go through
  // its command line and exit status and not through the classes.
  const std::string probe = MIRVEX_PROBE;
  const std::string document = dir.File("p.mirvex"), settings = dir.File("p.MirvexSetting");
  int status = -1;
  // --binary is needed because a document with this extension can also be text.
  std::string out = RunCommand(probe + " --save '" + document + "' --binary '" + DataPath("csv/ft3_grid.csv") + "'", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(ReadBytes(document).substr(0, 13), "Mirvex Binary");
  out = RunCommand(probe + " '" + document + "'", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("data_sets: 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("status: ok\n"), std::string::npos) << out;
  // No --binary here: for a settings file the extension already selects the binary form.
  out = RunCommand(probe + " --save '" + settings + "' '" + DataPath("csv/ft3_grid.csv") + "'", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(ReadBytes(settings).substr(0, 21), "Mirvex Setting Binary");
  out = RunCommand(probe + " --settings '" + settings + "' '" + DataPath("csv/ft3_grid.csv") + "'", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("settings: ok\n"), std::string::npos) << out;
  // 60 bytes reach past the name, the version and the five header integers, 25 + 4 + 20 = 49, so
  // the cut falls inside the compressed body.
  WriteBytes(settings, ReadBytes(settings).substr(0, 60));
  out = RunCommand(probe + " --settings '" + settings + "' '" + DataPath("csv/ft3_grid.csv") + "'", status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("message: Can't read p.MirvexSetting: the file is cut short"), std::string::npos) << out;
}

// The fuzzing corpus of the binary files: each reads or says why and
// changes nothing; what is read saves again and that reads back.
TEST_F(BinaryGraphFilesTest, FuzzCorpusReadsOrSaysWhy) {
  namespace fs = std::filesystem;
  std::vector<fs::path> inputs;
  for (const auto& file : fs::directory_iterator(DataPath("fuzz/binary"))) inputs.push_back(file.path());
  // Directory order is unspecified; sorting makes every run take the inputs in the same order.
  std::sort(inputs.begin(), inputs.end());
  // Without a minimum, an empty corpus folder would let the test pass with nothing read.
  ASSERT_GE(inputs.size(), 4u);
  int read = 0;
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.string());
    const std::string bytes = ReadBytes(input.string());
    // The kind is told from the first bytes, whatever the input is called, and the copy gets the
    // extension that belongs to it.
    const bool isSettings = bytes.rfind("Mirvex Setting Binary", 0) == 0;
    const std::string path = dir.File(isSettings ? "input.MirvexSetting" : "input.mirvex");
    WriteBytes(path, bytes);
    CGraphDrawCore core;
    core.SetLanguage(mirvex::Language::English);
    // A settings file is tried on a graph with data, since on an empty one it would look for the
    // data files it names.
    if (isSettings) Load(core, DataPath("csv/ft1_header.csv"));
    const std::string before = GraphSnapshot(core);
    messages.clear();
    const bool ok = isSettings ? core.LoadSettingFile(-1, path, &messages) : core.LoadDataFile(path, &messages, false);
    if (!ok) {
      EXPECT_FALSE(messages.empty());
      EXPECT_EQ(GraphSnapshot(core), before);
      continue;
    }
    ++read;
    // A graph without data refuses to overwrite a file.
    if (!isSettings && core.GetDataCount() == 0) continue;
    const std::string again = dir.File(isSettings ? "again.MirvexSetting" : "again.mirvex");
    ASSERT_TRUE(isSettings ? core.SaveSettingFile(-1, again, &messages) : core.SaveGraphFile(again, true, &messages));
    CGraphDrawCore back;
    if (isSettings) Load(back, DataPath("csv/ft1_header.csv"));
    EXPECT_TRUE(isSettings ? back.LoadSettingFile(-1, again, &messages) : back.LoadDataFile(again, &messages, false));
  }
  // A reader that refused everything would satisfy the checks in the loop; this demands that some
  // inputs are really read.
  EXPECT_GE(read, 2);
}

}  // namespace

namespace {

// The legend's tolerance band comes back as saved, whether a graph never
// drawn saved 0 .. 0 or the user set one, from the binary document and both
// settings files as from the text document; python's struct and zlib read
// it from the binary files. A binary document reopened and saved as text
// gives the text document of the same graph.
TEST_F(BinaryGraphFilesTest, ToleranceBandsComeBackAsSaved) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "/usr/bin/python3 is needed";
  const std::string decoder = "/usr/bin/python3 '" + DataPath("binary/decode_binary.py") + "' ";
  // `text` is the form in which the decoder prints the two numbers. The first case is the band of
  // a graph never drawn, where both ends are 0 and must stay so.
  const struct {
    int type;
    double low, high;
    const char* text[2];
  } cases[] = {{0, 0.0, 0.0, {"0", "0"}}, {3, 5.0, 7.5, {"5", "7.5"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    CGraphDrawCore a;
    Load(a, DataPath("csv/ft3_grid.csv"));
    ContourScale& scale = a.Legends.Legends[0].Scale;
    scale.ContourType = c.type;
    scale.ContourToleranceMin = c.low;
    scale.ContourToleranceMax = c.high;
    const std::string text = dir.File("band.mirvex"), binary = dir.File("band_binary.mirvex");
    ASSERT_TRUE(a.SaveGraphFile(text, false, &messages));
    // Kept in memory because the same path is written again below by the reopened graph, whose
    // bytes are compared with these.
    const std::string textBytes = ReadBytes(text);
    ASSERT_TRUE(a.SaveGraphFile(binary, true, &messages));
    const std::string settings[2] = {dir.File("band.MirvexSetting"), dir.File("band.txt")};
    for (const std::string& s : settings) ASSERT_TRUE(a.SaveSettingFile(-1, s, &messages));
    // Only the binary document and the binary settings file; the decoder doesn't read the text
    // forms.
    for (const std::string& f : {binary, settings[0]}) {
      int status = -1;
      const std::string out = RunCommand(decoder + "'" + f + "' ContourToleranceMin ContourToleranceMax", status);
      ASSERT_EQ(status, 0) << out;
      // The graph has one legend, so exactly one line for each of the two keys is expected.
      EXPECT_EQ(Lines(out, "value ContourSetting "),
                (std::vector<std::string>{std::string("value ContourSetting ContourToleranceMin ") + c.text[0],
                                          std::string("value ContourSetting ContourToleranceMax ") + c.text[1]}))
          << f;
    }
    auto expectBand = [&](CGraphDrawCore& core, const std::string& what) {
      EXPECT_EQ(core.Legends.Legends[0].Scale.ContourToleranceMin, c.low) << what;
      EXPECT_EQ(core.Legends.Legends[0].Scale.ContourToleranceMax, c.high) << what;
    };
    CGraphDrawCore b;
    Load(b, binary);
    expectBand(b, "binary document");
    ASSERT_TRUE(b.SaveGraphFile(text, false, &messages));
    EXPECT_TRUE(ReadBytes(text) == textBytes) << FirstDifference(ReadBytes(text), textBytes);
    for (const std::string& s : settings) {
      // Must be read before the save below overwrites the file with what the second graph writes.
      const std::string first = ReadBytes(s);
      CGraphDrawCore d;
      Load(d, DataPath("csv/ft3_grid.csv"));
      ASSERT_TRUE(d.LoadSettingFile(-1, s, &messages)) << s;
      expectBand(d, s);
      ASSERT_TRUE(d.SaveSettingFile(-1, s, &messages));
      EXPECT_TRUE(ReadBytes(s) == first) << s << ": " << FirstDifference(ReadBytes(s), first);
    }
  }
}

// Every table kind, followed by a mesh with values: each own file its graph
// saves (both forms of the document and of the settings file) opens and
// saves again to the same bytes.
TEST_F(BinaryGraphFilesTest, EveryTableKindReachesAFixpointInEveryForm) {
  const char* const fixtures[] = {
      "csv/ft1_header.csv",    "csv/ft1_noheader.csv",  "csv/ft4_steps.csv",     "csv/ft2_grid.csv",
      "csv/ft2_parts.csv",     "csv/ft3_grid.csv",      "csv/ft5_vectors.csv",   "csv/ft6_vectors.csv",
      "csv/ft23_grid.csv",     "csv/ft24_ellipses.csv", "csv/ft32_segments.csv", "csv/ft33_segments.csv",
      "csv/ft52_colours.csv",  "csv/ft53_labels.csv",   "csv/ft102_header.csv",  "csv/ft103_noheader.csv",
      "csv/ft112_planes.csv",  "csv/ft113_planes.csv",  "csv/ft200_arrays.csv",  "csv/ft200_mesh.csv",
      "csv/ft201_numbered.csv", "csv/ft210_elements.csv", "las/v12_f2.las",      "xyz/named_tabs.xyz",
  };
  // The two documents share a file name, and so each overwrites the one before; the flag passed to
  // the save decides the form, not the name.
  const struct {
    const char* name;
    bool binary, document;
  } forms[] = {{"g.mirvex", false, true}, {"g.mirvex", true, true}, {"s.txt", false, false},
               {"s.MirvexSetting", true, false}};
  for (const char* fixture : fixtures) {
    for (const auto& form : forms) {
      SCOPED_TRACE(std::string(fixture) + " " + form.name + (form.binary ? " binary" : ""));
      auto fill = [&](CGraphDrawCore& core) {
        Load(core, DataPath(fixture));
        // The second data set follows the fixture in the file, so a reader that takes too much or
        // too little of the first goes wrong at the second.
        Load(core, DataPath("csv/ft200_arrays.csv"));
      };
      auto save = [&](CGraphDrawCore& core, const std::string& path) {
        messages.clear();
        const bool ok =
            form.document ? core.SaveGraphFile(path, form.binary, &messages) : core.SaveSettingFile(-1, path, &messages);
        EXPECT_TRUE(ok) << (messages.empty() ? "" : messages[0]);
      };
      CGraphDrawCore a;
      fill(a);
      const std::string path = dir.File(form.name);
      save(a, path);
      const std::string first = ReadBytes(path);
      CGraphDrawCore b;
      if (form.document) {
        Load(b, path);
      } else {
        // A settings file holds no table data, so the second graph needs the same data sets before
        // the settings are applied; a document brings its own.
        fill(b);
        ASSERT_TRUE(b.LoadSettingFile(-1, path, &messages)) << (messages.empty() ? "" : messages.back());
      }
      save(b, path);
      EXPECT_TRUE(ReadBytes(path) == first) << FirstDifference(ReadBytes(path), first);
    }
  }
}

}  // namespace

// Arrays of no components claiming 2^31 - 1 rows each hold nothing: the
// document reads at once, its arrays empty, and saves and reads back.
TEST_F(BinaryGraphFilesTest, ZeroComponentArraysCostNothing) {
  std::string arrays;
  // Each array claims 0x7fffffff rows of zero components. That product is zero bytes, so comparing
  // the claimed size with what is left of the file can't refuse it.
  for (int i = 0; i < 10; ++i) arrays += Str("a") + Int(0x7fffffff) + Int(0) + Int(0);
  const std::string body = Str("File Begin") + Str("ShapeData Begin") + Str("GeometryTable Begin") + Str("Mesh") +
                           Int(0) + Int(10) + Int(1) + Int(0) + Int(0) + Int(0) + Int(0) + Int(0) + Int(0) + Int(0) +
                           Int(10) + Int(0) + std::string(24 + 24, '\0') + arrays + Int(0) +
                           Str("GeometryTable End") + Str("ShapeData End") + Str("File End");
  const std::string path = dir.File("zero.mirvex");
  WriteBytes(path, std::string("Mirvex Binary") + std::string(1, '\0') + std::string(11, ' ') + Int(5) +
                       Compressed(body));
  // Makes sure that the file really is tiny, so any large growth measured below comes from the
  // claimed counts.
  ASSERT_LT(ReadBytes(path).size(), 300u);
  // The peak only ever rises, so it is reset first and its value taken as the base; otherwise an
  // earlier test's peak would hide the growth.
  mirvex::ResetPeakMemory();
  const double before = mirvex::PeakMemoryMiB();
  CGraphDrawCore core;
  Load(core, path);
  ASSERT_EQ(core.GetDataCount(), 1);
  ASSERT_EQ(Data(core, 0).Model.Entities.Count(), 1);
  const ModelData& m = (*Data(core, 0).Model.Entities.begin())->Model;
  ASSERT_EQ(m.DataArrays.Count(), 10);
  for (const DataArray& a : m.DataArrays.Items) {
    // The claimed row count must not survive either, as code that loops up to ValueCount would run
    // over an empty array.
    EXPECT_EQ(a.ValueCount, 0);
    EXPECT_TRUE(a.Values.empty());
  }
  // At one 8-byte double a row, a single array would need about 16 GiB, far beyond this bound.
  EXPECT_LT(mirvex::PeakMemoryMiB() - before, 64.0 * mirvex::test::kMemoryGrowthFactor);
  CGraphDrawCore back;
  Load(back, Save(core, "again.mirvex"));
  EXPECT_EQ((*Data(back, 0).Model.Entities.begin())->Model.DataArrays.Count(), 10);
}

// More legend sections or blocks than the 1,024 legends a file may make
// refuse the binary settings file, the binary and the text document before
// any legend is made; 1,024 read.
TEST_F(BinaryGraphFilesTest, LegendsPastTheLimitRefuseEveryForm) {
  CGraphDrawCore a;
  Load(a, DataPath("csv/ft1_header.csv"));
  const std::string textDocument = Save(a, "text.mirvex");
  // Overwrites the binary document just saved under the same path with the text form.
  ASSERT_TRUE(a.SaveGraphFile(textDocument, false));
  const std::string text = ReadBytes(textDocument);
  // The saved document holds its one legend's block.
  ASSERT_EQ(Lines(text, "#ContourSetting").size(), 1u);
  for (const int n : {CSettingTextReader::kMaxLegends, CSettingTextReader::kMaxLegends + 1}) {
    std::string sections, blocks;
    for (int i = 0; i < n; ++i) {
      sections += Str("ContourSetting Begin") + Int(1) + Str("[ContourDraw]\n") + Str("ContourSetting End");
      // The text document already has one block, so one fewer is appended: n = 1,024 adds 1,023
      // and ends at exactly the limit.
      if (i > 0) blocks += "#ContourSetting\n[ContourDraw]\n";
    }
    // The zero byte comes from a counted constructor, since a string literal would end at it. Zero
    // and eleven spaces pad the 13 letters to 25 bytes.
    const std::string field = std::string(1, '\0') + std::string(11, ' ');
    const struct {
      const char* Name;
      std::string Bytes;
      bool Settings;
    } cases[] = {
        {"binary settings file",
         "Mirvex Setting Binary" + std::string(1, '\0') + "   " + Int(3) +
             Compressed(Str("File Begin") + sections + Str("File End")),
         true},
        {"binary document", "Mirvex Binary" + field + Int(5) + Compressed(Str("File Begin") + sections + Str("File End")),
         false},
        {"text document", text + blocks, false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + " of " + std::to_string(n));
      CGraphDrawCore core;
      core.SetLanguage(mirvex::Language::English);
      Load(core, DataPath("csv/ft1_header.csv"));
      const std::string before = GraphSnapshot(core);
      const std::string path = dir.File(c.Settings ? "many.MirvexSetting" : "many.mirvex");
      WriteBytes(path, c.Bytes);
      messages.clear();
      const bool ok = c.Settings ? core.LoadSettingFile(-1, path, &messages) : core.LoadDataFile(path, &messages, true);
      // Holds for both sizes: a refused file must not leave extra legends behind.
      EXPECT_LE(core.Legends.GetCount(), CSettingTextReader::kMaxLegends);
      if (n <= CSettingTextReader::kMaxLegends) {
        EXPECT_TRUE(ok) << (messages.empty() ? "" : messages[0]);
        continue;
      }
      EXPECT_FALSE(ok);
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find("more than 1024 legends"), std::string::npos) << messages[0];
      // Refusal comes before any change, even though the document was opened to replace the graph.
      EXPECT_EQ(GraphSnapshot(core), before);
    }
  }
}

namespace {

// A settings section of the binary containers: its lines, one string each.
std::string SettingSection(const std::string& name, const std::vector<std::string>& lines) {
  // Writes the number of lines before the lines themselves. That count is what the reader goes by,
  // so it has to match the strings that follow.
  std::string s = Str(name + " Begin") + Int(static_cast<int32_t>(lines.size()));
  for (const std::string& line : lines) s += Str(line);
  return s + Str(name + " End");
}

// `n` copies of `section` (its lines end with '\n').
std::vector<std::string> Repeated(size_t n, const std::vector<std::string>& section) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < n; ++i) lines.insert(lines.end(), section.begin(), section.end());
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  // Adds no separator: the lines bring their own newlines.
  for (const std::string& line : lines) text += line;
  return text;
}

}  // namespace

// Files of the sizes hostile files carry, each small on disk: 1,000 section
// lines of 100,000 cut positions each, 100,000 memos, 22,500 selected points
// and, in the texts, 8,800 section lines and 26,756 memos. Each form refuses
// them with the limit in its message, before any is built: the graph stays
// as it was and the peak memory grows by far less than what they would build.
TEST_F(BinaryGraphFilesTest, SectionLinesMemosAndSelectionsPastTheLimitsAreRefusedCheaply) {
  const std::string xyz = dir.File("points.xyz");
  {
    std::string text;
    // Integer division makes a grid of 50 columns and 60 rows, 3,000 distinct points.
    for (int i = 0; i < 3000; ++i) text += std::to_string(i % 50) + " " + std::to_string(i / 50) + " 0\n";
    WriteBytes(xyz, text);
  }
  CGraphDrawCore a;
  Load(a, xyz);
  ASSERT_TRUE(a.SaveGraphFile(dir.File("text.mirvex"), false));
  const std::string text = ReadBytes(dir.File("text.mirvex"));
  // The lines just after the line of a block the document holds.
  auto into = [&](const char* block, const std::string& lines) {
    // If the block is missing, the first search gives npos and so does the second; the expectation
    // then fails and the text comes back unchanged.
    const size_t at = text.find('\n', text.find(block));
    EXPECT_NE(at, std::string::npos) << block;
    return at == std::string::npos ? text : text.substr(0, at + 1) + lines + text.substr(at + 1);
  };

  // From 0 to 1 in steps of 1e-5 is about 100,000 cuts, so 1,000 such blocks would ask for some
  // 100 million positions from a few short lines each.
  const std::vector<std::string> section = {"[SectionLine]\n", "PositionMin=0\n", "PositionMax=1\n",
                                            "PositionStep=1e-5\n"};
  const std::vector<std::string> memo = {"[MemoData]\n", "TextLine1=memo\n"};
  std::vector<std::string> markers = {"[SelectData]\n"};
  // The point numbers run past the 3,000 points loaded. The message expected is still the one
  // about the count, so the limit has to be checked first.
  for (int i = 0; i < 22500; ++i) markers.push_back("MarkerData=0 " + std::to_string(i) + " 0 0.5 0.5\n");
  const std::string field = std::string(1, '\0') + std::string(11, ' ');
  auto binarySettings = [](const std::string& body) {
    return "Mirvex Setting Binary" + std::string(1, '\0') + "   " + Int(3) +
           Compressed(Str("File Begin") + body + Str("File End"));
  };
  auto binaryDocument = [&](const std::string& body) {
    return "Mirvex Binary" + field + Int(5) + Compressed(Str("File Begin") + body + Str("File End"));
  };
  // `Settings` chooses the loader and `Said` is the limit expected in the message. The inputs
  // shrink well under compression or are short as text, which keeps each below 1 MiB.
  const struct {
    const char* Name;
    std::string Bytes;
    bool Settings;
    const char* Said;
  } cases[] = {
      {"binary settings, 1,000 section lines", binarySettings(SettingSection("SectionSetting", Repeated(1000, section))),
       true, "more than 256 section lines"},
      {"binary settings, 100,000 memos", binarySettings(SettingSection("DrawSetting", Repeated(100000, {"[MemoData]\n"}))),
       true, "more than 1024 memos"},
      {"text settings, 8,800 section lines", "#SectionSetting\n" + Joined(Repeated(8800, section)), true,
       "more than 256 section lines"},
      {"text settings, 26,756 memos", "#DrawSetting\n" + Joined(Repeated(26756, memo)), true, "more than 1024 memos"},
      {"binary document, 1,000 section lines", binaryDocument(SettingSection("SectionSetting", Repeated(1000, section))),
       false, "more than 256 section lines"},
      {"binary document, 100,000 memos", binaryDocument(SettingSection("DrawSetting", Repeated(100000, memo))), false,
       "more than 1024 memos"},
      {"binary document, 22,500 selected points", binaryDocument(SettingSection("SelectData", markers)), false,
       "selects more than 1024 points"},
      {"text document, 5,800 section lines", into("#SectionSetting", Joined(Repeated(5800, section))), false,
       "more than 256 section lines"},
      {"text document, 26,756 memos", into("#DrawSetting", Joined(Repeated(26756, memo))), false,
       "more than 1024 memos"},
      {"text document, 22,500 selected points", text + "#SelectData\n" + Joined(markers), false,
       "selects more than 1024 points"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    CGraphDrawCore core;
    Load(core, xyz);
    const std::string before = GraphSnapshot(core);
    // The text cases get the same extensions as the binary ones, so the form has to be recognised
    // from the contents.
    const std::string path = dir.File(c.Settings ? "many.MirvexSetting" : "many.mirvex");
    WriteBytes(path, c.Bytes);
    EXPECT_LT(c.Bytes.size(), 1u << 20);
    messages.clear();
    const double peak = mirvex::PeakMemoryMiB();
    // Documents are opened with replace, so the comparison below also proves that the old graph
    // was not cleared before the refusal.
    const bool ok = c.Settings ? core.LoadSettingFile(-1, path, &messages) : core.LoadDataFile(path, &messages, true);
    // The lines are read; nothing they name is built.
    EXPECT_LT(mirvex::PeakMemoryMiB() - peak, 64.0 * mirvex::test::kMemoryGrowthFactor);
    EXPECT_FALSE(ok);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(c.Said), std::string::npos) << messages[0];
    EXPECT_EQ(GraphSnapshot(core), before);
    EXPECT_TRUE(core.SectionLines.Lines.empty());
    EXPECT_TRUE(core.Memos.Memos.empty());
    EXPECT_TRUE(core.SelectPoints[0].Empty());
  }
}

// At each limit every form that carries the kind reads it whole; one more
// is refused. Section lines and memos travel in all four forms, selected
// points in the two documents.
TEST_F(BinaryGraphFilesTest, SectionLinesMemosAndSelectionsAtTheLimitsRead) {
  const std::string xyz = dir.File("points.xyz");
  {
    std::string text;
    // 2,000 points, the last of them with index 1999, which the marker added by hand below uses.
    for (int i = 0; i < 2000; ++i) text += std::to_string(i % 50) + " " + std::to_string(i / 50) + " 0\n";
    WriteBytes(xyz, text);
  }
  enum Kind { kSections, kMemos, kSelected };
  const struct {
    Kind What;
    size_t Limit;
    const char* Said;
  } kinds[] = {{kSections, 256, "more than 256 section lines"},
               {kMemos, 1024, "more than 1024 memos"},
               {kSelected, 1024, "selects more than 1024 points"}};
  for (const auto& k : kinds) {
    // Runs each kind exactly at its limit and one past it, so an off-by-one in the comparison
    // fails one of the two.
    for (const size_t n : {k.Limit, k.Limit + 1}) {
      SCOPED_TRACE(std::string(k.Said) + ", " + std::to_string(n));
      CGraphDrawCore a;
      Load(a, xyz);
      if (k.What == kSections) {
        a.SectionLines.Lines.resize(n);
        // resize doesn't go through the class, so its group index must be brought up to date
        // before saving.
        a.SectionLines.RebuildGroupIndex();
      } else if (k.What == kMemos) {
        a.Memos.Memos.resize(n);
      } else {
        // The program picks no more than the limit; the file one past it is
        // the text document with one more marker line.
        const size_t made = std::min(n, k.Limit);
        for (size_t i = 0; i < made; ++i) ASSERT_TRUE(a.OnPointPicked(0, 0, static_cast<int>(i), false));
        if (n > made) {
          // With 1,024 points selected the next pick must be refused, so no graph can save a
          // document that it would not read back.
          EXPECT_FALSE(a.OnPointPicked(0, 0, static_cast<int>(made), false));
        }
      }
      auto count = [&](const CGraphDrawCore& core) {
        return k.What == kSections ? core.SectionLines.Lines.size()
               : k.What == kMemos  ? core.Memos.Memos.size()
                                   : core.SelectPoints[0].Records().size();
      };
      // True only for selected points one past the limit, the one combination that picking can't
      // produce and that needs an edited file.
      const bool madeByHand = k.What == kSelected && n > k.Limit;
      ASSERT_EQ(count(a), madeByHand ? k.Limit : n);
      std::vector<std::pair<std::string, bool>> files;  // path, settings file
      ASSERT_TRUE(a.SaveGraphFile(dir.File("doc.mirvex"), true));
      ASSERT_TRUE(a.SaveGraphFile(dir.File("doc.txt.mirvex"), false));
      files = {{dir.File("doc.mirvex"), false}, {dir.File("doc.txt.mirvex"), false}};
      if (madeByHand) {
        std::string text = ReadBytes(dir.File("doc.txt.mirvex"));
        // The line as the text writer puts it for point 0: six decimals and a carriage return
        // before the newline. The search depends on this exact form.
        const std::string marker = "MarkerData=0 0 0 0.500000 0.500000\r\n";
        const size_t at = text.find(marker);
        ASSERT_NE(at, std::string::npos);
        // Points 0 to 1023 are picked, so 1999 is a real point not yet selected; the file now
        // names 1,025 different ones.
        text.insert(at, "MarkerData=0 1999 0 0.500000 0.500000\r\n");
        WriteBytes(dir.File("doc.txt.mirvex"), text);
        // Drops the binary document from the list: it still holds 1,024 points and would load.
        files = {{dir.File("doc.txt.mirvex"), false}};
      }
      // Settings files carry no selection, so for selected points the two documents are the only
      // forms to try.
      if (k.What != kSelected) {
        ASSERT_TRUE(a.SaveSettingFile(-1, dir.File("s.MirvexSetting")));
        ASSERT_TRUE(a.SaveSettingFile(-1, dir.File("s.txt")));
        files.push_back({dir.File("s.MirvexSetting"), true});
        files.push_back({dir.File("s.txt"), true});
      }
      for (const auto& [path, settings] : files) {
        SCOPED_TRACE(path);
        CGraphDrawCore b;
        Load(b, xyz);
        messages.clear();
        const bool ok = settings ? b.LoadSettingFile(-1, path, &messages) : b.LoadDataFile(path, &messages, true);
        if (n <= k.Limit) {
          EXPECT_TRUE(ok) << (messages.empty() ? "" : messages[0]);
          EXPECT_EQ(count(b), n);
        } else {
          EXPECT_FALSE(ok);
          ASSERT_EQ(messages.size(), 1u);
          EXPECT_NE(messages[0].find(k.Said), std::string::npos) << messages[0];
          // The fresh graph had none of this kind, so 0 shows that the file was refused as a whole
          // and not cut down to the limit.
          EXPECT_EQ(count(b), 0u);
        }
      }
    }
  }
}

