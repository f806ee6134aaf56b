/*
 * Reads VRML scenes, either fixtures or short texts written to a temporary directory, and compares
 * the resulting meshes, or the reason for a refusal, with expected values. ReadScene calls
 * ReadVrmlFile and fills a Scene with the outcome, the English reason and a flat list of the
 * meshes in the group tree. Tests of the file kind, the user messages or the overall bounding box
 * load through CShapeData::LoadFile instead. The collected mesh pointers reach into the geometry
 * list they came from, so the Scene or CShapeData holding that list has to outlive them. Tests
 * address meshes by index and so depend on the order in which CollectMeshes walks the tree.
 */
#include "import/VrmlReader.h"

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ElementRows.h"
#include "TestSupport.h"
#include "cad/CGeometry.h"
#include "import/FailureMessage.h"
#include "import/CShapeData.h"

using mirvex::test::DataPath;
using mirvex::test::Element;
using mirvex::test::Elements;
using mirvex::test::ReadBytes;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

// The meshes of the group tree: each group's items, then its children.
void CollectMeshes(const GeometryList& list, std::vector<const CGeometry*>& out) {
  // Entries of the list itself are looked at only when they are groups; a mesh lying directly in
  // the list, outside a group, would not be collected. Mesh counts in the tests therefore rest on
  // the reader putting meshes into group items.
  for (const CGeometry* e : list) {
    if (e->Type != GeometryGroup) continue;
    // The type check above is what makes this unchecked cast valid, so it has to stay first.
    const auto* g = static_cast<const CGeometry_Group*>(e);
    for (const CGeometry* item : g->Items) out.push_back(item);
    CollectMeshes(g->Children, out);
  }
}

// One read scene: the list holds the geometry and meshes holds pointers into it, so the pointers
// are good for as long as the Scene lives. The reason stays empty after a successful read.
struct Scene {
  bool ok = false;
  std::string reason;
  GeometryList list;
  std::vector<const CGeometry*> meshes;
};

// Meshes are collected after a failed read too, which lets the scene-text cases require that a
// refused scene leaves none behind. The reason is asked for in English because the tests search it
// for English fragments.
void ReadScene(const std::string& path, Scene& s) {
  FailureReason reason;
  s.ok = ReadVrmlFile(path, s.list, &reason);
  if (!s.ok) s.reason = FailureText(reason, mirvex::Language::English);
  CollectMeshes(s.list, s.meshes);
}

// The coordinates as one flat x, y, z sequence, so a single comparison covers the number of
// points, their order and their values.
std::vector<double> Points(const CGeometry& mesh) { return mesh.Model.Points.Points; }

// The one mesh of a committed scene; none, with a failure recorded, otherwise.
const ModelData* OnlyMesh(const char* fixture, Scene& s) {
  // The caller supplies the Scene because the returned pointer reaches into its list; a Scene
  // local to this function would leave the pointer dangling.
  ReadScene(DataPath(fixture), s);
  if (!s.ok || s.meshes.size() != 1) {
    // A fatal ASSERT can't be used in a function that returns a value, so the failure is recorded
    // here and null is returned. Callers then stop with their own ASSERT_TRUE on the pointer.
    ADD_FAILURE() << fixture << ": " << s.meshes.size() << " meshes, " << s.reason;
    return nullptr;
  }
  return &s.meshes[0]->Model;
}

// The smallest drawable scene: three points and one face whose index list ends without a closing
// -1. The line break at the end lets tests join it to other scene text.
const char* kTriangle =
    "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 ] } }\n";

// VTK's exporter wrote the scenes; its importer (or, where the importer drops
// a rotation, the exported actors) gave the counts and boxes. Of the
// hand-written scenes, 512 placements of one cube by USE are read as VTK's
// importer reads them, also when the placements are USEs of groups of USEs;
// the box of a Transform with a scaleOrientation is numpy's of the VRML97
// transform. Groups whose DEF names hold node types ("DEF myShape_18 Group")
// are read by their types.
TEST(VrmlReader, AgreesWithVtkOnItsExportedScenes) {
  // Rows hold a file name, the counts of actors, points and triangles, one word that is read just
  // to step over it, and the box as min and max of x, y and z. Blank lines and lines starting with
  // # are skipped.
  std::ifstream expected(DataPath("vrml/expected.txt"));
  ASSERT_TRUE(expected);
  std::string line;
  int files = 0;
  while (std::getline(expected, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string name, source;
    int actors = 0, points = 0, triangles = 0;
    double box[6];
    in >> name >> actors >> points >> triangles >> source;
    for (double& v : box) in >> v;
    // Checked once after the whole row: a stream that fails on one field stays failed, so a short
    // or malformed row is caught here before its numbers are used.
    ASSERT_TRUE(in) << line;
    ++files;

    CShapeData d;
    std::vector<std::string> messages;
    ASSERT_TRUE(d.LoadFile(DataPath("vrml/" + name), messages, true, true)) << name;
    EXPECT_EQ(d.GetDataKind(), 6) << name;
    EXPECT_EQ(d.FormatType, 300) << name;
    EXPECT_EQ(d.Draw.SurfaceType, 1) << name;
    EXPECT_EQ(d.Draw.SurfaceShadeType, 1) << name;
    std::vector<const CGeometry*> meshes;
    CollectMeshes(d.Model.Entities, meshes);
    EXPECT_EQ(static_cast<int>(meshes.size()), actors) << name;
    int p = 0, t = 0;
    for (const CGeometry* m : meshes) {
      p += m->Model.PointCount();
      // The comparison adds 1 for a triangle (type 20) and 0 for other element types, so a
      // quadrilateral of type 30 would not count towards the expected triangles.
      for (const ElementRecord& e : m->Model.Elements) t += e.Type == 20;
      // VTK writes texture coordinates without an image: no texture.
      EXPECT_TRUE(m->Model.TextureCoords.empty()) << name;
    }
    EXPECT_EQ(p, points) << name;
    EXPECT_EQ(t, triangles) << name;
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(d.Model.Meshes.BoundingBox[i], box[i], 1e-5) << name << " box " << i;
  }
  // Without this count an expected.txt with no rows would pass, since the loop would have checked
  // nothing. Adding a scene to that file means raising the number.
  EXPECT_EQ(files, 12);
}

// Normals that don't follow the points one each (indexed per corner, fewer
// than the points, one per face, or a USE of nothing) are left out and the
// faces kept; per-point normals, more of them than points or indexed as the
// points are, stay.
TEST(VrmlReader, NormalsThatDontFollowThePointsAreLeftOut) {
  const std::string tri = "coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 -1 ] ";
  auto shape = [](const std::string& body) { return "Shape { geometry IndexedFaceSet { " + body + " } }\n"; };
  const struct {
    const char* name;
    std::string text;  // or a fixture
    // Expected count of point normals: either one for each point or 0 when they are left out. With
    // four vectors for three points the surplus is dropped and 3 remain.
    int normals;
  } cases[] = {
      {"indexed per corner", "vrml/normal_index.wrl", 0},
      {"one normal, texture coordinates", "vrml/one_normal.wrl", 0},
      {"one per face", "vrml/face_normals.wrl", 0},
      {"more normals than points", shape(tri + "normal Normal { vector [ 0 0 1, 0 0 1, 0 0 1, 1 0 0 ] }"), 3},
      {"normalIndex as coordIndex", shape(tri + "normal Normal { vector [ 0 0 1, 0 0 1, 0 0 1 ] } normalIndex [ 0 1 2 -1 ]"), 3},
      {"normalIndex of other normals", shape(tri + "normal Normal { vector [ 0 0 1, 0 1 0, 1 0 0 ] } normalIndex [ 2 1 0 -1 ]"), 0},
  };
  TempDir dir;
  for (const auto& c : cases) {
    std::string path = dir.File("a.wrl");
    // Text that begins with "vrml/" names a fixture; anything else is scene content to write out.
    // The inline scenes begin with "Shape", so the two can't be confused.
    if (c.text.rfind("vrml/", 0) == 0) {
      path = DataPath(c.text);
    } else {
      WriteBytes(path, c.text);
    }
    Scene s;
    ReadScene(path, s);
    ASSERT_TRUE(s.ok) << c.name << ": " << s.reason;
    ASSERT_EQ(s.meshes.size(), 1u) << c.name;
    EXPECT_EQ(s.meshes[0]->Model.PointNormals.Count(), c.normals) << c.name;
    // Leaving out the normals must not cost the shape its faces, so every case has to keep some
    // elements, whatever its normal count.
    EXPECT_FALSE(s.meshes[0]->Model.Elements.empty()) << c.name;
  }
}

TEST(VrmlReader, VtkNormalsAreUnitAndFollowTheTransform) {
  Scene s;
  const ModelData* only = OnlyMesh("vrml/vtk_normals.wrl", s);
  ASSERT_TRUE(only);
  const ModelData& m = *only;
  ASSERT_EQ(m.PointNormals.Count(), m.PointCount());
  // A sphere about (-2, 0, 1): every normal points away from the centre.
  for (int32_t i = 0; i < m.PointCount(); ++i) {
    double n[3];
    ASSERT_TRUE(m.PointNormals.Get(i, n));
    const double* p = m.Points.Point(i);
    // The vector from the centre to the point; subtracting (-2, 0, 1) gives x + 2, y and z - 1.
    const double r[3] = {p[0] + 2.0, p[1], p[2] - 1.0};
    const double rl = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-9);
    // With a unit normal, the dot product divided by the length of r is the cosine of the angle
    // between them: 1 is straight outwards and -1 straight inwards. A tolerance of 1e-5 on the
    // cosine allows an angle of about 0.26 degrees.
    EXPECT_NEAR((n[0] * r[0] + n[1] * r[1] + n[2] * r[2]) / rl, 1.0, 1e-5) << i;
  }
}

// VTK's exporter writes a cylinder's caps as polygons of as many corners as
// the cylinder has sides: they give as many triangles as vtkTriangleFilter.
TEST(VrmlReader, VtkCylinderKeepsItsCaps) {
  Scene s;
  const ModelData* only = OnlyMesh("vrml/vtk_cylinder.wrl", s);
  ASSERT_TRUE(only);
  int quads = 0, triangles = 0;
  for (const ElementRecord& e : only->Elements) {
    quads += e.Type == 30;
    triangles += e.Type == 20;
  }
  EXPECT_EQ(quads, 8);
  // A quadrilateral counts as two triangles so the total can be compared with a fully triangulated
  // cylinder. The 8 sides give 16, and each eight-cornered cap gives a fan of 6, so 16 + 12 = 28.
  // A lost cap would leave 22.
  EXPECT_EQ(2 * quads + triangles, 28);
}

TEST(VrmlReader, DefUseOfCoordinatesAndAppearances) {
  Scene s;
  ReadScene(DataPath("vrml/defuse.wrl"), s);
  ASSERT_TRUE(s.ok) << s.reason;
  // The third shape names a coordinate list that doesn't exist: passed over.
  ASSERT_EQ(s.meshes.size(), 2u);
  const CGeometry& first = *s.meshes[0];
  EXPECT_EQ(Points(first), (std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}));
  // Type 30 stores its corners in Z order, not around the outline: nodes 0, 1, 2, 3 lie at (0, 0),
  // (1, 0), (0, 1), (1, 1), so the outline runs 0, 1, 3, 2.
  EXPECT_EQ(Elements(first.Model.Elements), (std::vector<Element>{{30, 0, 1, 2, 3}}));
  // The second takes the whole shared list and keeps the points it uses.
  const CGeometry& second = *s.meshes[1];
  EXPECT_EQ(Points(second), (std::vector<double>{1, 0, 5, 2, 0, 5, 1, 1, 5, 2, 1, 5}));
  // Type 20 uses three nodes and the fourth stays 0. The two triangles share the diagonal from
  // node 0 to node 3 and together cover the square. Their indices refer to the points that were
  // kept, not to the shared list.
  EXPECT_EQ(Elements(second.Model.Elements), (std::vector<Element>{{20, 0, 1, 3, 0}, {20, 0, 3, 2, 0}}));
  for (const CGeometry* m : s.meshes) {
    EXPECT_EQ(m->Color[0], 1.0);
    EXPECT_EQ(m->Color[1], 0.0);
    EXPECT_EQ(m->Color[2], 0.0);
  }
}

TEST(VrmlReader, InlinesByWindowsPathAndByList) {
  Scene s;
  ReadScene(DataPath("vrml/inline_main.wrl"), s);
  ASSERT_TRUE(s.ok) << s.reason;
  ASSERT_EQ(s.meshes.size(), 2u);
  // The root's own inline comes before its child Transform.
  EXPECT_EQ(Points(*s.meshes[0]), (std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
  // These are the first mesh's coordinates moved by 10 in x: inlined points come out with the
  // transform around the Inline already applied.
  EXPECT_EQ(Points(*s.meshes[1]), (std::vector<double>{10, 0, 0, 11, 0, 0, 10, 1, 0}));
}

TEST(VrmlReader, InlineCycleFailsTheImport) {
  Scene s;
  ReadScene(DataPath("vrml/cycle_a.wrl"), s);
  EXPECT_FALSE(s.ok);
  EXPECT_NE(s.reason.find("cycle"), std::string::npos) << s.reason;
  // The reason has to name the file that takes part in the cycle, so the user knows where to look.
  EXPECT_NE(s.reason.find("cycle_b.wrl"), std::string::npos) << s.reason;

  TempDir dir;
  // The shortest cycle, a file inlining itself. The triangle in front of the Inline can be read,
  // yet the import still fails instead of returning the part that was read.
  WriteBytes(dir.File("self.wrl"), std::string(kTriangle) + "Inline { url \"self.wrl\" }\n");
  Scene self;
  ReadScene(dir.File("self.wrl"), self);
  EXPECT_FALSE(self.ok);
}

TEST(VrmlReader, TextureWithTextureTransform) {
  Scene s;
  const ModelData* only = OnlyMesh("vrml/textured.wrl", s);
  ASSERT_TRUE(only);
  const ModelData& m = *only;
  ASSERT_EQ(m.TextureImage.Width, 2);
  ASSERT_EQ(m.TextureImage.Height, 2);
  // Rows bottom-up: the picture's bottom row (blue, white) comes first.
  const std::vector<uint8_t> bottom(m.TextureImage.Pixels.begin(), m.TextureImage.Pixels.begin() + 8);
  EXPECT_EQ(bottom, (std::vector<uint8_t>{0, 0, 255, 255, 255, 255, 255, 255}));
  // Translated by (0.5, 0), turned a quarter about the origin, scaled (2, 3).
  const double expected[8] = {0, 1.5, 0, 4.5, -2, 4.5, -2, 1.5};
  // Four u, v pairs in one flat list. Taken in the order above, (0, 0) moves to (0.5, 0), turns to
  // (0, 0.5) and scales to (0, 1.5), the first expected pair. Likewise (1, 0) becomes (1.5, 0),
  // then (0, 1.5), then (0, 4.5), the second. Another order of the steps would give other numbers.
  ASSERT_EQ(m.TextureCoords.size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(m.TextureCoords[i], expected[i], 1e-6) << i;
  // Texture faces run parallel to the mesh faces below and need the same Z order of corners, or
  // the picture would be twisted across the quadrilateral.
  EXPECT_EQ(Elements(m.TextureElements), (std::vector<Element>{{30, 0, 1, 3, 2}}));
  EXPECT_EQ(Elements(m.Elements), (std::vector<Element>{{30, 0, 1, 3, 2}}));
}

TEST(VrmlReader, TransformOrderAndAxisAsGiven) {
  // Fields not set here keep their defaults, and the expected results rely on the default scale
  // being 1.
  VrmlTransformRecord r;
  r.Translation[0] = 1;
  r.Rotation[2] = 1, r.Rotation[3] = 1.5707963267948966;
  r.Center[0] = 1;
  double m[16];
  VrmlTransformMatrix(r, m);
  // The matrix is stored by columns: m[0] to m[2] is the image of the x axis and m[12] to m[14]
  // the translation. Reading it by rows would turn the rotation the other way and lose the
  // translation.
  auto apply = [&m](double x, double y, double z, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i];
  };
  double q[3];
  // The centre is taken off first, giving (1, 0, 0); the quarter turn about z makes it (0, 1, 0);
  // adding the centre back gives (1, 1, 0) and the translation (2, 1, 0). Turning about the origin
  // instead would end at (1, 2, 0).
  apply(2, 0, 0, q);
  EXPECT_NEAR(q[0], 2, 1e-12);
  EXPECT_NEAR(q[1], 1, 1e-12);
  EXPECT_NEAR(q[2], 0, 1e-12);

  VrmlTransformRecord s;  // axis of length 2: no pure rotation
  s.Rotation[2] = 2, s.Rotation[3] = 1.5707963267948966;
  s.Scale[0] = 3;
  VrmlTransformMatrix(s, m);
  // Scale comes before rotation: (1, 0, 0) becomes (3, 0, 0), and the cross product with the axis
  // (0, 0, 2) makes it (0, 6, 0). An axis normalised to length 1 would give 3 instead of 6.
  apply(1, 0, 0, q);
  EXPECT_NEAR(q[0], 0, 1e-12);
  EXPECT_NEAR(q[1], 6, 1e-12);
  // Along the axis the result grows with the square of its length: (0, 0, 2) times the dot product
  // 2 gives z = 4. With a unit axis the point would stay at z = 1.
  apply(0, 0, 1, q);
  EXPECT_NEAR(q[2], 4, 1e-12);
}

// One scene text and its expected outcome. The points and elements describe the first mesh alone
// and are not compared when no mesh is expected; later meshes are checked by their number.
struct SceneCase {
  const char* name;
  std::string text;
  bool ok;
  std::vector<double> points;       // of the first mesh
  std::vector<Element> elements;    // of the first mesh
  int meshes;
};

// Scene texts and what the first mesh holds.
TEST(VrmlReader, SceneTexts) {
  const std::string tri = "coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }";
  const std::vector<double> triPoints = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // Ten points whose x equals their index, so the surviving coordinates show which points were
  // kept. A face of 7, 8, 9 alone leaves x = 7, 8, 9 renumbered as 0, 1, 2; with texture
  // coordinates present all ten stay and the face keeps its indices 7, 8, 9.
  const std::string ten = "coord Coordinate { point [ 0 0 0, 1 0 0, 2 0 0, 3 0 0, 4 0 0, 5 0 0, 6 0 0, 7 0 0, "
                          "8 0 0, 9 0 0 ] }";
  auto shape = [](const std::string& body) { return "Shape { geometry IndexedFaceSet { " + body + " } }\n"; };
  const std::vector<Element> triangle = {{20, 0, 1, 2, 0}};
  // In the face sizes case the corners 0 1 2 0 1 fan out from the first as (0, 1, 2), (0, 2, 0)
  // and (0, 0, 1); the last two repeat a corner and are dropped. The next face is a plain
  // triangle, the pair 0 1 becomes a line of type 10, and the single index 2 gives nothing.
  const SceneCase cases[] = {
      {"no header", shape(tri + " coordIndex [ 0 1 2 -1 ]"), true, triPoints, triangle, 1},
      {"points on one line, wrong count", shape("coord Coordinate { point [ 0 0 0, 1 0 ] } coordIndex [ 0 1 2 ]"),
       false, {}, {}, 0},
      // Five corners give a fan without the triangles that repeat a corner.
      {"face sizes", shape(tri + " coordIndex [ 0 1 2 0 1 -1, 0 1 2 -1, 0 1 -1, 2 -1 ]"), true, triPoints,
       {{20, 0, 1, 2, 0}, {20, 0, 1, 2, 0}, {10, 0, 1, 0, 0}}, 1},
      {"quadrilateral in Z order",
       shape("coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] } coordIndex [ 0 1 2 3 ]"), true,
       {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {{30, 0, 1, 3, 2}}, 1},
      {"unused points dropped", shape(ten + " coordIndex [ 7 8 9 ]"), true, {7, 0, 0, 8, 0, 0, 9, 0, 0}, triangle, 1},
      {"texture coordinates keep every point",
       shape(ten + " coordIndex [ 7 8 9 ] texCoord TextureCoordinate { point [ 0 0, 1 0, 0 1 ] }"), true,
       {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0, 6, 0, 0, 7, 0, 0, 8, 0, 0, 9, 0, 0},
       {{20, 7, 8, 9, 0}}, 1},
      {"point and its bracket on different lines, DEF and USE over lines",
       shape("coord DEF\nP\nCoordinate\n{\npoint\n[ 0 0 0, 1 0 0, 0 1 0 ]\n}\ncoordIndex\n[ 0 1 2 ]") +
           shape("coord\nUSE\nP coordIndex [ 2 1 0 ]"),
       true, triPoints, triangle, 2},
      {"fields run together on one line",
       "Transform { translation 1 2 3 children [ Shape { geometry IndexedFaceSet { solid FALSE " + tri +
           " coordIndex [ 0 1 2 ] } } ] }",
       true, {1, 2, 3, 2, 2, 3, 1, 3, 3}, triangle, 1},
      {"a value over lines, a comment between its numbers",
       "Transform { translation 1\n2 # two\n3 children [ " + shape(tri + " coordIndex [ 0 1 2 ]") + " ] }", true,
       {1, 2, 3, 2, 2, 3, 1, 3, 3}, triangle, 1},
      {"lines without indentation",
       shape("coord Coordinate { point [\n0 0 0\n1 0 0\n0 1 0\n] }\ncoordIndex [\n0\n1\n2\n]"), true, triPoints,
       triangle, 1},
      {"tabs separate", shape("coord Coordinate { point [\t0\t0\t0,1\t0\t0,0 1 0 ] } coordIndex [ 0\t1\t2 ]"), true,
       triPoints, triangle, 1},
      {"comment after a field", "Transform { scale 2 2 2 # doubled\nchildren [ " +
       shape(tri + " coordIndex [ 0 1 2 ] # face") + " ] }", true, {0, 0, 0, 2, 0, 0, 0, 2, 0}, triangle, 1},
      {"transform on one line", "Transform { translation 1 2 3 }\nTransform { translation 1 2 3\n children [ " +
       shape(tri + " coordIndex [ 0 1 2 ]") + " ] }", true, {1, 2, 3, 2, 2, 3, 1, 3, 3}, triangle, 1},
      {"face index past the points", shape(tri + " coordIndex [ 0 1 3 ]") + shape(tri + " coordIndex [ 1 2 0 ]"),
       true, triPoints, {{20, 1, 2, 0, 0}}, 1},
      {"huge and very negative indices",
       shape(tri + " coordIndex [ 0 1 99999999999 ]") + shape(tri + " coordIndex [ 0 1 2 -99999999999 ]"), true,
       triPoints, triangle, 1},
      {"texture face index past the coordinates",
       shape(tri + " coordIndex [ 0 1 2 ] texCoord TextureCoordinate { point [ 0 0 ] } texCoordIndex [ 0 0 1 ]"),
       false, {}, {}, 0},
      {"no coordIndex: that shape is dropped", shape(tri) + shape(tri + " coordIndex [ 0 2 1 ]"), true, triPoints,
       {{20, 0, 2, 1, 0}}, 1},
      {"lights and viewpoints add nothing",
       "DEF Cam Viewpoint { position 0 0 10 }\nDirectionalLight { intensity 1 }\nDEF L DirectionalLight { }\n" +
           shape(tri + " coordIndex [ 0 1 2 ]"),
       true, triPoints, triangle, 1},
      {"extra closing brace ends the file", shape(tri + " coordIndex [ 0 1 2 ]") + "}\n" +
       shape(tri + " coordIndex [ 0 2 1 ]"), true, triPoints, triangle, 1},
      {"missing closing braces", "Transform { children [ Shape { geometry IndexedFaceSet { " + tri +
       " coordIndex [ 0 1 2", true, triPoints, triangle, 1},
      {"only lights", "DirectionalLight { }\nViewpoint { }\n", false, {}, {}, 0},
      {"geometry other than IndexedFaceSet", "Shape { geometry Box { size 1 1 1 } }\n", false, {}, {}, 0},
      // Normals that don't follow the points one each are left out.
      {"fewer normals than points",
       shape(tri + " normal Normal { vector [ 0 0 1, 0 0 1 ] } coordIndex [ 0 1 2 ]"), true, triPoints, triangle, 1},
      {"unresolved normal USE", shape(tri + " normal USE Nowhere\n coordIndex [ 0 1 2 ]"), true, triPoints, triangle,
       1},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteBytes(dir.File("a.wrl"), c.text);
    Scene s;
    ReadScene(dir.File("a.wrl"), s);
    EXPECT_EQ(s.ok, c.ok) << c.name << ": " << s.reason;
    // Fatal, because the first mesh is indexed below. It ends the whole test, so the cases after a
    // failing one are not run.
    ASSERT_EQ(static_cast<int>(s.meshes.size()), c.meshes) << c.name;
    // The cases that expect no mesh are the ones that expect a refusal, and a refusal has to say
    // why.
    if (c.meshes == 0) {
      EXPECT_FALSE(s.reason.empty()) << c.name;
      continue;
    }
    EXPECT_EQ(Points(*s.meshes[0]), c.points) << c.name;
    EXPECT_EQ(Elements(s.meshes[0]->Model.Elements), c.elements) << c.name;
  }
}

TEST(VrmlReader, NormalsAndAppearanceReferences) {
  TempDir dir;
  WriteBytes(dir.File("a.wrl"),
             "Shape { appearance DEF A Appearance { material DEF M Material { diffuseColor 0.25 1 0 } }\n"
             " geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
             "  normal Normal { vector [ 0 0 2, 0 0 0, 3 4 0 ] } coordIndex [ 0 1 2 ] } }\n"
             "DEF B Appearance { material Material { diffuseColor 0 0 1 } }\n"
             "Shape { appearance USE A\n geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }"
             " coordIndex [ 0 1 2 ] } }\n"
             "Shape { appearance USE B\n geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }"
             " coordIndex [ 0 1 2 ] } }\n"
             "Shape { appearance Appearance {\n material USE M\n }\n geometry IndexedFaceSet {"
             " coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 ] } }\n");
  Scene s;
  ReadScene(dir.File("a.wrl"), s);
  ASSERT_TRUE(s.ok) << s.reason;
  ASSERT_EQ(s.meshes.size(), 4u);
  const NormalArray& n = s.meshes[0]->Model.PointNormals;
  ASSERT_EQ(n.Count(), 3);
  // Normals are scaled to unit length: (0, 0, 2) becomes (0, 0, 1), and (3, 4, 0) divided by its
  // length 5 becomes (0.6, 0.8, 0). The zero vector has no direction and stays zero instead of
  // turning into NaN, and its flag below is still 1.
  EXPECT_EQ(std::vector<double>(n.Vectors.begin(), n.Vectors.end()),
            (std::vector<double>{0, 0, 1, 0, 0, 0, 0.6, 0.8, 0}));
  EXPECT_EQ(n.Flags, (std::vector<uint8_t>{1, 1, 1}));
  // 'DEF B Appearance' alone (three words) defines nothing.
  const double colors[4][3] = {{0.25, 1, 0}, {0.25, 1, 0}, {0.5, 0.5, 0.5}, {0.25, 1, 0}};
  // Shapes 0, 1 and 3 reach the same colour by definition, by USE of the appearance and by USE of
  // the material alone. Shape 2 names an appearance that was not recorded and falls back to the
  // grey 0.5.
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.meshes[k]->Color[i], colors[k][i]) << k;
  }
  // The second shape shares the first one's appearance but not its normals, which belong to the
  // geometry.
  EXPECT_TRUE(s.meshes[1]->Model.PointNormals.Vectors.empty());
}

// Groups mirror the nodes; groups left without a mesh are removed.
TEST(VrmlReader, GroupTree) {
  // Removal has to work from the inside out: the Group is empty from the start, and the Transform
  // becomes empty once that Group is gone.
  TempDir dir;
  WriteBytes(dir.File("a.wrl"), std::string("Transform { children [ Group { } ] }\n") + kTriangle);
  Scene s;
  ReadScene(dir.File("a.wrl"), s);
  ASSERT_TRUE(s.ok) << s.reason;
  // The shape sits in the file's root group; the Transform and its empty
  // Group are gone.
  ASSERT_EQ(s.list.Count(), 1);
  const auto* root = static_cast<const CGeometry_Group*>(s.list.First());
  EXPECT_EQ(root->Items.Count(), 1);
  EXPECT_EQ(root->Children.Count(), 0);
}

TEST(VrmlReader, FileNamesOfUrls) {
  TempDir dir;
  std::ifstream png(DataPath("vrml/checker.png"), std::ios::binary);
  // The extra parentheses around the first argument keep the line from being parsed as the
  // declaration of a function.
  const std::string picture((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
  WriteBytes(dir.File("a#b.png"), picture);
  WriteBytes(dir.File("x{1}.png"), picture);
  // Stored with capitals while the scene asks for "my picture.png", so where file names are
  // case-sensitive the reader has to find the file by ignoring case.
  WriteBytes(dir.File("My Picture.PNG"), picture);
  WriteBytes(dir.File("part.wrl"), kTriangle);
  WriteBytes(dir.File("notes.png"), "not a picture\n");
  const std::string faces = " geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }"
                            " coordIndex [ 0 1 2 ] texCoord TextureCoordinate { point [ 0 0, 1 0, 0 1 ] } } }\n";
  auto textured = [&](const std::string& texture) {
    return "Shape { appearance Appearance { texture ImageTexture { " + texture + " } }\n" + faces;
  };
  // A texture width of 0 means no texture is expected. An ImageTexture without a url is accepted
  // that way, but a url whose picture is missing or unreadable fails the scene. In the Windows
  // path case the four backslashes in the C++ text write two into the file, and the picture is
  // found beside the scene although the path names another directory.
  const struct {
    const char* name;
    std::string text;
    bool ok;
    int textureWidth;
  } cases[] = {
      {"hash inside quotes", textured("url \"a#b.png\""), true, 2},
      {"brackets inside quotes, the url on the next line", textured("url\n\"x{1}.png\""), true, 2},
      {"list on one line", textured("url [ \"a#b.png\" ]"), true, 2},
      {"list over three lines", textured("url [\n      \"a#b.png\"\n    ]"), true, 2},
      {"blank in the name, other letter case", textured("url \"my picture.png\""), true, 2},
      {"Windows path", textured("url \"D:\\\\textures\\\\a#b.png\""), true, 2},
      {"missing picture", textured("url \"nothing.png\""), false, 0},
      {"picture file that is no picture", textured("url \"notes.png\""), false, 0},
      {"ImageTexture without url: no texture", textured(""), true, 0},
      {"one-character url", textured("url x"), false, 0},
      {"Inline list over lines", "Inline {\n url [\n  \"part.wrl\"\n ]\n}\n", true, 0},
      {"Inline url on its own line", "Inline {\nurl\n\"part.wrl\"\n}\n", true, 0},
      {"Inline after another field", "Inline { bboxSize 1 1 1\n url \"part.wrl\" }\n", true, 0},
      {"missing inline fails the good rest", std::string(kTriangle) + "Inline { url \"gone.wrl\" }\n", false, 0},
  };
  for (const auto& c : cases) {
    WriteBytes(dir.File("a.wrl"), c.text);
    Scene s;
    ReadScene(dir.File("a.wrl"), s);
    EXPECT_EQ(s.ok, c.ok) << c.name << ": " << s.reason;
    if (c.ok) {
      ASSERT_EQ(s.meshes.size(), 1u) << c.name;
      EXPECT_EQ(s.meshes[0]->Model.TextureImage.Width, c.textureWidth) << c.name;
      // Three points with a u and a v each make 6 numbers. Without a texture the coordinates must
      // be gone as well, even where the scene supplies them.
      EXPECT_EQ(s.meshes[0]->Model.TextureCoords.size(), c.textureWidth ? 6u : 0u) << c.name;
    } else {
      EXPECT_FALSE(s.reason.empty()) << c.name;
    }
  }
}

TEST(VrmlReader, BadInputFailsWithAReason) {
  std::string deep;
  // 501 open groups must be refused and 490 accepted, which brackets the nesting limit without
  // fixing its exact value. Neither text closes its braces; the reader accepts that at the end of
  // a file, so depth is what separates the two.
  for (int i = 0; i < 501; ++i) deep += "Group { children [\n";
  std::string deepOk;
  for (int i = 0; i < 490; ++i) deepOk += "Transform { translation 1 0 0 children [\n";
  deepOk += kTriangle;
  // The gzip and noise texts contain zero bytes, so their lengths are passed explicitly; built
  // from the bare literal, the strings would stop at the first zero.
  const struct {
    const char* name;
    std::string bytes;
    bool ok;
    const char* reason;
  } cases[] = {
      {"gzip data", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8) + "garbage", false, "gzip"},
      {"VRML 1.0", "#VRML V1.0 ascii\nSeparator { Coordinate3 { point [ 0 0 0 ] } }\n", false, "VRML 1.0"},
      {"nested too deeply", deep + kTriangle, false, "nested"},
      {"deep but within the limit", deepOk, true, ""},
      {"empty file", "", false, "no shape"},
      {"binary noise", std::string("\0\xff{[}]\"#\n\r", 10), false, "no shape"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteBytes(dir.File("a.wrl"), c.bytes);
    Scene s;
    ReadScene(dir.File("a.wrl"), s);
    EXPECT_EQ(s.ok, c.ok) << c.name;
    // Searching for an empty string succeeds at position 0, so the case that is expected to load
    // passes here whatever its reason holds.
    EXPECT_NE(s.reason.find(c.reason), std::string::npos) << c.name << ": " << s.reason;
  }
  Scene missing;
  ReadScene(dir.File("none.wrl"), missing);
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.reason.find("can't be opened"), std::string::npos);
}

// A scene whose face sets can't be drawn is refused saying why, for the
// first one left out.
TEST(VrmlReader, RefusalSaysWhyTheShapesCantBeDrawn) {
  const std::string tri = "coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }";
  auto shape = [](const std::string& body) { return "Shape { geometry IndexedFaceSet { " + body + " } }\n"; };
  // The expected reasons are fragments of the full message. In the case with two bad shapes the
  // second has the index -5, and the reason must still speak of point 3 from the first. Point 3 is
  // just out of range, as three points are numbered 0 to 2.
  const struct {
    const char* name;
    std::string text;
    const char* reason;
  } cases[] = {
      {"only a box", "Shape { geometry Box { size 1 1 1 } }\n", "no shape with an IndexedFaceSet of points and faces"},
      {"no coordIndex", shape(tri), "has points but no faces (coordIndex)"},
      {"no coord", shape("coordIndex [ 0 1 2 ]"), "has faces but no points (coord)"},
      {"points of a wrong count", shape("coord Coordinate { point [ 0 0 0, 1 0 ] } coordIndex [ 0 1 2 ]"),
       "the numbers of an IndexedFaceSet's coord point list don't make whole tuples"},
      {"coordinates of no DEF", shape("coord USE Missing coordIndex [ 0 1 2 ]"),
       "uses the coordinates \"Missing\", which no DEF defines"},
      {"face index past the points", shape(tri + " coordIndex [ 0 1 3 ]") + shape(tri + " coordIndex [ 0 1 -5 ]"),
       "a face names point 3, and its IndexedFaceSet has 3 points"},
      {"texture index past the coordinates",
       shape(tri + " coordIndex [ 0 1 2 ] texCoord TextureCoordinate { point [ 0 0 ] } texCoordIndex [ 0 0 1 ]"),
       "a face names texture coordinate 1, and its IndexedFaceSet has 1"},
      {"faces of two points", shape(tri + " coordIndex [ 0 1 ]"), "use fewer than three points"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteBytes(dir.File("a.wrl"), c.text);
    Scene s;
    ReadScene(dir.File("a.wrl"), s);
    EXPECT_FALSE(s.ok) << c.name;
    EXPECT_NE(s.reason.find(c.reason), std::string::npos) << c.name << ": " << s.reason;
  }
}

// A small part inlined many times: within the budget of inlined points and
// faces every copy arrives, past it the scene is refused and says why.
TEST(VrmlReader, InlinedPointsAndFacesAreBudgeted) {
  TempDir dir;
  const int faces = 2500;
  std::string part = "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] "
                     "} coordIndex [";
  for (int i = 0; i < faces; ++i) part += " 0 1 2 -1";
  WriteBytes(dir.File("part.wrl"), part + " ] } }\n");
  // One inlined copy costs its 3 points plus 2500 faces, 2503 in all. A hundred copies make
  // 250,300 and a thousand 2,503,000; the limit has to lie between the two for the loop to test
  // both outcomes.
  const int64_t perPart = 3 + faces;
  for (const int inlines : {100, 1000}) {
    SCOPED_TRACE(inlines);
    std::string main = "#VRML V2.0 utf8\n";
    for (int i = 0; i < inlines; ++i) main += "Inline { url \"part.wrl\" }\n";
    WriteBytes(dir.File("main.wrl"), main);
    Scene s;
    ReadScene(dir.File("main.wrl"), s);
    const bool within = inlines * perPart <= kMaxVrmlInlinedItems;
    EXPECT_EQ(s.ok, within);
    if (within) {
      EXPECT_EQ(s.meshes.size(), static_cast<size_t>(inlines));
    } else {
      EXPECT_NE(s.reason.find("more than " + std::to_string(kMaxVrmlInlinedItems) + " points and faces"),
                std::string::npos)
          << s.reason;
    }
  }
}

// A texture whose small file declares a huge picture fails the scene with
// the reason; the same file declaring its true size is the mesh's texture.
TEST(VrmlReader, TextureBombIsRefusedWithAReason) {
  TempDir dir;
  const std::string scene =
      "#VRML V2.0 utf8\nShape { appearance Appearance { texture ImageTexture { url \"t.png\" } }\n"
      "geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ]\n"
      "texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1 ] } texCoordIndex [ 0 1 2 -1 ] } }\n";
  WriteBytes(dir.File("a.wrl"), scene);
  // A side of 16384 declares 268,435,456 pixels, which at four bytes each would take 1 GiB from a
  // file of a few bytes. The scene text stays the same in both rounds, so the declared size alone
  // decides the outcome.
  for (const uint32_t side : {1u, 16384u}) {
    SCOPED_TRACE(side);
    WriteBytes(dir.File("t.png"), mirvex::test::PngDeclaring(side, side));
    Scene s;
    ReadScene(dir.File("a.wrl"), s);
    EXPECT_EQ(s.ok, side == 1);
    if (side == 1) {
      ASSERT_EQ(s.meshes.size(), 1u);
      EXPECT_EQ(s.meshes[0]->Model.TextureImage.Width, 1);
    } else {
      EXPECT_NE(s.reason.find("\"t.png\" is larger than a texture may be"), std::string::npos) << s.reason;
    }
  }
}

// A file cut at any byte reads as the shapes before the cut or fails; it
// never crashes.
TEST(VrmlReader, FileCutAnywhere) {
  const std::string whole = ReadBytes(DataPath("vrml/defuse.wrl"));
  TempDir dir;
  int loaded = 0;
  // The upper bound is included, so the last round reads the complete file and the count below
  // can't stay at 0 unless the uncut scene fails too.
  for (size_t n = 0; n <= whole.size(); ++n) {
    WriteBytes(dir.File("cut.wrl"), whole.substr(0, n));
    Scene s;
    ReadScene(dir.File("cut.wrl"), s);
    if (s.ok) {
      ++loaded;
      // The uncut file gives two meshes, so a cut may lose shapes but must not add one.
      EXPECT_LE(s.meshes.size(), 2u);
    } else {
      EXPECT_FALSE(s.reason.empty());
    }
  }
  EXPECT_GT(loaded, 0);
}

TEST(VrmlReader, ImportFailureSaysWhy) {
  TempDir dir;
  WriteBytes(dir.File("a.wrl"), "Inline { url \"gone.wrl\" }\n");
  CShapeData d;
  std::vector<std::string> messages;
  EXPECT_FALSE(d.LoadFile(dir.File("a.wrl"), messages, true, true));
  // One message has to carry both names: the file the user opened and the file it could not find.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("a.wrl"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("gone.wrl"), std::string::npos) << messages[0];
}

// USEs of grouping nodes: under the current transform, a USE inside its own
// definition, of no grouping node, or past the budget of instanced points
// and faces is left out and counted; a chain of groups each instancing the
// one before twice ends within the budget.
TEST(VrmlReader, GroupInstancesLeftOutAreCounted) {
  TempDir dir;
  const std::string path = dir.File("scene.wrl");
  // Writes the scene, loads it and returns the number of meshes, or 0 when the load fails. The
  // pointers end with the call; the geometry stays in d for the box check. The language is set
  // because the messages are compared word for word.
  auto load = [&](const std::string& scene, CShapeData& d, std::vector<std::string>& messages) {
    WriteBytes(path, "#VRML V2.0 utf8\n" + scene);
    d.Language = mirvex::Language::English;
    std::vector<const CGeometry*> meshes;
    if (d.LoadFile(path, messages, true, false)) CollectMeshes(d.Model.Entities, meshes);
    return meshes.size();
  };
  const struct {
    const char* name;
    std::string scene;
    size_t meshes;
    std::vector<std::string> messages;
    // In the first case the definition spans x 1 to 2 and y 0 to 1. The instance adds 5 in y to
    // that, giving y 5 to 6, so the joint box is 1 to 2 by 0 to 6.
    std::array<double, 6> box;
  } cases[] = {
      // The instance keeps its definition's own transform under the USE's.
      {"moved instance",
       std::string("DEF A Transform { translation 1 0 0 children [ ") + kTriangle +
           " ] }\nTransform { translation 0 5 0 children USE A }\n",
       2, {}, {1, 2, 0, 6, 0, 0}},
      {"inside its own definition and of no grouping node",
       std::string("DEF A Group { children [ ") + kTriangle + " USE A ] }\nGroup { children [ USE Nothing, USE A ] }\n",
       2, {"scene.wrl: 2 USE A instances are not drawn", "scene.wrl: 1 USE Nothing instance is not drawn"},
       {0, 1, 0, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CShapeData d;
    std::vector<std::string> messages;
    EXPECT_EQ(load(c.scene, d, messages), c.meshes);
    // In the second case the USE A inside A is left out twice: once in the definition and again in
    // the copy made by the later Group. That copy itself is drawn, hence two meshes and two
    // omitted instances.
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(d.GetBoundingBox(), c.box);
  }
  // 2^40 triangles asked for: every group instances the one before twice.
  std::string chain = std::string("DEF L0 Group { children [ ") + kTriangle + " ] }\n";
  for (int k = 1; k <= 40; ++k)
    chain += "DEF L" + std::to_string(k) + " Group { children [ USE L" + std::to_string(k - 1) + " USE L" +
             std::to_string(k - 1) + " ] }\n";
  CShapeData d;
  std::vector<std::string> messages;
  // Made signed and 64 bits wide before it is multiplied by the cost and compared with the budget.
  const int64_t meshes = static_cast<int64_t>(load(chain, d, messages));
  // Each instanced triangle costs its 4 points and faces, its group and its
  // mesh; the groups above it cost too.
  EXPECT_GT(meshes * (2 * kVrmlInstanceCost + 4), kMaxVrmlInstancedItems / 4);
  // The result must stay under the budget because the chained groups use part of it. The lower
  // bound of a quarter shows that the reader spends the budget on drawing instead of dropping the
  // whole chain.
  EXPECT_LT(meshes * (2 * kVrmlInstanceCost + 4), kMaxVrmlInstancedItems);
  // With no messages at all the loop below would pass without having checked anything.
  ASSERT_FALSE(messages.empty());
  // Counted by the name each USE left out names ("scene.wrl: 2 USE L30
  // instances are not drawn"), the kinds past 32 together.
  for (const std::string& m : messages)
    EXPECT_TRUE(m.find(" USE L") != std::string::npos || m.find("more parts of other kinds") != std::string::npos)
        << m;
}

// What a scene holds and the reader does not draw is said once after the
// open, by kind: a PROTO's declaration and body are not counted, its
// instances are.
TEST(VrmlReader, LeftOutContentIsCountedByKind) {
  TempDir dir;
  const std::string path = dir.File("scene.wrl");
  // Two IndexedLineSets appear in the text, but one lies in the body of the PROTO, so the expected
  // count is 1. Both Wheel instances count, with or without fields. The last shape names a
  // geometry node by USE, which is reported under its own kind although TRI itself is drawn.
  WriteBytes(path,
             "#VRML V2.0 utf8\n"
             "PROTO Wheel [ field SFFloat r 1 ] {\n"
             "  Shape { geometry IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0 ] } coordIndex [ 0 1 ] } }\n"
             "}\n"
             "Shape { geometry DEF TRI IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } "
             "coordIndex [ 0 1 2 ] } }\n"
             "Shape { geometry IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 1 1 ] } coordIndex [ 0 1 ] } }\n"
             "Transform { children [ Wheel { r 2 } Wheel { } ] }\n"
             "Shape { geometry USE TRI }\n");
  CShapeData d;
  d.Language = mirvex::Language::English;
  std::vector<std::string> messages;
  ASSERT_TRUE(d.LoadFile(path, messages, true, false));
  // The whole list is compared, so the order of the kinds, the singular and plural wording and the
  // absence of further messages are all fixed here.
  EXPECT_EQ(messages, (std::vector<std::string>{"scene.wrl: 1 IndexedLineSet node is not drawn",
                                                "scene.wrl: 2 instances of PROTO Wheel are not drawn",
                                                "scene.wrl: 1 shape whose geometry is USE TRI is not drawn"}));
  // A scene of faces only leaves nothing out.
  WriteBytes(path, std::string("#VRML V2.0 utf8\n") + kTriangle);
  CShapeData plain;
  std::vector<std::string> none;
  ASSERT_TRUE(plain.LoadFile(path, none, true, false));
  EXPECT_TRUE(none.empty());
}

}  // namespace
