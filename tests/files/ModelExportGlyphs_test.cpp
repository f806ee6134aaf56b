// The model export's point markers, bubbles, vector arrows and axis triad.
#include <gtest/gtest.h>

#include <cmath>

#include "ModelSceneFixture.h"
#include "files/ModelMeshBuilder.h"

namespace {

using mirvex::test::ModelSceneFixture;

// Size of the positions [first, last) of a part along x, y and z.
std::array<double, 3> Size(const ModelMeshPart& part, size_t first = 0, size_t last = SIZE_MAX) {
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  last = std::min(last, part.VertexCount());
  for (size_t i = first; i < last; ++i)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], static_cast<double>(part.Positions[i * 3 + k]));
      hi[k] = std::max(hi[k], static_cast<double>(part.Positions[i * 3 + k]));
    }
  return {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
}

std::vector<ModelMeshPart> Glyphs(ModelSceneFixture& f, CShapeData& d) {
  std::vector<ModelMeshPart> parts;
  ModelBuildContext context(f.Scene().State, f.Scale());
  BuildPointGlyphs(parts, *d.Model.Entities.First(), d.Draw, context);
  return parts;
}

// PointSize 5: cubes of edge and spheres of diameter 0.02; only spheres carry
// normals, all of unit length.
TEST(ModelExportGlyphsTest, PointMarkersOfPointSize) {
  for (int shape : {1, 2}) {
    ModelSceneFixture f;
    CShapeData& d = f.AddMesh({0, 0, 0, 5, 5, 5}, {{0, {0, 0, 0, 0}}, {0, {1, 0, 0, 0}}});
    d.Draw.PointDraw.ColorMode = 1;
    d.Draw.PointDraw.Shape = shape;
    d.Draw.PointDraw.PointSize = 5.0;
    d.Draw.PointDraw.PointColor[2] = 1.0;
    const std::vector<ModelMeshPart> parts = Glyphs(f, d);
    ASSERT_EQ(parts.size(), 1u) << shape;
    const ModelMeshPart& part = parts[0];
    EXPECT_FLOAT_EQ(part.BaseColor[2], 1.0f);
    const size_t perGlyph = shape == 1 ? 8 : 2 + 12 * 11;
    ASSERT_EQ(part.VertexCount(), 2 * perGlyph) << shape;
    for (double s : Size(part, 0, perGlyph)) EXPECT_NEAR(s, 0.02, 1e-6) << shape;
    EXPECT_NEAR(Size(part)[0], 5.02, 1e-5);
    EXPECT_EQ(part.Normals.size(), shape == 2 ? part.Positions.size() : 0u);
    for (size_t i = 0; i + 2 < part.Normals.size(); i += 3)
      EXPECT_NEAR(std::hypot(part.Normals[i], part.Normals[i + 1], part.Normals[i + 2]), 1.0, 1e-5);
  }
}

// BubbleSizeMin 10 and BubbleSizeMax 100 on the value range 0 .. 10: radii
// from 0.002 (at the minimum) to 0.02 (above the maximum), contour-coloured.
TEST(ModelExportGlyphsTest, BubbleRadiiFollowTheValues) {
  ModelSceneFixture f;
  f.Scale().ScaleMax[3] = 10.0;
  f.Scale().CurrentWidth = 10.0;
  f.Scale().CurrentMax = 10.0;
  CShapeData& d = f.AddMesh({0, 0, 0, 1, 0, 0, 2, 0, 0}, {}, {0.0, 5.0, 20.0});
  CGeometry_PointDraw& p = d.Draw.PointDraw;
  p.ColorMode = 2;
  p.Shape = 3;
  p.BubbleSizeMin = 10.0;
  p.BubbleSizeMax = 100.0;
  p.BubbleSubdivNumber = 8;
  const std::vector<ModelMeshPart> parts = Glyphs(f, d);
  // Values 0, 5 and 20 fall in colour levels 0, 2 and above the range.
  ASSERT_EQ(parts.size(), 3u);
  const double radii[3] = {0.002, 0.011, 0.02};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(parts[k].VertexCount(), 2u + 8 * 7);
    for (double s : Size(parts[k])) EXPECT_NEAR(s, 2 * radii[k], 1e-6) << k;
  }
  EXPECT_FLOAT_EQ(parts[1].BaseColor[0], 2 / 512.0f);
  EXPECT_FLOAT_EQ(parts[2].BaseColor[0], 3 / 512.0f);
}

// Points coloured per point (a colour array) get no glyphs.
TEST(ModelExportGlyphsTest, NoGlyphsForPerPointColours) {
  ModelSceneFixture f;
  CShapeData& d = f.AddMesh({0, 0, 0}, {{0, {0, 0, 0, 0}}});
  ModelSceneFixture::SetValues(d, {1, 0, 0, 1}, 4, 6);
  d.Draw.PointDraw.ColorMode = 1;
  d.Draw.PointDraw.Shape = 2;
  EXPECT_TRUE(Glyphs(f, d).empty());
}

std::vector<ModelMeshPart> Arrows(ModelSceneFixture& f, CShapeData& d) {
  std::vector<ModelMeshPart> parts;
  ModelBuildContext context(f.Scene().State, f.Scale());
  BuildVectorArrows(parts, *d.Model.Entities.First(), d.Draw, context);
  return parts;
}

// SizeMin = SizeMax = 100: arrows 0.15 long; ArrowSize 10 and ArrowAngle 30
// give a head 0.015 long of radius tan(15 degrees) x 0.0075. A shorter arrow
// than its head is the head alone; without a head it is dropped.
TEST(ModelExportGlyphsTest, ArrowLengthAndHead) {
  struct Case {
    double size, arrowSize;
    size_t vertices;
    double length;
  };
  const double head = 0.015;
  for (const Case c : {Case{100, 10, 30 + 60 + 31, 0.15}, Case{5, 10, 31, head}, Case{0, 0, 0, 0}}) {
    ModelSceneFixture f;
    CShapeData& d = f.AddMesh({1, 1, 1}, {});
    ModelSceneFixture::SetValues(d, {2, 0, 0}, 3, 1);
    d.DataKind = 3;
    CGeometry_VectorDraw& v = d.Draw.VectorDraw;
    v.VectorType = 1;
    v.VectorSizeType = 0;
    v.SizeMin = v.SizeMax = c.size;
    v.ArrowSize = c.arrowSize;
    v.ArrowAngle = 30;
    v.Width = 0.1;  // a shaft thinner than the head
    const std::vector<ModelMeshPart> parts = Arrows(f, d);
    if (c.vertices == 0) {
      EXPECT_TRUE(parts.empty());
      continue;
    }
    ASSERT_EQ(parts.size(), 1u) << c.size;
    EXPECT_EQ(parts[0].VertexCount(), c.vertices) << c.size;
    EXPECT_TRUE(parts[0].Normals.empty());
    const std::array<double, 3> s = Size(parts[0]);
    EXPECT_NEAR(s[0], c.length, 1e-6) << c.size;
    EXPECT_NEAR(s[1], 2 * std::tan(M_PI / 12) * 0.0075, 1e-4) << c.size;
    // The arrow starts at its point (DrawPositionType 0).
    float minX = 1e30f;
    for (size_t i = 0; i < parts[0].VertexCount(); ++i) minX = std::min(minX, parts[0].Positions[i * 3]);
    EXPECT_NEAR(minX, 1.0, 1e-6);
  }
}

// The triad: d = average extent, origin from the box and the positions, the
// X arrow of a reversed X axis along -x with its letter on the negative side.
TEST(ModelExportGlyphsTest, AxisTriadFollowsReversedAxes) {
  for (bool reversed : {false, true}) {
    ModelSceneFixture f;
    f.Axes[0].ReverseFlg = reversed;
    f.Triad.ColorX[1] = 0.5;
    ModelExportSettings settings;
    settings.AxesOutput = true;
    const double box[6] = {-1, 1, -1, 1, -1, 1};  // d = 2, origin (-1.2, -1.2, -1.2)
    std::vector<ModelMeshPart> parts;
    BuildAxisTriadParts(settings, f.Scene(), parts, box);
    ASSERT_EQ(parts.size(), 6u);
    const ModelMeshPart& letter = parts[0];
    const ModelMeshPart& arrow = parts[1];
    EXPECT_TRUE(letter.HasLines() && !letter.HasTriangles());
    EXPECT_EQ(letter.LineIndices.size(), 4u);
    EXPECT_FLOAT_EQ(letter.BaseColor[0], 0.0f);
    EXPECT_FLOAT_EQ(arrow.BaseColor[1], 0.5f);
    EXPECT_TRUE(arrow.HasTriangles() && !arrow.HasLines());
    const double d = 2.0;
    float lo = 1e30f, hi = -1e30f, letterX = 0.0f;
    for (size_t i = 0; i < arrow.VertexCount(); ++i) {
      lo = std::min(lo, arrow.Positions[i * 3]);
      hi = std::max(hi, arrow.Positions[i * 3]);
    }
    for (size_t i = 0; i < letter.VertexCount(); ++i) letterX += letter.Positions[i * 3] / letter.VertexCount();
    const double tip = 0.175 * d + 0.0525 * d;
    const double a = 0.175 * d + 0.0525 * d - 1.2 * 0.012 * d;
    if (reversed) {
      EXPECT_NEAR(lo, -1.2 - tip, 1e-5);
      EXPECT_NEAR(hi, -1.2, 1e-5);
      EXPECT_NEAR(letterX, -1.2 - a, 1e-5);
    } else {
      EXPECT_NEAR(lo, -1.2, 1e-5);
      EXPECT_NEAR(hi, -1.2 + tip, 1e-5);
      EXPECT_NEAR(letterX, -1.2 + a, 1e-5);
    }
  }
}

}  // namespace
