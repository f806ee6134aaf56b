#include "import/StlReader.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/CShapeData.h"
#include "TestSupport.h"
#include "cad/CGeometry.h"

using mirvex::test::DataPath;
using mirvex::test::ReadBytes;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

// A binary STL of the given facets (nine coordinates each) with a header
// count that may differ from the facets written.
std::string BinaryStl(const std::vector<std::vector<float>>& facets, uint32_t count, const std::string& header = "") {
  std::string bytes(80, ' ');
  bytes.replace(0, std::min<size_t>(header.size(), 80), header.substr(0, 80));
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  for (const auto& f : facets) {
    const float normal[3] = {0, 0, 1};
    bytes.append(reinterpret_cast<const char*>(normal), 12);
    bytes.append(reinterpret_cast<const char*>(f.data()), 36);
    bytes.append(2, '\0');
  }
  return bytes;
}

std::string AsciiFacet(const char* a, const char* b, const char* c) {
  return std::string("facet normal 0 0 1\n outer loop\n  vertex ") + a + "\n  vertex " + b + "\n  vertex " + c +
         "\n endloop\nendfacet\n";
}

bool ReadFile(const std::string& path, StlReader& reader) {
  reader.LineReader.FileName = path;
  return reader.Read();
}

// numpy-stl's cube, 1 x 2 x 3, as ASCII and as binary: 8 shared corners.
TEST(StlReader, IndependentFixtures) {
  for (const char* name : {"stl/cube_ascii.stl", "stl/cube_binary.stl"}) {
    CShapeData d;
    std::vector<std::string> messages;
    ASSERT_TRUE(d.LoadFile(DataPath(name), messages, true, true)) << name;
    EXPECT_EQ(d.GetDataKind(), 5);
    EXPECT_EQ(d.FormatType, 200);
    const ModelData& m = d.Model.Entities.First()->Model;
    ASSERT_EQ(m.PointCount(), 8) << name;
    ASSERT_EQ(m.ElementCount(), 12) << name;
    const double box[6] = {0, 1, 0, 2, 0, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.Points.BoundingBox[i], box[i]) << name;
    // The first facet of the file: (0,0,0), (0,2,0), (1,0,0).
    const double first[3][3] = {{0, 0, 0}, {0, 2, 0}, {1, 0, 0}};
    EXPECT_EQ(m.Elements[0].Type, 20);
    EXPECT_EQ(m.Elements[0].Node[3], 0);
    for (int c = 0; c < 3; ++c) {
      const double* p = m.Points.Point(m.Elements[0].Node[c]);
      for (int a = 0; a < 3; ++a) EXPECT_EQ(p[a], first[c][a]) << name << " corner " << c;
    }
  }
}

TEST(StlReader, WeldsCoincidentCorners) {
  TempDir dir;
  const std::string path = dir.File("two.stl");
  // Two triangles on a shared edge; the second repeats a corner off by less
  // than a hundred-thousandth of the extent.
  WriteBytes(path, "solid t\n" + AsciiFacet("0 0 0", "10 0 0", "10 10 0") +
                       AsciiFacet("0 0 0", "10.00001 10 0", "0 10 1") + "endsolid t\n");
  StlReader reader;
  ASSERT_TRUE(ReadFile(path, reader));
  EXPECT_EQ(reader.Points.size(), 4u * 3);
  ASSERT_EQ(reader.Triangles.size(), 6u);
  EXPECT_EQ(reader.Triangles[0], reader.Triangles[3]);
  EXPECT_EQ(reader.Triangles[2], reader.Triangles[4]);
  EXPECT_EQ(reader.BoundingBox[1], 10.00001);
  EXPECT_EQ(reader.BoundingBox[5], 1.0);
}

TEST(StlReader, FormDecision) {
  TempDir dir;
  const std::vector<float> tri = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    size_t triangles;
  };
  std::string oneLine = "solid s facet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet endsolid s";
  const std::vector<Case> cases = {
      // A binary header with line breaks is tried as ASCII first, then read as binary.
      {"header breaks", BinaryStl({tri, tri}, 2, "solid\r\nwritten\r\nby\r\n"), true, 2},
      // Text that looks like ASCII but holds no vertex line is not binary data.
      {"no vertex", "solid s\nfacet normal 0 0 1\nouter loop\nendloop\nendfacet\nendsolid s\n" + std::string(200, 'x'),
       false, 0},
      {"capital Vertex", "solid s\n outer loop\n  Vertex 0 0 0\n  Vertex 1 0 0\n  Vertex 0 1 0\nendsolid\n", false, 0},
      {"facet count 0", BinaryStl({tri}, 0), false, 0},
      // A fourth corner without its facet makes no triangle.
      {"incomplete facet", "solid s\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n vertex 5 5 5\nendsolid\n", true, 1},
      {"empty", "", false, 0},
      // The binary form only when the size agrees with the count (within a few facets).
      {"count too large", BinaryStl({tri, tri}, 0xFFFFFFFFu), false, 0},
      {"count 6 for 2 facets", BinaryStl({tri, tri}, 6), true, 2},
      {"count 7 for 2 facets", BinaryStl({tri, tri}, 7), false, 0},
      {"header starting with solid", BinaryStl({tri, tri}, 2, "solid part exported"), true, 2},
      // A whole solid on one or two lines is ASCII, read by words.
      {"one line", oneLine, true, 1},
      {"two lines", "solid s facet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet\n"
                    "endsolid s\n", true, 1},
      {"vertex words across lines", "solid s\nfacet normal 0 0 1 outer loop vertex\n0 0 0 vertex 1\n0 0\nvertex 0 1 0"
                                    " endloop endfacet endsolid s", true, 1},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("case.stl");
    WriteBytes(path, c.bytes);
    StlReader reader;
    EXPECT_EQ(ReadFile(path, reader), c.ok) << c.name;
    EXPECT_EQ(reader.Triangles.size(), c.triangles * 3) << c.name;
  }

  // The one-line solid holds exactly its corners.
  const std::string path = dir.File("line.stl");
  WriteBytes(path, oneLine);
  StlReader reader;
  ASSERT_TRUE(ReadFile(path, reader));
  EXPECT_EQ(reader.Points.size(), 9u);
  const double box[6] = {0, 1, 0, 1, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(reader.BoundingBox[i], box[i]) << i;
}

// Cut at several offsets, the binary fixture gives the whole facets before
// the cut when at most a few are missing, or fails; never more.
TEST(StlReader, TruncatedBinaryFile) {
  const std::string full = ReadBytes(DataPath("stl/cube_binary.stl"));
  ASSERT_EQ(full.size(), 84u + 50 * 12);
  TempDir dir;
  for (size_t cut : {size_t(0), size_t(40), size_t(83), size_t(84), size_t(100), size_t(133), size_t(134),
                     size_t(300), full.size() - 1}) {
    const std::string path = dir.File("cut.stl");
    WriteBytes(path, full.substr(0, cut));
    StlReader reader;
    const size_t whole = cut < 84 ? 0 : (cut - 84) / 50;
    const bool fits = whole > 0 && whole + 4 >= 12;
    EXPECT_EQ(ReadFile(path, reader), fits) << cut;
    EXPECT_EQ(reader.Triangles.size(), fits ? whole * 3 : 0) << cut;
    CShapeData d;
    d.Language = mirvex::Language::English;
    std::vector<std::string> messages;
    EXPECT_EQ(d.LoadFile(path, messages, true, true), fits) << cut;
    if (!fits) {
      EXPECT_EQ(messages, std::vector<std::string>{"Can't read cut.stl: no facet was found (ASCII \"facet\" and "
                                                   "\"vertex\" lines, or binary facets as many as the header says)."});
    }
  }
}

// Infinite and NaN coordinates take no part in the box of the points or of
// the model, so the axes stay those of the finite data.
TEST(StlReader, NonFiniteCornersStayOutOfTheBox) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TempDir dir;
  const std::string path = dir.File("inf.stl");
  WriteBytes(path, BinaryStl({{0, 0, 0, 1, 0, 0, 0, 2, 0}, {inf, 0, 0, 1, -inf, 0, nan, 2, 3}}, 2));
  CShapeData d;
  std::vector<std::string> messages;
  ASSERT_TRUE(d.LoadFile(path, messages, true, true));
  const double box[6] = {0, 1, 0, 2, 0, 3};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(d.Model.Entities.First()->Model.Points.BoundingBox[i], box[i]) << i;
    EXPECT_EQ(d.Model.Meshes.BoundingBox[i], box[i]) << i;
  }
}

TEST(StlReader, MissingFile) {
  StlReader reader;
  bool ascii = false;
  reader.LineReader.FileName = "/no/such/file.stl";
  EXPECT_FALSE(reader.IsAscii(ascii));
  EXPECT_FALSE(reader.Read());
  CGeometry_Mesh mesh;
  EXPECT_FALSE(reader.StoreToMesh(mesh));
}

}  // namespace
