// Runs the diagnosis tool of this build on files and reads its report.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "DomeSurface.h"
#include "TestSupport.h"
#include "cad/EntityTessellation.h"
#include "cad/GeometryModel.h"
#include "platform/ImageCodec.h"

using mirvex::test::DataPath;
using mirvex::test::ReadBytes;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

struct ProbeResult {
  int exitCode = -1;
  std::string output;
};

// Runs a shell command and reads what it prints.
ProbeResult RunCommand(const std::string& command) {
  ProbeResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  int status = ::pclose(pipe);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

ProbeResult RunProbe(const std::string& arguments) {
  return RunCommand(std::string(MIRVEX_PROBE) + " " + arguments + " 2>/dev/null");
}

// What tests/data/exports/read_export.py makes of a file.
std::string ReadExport(const std::string& kind, const std::string& path) {
  return RunCommand("/usr/bin/python3 '" + DataPath("exports/read_export.py") + "' " + kind + " '" + path + "'").output;
}

// What python's configparser reads from a settings text: the output of the
// python lines `prints` over the parser `c`.
std::string ReadSettingText(const std::string& path, const std::string& prints) {
  return RunCommand("/usr/bin/python3 -c \"import configparser, sys\n"
                    "c = configparser.ConfigParser(strict=False, interpolation=None)\n"
                    "c.optionxform = str\n"
                    "c.read(sys.argv[1], encoding='utf-8')\n" +
                    prints + "\" '" + path + "'")
      .output;
}

// What tests/data/binary/decode_binary.py reads from a binary file, with the
// values of the keys named.
std::string DecodeBinary(const std::string& path, const std::string& keys) {
  return RunCommand("/usr/bin/python3 '" + DataPath("binary/decode_binary.py") + "' '" + path + "' " + keys).output;
}

TEST(MirvexProbe, ReportsEachFileInOrder) {
  TempDir dir;
  std::string stl = dir.File("part.STL");
  std::string table = dir.File("table.csv");
  WriteBytes(stl, "solid x\nendsolid\n");
  WriteBytes(table, "1,2,3\n");
  ProbeResult r = RunProbe("--language English '" + stl + "' '" + table + "'");
  EXPECT_EQ(r.exitCode, 1);
  // The timing lines vary from run to run: their names are checked, then
  // they are set aside.
  std::string report, line;
  std::vector<std::string> stages, peaks;
  int totals = 0;
  for (size_t at = 0; at < r.output.size();) {
    const size_t end = r.output.find('\n', at);
    line = r.output.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? r.output.size() : end + 1;
    if (line.rfind("stage_ms: ", 0) == 0)
      stages.push_back(line.substr(10, line.find(' ', 10) - 10));
    else if (line.rfind("stage_peak_mib: ", 0) == 0)
      peaks.push_back(line.substr(16, line.find(' ', 16) - 16));
    else if (line.rfind("load_ms: ", 0) == 0 || line.rfind("peak_mib: ", 0) == 0)
      ++totals;
    else
      report += line + "\n";
  }
  EXPECT_EQ(totals, 4);  // both files
  // An opened table leaves its grids, normals and feature edges to the
  // drawing that reads them.
  EXPECT_EQ(stages,
            (std::vector<std::string>{"read", "bounding_boxes", "element_check", "entity_grid", "data_ranges"}));
  EXPECT_EQ(peaks, stages);  // a peak for each stage
  EXPECT_EQ(report,
            "file: " + stl +
                "\nstatus: failed\ndata_kind: 1\nformat_type: 1\npoints: 0\nbbox: 0 0 0 0 0 0\n"
                "message: Can't read part.STL: no facet was found (ASCII \"facet\" and \"vertex\" lines, or binary "
                "facets as many as the header says).\n"
                "file: " +
                table +
                "\nstatus: ok\ndata_kind: 2\nformat_type: 102\npoints: 1\nbbox: 1 2 3 1 2 3\n");
}

// A settings file given with a data file changes the look of the graph.
TEST(MirvexProbe, AppliesASettingsFile) {
  TempDir dir;
  const std::string data = dir.File("points.xyz");
  const std::string settings = dir.File("look.txt");
  WriteBytes(data, "0 0 0\n1 2 3\n");
  WriteBytes(settings, "#GraphData\r\n[GraphDraw]\r\nName=名前\r\n[GraphPoint]\r\nPointType=5\r\nPointSize=9\r\n"
                       "#DrawSetting\r\n[Window]\r\nWindowSize=640 480\r\nBackColor=0 0 0.5\r\n");
  ProbeResult r = RunProbe("--settings '" + settings + "' '" + data + "'");
  EXPECT_EQ(r.exitCode, 0);
  // Names travel with the data file, not with a settings file for all data.
  EXPECT_NE(r.output.find("settings: ok\nname: points.xyz\ndraw_flg: 1\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("point: 5 9\nwindow: 640 480\nback_color: 0 0 0.5\n"), std::string::npos) << r.output;
  WriteBytes(settings, "#DrawSetting\n[Window]\nWindowSize=a b\n");
  EXPECT_EQ(RunProbe("--settings '" + settings + "' '" + data + "'").exitCode, 1);
}

// FIFOs named as any file the program reads are refused at once with a
// reason naming the file (no writer ever opens them: a blocking open would
// wait for ever).
TEST(MirvexProbe, FifosAreRefusedNamingTheFile) {
  TempDir dir;
  for (const char* name : {"pipe.csv", "pipe.stl", "pipe.Mirvex", "pipe.txt", "pipe.dxf", "pipe.png", "pipe.xyz"})
    ASSERT_EQ(mkfifo(dir.File(name).c_str(), 0600), 0) << name;
  const std::string table = dir.File("drawing.csv");
  WriteBytes(table, "FormatType,300\nh\nh\n" + dir.File("pipe.dxf") + "\n");
  const std::string named = dir.File("named.txt");
  WriteBytes(named, "[GraphDraw]\nFileName=" + dir.File("pipe.xyz") + "\n");
  const std::string points = dir.File("points.xyz");
  WriteBytes(points, "0 0 0\n1 2 3\n");
  const std::string scene = dir.File("scene.wrl");
  WriteBytes(scene, "#VRML V2.0 utf8\nShape { appearance Appearance { texture ImageTexture { url \"pipe.png\" } }\n"
                    "geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ]"
                    " texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1 ] } } }\n");
  const struct {
    std::string arguments;
    std::string named;  // the file the reason names
    const char* reason;
  } cases[] = {
      {"'" + dir.File("pipe.csv") + "'", "pipe.csv", "not a regular file"},
      {"'" + dir.File("pipe.stl") + "'", "pipe.stl", "not a regular file"},
      {"'" + dir.File("pipe.Mirvex") + "'", "pipe.Mirvex", "not a regular file"},
      {"--settings '" + dir.File("pipe.txt") + "' '" + points + "'", "pipe.txt", "not a regular file"},
      {"'" + table + "'", "pipe.dxf", "can't be read"},
      {"--settings '" + named + "' --render 32x32 '" + dir.File("out.png") + "'", "pipe.xyz", "not a regular file"},
      {"'" + scene + "'", "pipe.png", "cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    // A hang is cut off: a generous bound on a loaded machine.
    const ProbeResult r = RunCommand("timeout 120 " + std::string(MIRVEX_PROBE) + " --language English " + c.arguments +
                                     " 2>&1");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    const size_t at = r.output.find(c.named);
    EXPECT_NE(at, std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
  }
}

// Colour arrays are reported with the range of their red, green and blue
// components.
TEST(MirvexProbe, ColourArraysWithTheirRange) {
  TempDir dir;
  std::string table = dir.File("colours.csv");
  WriteBytes(table, "FormatType,52\nh\nh\n0,0,0,0.2,0.3,0.4,1\n1,1,1,0.5,0.6,0.25,1\n");
  ProbeResult r = RunProbe("--language English '" + table + "' '" + DataPath("las/v12_f2.las") + "'");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.output.find("\narray: Data 2 0.2 0.6\n"), std::string::npos) << r.output;
  // 16-bit colours of the LAS fixture: green from 0, red up to full.
  EXPECT_NE(r.output.find("\narray: Data 5 0 1\n"), std::string::npos) << r.output;
}

// The blocks of a report without the lines that vary from run to run (times,
// memory) or name the file.
std::vector<std::string> DataBlocks(const std::string& output) {
  std::vector<std::string> blocks;
  for (size_t at = 0; at < output.size();) {
    const size_t end = output.find('\n', at);
    const std::string line = output.substr(at, end - at);
    at = end == std::string::npos ? output.size() : end + 1;
    if (line.rfind("file: ", 0) == 0) blocks.emplace_back();
    else if (!blocks.empty() && line.find("_ms: ") == std::string::npos && line.find("_mib: ") == std::string::npos)
      blocks.back() += line + "\n";
  }
  return blocks;
}

// An own document reports each data set it holds as its file does: the
// round trip through the document, moved with its CAD file to another
// folder, keeps every data set; a CAD file gone fails that data set alone.
TEST(MirvexProbe, DocumentsReportEachDataSetAsItsFileDoes) {
  TempDir dir;
  namespace fs = std::filesystem;
  fs::create_directory(dir.File("work"));
  const std::string drawing = dir.File("work/drawing.jww");
  fs::copy_file(DataPath("jww/drawing.jww"), drawing);
  const std::vector<std::string> files = {DataPath("csv/ft3_grid.csv"), DataPath("csv/ft200_arrays.csv"),
                                          DataPath("dxf/faces.dxf"), drawing};
  std::string arguments, expected;
  std::vector<std::string> fromFiles;
  for (const std::string& f : files) {
    arguments += " '" + f + "'";
    const std::vector<std::string> block = DataBlocks(RunProbe("'" + f + "'").output);
    ASSERT_EQ(block.size(), 1u) << f;
    fromFiles.push_back(block[0]);
  }
  const std::string document = dir.File("work/graph.mirvex");
  ProbeResult saved = RunProbe("--save '" + document + "'" + arguments);
  ASSERT_EQ(saved.exitCode, 0) << saved.output;
  EXPECT_NE(saved.output.find("\nsaved: ok\n"), std::string::npos);
  ProbeResult opened = RunProbe("'" + document + "'");
  EXPECT_EQ(opened.exitCode, 0) << opened.output;
  EXPECT_EQ(DataBlocks(opened.output), fromFiles);

  fs::rename(dir.File("work"), dir.File("moved"));
  opened = RunProbe("'" + dir.File("moved/graph.mirvex") + "'");
  EXPECT_EQ(DataBlocks(opened.output), fromFiles) << opened.output;

  fs::remove(dir.File("moved/drawing.jww"));
  opened = RunProbe("--language English '" + dir.File("moved/graph.mirvex") + "'");
  const std::vector<std::string> blocks = DataBlocks(opened.output);
  ASSERT_EQ(blocks.size(), 3u) << opened.output;
  EXPECT_NE(blocks[0].find("message: Can't read graph.mirvex: the table of data set 4 can't be read.\n"),
            std::string::npos)
      << blocks[0];
  EXPECT_EQ(blocks[1], fromFiles[1]);
  EXPECT_EQ(blocks[2], fromFiles[2]);
}

// Every failed save gives its reason and exits 1; the old file stays.
TEST(MirvexProbe, FailedSavesSayWhy) {
  TempDir dir;
  const std::string good = dir.File("good.mirvex");
  ASSERT_EQ(RunProbe("--save '" + good + "' '" + DataPath("csv/ft3_grid.csv") + "'").exitCode, 0);
  const std::string goodBytes = ReadBytes(good);
  std::filesystem::create_directory(dir.File("work.xyz"));
  const std::string readOnly = dir.File("readonly.xyz");
  WriteBytes(readOnly, "old");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  const std::string lines = DataPath("dxf/curves.dxf"), grid = DataPath("csv/ft3_grid.csv");
  const struct {
    std::string out, input, message;
  } cases[] = {
      {dir.File("work.xyz"), grid, "Can't save work.xyz: Is a directory."},
      // Only what a save command of the program writes.
      {dir.File("graph.vtk"), grid, "Can't save graph.vtk: the program writes no file of this extension"},
      {dir.File("graph"), grid, "Can't save graph: the program writes no file of this extension"},
      {dir.File("no/folder/x.mirvex"), grid, "Can't save x.mirvex: No such file or directory."},
      {readOnly, grid, "Can't save readonly.xyz: Permission denied."},
      // Settings texts and models say the system's reason too.
      {dir.File("no/folder/s.txt"), grid, "Can't save s.txt: No such file or directory."},
      {readOnly + "/s.txt", grid, "Can't save s.txt: Not a directory."},
      {dir.File("no/folder/m.glb"), grid, "Can't save m.glb: No such file or directory."},
      {dir.File("lines.stl"), lines, "Can't save lines.stl: the data holds no triangle or quadrilateral."},
      // The document did not open: the empty graph does not replace it.
      {good, dir.File("missing.csv"), "Can't save good.mirvex: the graph holds no data; the existing file is kept."},
  };
  for (const auto& c : cases) {
    ProbeResult r = RunProbe("--language English --save '" + c.out + "' '" + c.input + "'");
    EXPECT_EQ(r.exitCode, 1) << c.out;
    EXPECT_NE(r.output.find("message: " + c.message), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\nsaved: failed\n"), std::string::npos) << r.output;
  }
  // A full disk: files limited to 1 KiB (the limit's signal ignored, so the
  // write fails with the system's reason).
  for (const char* name : {"full.txt", "full.glb"}) {
    WriteBytes(dir.File(name), "old");
    ProbeResult r = RunCommand("trap '' XFSZ; ulimit -f 2; " + std::string(MIRVEX_PROBE) +
                               " --language English --save '" + dir.File(name) + "' '" + grid + "' 2>/dev/null");
    EXPECT_EQ(r.exitCode, 1) << name;
    EXPECT_NE(r.output.find("message: Can't save " + std::string(name) + ": File too large.\n"), std::string::npos)
        << r.output;
    EXPECT_EQ(ReadBytes(dir.File(name)), "old");
  }
  // Nor does it make a new file, in either form of the document.
  for (const char* binary : {"", "--binary "}) {
    const std::string fresh = dir.File("fresh.mirvex");
    ProbeResult r = RunProbe("--language English " + std::string(binary) + "--save '" + fresh + "' '" +
                             dir.File("missing.csv") + "'");
    EXPECT_EQ(r.exitCode, 1) << binary;
    EXPECT_NE(r.output.find("message: Can't save fresh.mirvex: the graph holds no data.\nsaved: failed\n"),
              std::string::npos)
        << r.output;
    EXPECT_FALSE(std::filesystem::exists(fresh)) << binary;
  }
  EXPECT_EQ(ReadBytes(good), goodBytes);
  EXPECT_EQ(ReadBytes(readOnly), "old");
  EXPECT_FALSE(std::filesystem::exists(dir.File("lines.stl")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("graph.vtk")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("graph")));
}

// Each extension reaches the writer the program's save command for it uses:
// pictures as PIL reads them (a new window's size), the one-data table as
// python's csv reads it and as the program opens it again, the settings
// text as the settings reader applies it.
TEST(MirvexProbe, SavesGoToTheWriterOfTheirExtension) {
  if (std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-pil is needed (scripts/setup)";
  TempDir dir;
  const std::string grid = DataPath("csv/ft3_grid.csv");
  const struct {
    const char* name;
    const char* format;
  } pictures[] = {{"a.png", "PNG"}, {"a.jpg", "JPEG"}, {"a.TIFF", "TIFF"}};
  for (const auto& p : pictures) {
    const std::string out = dir.File(p.name);
    const ProbeResult r = RunProbe("--save '" + out + "' '" + grid + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string seen = ReadExport("image", out);
    EXPECT_EQ(seen.substr(0, seen.find('\n')), std::string(p.format) + " 800 600") << p.name;
    // The graph is drawn, not an empty background.
    EXPECT_GT(std::atoi(seen.substr(seen.find("colours ") + 8).c_str()), 20) << p.name;
  }

  const std::string table = dir.File("grid.csv");
  ASSERT_EQ(RunProbe("--save '" + table + "' '" + grid + "'").exitCode, 0);
  const std::string rows = ReadExport("csv", table);
  EXPECT_EQ(rows.rfind("rows ", 0), 0u) << rows;
  EXPECT_NE(rows.find("\nFormatType,3"), std::string::npos) << rows;
  EXPECT_NE(rows.find("\n[GraphDraw]\n"), std::string::npos) << rows;
  EXPECT_EQ(DataBlocks(RunProbe("'" + table + "'").output), DataBlocks(RunProbe("'" + grid + "'").output));

  const std::string settings = dir.File("look.txt");
  ASSERT_EQ(RunProbe("--save '" + settings + "' '" + grid + "'").exitCode, 0);
  EXPECT_NE(ReadBytes(settings).find("#GraphData\r\n[GraphDraw]\r\n"), std::string::npos);
  EXPECT_EQ(RunProbe("--settings '" + settings + "' '" + grid + "'").exitCode, 0);
}

// A line drawing exports to DXF with every line of it, as ezdxf reads it.
TEST(MirvexProbe, LineDrawingsExportToDxf) {
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-ezdxf is needed (scripts/setup)";
  TempDir dir;
  const std::string dxf = dir.File("drawing.dxf");
  const ProbeResult r = RunProbe("--save '" + dxf + "' '" + DataPath("jww/drawing.jww") + "'");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string report = RunProbe("'" + DataPath("jww/drawing.jww") + "'").output;
  const size_t at = report.find("\nelements: 10 ");
  ASSERT_NE(at, std::string::npos) << report;
  const std::string count = report.substr(at + 14, report.find('\n', at + 1) - at - 14);
  const std::string entities = ReadExport("dxf", dxf);
  size_t lines = 0;
  for (size_t at = 0; (at = entities.find("LINE 0 ", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(std::to_string(lines), count);
}

// Saved before it was ever drawn, a graph carries the first frame's camera,
// colour table and a window size, and saves again to the same bytes.
TEST(MirvexProbe, GraphsSavedBeforeTheyWereDrawnReopenAsShown) {
  TempDir dir;
  const std::string first = dir.File("first.mirvex"), second = dir.File("second.mirvex");
  ASSERT_EQ(RunProbe("--save '" + first + "' '" + DataPath("csv/ft3_grid.csv") + "'").exitCode, 0);
  ASSERT_EQ(RunProbe("--save '" + second + "' '" + first + "'").exitCode, 0);
  const std::string text = ReadBytes(first);
  EXPECT_EQ(ReadBytes(second), text);
  EXPECT_NE(text.find("\r\nWindowSize=800 600\r\n"), std::string::npos);
  // The camera of a new window (turned 315 degrees about x, then about z).
  EXPECT_NE(text.find("\r\nDrawRotate=0.000000 0.707107 0.707107 -135.000000\r\n"), std::string::npos);
  EXPECT_NE(text.find("[ContourDetailColor]\r\nColor001=0.000000 0.000000 0.820000\r\n"), std::string::npos);
}

// Settings files saved before the graph was drawn hold the first frame's
// colour table and window size, as python's configparser reads the text and
// struct and zlib the binary form; applied, they give the picture of that
// window, as PIL reads it.
TEST(MirvexProbe, SettingsSavedBeforeDrawingHoldTheFirstFrame) {
  if (std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-pil is needed (scripts/setup)";
  TempDir dir;
  const std::string grid = DataPath("csv/ft3_grid.csv");
  const std::string text = dir.File("look.txt"), binary = dir.File("look.MirvexSetting");
  for (const std::string& out : {text, binary}) ASSERT_EQ(RunProbe("--save '" + out + "' '" + grid + "'").exitCode, 0);
  const std::string ini = ReadSettingText(text,
                                          "print(c['Window']['WindowSize'])\n"
                                          "print(c['ContourDetailColor']['Color001'])\n"
                                          "print(c['ContourDetailColor']['Color020'])");
  EXPECT_EQ(ini, "800 600\n0.000000 0.000000 0.820000\n0.920000 0.000000 0.000000\n");
  const std::string decoded = DecodeBinary(binary, "WindowSize Color001 Color020");
  EXPECT_NE(decoded.find("value DrawSetting WindowSize 800 600\n"), std::string::npos) << decoded;
  EXPECT_NE(decoded.find("value ContourSetting Color001 0.000000 0.000000 0.820000\n"
                         "value ContourSetting Color020 0.920000 0.000000 0.000000\n"),
            std::string::npos)
      << decoded;
  for (const std::string& settings : {text, binary}) {
    const std::string picture = dir.File("look.png");
    ASSERT_EQ(RunProbe("--settings '" + settings + "' --save '" + picture + "' '" + grid + "'").exitCode, 0);
    const std::string seen = ReadExport("image", picture);
    EXPECT_EQ(seen.substr(0, seen.find('\n')), "PNG 800 600") << settings;
    EXPECT_GT(std::atoi(seen.substr(seen.find("colours ") + 8).c_str()), 20) << settings;
  }
}

// A graph saved before any frame holds the legend and axes that frame
// derives: the legend colours by Z over the table's values (1 to 9, as
// python's csv reads them), and axes sharing one scale are linear, in the
// settings text (configparser) and the binary settings file (struct, zlib).
TEST(MirvexProbe, SavesBeforeAnyFrameHoldTheFirstFramesScales) {
  TempDir dir;
  const std::string table = DataPath("csv/ft1_header.csv");
  const std::string values =
      RunCommand("/usr/bin/python3 -c \"import csv, sys\n"
                 "rows = list(csv.reader(open(sys.argv[1])))[4:]\n"
                 "z = [float(v) for r in rows for v in r[1:]]\n"
                 "print('%g %g' % (min(z), max(z)))\" '" + table + "'")
          .output;
  ASSERT_EQ(values, "1 9\n");
  const std::string same = dir.File("same.txt");
  WriteBytes(same, "[ScaleDraw]\r\nSameDataScaleFlg=1\r\n[ScaleZ]\r\nLogScaleFlg=1\r\n");
  const std::string text = dir.File("saved.txt"), binary = dir.File("saved.MirvexSetting");
  for (const std::string& out : {text, binary})
    ASSERT_EQ(RunProbe("--settings '" + same + "' --save '" + out + "' '" + table + "'").exitCode, 0);
  const std::string ini = ReadSettingText(
      text,
      "d = c['ContourDraw']\n"
      "print(d['ScaleDataType'], float(d['ScaleMin']), float(d['ScaleMax']), c['ScaleZ']['LogScaleFlg'])");
  EXPECT_EQ(ini, "2 1.0 9.0 0\n");
  const std::string decoded = DecodeBinary(binary, "ScaleDataType LogScaleFlg");
  EXPECT_NE(decoded.find("value ContourSetting ScaleDataType 2\n"), std::string::npos) << decoded;
  EXPECT_EQ(decoded.find("LogScaleFlg 1\n"), std::string::npos) << decoded;
}

// Documents and settings files that state a legend's type and range (as
// the files saved before any frame by earlier versions do: the data value
// type over 0 to 0) keep them as read: opened and saved before any frame
// they state the same and save again to the same bytes. The legend is read
// by python from the text's [ContourDraw] section or through struct and
// zlib from the binary form.
TEST(MirvexProbe, FilesStatingALegendsRangeKeepIt) {
  TempDir dir;
  const std::string table = "'" + DataPath("csv/ft1_header.csv") + "'";
  const std::string both = table + " '" + DataPath("csv/ft3_grid.csv") + "'";
  const std::string stated = dir.File("stated.txt");
  WriteBytes(stated, "[ContourDraw]\r\nScaleDataType=3\r\nScaleMin=0\r\nScaleMax=0\r\n");
  auto legend = [](const std::string& path, bool binary) {
    if (binary) {
      const std::string decoded = DecodeBinary(path, "ScaleDataType ScaleMin ScaleMax");
      std::string values;
      for (const char* key : {"ScaleDataType ", "ScaleMin ", "ScaleMax "}) {
        const size_t at = decoded.find(std::string("value ContourSetting ") + key);
        if (at == std::string::npos) return decoded;
        const size_t from = decoded.find(' ', at + 21) + 1;
        values += (values.empty() ? "" : " ") + decoded.substr(from, decoded.find('\n', from) - from);
      }
      return values;
    }
    return RunCommand("/usr/bin/python3 -c \"import itertools, sys\n"
                      "lines = open(sys.argv[1], encoding='utf-8', errors='replace').read().splitlines()\n"
                      "section = itertools.takewhile(lambda l: not l.startswith('['),\n"
                      "                              lines[lines.index('[ContourDraw]') + 1:])\n"
                      "d = dict(l.split('=', 1) for l in section)\n"
                      "print(d['ScaleDataType'], d['ScaleMin'], d['ScaleMax'], end='')\" '" + path + "'")
        .output;
  };
  struct Case {
    const char* name;
    std::string first;  // the probe's arguments before the file it saves
    std::string again;  // those that open that file and save it again
    std::string files;
    bool binary;
    const char* legend;
  };
  const std::string binaryDocument = "'" + DataPath("binary/table.mirvex") + "'";
  const Case cases[] = {
      {"first.mirvex", "--binary", "--binary", binaryDocument, true, "3 0 0"},
      {"first.MirvexSetting", "--settings '" + DataPath("binary/all.MirvexSetting") + "'", "--settings", both, true,
       "3 0 21"},
      {"first.txt", "--settings '" + stated + "'", "--settings", table, false, "3 0 0"},
      {"document.mirvex", "--settings '" + stated + "'", "", table, false, "3 0 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string first = dir.File(c.name), again = dir.File(std::string("again_") + c.name);
    ASSERT_EQ(RunProbe(c.first + " --save '" + first + "' " + c.files).exitCode, 0);
    EXPECT_EQ(legend(first, c.binary), c.legend);
    // A settings file is applied to the same data files; a document opens alone.
    const bool settings = c.again == "--settings";
    ASSERT_EQ(RunProbe(c.again + (settings ? " '" + first + "'" : "") + " --save '" + again + "' " +
                       (settings ? c.files : "'" + first + "'"))
                  .exitCode,
              0);
    EXPECT_TRUE(ReadBytes(again) == ReadBytes(first));
  }
}

// IGES solids of Open CASCADE, whose surfaces point outward, export as STL
// with their volume positive: numpy's signed-volume sum against the shapes'
// exact volumes.
TEST(MirvexProbe, IgesSolidsComeOutOutward) {
  if (std::system("/usr/bin/python3 -c 'import meshio, numpy' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-meshio and python3-numpy are needed (scripts/setup)";
  const double pi = 3.14159265358979;
  const struct {
    const char* name;
    double volume;
  } solids[] = {
      {"box", 10 * 20 * 30},
      {"sphere", 4.0 / 3 * pi * 125},
      {"cylinder", pi * 9 * 8},
      {"holed_block", 20 * 20 * 5 - pi * 16 * 5},
      {"turned_cylinder", pi * 4 * 5},
  };
  TempDir dir;
  std::string stls;
  for (const auto& solid : solids) {
    const std::string stl = dir.File(std::string(solid.name) + ".stl");
    ASSERT_EQ(RunProbe("--save '" + stl + "' '" + DataPath(std::string("iges/") + solid.name + ".igs") + "'").exitCode,
              0);
    stls += " '" + stl + "'";
  }
  // One start of python reads every file, a volume a line.
  const ProbeResult volumes =
      RunCommand("/usr/bin/python3 '" + DataPath("exports/read_export.py") + "' stlvolume" + stls);
  ASSERT_EQ(volumes.exitCode, 0) << volumes.output;
  const char* at = volumes.output.c_str();
  for (const auto& solid : solids) {
    EXPECT_NEAR(std::atof(at), solid.volume, 0.01 * solid.volume) << solid.name;
    const char* next = std::strchr(at, '\n');
    ASSERT_NE(next, nullptr) << solid.name << " in:\n" << volumes.output;
    at = next + 1;
  }
  EXPECT_EQ(*at, '\0') << volumes.output;
}

TEST(MirvexProbe, UsageWithoutFiles) {
  EXPECT_EQ(RunProbe("").exitCode, 2);
  EXPECT_EQ(RunProbe("--language").exitCode, 2);
  EXPECT_EQ(RunProbe("--settings").exitCode, 2);
  // Asked for, the usage goes to the output and is no failure; no file of
  // that name is read.
  for (const char* asked : {"--help", "-h", "--settings x.txt --help y.csv"}) {
    const ProbeResult r = RunProbe(asked);
    EXPECT_EQ(r.exitCode, 0) << asked;
    EXPECT_EQ(r.output.rfind("usage: mirvex-probe", 0), 0u) << r.output;
    EXPECT_EQ(r.output.find("status:"), std::string::npos) << r.output;
  }
}

// Loads start without OSMesa and its LLVM; drawing runs go to mirvex-probe-gl
// beside the probe, and fail with the reason when it is missing.
TEST(MirvexProbe, OnlyTheDrawingProbeLoadsOsmesa) {
  const std::string probe = MIRVEX_PROBE;
  const std::string drawing = probe.substr(0, probe.rfind('/') + 1) + "mirvex-probe-gl";
  const std::string loaded = RunCommand("ldd '" + probe + "'").output;
  ASSERT_NE(loaded.find("libc.so"), std::string::npos) << loaded;
  EXPECT_EQ(loaded.find("libOSMesa"), std::string::npos) << loaded;
  EXPECT_EQ(loaded.find("libLLVM"), std::string::npos) << loaded;
  EXPECT_NE(RunCommand("ldd '" + drawing + "'").output.find("libOSMesa"), std::string::npos);

  TempDir dir;
  const std::string alone = dir.Path() + "/mirvex-probe";
  std::filesystem::copy_file(probe, alone);
  std::filesystem::permissions(alone, std::filesystem::perms::owner_all);
  const std::string csv = DataPath("csv/ft102_header.csv");
  const ProbeResult ran = RunCommand("'" + alone + "' --render 40x30 '" + dir.Path() + "/out.png' '" + csv + "' 2>&1");
  EXPECT_EQ(ran.exitCode, 1);
  EXPECT_NE(ran.output.find("mirvex-probe: can't run " + dir.Path() + "/mirvex-probe-gl"), std::string::npos)
      << ran.output;
  const ProbeResult saved = RunCommand("'" + alone + "' --save '" + dir.Path() + "/out.png' '" + csv + "' 2>&1");
  EXPECT_EQ(saved.exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/out.png"));
  EXPECT_EQ(RunCommand("'" + alone + "' '" + csv + "'").exitCode, 0);
}

// Pixels of a written picture that differ from the white background.
int64_t DrawnPixels(const std::string& png, int width, int height) {
  std::vector<uint8_t> rgba;
  int32_t w = 0, h = 0;
  if (!mirvex::DecodeImageFile(png, rgba, w, h) || w != width || h != height) return -1;
  int64_t drawn = 0;
  for (size_t i = 0; i < rgba.size(); i += 4)
    if (rgba[i] != 255 || rgba[i + 1] != 255 || rgba[i + 2] != 255) ++drawn;
  return drawn;
}

TEST(MirvexProbe, RenderLoadsEveryReadersFixtureIntoOneGraphAndReportsTimes) {
  const char* files[] = {"csv/ft102_header.csv", "stl/cube_binary.stl", "obj/mixed.obj", "nastran/small.nas",
                         "vtk/triangles.vtp",    "las/v12_f2.las",      "xyz/named_tabs.xyz", "dxf/faces.dxf",
                         "iges/box.igs",         "jww/drawing.jww",     "vrml/defuse.wrl"};
  TempDir dir;
  const std::string png = dir.File("all.png");
  std::string arguments = "--render 160x120 '" + png + "'";
  for (const char* f : files) arguments += " '" + DataPath(f) + "'";
  ProbeResult r = RunProbe(arguments);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  for (const char* f : files)
    EXPECT_NE(r.output.find("file: " + DataPath(f) + "\nstatus: ok\n"), std::string::npos) << f;
  const size_t build = r.output.find("\nbuild_lists_ms: ");
  const size_t first = r.output.find("\nfirst_frame_ms: ");
  const size_t frame = r.output.find("\nframe_ms: ");
  const size_t picture = r.output.find("\npicture_ms: ");
  EXPECT_TRUE(build != std::string::npos && build < first && first < frame && frame < picture) << r.output;
  // The picture time holds the load, the lists and the first frame.
  auto number = [&](size_t at) { return std::atof(r.output.c_str() + r.output.find(": ", at + 1) + 2); };
  EXPECT_GE(number(picture), number(build) + number(first));
  EXPECT_NE(r.output.find("\nloaded_peak_mib: "), std::string::npos);
  EXPECT_NE(r.output.find("\npeak_mib: "), std::string::npos);
  EXPECT_EQ(r.output.find("Graph"), std::string::npos);  // no display or creation error
  EXPECT_GE(DrawnPixels(png, 160, 120), 0);

  // The mesh fixtures share one region of space: their faces fill the picture.
  std::string meshes = "--render 160x120 '" + png + "'";
  for (int i = 0; i < 5; ++i) meshes += " '" + DataPath(files[i]) + "'";
  r = RunProbe(meshes);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_GT(DrawnPixels(png, 160, 120), 160 * 120 / 4);
}

TEST(MirvexProbe, RenderShowsTheExampleSurfaceInTheMiddle) {
  TempDir dir;
  const std::string png = dir.File("surface.png");
  ProbeResult r = RunProbe("--render 200x150 '" + png + "' '" + std::string(MIRVEX_SOURCE_DIR) +
                           "/examples/surface.csv'");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::vector<uint8_t> rgba;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(mirvex::DecodeImageFile(png, rgba, w, h));
  ASSERT_EQ(w, 200);
  ASSERT_EQ(h, 150);
  const uint8_t* centre = &rgba[(75 * 200 + 100) * 4];
  EXPECT_FALSE(centre[0] == 255 && centre[1] == 255 && centre[2] == 255);
  const uint8_t* corner = &rgba[(2 * 200 + 2) * 4];
  EXPECT_TRUE(corner[0] == 255 && corner[1] == 255 && corner[2] == 255);
}

// Texts share the glyphs of their face and size: a drawing of CAD texts
// and a table of point labels come out as they did when each character of
// each text had a glyph of its own (pictures of that drawing, made by
// tests/data/dxf/make_texts.py's note).
TEST(MirvexProbe, RenderDrawsTextsAsBeforeTheirGlyphsWereShared) {
  struct Case {
    const char* file;
    const char* expected;
    const char* size;
  } cases[] = {{"dxf/texts.dxf", "dxf/texts_expected.png", "320x240"},
               {"csv/ft53_labels.csv", "csv/ft53_labels_expected.png", "240x180"}};
  TempDir dir;
  for (const Case& c : cases) {
    const std::string png = dir.File("texts.png");
    ProbeResult r = RunProbe(std::string("--render ") + c.size + " '" + png + "' '" + DataPath(c.file) + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<uint8_t> drawn, expected;
    int32_t w = 0, h = 0, ew = 0, eh = 0;
    ASSERT_TRUE(mirvex::DecodeImageFile(png, drawn, w, h)) << c.file;
    ASSERT_TRUE(mirvex::DecodeImageFile(DataPath(c.expected), expected, ew, eh)) << c.file;
    ASSERT_EQ(w, ew);
    ASSERT_EQ(h, eh);
    int64_t differing = 0, coloured = 0;
    for (size_t i = 0; i + 3 < drawn.size(); i += 4) {
      differing += !std::equal(&drawn[i], &drawn[i] + 3, &expected[i]);
      coloured += !(expected[i] == 255 && expected[i + 1] == 255 && expected[i + 2] == 255);
    }
    EXPECT_EQ(differing, 0) << c.file;
    EXPECT_GT(coloured, 100) << c.file;
  }
}

// Point labels of huge sizes are drawn at the largest label size in bounded
// memory; labels in a hundred large sizes of a hundred characters each pass
// the glyphs' budget and give the creation error instead of filling memory.
TEST(MirvexProbe, LargePointLabelsStayWithinTheirBudget) {
  TempDir dir;
  std::string huge = "FormatType,53\nh\nh\n", sizes = huge;
  for (int i = 0; i < 70; ++i)
    huge += std::to_string(i) + "," + std::to_string(i % 7) + ",0,ABCDEFGHIJKLMNOPQRSTUVWXYZabcd,2000,1,0,0\n";
  std::string kanji;
  for (int k = 0; k < 100; ++k) {
    const char32_t c = 0x4e00 + 7 * k;
    kanji += static_cast<char>(0xe0 | (c >> 12));
    kanji += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    kanji += static_cast<char>(0x80 | (c & 0x3f));
  }
  for (int i = 0; i < 100; ++i) sizes += std::to_string(i) + ",0,0," + kanji + "," + std::to_string(413 + i) + ",1,0,0\n";
  WriteBytes(dir.File("huge.csv"), huge);
  WriteBytes(dir.File("sizes.csv"), sizes);
  const std::string png = dir.File("labels.png");
  ProbeResult r = RunProbe("--render 200x150 '" + png + "' '" + dir.File("huge.csv") + "'");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output.find("Graph Creation Error"), std::string::npos) << r.output;
  const size_t peak = r.output.find("\npeak_mib: ");
  ASSERT_NE(peak, std::string::npos) << r.output;
  EXPECT_LT(std::atof(r.output.c_str() + peak + 11), 1024.0 * mirvex::test::kMemoryGrowthFactor) << r.output;
  EXPECT_GT(DrawnPixels(png, 200, 150), 200 * 150 / 10);  // the labels cover the view

  r = RunProbe("--render 200x150 '" + png + "' '" + dir.File("sizes.csv") + "'");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("message: Graph Creation Error"), std::string::npos) << r.output;
}

// The number after "KEY: " at the start of a line of the probe's output; -1
// without one.
double ProbeNumber(const ProbeResult& r, const std::string& key) {
  const size_t at = ("\n" + r.output).find("\n" + key + ": ");
  return at == std::string::npos ? -1.0 : std::atof(r.output.c_str() + at + key.size() + 2);
}

// Twenty bicubic patches 1e9 on a side (iges/make_hand_fixtures.py) are
// tessellated within the point budget, and the drawing's lists fit beside
// them: the whole run stays far below the 2 GB it took when the budget
// left out the drawing (about 730 MB without the sanitizers).
TEST(MirvexProbe, HugeIgesSurfacesAreDrawnWithinTheBudget) {
  TempDir dir;
  const std::string png = dir.File("huge.png");
  ProbeResult r = RunProbe("--render 64x48 '" + png + "' '" + DataPath("iges/huge_surfaces.igs") + "'");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output.find("Graph Creation Error"), std::string::npos) << r.output;
  const double points = ProbeNumber(r, "points");
  EXPECT_GT(points, 1000000) << r.output;
  EXPECT_LE(points, GeometryModel::kTessellationPointFloor + 20 * 2 * kPastBudgetGridSamples) << r.output;
  EXPECT_GT(ProbeNumber(r, "peak_mib"), 0.0) << r.output;
  EXPECT_LT(ProbeNumber(r, "peak_mib"), 1536.0 * mirvex::test::kMemoryGrowthFactor) << r.output;
  EXPECT_GT(DrawnPixels(png, 64, 48), 64 * 48 / 4);
}

// Eight lines of an 18 KB file placed by subfigure instances four levels
// deep, fifteen a level, are 405,000 lines: loaded and drawn in seconds
// (generously bounded for a sanitizer build on a loaded machine; a list of
// its own for each placed line took the driver minutes). Points placed past
// the budget of entities drawn on their own refuse the file with the reason.
TEST(MirvexProbe, PlacedSubfigureCopiesDrawWithinSeconds) {
  TempDir dir;
  const std::string make = "/usr/bin/python3 '" + DataPath("iges/make_nested_subfigures.py") + "' ";
  const std::string lines = dir.File("lines.igs"), points = dir.File("points.igs"), png = dir.File("lines.png");
  ASSERT_EQ(RunCommand(make + "'" + lines + "' 4 15 15").exitCode, 0);
  ASSERT_EQ(RunCommand(make + "'" + points + "' 4 10 10 points").exitCode, 0);
  ProbeResult r = RunCommand("timeout 300 " + std::string(MIRVEX_PROBE) + " --render 160x120 '" + png + "' '" +
                             lines + "' 2>/dev/null");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("elements: 10 405000\n"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Graph Creation Error"), std::string::npos) << r.output;
  EXPECT_GT(ProbeNumber(r, "picture_ms"), 0.0) << r.output;
  EXPECT_LT(ProbeNumber(r, "picture_ms"), 40000.0) << r.output;
  EXPECT_GT(DrawnPixels(png, 160, 120), 160);
  r = RunProbe("'" + points + "'");
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("message: The subfigure instances (entity 408) place more than 20000 surfaces and point "
                          "entities in all"),
            std::string::npos)
      << r.output;
}

// A document whose one table names a drawing holds the drawing once: its
// peak stays near that of opening the drawing itself (a copy of the
// drawing read, kept beside it to the end of the load, doubled its share).
TEST(MirvexProbe, ADrawingNamedOnceIsHeldOnce) {
  TempDir dir;
  std::string dxf = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 50000; ++i) {
    const std::string x = std::to_string(i);
    dxf += "0\nLINE\n8\n0\n10\n" + x + "\n20\n0\n30\n0\n11\n" + x + "\n21\n1\n31\n0\n";
  }
  WriteBytes(dir.File("plan.dxf"), dxf + "0\nENDSEC\n0\nEOF\n");
  WriteBytes(dir.File("plan.mirvex"), "#DrawSetting\r\n[Window]\r\nWindowSize=400 300\r\n#GraphData\r\nFormatType,300\r\n"
                                      "h\r\nh\r\nplan.dxf\r\n");
  const ProbeResult alone = RunProbe("'" + dir.File("plan.dxf") + "'");
  const ProbeResult named = RunProbe("'" + dir.File("plan.mirvex") + "'");
  ASSERT_EQ(alone.exitCode, 0) << alone.output;
  ASSERT_EQ(named.exitCode, 0) << named.output;
  EXPECT_EQ(ProbeNumber(alone, "points"), 100000);
  EXPECT_EQ(ProbeNumber(named, "points"), 100000);
  EXPECT_LT(ProbeNumber(named, "peak_mib"), 1.2 * ProbeNumber(alone, "peak_mib")) << alone.output << named.output;
}

// A document whose 2,000 tables name one drawing of 4,000 texts would hold
// gigabytes of copies: it is refused at its first such table with the
// reason, within a gigabyte (and a generous CPU limit). Named by three
// tables, the drawing opens three times.
TEST(MirvexProbe, ADrawingNamedByThousandsOfTablesIsRefusedCheaply) {
  TempDir dir;
  std::string dxf = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 4000; ++i) {
    const std::string n = std::to_string(i);
    dxf += "0\nTEXT\n8\nLABELS\n10\n" + n + "\n20\n" + std::to_string(i % 50) + "\n30\n0\n40\n1\n50\n0\n" +
           "1\nLabel text number " + n + " of the plan drawing\n";
  }
  WriteBytes(dir.File("plan.dxf"), dxf + "0\nENDSEC\n0\nEOF\n");
  auto document = [&](const std::string& name, int tables) {
    std::string text = "#DrawSetting\r\n[Window]\r\nWindowSize=400 300\r\n";
    for (int i = 0; i < tables; ++i)
      text += "#GraphData\r\nFormatType,300\r\nh\r\nh\r\nplan.dxf\r\n[GraphDraw]\r\nName=plan " + std::to_string(i) +
              "\r\n";
    WriteBytes(dir.File(name), text);
    return "'" + dir.File(name) + "'";
  };
  // The probe's peak as the system counts it (a failed load prints no peak).
  const std::string rss = dir.File("rss.txt");
  const ProbeResult many = RunCommand("ulimit -t 120; /usr/bin/time -f 'peak_kib: %M' -o '" + rss + "' " +
                                      std::string(MIRVEX_PROBE) + " " + document("many.mirvex", 2000) + " 2>/dev/null");
  EXPECT_EQ(many.exitCode, 1) << many.output;
  EXPECT_NE(many.output.find("message: Can't read many.mirvex: its 2000 tables name the drawing plan.dxf, and their "
                             "copies of it would take more memory than one document may load (1024 MB)."),
            std::string::npos)
      << many.output;
  const ProbeResult peak{0, ReadBytes(rss)};
  EXPECT_GT(ProbeNumber(peak, "peak_kib"), 0.0) << peak.output;
  EXPECT_LT(ProbeNumber(peak, "peak_kib"), 1024.0 * 1024) << peak.output;
  const ProbeResult three = RunProbe(document("three.mirvex", 3));
  EXPECT_EQ(three.exitCode, 0) << three.output;
  EXPECT_EQ(ProbeNumber(three, "data_sets"), 3) << three.output;
}

// One ceiling holds for all that a document loads, as for one file: a
// dome surface of about 263,000 points named by twenty tables, each spelling
// it its own way, is read once and the document refused (the twenty copies
// would take about 1.4 GB once drawn), as is one of a million points named
// by nine tables; a document naming two drawings once each opens both. Each
// run within a gigabyte and a minute (generous CPU and wall-time bounds).
TEST(MirvexProbe, DrawingsNamedByManyTablesStayWithinOneCeiling) {
  TempDir dir;
  WriteBytes(dir.File("dome.igs"), mirvex::test::DomeSurfaceIges(10000.0));
  WriteBytes(dir.File("big.igs"), mirvex::test::DomeSurfaceIges(100000.0));
  std::filesystem::create_directory(dir.File("sub"));
  std::filesystem::create_symlink(dir.File("dome.igs"), dir.File("sub/linked.igs"));
  auto document = [&](const std::string& name, const std::vector<std::string>& drawings) {
    std::string text = "#DrawSetting\r\n[Window]\r\nWindowSize=400 300\r\n";
    for (const std::string& drawing : drawings) text += "#GraphData\r\nFormatType,300\r\nh\r\nh\r\n" + drawing + "\r\n";
    WriteBytes(dir.File(name), text);
    return dir.File(name);
  };
  std::vector<std::string> spelled;
  for (int i = 0; i < 19; ++i) {
    std::string dots;
    for (int k = 0; k < i; ++k) dots += k % 2 ? ".//" : "./";
    spelled.push_back(dots + "dome.igs");
  }
  spelled.push_back("sub/linked.igs");
  const struct {
    std::string path;
    int exitCode;
    std::string says;
  } cases[] = {
      {document("spelled.mirvex", spelled), 1,
       "message: Can't read spelled.mirvex: its 20 tables name the drawing dome.igs, and their copies of it would "
       "take more memory than one document may load (1024 MB).\n"},
      {document("nine.mirvex", std::vector<std::string>(9, "big.igs")), 1,
       "message: Can't read nine.mirvex: its 9 tables name the drawing big.igs, and their copies of it would take more "
       "memory than one document may load (1024 MB).\n"},
      {document("two.mirvex", {"dome.igs", DataPath("dxf/curves.dxf")}), 0, "data_sets: 2\n"},
  };
  const std::string times = dir.File("time.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const ProbeResult r = RunCommand("ulimit -t 120; /usr/bin/time -f 'peak_kib: %M\nseconds: %e' -o '" + times +
                                     "' " + std::string(MIRVEX_PROBE) + " --language English '" + c.path +
                                     "' 2>/dev/null");
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    const ProbeResult measured{0, ReadBytes(times)};
    EXPECT_GT(ProbeNumber(measured, "peak_kib"), 0.0) << measured.output;
    EXPECT_LT(ProbeNumber(measured, "peak_kib"), 1024.0 * 1024 * mirvex::test::kMemoryGrowthFactor) << measured.output;
    EXPECT_LT(ProbeNumber(measured, "seconds"), 60.0) << measured.output;
  }
}

// A drawing of curves only shows each curve in its own colour.
TEST(MirvexProbe, RenderDrawsTheCurvesOfACadDrawingInTheirColours) {
  TempDir dir;
  const std::string png = dir.File("curves.png");
  ProbeResult r = RunProbe("--render 200x200 '" + png + "' '" + DataPath("dxf/curves.dxf") + "'");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::vector<uint8_t> rgba;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(mirvex::DecodeImageFile(png, rgba, w, h));
  // The colours of the fixture's line, arc, polyline and ellipse.
  const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 255}};
  for (const auto& c : colours) {
    int64_t count = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
      count += rgba[i] == c[0] && rgba[i + 1] == c[1] && rgba[i + 2] == c[2];
    EXPECT_GT(count, 10) << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
  }
}

// A VRML square showing checker.png (red, green over blue, white, as PIL
// wrote it) fills the view with the picture: each quarter in its texel's
// colour.
TEST(MirvexProbe, RenderShowsTheTextureOfAVrmlShape) {
  TempDir dir;
  const std::string png = dir.File("picture.png");
  ProbeResult r = RunProbe("--render 200x200 '" + png + "' '" + DataPath("vrml/picture_square.wrl") + "'");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::vector<uint8_t> rgba;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(mirvex::DecodeImageFile(png, rgba, w, h));
  ASSERT_EQ(w, 200);
  const struct {
    int x, y;  // picture pixel, top row first
    int rgb[3];
  } quarters[] = {{50, 50, {255, 0, 0}}, {150, 50, {0, 255, 0}}, {50, 150, {0, 0, 255}}, {150, 150, {255, 255, 255}}};
  for (const auto& q : quarters) {
    const uint8_t* p = &rgba[(static_cast<size_t>(q.y) * 200 + static_cast<size_t>(q.x)) * 4];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q.rgb[k], 40) << q.x << " " << q.y << " channel " << k;
  }
}

// A settings file opened into the empty graph loads the data file it names
// and changes the look: a dark blue back colour around the surface.
TEST(MirvexProbe, RenderOpensASettingsFileOntoItsDataFile) {
  TempDir dir;
  const std::string png = dir.File("look.png"), settings = dir.File("look.txt");
  WriteBytes(settings, "[GraphDraw]\r\nFileName=" + std::string(MIRVEX_SOURCE_DIR) +
                           "/examples/surface.csv\r\n[Window]\r\nBackColor=0.000000 0.000000 0.500000\r\n");
  ProbeResult r = RunProbe("--settings '" + settings + "' --render 200x150 '" + png + "'");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("settings: ok\n"), std::string::npos) << r.output;
  std::vector<uint8_t> rgba;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(mirvex::DecodeImageFile(png, rgba, w, h));
  ASSERT_EQ(w, 200);
  const uint8_t* corner = &rgba[(2 * 200 + 2) * 4];
  EXPECT_EQ(corner[0], 0);
  EXPECT_EQ(corner[1], 0);
  EXPECT_NEAR(corner[2], 128, 1);
  const uint8_t* centre = &rgba[(75 * 200 + 100) * 4];
  EXPECT_FALSE(centre[0] == 0 && centre[1] == 0 && centre[2] == corner[2]);  // the surface

  // A settings file that names no loadable data fails the open.
  WriteBytes(settings, "[GraphDraw]\nFileName=/nowhere/none.csv\n");
  r = RunProbe("--settings '" + settings + "' --render 200x150 '" + png + "'");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("settings: failed\n"), std::string::npos) << r.output;
}

// The background picture a settings file names is drawn behind the graph,
// as the program's open of the settings file shows it, also when the file
// names it beside itself (by its bare name). The picture is written by
// python's zlib and struct.
TEST(MirvexProbe, RenderDrawsTheBackgroundPictureOfASettingsFile) {
  TempDir dir;
  const std::string picture = dir.File("green.png");
  const std::string script =
      "import struct,sys,zlib\n"
      "w,h=320,240\n"
      "raw=b''.join(b'\\x00'+bytes([0,200,0])*w for _ in range(h))\n"
      "chunk=lambda t,d: struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d))\n"
      "open(sys.argv[1],'wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',w,h,8,2,0,0,0))"
      "+chunk(b'IDAT',zlib.compress(raw))+chunk(b'IEND',b''))\n";
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"" + script + "\" '" + picture + "'").exitCode, 0);
  const std::string png = dir.File("look.png"), settings = dir.File("look.txt");
  auto greenCorner = [&](const std::string& name) {
    WriteBytes(settings, "#GraphData\r\n[GraphDraw]\r\nFileName=" + std::string(MIRVEX_SOURCE_DIR) +
                             "/examples/surface.csv\r\n#DrawSetting\r\n[BackImageDraw]\r\nDrawFlg=1\r\nFileName=" +
                             name + "\r\n");
    const ProbeResult r = RunProbe("--settings '" + settings + "' --render 200x150 '" + png + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    if (!mirvex::DecodeImageFile(png, rgba, w, h) || w != 200) return false;
    const uint8_t* corner = &rgba[(2 * 200 + 2) * 4];
    return corner[0] < 40 && corner[1] > 150 && corner[2] < 40;
  };
  EXPECT_TRUE(greenCorner(picture));
  EXPECT_TRUE(greenCorner("green.png"));
  EXPECT_FALSE(greenCorner(dir.File("missing.png")));
}

// Section lines of a settings file are cut through the data and drawn:
// magenta lines (a colour the contour bands never take) over the surface,
// none without the section block.
TEST(MirvexProbe, RenderDrawsTheSectionLinesOfASettingsFile) {
  TempDir dir;
  const std::string png = dir.File("cut.png"), settings = dir.File("cut.txt");
  const std::string graph = "#GraphData\r\n[GraphDraw]\r\nFileName=" + std::string(MIRVEX_SOURCE_DIR) +
                            "/examples/surface.csv\r\n";
  const std::string lines =
      "#SectionSetting\r\n[SectionLine]\r\nName=Z\r\nGroupIndex=0\r\nSectionType=2\r\nPositionMin=0.5\r\n"
      "PositionMax=1.5\r\nPositionStep=0.5\r\nLineWidth=3\r\nLineColor=1.000000 0.000000 1.000000\r\n";
  auto magentaPixels = [&](const std::string& text) {
    WriteBytes(settings, text);
    ProbeResult r = RunProbe("--settings '" + settings + "' --render 200x150 '" + png + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    EXPECT_TRUE(mirvex::DecodeImageFile(png, rgba, w, h));
    int n = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) n += rgba[i] > 170 && rgba[i + 1] < 80 && rgba[i + 2] > 170;
    return n;
  };
  EXPECT_GT(magentaPixels(graph + lines), 100);
  EXPECT_EQ(magentaPixels(graph), 0);
}

// A view section at half height leaves the lower half of the surface: its
// high (yellow and orange) bands go, its low (blue) ones stay.
TEST(MirvexProbe, RenderCutsTheGraphWithAViewSection) {
  TempDir dir;
  const std::string png = dir.File("half.png");
  const std::string surface = "'" + std::string(MIRVEX_SOURCE_DIR) + "/examples/surface.csv'";
  auto count = [&](const std::string& cut, bool high) {
    ProbeResult r = RunProbe("--render 400x300 '" + png + "' " + cut + " " + surface);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("Section Creation Error"), std::string::npos);
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    EXPECT_TRUE(mirvex::DecodeImageFile(png, rgba, w, h));
    int n = 0;
    // The legend bar at the right shows every band; only the graph counts.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w * 2 / 3; ++x) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
        n += high ? (p[0] > 200 && p[1] > 80 && p[2] < 60) : (p[0] < 60 && p[2] > 200);
      }
    return n;
  };
  EXPECT_GT(count("", true), 100);
  EXPECT_EQ(count("--view-section 2,0", true), 0);
  EXPECT_GT(count("--view-section 2,0", false), 100);
  EXPECT_GT(count("--view-section 2,1,0.5", true), 100);  // keeps z from 0.5 up
  for (const char* bad : {"3,0", "2,2", "9,0", "2", "2,0,x"})
    EXPECT_EQ(RunProbe("--render 20x20 '" + png + "' --view-section " + bad + " " + surface).exitCode, 2) << bad;
}

TEST(MirvexProbe, RenderPutsSeveralFilesIntoOneGraph) {
  TempDir dir;
  const std::string a = dir.File("a.csv"), b = dir.File("b.csv"), png = dir.File("two.png");
  WriteBytes(a, "0,0,0\n1,0,0\n0,1,0\n1,1,0\n");
  WriteBytes(b, "2,0,1\n3,0,1\n2,1,1\n3,1,1\n");
  ProbeResult r = RunProbe("--render 200x100 '" + png + "' '" + a + "' '" + b + "'");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("file: " + a + "\nstatus: ok"), std::string::npos);
  EXPECT_NE(r.output.find("file: " + b + "\nstatus: ok"), std::string::npos);
  EXPECT_GE(DrawnPixels(png, 200, 100), 0);
}

TEST(MirvexProbe, RenderRefusesBadSizesAndReportsFailedFiles) {
  TempDir dir;
  EXPECT_EQ(RunProbe("--render 0x10 out.png x.csv").exitCode, 2);
  EXPECT_EQ(RunProbe("--render 10 out.png x.csv").exitCode, 2);
  EXPECT_EQ(RunProbe("--render 10x10 out.png").exitCode, 2);
  const std::string png = dir.File("none.png");
  ProbeResult r = RunProbe("--render 20x20 '" + png + "' '" + dir.File("missing.csv") + "'");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("status: failed"), std::string::npos);
  EXPECT_NE(r.output.find("frame_ms: "), std::string::npos);  // the empty graph is still drawn
}

// A selected point shows a red sphere; its label is a framed box whose centre
// lies 140 pixels right of and 30 pixels above the sphere, tied to it by a
// leader line to the middle of the box's left edge.
TEST(MirvexProbe, RenderMarksSelectedPointsWithTheirLabels) {
  TempDir dir;
  const std::string plain = dir.File("plain.png"), marked = dir.File("marked.png");
  const std::string surface = "'" + std::string(MIRVEX_SOURCE_DIR) + "/examples/surface.csv'";
  ASSERT_EQ(RunProbe("--render 600x400 '" + plain + "' " + surface).exitCode, 0);
  ProbeResult r = RunProbe("--render 600x400 '" + marked + "' --select 0:1 " + surface);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("selected_points: 1\n"), std::string::npos);
  const std::string small = dir.File("small.png");
  EXPECT_EQ(RunProbe("--render 60x40 '" + small + "' --select 0:99 " + surface).exitCode, 1);
  EXPECT_EQ(RunProbe("--render 60x40 '" + small + "' --select 0 " + surface).exitCode, 2);
  std::vector<uint8_t> a, b;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(mirvex::DecodeImageFile(plain, a, w, h));
  ASSERT_TRUE(mirvex::DecodeImageFile(marked, b, w, h));
  ASSERT_EQ(a.size(), b.size());
  auto px = [&](int x, int y) { return &b[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4]; };
  auto dark = [&](int x, int y) {
    const uint8_t* p = px(x, y);
    return p[0] < 100 && p[1] < 100 && p[2] < 100;
  };
  double sx = 0, sy = 0;
  int red = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = px(x, y);
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      if (std::equal(p, p + 3, &a[i])) continue;
      if (p[0] > 100 && p[0] > 2 * p[1] && p[0] > 2 * p[2]) {
        sx += x;
        sy += y;
        ++red;
      }
    }
  }
  // A sphere of 5 pixels' radius.
  ASSERT_GT(red, 30);
  ASSERT_LT(red, 120);
  const int cx = static_cast<int>(sx / red + 0.5), cy = static_cast<int>(sy / red + 0.5);
  const int y0 = cy - 30;
  int left = cx + 140;
  while (left > cx && !dark(left, y0)) --left;
  EXPECT_GT(left, cx + 20);
  int top = y0, bottom = y0;
  while (top > 0 && !dark(left + 2, top)) --top;
  while (bottom < h - 1 && !dark(left + 2, bottom)) ++bottom;
  EXPECT_NEAR((top + bottom) / 2.0, y0, 1.5);
  EXPECT_GT(bottom - top, 20);  // two text lines
  const uint8_t* inside = px(left + 2, y0);
  EXPECT_TRUE(inside[0] == 255 && inside[1] == 255 && inside[2] == 255);
  bool line = false;
  const int mx = (cx + left) / 2, my = (cy + y0) / 2;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) line |= dark(mx + dx, my + dy);
  EXPECT_TRUE(line);
}

}  // namespace

namespace {

// The fewest edits that turn `a` into some part of `b`.
size_t EditDistance(const std::u32string& a, const std::u32string& b) {
  std::vector<size_t> row(b.size() + 1, 0);
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return *std::min_element(row.begin(), row.end());
}

std::u32string Characters(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
    for (size_t k = 1; k < n && i + k < utf8.size(); ++k) cp = cp << 6 | (utf8[i + k] & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

// Memo, name-label and point-label texts are one-bit glyphs at the default
// size 12; tesseract reads each of them from the rendered picture (the
// memo frames taken out, scaled up four times and smoothed), in English and
// in Japanese, each within a character in four of its text (the name
// label by its name without the extension, whose Latin letters the Japanese
// model misreads).
TEST(MirvexProbe, SmallBitmapTextsReadWholeInBothLanguages) {
  struct Case {
    const char* language;  // tesseract's
    const char* file;      // the data file: its name is the name label
    const char* memo;
    const char* labels[2];  // point labels
  };
  const Case cases[] = {
      {"eng", "grid.csv", "thin lines", {"alpha", "width"}},
      {"jpn", "テスト.csv", "ひらがなのメモ", {"カタカナ", "ひらがな"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    TempDir dir;
    const std::string csv = dir.File(c.file), settings = dir.File("labels.txt");
    const std::string png = dir.File("labels.png"), big = dir.File("big.png");
    WriteBytes(csv, std::string("FormatType,53\nheader one\nheader two\n0,0,0,") + c.labels[0] + ",12,0,0,0\n10,10,0," +
                        c.labels[1] + ",12,0,0,0\n");
    // White points, no scales or axis triad: only the texts are dark.
    WriteBytes(settings, "#GraphData\n[GraphDraw]\nFileName=" + csv +
                             "\n[GraphPoint]\nPointColor=1.0 1.0 1.0\n[GraphMemo]\nDrawFlg=1\n#DrawSetting\n"
                             "[ScaleDraw]\nDrawFlg=0\n[AxisDraw]\nDrawFlg=0\n[MemoData]\nMemoType=0\n"
                             "MemoPosition=-300.0 -250.0\nTextFontSize=12\nTextLine1=" + c.memo + "\n");
    const ProbeResult r = RunProbe("--settings '" + settings + "' --render 640x480 '" + png + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The frames' long horizontal and vertical lines are taken out.
    ASSERT_EQ(RunCommand("convert '" + png + "' -colorspace gray -negate \\( -clone 0 -morphology open rectangle:30x1 \\) "
                         "\\( -clone 0 -morphology open rectangle:1x15 \\) \\( -clone 1 -clone 2 -compose lighten "
                         "-composite \\) -delete 1,2 -compose minus_src -composite -negate -filter point -resize 400% "
                         "-blur 0x3 '" + big + "' 2>&1").exitCode, 0);
    // One thread: the result is the same, without OpenMP's threads spinning.
    const ProbeResult ocr =
        RunCommand("OMP_THREAD_LIMIT=1 tesseract '" + big + "' stdout -l " + c.language + " --psm 11 2>/dev/null");
    ASSERT_EQ(ocr.exitCode, 0);
    std::vector<std::u32string> lines;
    std::string line;
    for (char ch : ocr.output + "\n") {
      if (ch != '\n') {
        if (ch != ' ') line += ch;  // Japanese comes with spaces between the characters
        continue;
      }
      if (!line.empty()) lines.push_back(Characters(line));
      line.clear();
    }
    const std::string name(c.file, std::strrchr(c.file, '.'));
    for (const std::string& text : {name, std::string(c.memo), std::string(c.labels[0]), std::string(c.labels[1])}) {
      const std::u32string want = Characters(text);
      const size_t allowed = want.size() / 4;
      const bool found =
          std::any_of(lines.begin(), lines.end(), [&](const std::u32string& l) { return EditDistance(want, l) <= allowed; });
      EXPECT_TRUE(found) << text << " in:\n" << ocr.output;
    }
  }
}

}  // namespace
