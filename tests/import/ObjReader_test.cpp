#include "import/ObjReader.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/CShapeData.h"
#include "ElementRows.h"
#include "TestSupport.h"
#include "cad/CGeometry.h"

using mirvex::test::DataPath;
using mirvex::test::Element;
using mirvex::test::Elements;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

// meshio's mixed mesh: two quads and two triangles on nine vertices.
TEST(ObjReader, IndependentFixture) {
  CShapeData d;
  std::vector<std::string> messages;
  ASSERT_TRUE(d.LoadFile(DataPath("obj/mixed.obj"), messages, true, true));
  EXPECT_EQ(d.GetDataKind(), 5);
  EXPECT_EQ(d.FormatType, 200);
  const ModelData& m = d.Model.Entities.First()->Model;
  ASSERT_EQ(m.PointCount(), 9);
  EXPECT_EQ(m.Points.Point(5)[2], 1.5);
  const std::vector<Element> expected = {{30, 0, 1, 3, 4}, {30, 3, 4, 6, 7}, {20, 1, 2, 5, 0}, {20, 1, 5, 4, 0}};
  EXPECT_EQ(Elements(m), expected);
  const double box[6] = {0, 2, 0, 2, 0, 2};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m.Points.BoundingBox[i], box[i]);
}

// Vertices whose coordinates one C runtime wrote as "1.#IND", "-1.#INF",
// "1.#QNAN00" ... (make_fixtures.py, with numpy's box of the finite
// coordinates) read as the NaNs and infinities they spell, and load as the
// same file spelled "nan" and "inf" does.
TEST(ObjReader, RuntimeSpellingsOfNonFiniteValues) {
  std::ifstream expected(DataPath("obj/runtime_nonfinite.txt"));
  std::vector<double> vertices, box;
  std::string plain;  // the vertices spelled "nan", "inf", "-inf"
  for (std::string line; std::getline(expected, line);) {
    std::istringstream in(line);
    in.imbue(std::locale::classic());
    std::string key;
    in >> key;
    if (key != "vertex" && key != "box") continue;
    std::vector<double>& into = key == "vertex" ? vertices : box;
    if (key == "vertex") plain += "v" + line.substr(key.size()) + "\n";
    for (std::string word; in >> word;)
      into.push_back(word == "nan" ? NAN : word == "inf" ? INFINITY : word == "-inf" ? -INFINITY : std::stod(word));
  }
  ASSERT_EQ(vertices.size(), 24u);
  ASSERT_EQ(box.size(), 6u);
  std::ifstream fixture(DataPath("obj/runtime_nonfinite.obj"));
  for (std::string line; std::getline(fixture, line);)
    if (line.rfind("f ", 0) == 0) plain += line + "\n";
  TempDir dir;
  WriteBytes(dir.File("plain.obj"), plain);

  CShapeData runtime, spelled;
  std::vector<std::string> messages;
  ASSERT_TRUE(runtime.LoadFile(DataPath("obj/runtime_nonfinite.obj"), messages, true, true));
  ASSERT_TRUE(spelled.LoadFile(dir.File("plain.obj"), messages, true, true));
  const ModelData& m = runtime.Model.Entities.First()->Model;
  ASSERT_EQ(m.PointCount(), 8);
  for (int i = 0; i < 8; ++i)
    for (int c = 0; c < 3; ++c) {
      const double want = vertices[static_cast<size_t>(3 * i + c)], got = m.Points.Point(i)[c];
      if (std::isnan(want)) EXPECT_TRUE(std::isnan(got)) << i << " " << c << ": " << got;
      else EXPECT_EQ(got, want) << i << " " << c;
    }
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m.Points.BoundingBox[i], box[static_cast<size_t>(i)]) << i;
  const ModelData& p = spelled.Model.Entities.First()->Model;
  EXPECT_EQ(Elements(m), Elements(p));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m.Points.BoundingBox[i], p.Points.BoundingBox[i]) << i;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(runtime.Model.Meshes.BoundingBox[i], spelled.Model.Meshes.BoundingBox[i]) << i;
}

TEST(ObjReader, FaceAndLineForms) {
  const std::string vertices = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 2 2\n";
  const struct {
    const char* name;
    std::string body;
    std::vector<Element> elements;
  } cases[] = {
      {"quad in Z order", "f 1 2 3 4\n", {{30, 0, 1, 3, 2}}},
      {"texture and normal numbers", "f 1/1 2/2 3/3\nf 1//1 2//2 3//3\nf 1/1/1 2/2/2 3/3/3\n",
       {{20, 0, 1, 2, 0}, {20, 0, 1, 2, 0}, {20, 0, 1, 2, 0}}},
      {"polyline", "l 1 2 3 4\n", {{10, 0, 1, 0, 0}, {10, 1, 2, 0, 0}, {10, 2, 3, 0, 0}}},
      // Polygons of more corners become a fan of triangles (Blender's n-gons).
      {"five corners", "f 1 2 3 4 5\n", {{20, 0, 1, 2, 0}, {20, 0, 2, 3, 0}, {20, 0, 3, 4, 0}}},
      // Negative numbers count back from the last vertex read.
      {"relative indices", "f -3 -2 -1\nf -4/-4/-4 -3//-3 -2/-2 -1\nl -5 -4\n",
       {{20, 2, 3, 4, 0}, {30, 1, 2, 4, 3}, {10, 0, 1, 0, 0}}},
      {"dropped faces", "f 0 1 2\nf 1 2 6\nf -6 1 2\nf 1 2 99999999999\nf 1 2\nf 3 4 5\n", {{20, 2, 3, 4, 0}}},
      {"commas and other records", "vt 0 0\nvn 0 0 1\ng grp\nusemtl m\ns 1\n# f 1 2 3\nf 1,2,3\n",
       {{20, 0, 1, 2, 0}}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.File("case.obj");
    WriteBytes(path, vertices + c.body);
    CShapeData d;
    std::vector<std::string> messages;
    ASSERT_TRUE(d.LoadFile(path, messages, true, true)) << c.name;
    const ModelData& m = d.Model.Entities.First()->Model;
    EXPECT_EQ(m.PointCount(), 5) << c.name;
    EXPECT_EQ(Elements(m), c.elements) << c.name;
  }
}

// A relative index counts from the vertices read before its face, not from
// all of the file's.
TEST(ObjReader, RelativeIndicesFollowTheFile) {
  TempDir dir;
  const std::string path = dir.File("rel.obj");
  WriteBytes(path, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\nv 1 1 0\nf -3 -2 -1\nf -5 1 2\n");
  CShapeData d;
  std::vector<std::string> messages;
  ASSERT_TRUE(d.LoadFile(path, messages, true, true));
  EXPECT_EQ(Elements(d.Model.Entities.First()->Model),
            (std::vector<Element>{{20, 0, 1, 2, 0}, {20, 1, 2, 3, 0}}));  // -5 names no vertex
}

TEST(ObjReader, VertexLines) {
  TempDir dir;
  const std::string path = dir.File("v.obj");
  // Indented by blanks: read; by a TAB: ignored; a w component is ignored;
  // too few numbers add nothing; a line far longer than any buffer is read.
  WriteBytes(path, "   v 1 2 3\n\tv 9 9 9\nv 4 5 6 1.0\nv 7 8\nv" + std::string(3000, ' ') + "7 8 9\nf 1 2 3\n");
  ObjReader reader;
  reader.LineReader.FileName = path;
  ASSERT_TRUE(reader.Read());
  EXPECT_EQ(reader.Vertices, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  ASSERT_EQ(reader.Faces.size(), 1u);

  // A token of more than 511 characters abandons its line.
  WriteBytes(path, "v 1 2 3\nv 1 2 " + std::string(600, '3') + "\n");
  ASSERT_TRUE(reader.Read());
  EXPECT_EQ(reader.Vertices.size(), 3u);
}

constexpr const char* kNoVertices = "no vertex was found (lines \"v x y z\", v followed by a blank)";
constexpr const char* kNoFaces = "no face or line refers to the vertices (lines \"f\" or \"l\")";

TEST(ObjReader, FilesThatFail) {
  TempDir dir;
  std::string junk;
  for (int i = 0; i < 2000; ++i) junk.push_back(static_cast<char>(i * 131));
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {{"vertices only", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", kNoFaces},
               {"faces only", "f 1 2 3\n", kNoVertices},
               {"empty", "", "the file is empty"},
               {"binary junk", junk, kNoVertices},
               // "v" and a TAB is no vertex line of this reader; the message says which form is read.
               {"v and TAB", "v\t0 0 0\nv\t1 0 0\nv\t0 1 0\nf 1 2 3\n", kNoVertices}};
  for (const auto& c : cases) {
    const std::string path = dir.File("bad.obj");
    WriteBytes(path, c.bytes);
    CShapeData d;
    d.Language = mirvex::Language::English;
    std::vector<std::string> messages;
    EXPECT_FALSE(d.LoadFile(path, messages, true, true)) << c.name;
    EXPECT_EQ(messages, std::vector<std::string>{std::string("Can't read bad.obj: ") + c.reason + "."}) << c.name;
  }
  ObjReader reader;
  reader.LineReader.FileName = dir.File("none.obj");
  EXPECT_FALSE(reader.Read());
}

}  // namespace
