// The format table: each extension means one format, every reader has its
// fuzz corpus, and a file is read by the row of its extension or as a table.
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "import/CShapeData.h"
#include "import/FileFormats.h"

namespace {

namespace fs = std::filesystem;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

TEST(FileFormats, EachExtensionNamesOneRowAndEveryReaderHasItsCorpus) {
  std::set<std::string> extensions, fuzzNames;
  for (const FileFormat& format : FileFormats()) {
    EXPECT_EQ(&FileFormatOf(format.Id), &format);
    ASSERT_NE(format.Extensions[0], nullptr);
    for (const char* e : format.Extensions) {
      if (!e) continue;
      const std::string ext = e;
      EXPECT_EQ(ext[0], '.');
      for (char c : ext) EXPECT_FALSE(c >= 'A' && c <= 'Z') << ext;
      EXPECT_TRUE(extensions.insert(ext).second) << ext << " in two rows";
      // Any letter case finds the row.
      std::string upper = "x" + ext;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_EQ(FindFileFormat(upper), &format) << upper;
    }
    // Only data formats have readers, and every reader is fuzzed from a
    // committed corpus of its own.
    EXPECT_EQ(format.Read != nullptr, format.Kind == FileKind::Data) << format.Extensions[0];
    if (format.Read) {
      ASSERT_NE(format.FuzzName, nullptr) << format.Extensions[0];
      EXPECT_TRUE(fs::is_directory(mirvex::test::DataPath(std::string("fuzz/") + format.FuzzName)))
          << format.FuzzName;
    }
    if (format.FuzzName) fuzzNames.insert(format.FuzzName);
    if (format.WriteDataSet) {
      EXPECT_NE(format.SaveFilter, nullptr) << format.Extensions[0];
    }
  }
  // Every corpus folder belongs to a row, or to the graph core's own files.
  for (const auto& folder : fs::directory_iterator(mirvex::test::DataPath("fuzz"))) {
    if (!folder.is_directory()) continue;
    const std::string name = folder.path().filename().string();
    if (name == "binary" || name == "settings") continue;
    EXPECT_EQ(fuzzNames.count(name), 1u) << name;
  }
}

TEST(FileFormats, DataFilesOfNoOtherFormatAreReadAsTables) {
  EXPECT_EQ(DataReadFormat("/d/points.txt").Id, FileFormatId::Table);
  EXPECT_EQ(DataReadFormat("/d/no_extension").Id, FileFormatId::Table);
  EXPECT_EQ(DataReadFormat("/d/picture.png").Id, FileFormatId::Table);  // a picture has no reader
  EXPECT_EQ(DataReadFormat("/d/part.IGES").Id, FileFormatId::Iges);
  EXPECT_TRUE(IsFileFormat("/d/Graph.Mirvex", FileFormatId::Document));
  EXPECT_FALSE(IsFileFormat("/d/graph.mirvex.csv", FileFormatId::Document));
  EXPECT_EQ(FindFileFormat("/d/readme"), nullptr);
}

// ASCII text re-encoded: each character a code unit of `width` bytes in the
// byte order, after the byte-order mark when one is asked for.
std::string WideText(const std::string& ascii, int width, bool littleEndian, bool mark) {
  std::string out;
  auto unit = [&](uint32_t c) {
    for (int k = 0; k < width; ++k)
      out += static_cast<char>(c >> (8 * (littleEndian ? k : width - 1 - k)) & 0xFF);
  };
  if (mark) unit(0xFEFF);
  for (char c : ascii) unit(static_cast<unsigned char>(c));
  return out;
}

// A file of every text format read as UTF-8, then saved as UTF-16 or UTF-32
// (with a byte-order mark of either order, little-endian without one), is
// refused before any reader parses it, naming the encoding; a binary file
// that starts like such text, and text with a few NUL bytes, read as before.
TEST(FileFormats, WideTextIsRefusedBeforeEveryTextReader) {
  const std::string stl = "solid s\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                          "   vertex 0 1 0\n  endloop\n endfacet\nendsolid s\n";
  const std::string vtp =
      "<?xml version=\"1.0\"?>\n<VTKFile type=\"PolyData\" version=\"0.1\" byte_order=\"LittleEndian\">\n"
      "<PolyData><Piece NumberOfPoints=\"3\" NumberOfPolys=\"1\">\n"
      "<Points><DataArray type=\"Float32\" NumberOfComponents=\"3\" format=\"ascii\">0 0 0 1 0 0 0 1 0</DataArray>"
      "</Points>\n<Polys><DataArray type=\"Int32\" Name=\"connectivity\" format=\"ascii\">0 1 2</DataArray>"
      "<DataArray type=\"Int32\" Name=\"offsets\" format=\"ascii\">3</DataArray></Polys>\n"
      "</Piece></PolyData></VTKFile>\n";
  const std::map<FileFormatId, std::string> seeds = {
      {FileFormatId::Table, "0,0,0\n1,0,1\n0,1,1\n1,1,2\n"},
      {FileFormatId::Points, "0 0 0\n1 2 3\n4 5 6\n7 8 9\n"},
      {FileFormatId::Stl, stl},
      {FileFormatId::Obj, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
      {FileFormatId::Nastran, "GRID    1               0.      0.      0.\nGRID    2               1.      0.      0.\n"
                              "CROD    1       1       1       2\n"},
      {FileFormatId::Vtp, vtp},
      {FileFormatId::Dxf, "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
                          "0\nENDSEC\n0\nEOF\n"},
      {FileFormatId::Iges, mirvex::test::ReadBytes(mirvex::test::DataPath("iges/bspline_curve.igs"))},
      {FileFormatId::Vrml, "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet {\n"
                           "  coord Coordinate { point [0 0 0, 1 0 0, 0 1 0] } coordIndex [0 1 2 -1] } }\n"},
  };
  // The formats with only a binary form, read from their fixtures.
  const std::map<FileFormatId, std::string> binaries = {{FileFormatId::Las, "las/v12_f2.las"},
                                                        {FileFormatId::Jww, "jww/drawing.jww"}};
  const struct {
    const char* name;
    int width;
    bool littleEndian, mark;
    const char* said;
  } encodings[] = {
      {"UTF-16LE with a mark", 2, true, true, "UTF-16"},  {"UTF-16BE with a mark", 2, false, true, "UTF-16"},
      {"UTF-16LE", 2, true, false, "UTF-16"},             {"UTF-32LE with a mark", 4, true, true, "UTF-32"},
      {"UTF-32BE with a mark", 4, false, true, "UTF-32"}, {"UTF-32LE", 4, true, false, "UTF-32"},
  };
  TempDir dir;
  auto load = [&](const std::string& name, const std::string& bytes, mirvex::Language language,
                  std::vector<std::string>& messages) {
    const std::string path = dir.File(name);
    WriteBytes(path, bytes);
    CShapeData d;
    d.Language = language;
    const bool ok = d.LoadFile(path, messages, true, true);
    return ok && d.HasGeometry();
  };
  for (const FileFormat& format : FileFormats()) {
    if (!format.Read) continue;
    const std::string name = std::string("s") + format.Extensions[0];
    SCOPED_TRACE(name);
    if (binaries.count(format.Id)) {
      std::vector<std::string> messages;
      EXPECT_TRUE(load(name, mirvex::test::ReadBytes(mirvex::test::DataPath(binaries.at(format.Id))),
                       mirvex::Language::English, messages));
      continue;
    }
    // Every text reader has its seed, and reads it.
    ASSERT_EQ(seeds.count(format.Id), 1u);
    const std::string& seed = seeds.at(format.Id);
    for (char c : seed) ASSERT_LT(static_cast<unsigned char>(c), 0x80u);
    std::vector<std::string> messages;
    ASSERT_TRUE(load(name, seed, mirvex::Language::English, messages));
    EXPECT_TRUE(messages.empty());
    for (const auto& e : encodings) {
      SCOPED_TRACE(e.name);
      messages.clear();
      EXPECT_FALSE(load(name, WideText(seed, e.width, e.littleEndian, e.mark), mirvex::Language::English, messages));
      EXPECT_EQ(messages, std::vector<std::string>{"Can't read " + name + ": the text is " + e.said +
                                                   "; save it as UTF-8 text."});
    }
    messages.clear();
    EXPECT_FALSE(load(name, WideText(seed, 4, false, true), mirvex::Language::Japanese, messages));
    EXPECT_EQ(messages, std::vector<std::string>{name + " を読めません: UTF-32のテキストです。UTF-8で保存してください"});
  }

  // What still reads: a few NUL bytes in text, and binary STL files whose
  // 80-byte header is wide text (a text file of those bytes is refused).
  const std::string cube = mirvex::test::ReadBytes(mirvex::test::DataPath("stl/cube_binary.stl"));
  ASSERT_EQ(cube.size(), 84u + 12u * 50u);
  auto withHeader = [&](int width, bool littleEndian, bool mark) {
    std::string header = WideText("solid binary STL, its header written as wide text", width, littleEndian, mark);
    header.resize(80);
    return header + cube.substr(80);
  };
  const struct {
    const char* file;
    std::string bytes;
    int points, elements;
    const char* asText;  // the encoding a text file of the same bytes is refused as
  } reads[] = {
      {"nul.xyz", std::string("0 0 0\n1 2 3\n4 5 6\n\0\0\0", 21), 3, 0, nullptr},
      {"nul.csv", std::string("0,0,0\n1,0,1\n0,1,1\n1,1,2\n\0", 25), 4, 2, nullptr},
      {"nul.obj", std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\n\0\nf 1 2 3\n", 34), 3, 1, nullptr},
      {"utf16.stl", withHeader(2, true, true), 8, 12, "UTF-16"},
      {"utf16be.stl", withHeader(2, false, true), 8, 12, "UTF-16"},
      {"utf16nomark.stl", withHeader(2, true, false), 8, 12, "UTF-16"},
      {"utf32.stl", withHeader(4, true, true), 8, 12, "UTF-32"},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r.file);
    if (r.asText) {
      std::vector<std::string> messages;
      EXPECT_FALSE(load("header.xyz", r.bytes, mirvex::Language::English, messages));
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find(std::string("the text is ") + r.asText), std::string::npos) << messages[0];
    }
    const std::string path = dir.File(r.file);
    WriteBytes(path, r.bytes);
    CShapeData d;
    d.Language = mirvex::Language::English;
    std::vector<std::string> messages;
    ASSERT_TRUE(d.LoadFile(path, messages, true, true)) << (messages.empty() ? "" : messages[0]);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(d.Model.Entities.Count(), 1);
    EXPECT_EQ(d.Model.Entities.First()->Model.PointCount(), r.points);
    EXPECT_EQ(d.Model.Entities.First()->Model.ElementCount(), r.elements);
  }
}

// The save dialogs' entries: each format's text, its patterns and the
// extension that is written.
TEST(FileFormats, SaveDialogEntriesOfTheRows) {
  std::vector<std::string> filter, extensions;
  SaveDialogEntries({FileFormatId::Table, FileFormatId::Points, FileFormatId::Jpeg, FileFormatId::Nastran}, filter,
                    extensions);
  EXPECT_EQ(filter, (std::vector<std::string>{"Graph Data File (*.csv)", "*.csv", "Points Files (*.xyz)", "*.xyz",
                                              "JPEG File (*.jpg,*.jpeg)", "*.jpg;*.jpeg"}));
  EXPECT_EQ(extensions, (std::vector<std::string>{".csv", ".xyz", ".jpeg"}));  // no writer of NASTRAN files
}

}  // namespace
