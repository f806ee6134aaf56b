/*
 * Tests ellipsoid glyphs in two stages: first the bare triangle mesh and the subdivision setters,
 * then the lists built from entities whose points carry value tuples. The fixture tests share
 * draw, axes, scale and entities. They put in settings and tuples, call Build or Frame, and then
 * read back captured primitives or pixels. Lists left by one build are deleted before the next, or
 * old glyphs would be counted with the new ones.
 */
#include "render/CGeometry_EllipseDraw.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "GraphPictureFixture.h"
#include "MeshOrientation.h"
#include "render/ListMemory.h"

namespace {

using picture::Primitive;

TEST(CGeometry_EllipseDraw, GlyphMeshCountsAndOrientation) {
  struct Case {
    int m, k;
    size_t vertices, triangles;
  };
  // The triangle counts follow 2 * k * (m - 2): for 10 and 20 that is 2 * 20 * 8 = 320, and for 3
  // and 7 a single ring joined to two poles gives 14.
  const Case cases[] = {{10, 20, 2 + 8 * 20 + 2, 320}, {3, 7, 2 + 7 + 2, 14}, {5, 5, 2 + 15 + 2, 30}};
  for (const Case& c : cases) {
    std::vector<double> v, n;
    std::vector<int32_t> t;
    const double centre[3] = {1.0, 2.0, 3.0};
    CGeometry_EllipseDraw::BuildGlyphMesh(centre, c.m, c.k, v, n, t, 2.0, 1.0, 0.5);
    EXPECT_EQ(v.size() / 3, c.vertices) << c.m;
    EXPECT_EQ(n.size(), v.size()) << c.m;
    ASSERT_EQ(t.size() / 3, c.triangles) << c.m;
    ExpectOutward(v, t, centre, "ellipsoid");
  }
}

TEST(CGeometry_EllipseDraw, SubdivisionsAreAtLeastFive) {
  CGeometry_EllipseDraw d;
  d.SetMajorAxisSubdivisions(2);
  d.SetMinorAxisSubdivisions(-1);
  EXPECT_EQ(d.MajorAxisSubdivisions, 5);
  EXPECT_EQ(d.MinorAxisSubdivisions, 5);
}

class EllipseDrawTest : public picture::GraphPictureTest {
 protected:
  void SetUp() override {
    GraphPictureTest::SetUp();
    draw.EllipseDraw.EllipseType = 1;
    draw.EllipseDraw.EllipseColor[2] = 1.0;
    draw.EllipseDraw.EllipseSize = 10.0;  // radii a tenth of their values
  }
  CGeometry& AddEllipsoid(const std::vector<double>& tuple) {
    // One point at the origin, so the glyph is centred in the picture. A tuple holds the radius
    // along the direction, the radius across it, the direction's x, y, z, and a value.
    CGeometry& e = AddEntity(GeometryMesh, {0.0, 0.0, 0.0});
    AddArray(e, 4, 6, tuple);
    return e;
  }
  // Extent of the drawn triangles in graph x and y.
  void Extent(double& w, double& h) {
    // The bounds start inverted, so the first vertex sets them all. With nothing captured the
    // extents come out hugely negative.
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (const Primitive& p : Capture())
      for (const auto& v : p.Vertices)
        for (int k = 0; k < 2; ++k) {
          lo[k] = std::min(lo[k], v[static_cast<size_t>(k)]);
          hi[k] = std::max(hi[k], v[static_cast<size_t>(k)]);
        }
    // Captured vertices are in window pixels; dividing by the picture size turns the span into
    // graph units.
    w = (hi[0] - lo[0]) / picture::kSize;
    h = (hi[1] - lo[1]) / picture::kSize;
  }
};

TEST_F(EllipseDrawTest, RadiiAlongAndAcrossTheAxisDirection) {
  // Radius 2 along the direction (0, 1, 0), 1 across it: 0.4 tall, 0.2 wide,
  // less the faceting of rings 20 degrees apart (the widest at 80 degrees).
  const double facet = std::sin(80.0 * M_PI / 180.0);
  AddEllipsoid({2, 1, 0, 1, 0, 7});
  Build(false);
  ASSERT_EQ(draw.EllipseDraw.Lists.size(), 1u);
  double w, h;
  Extent(w, h);
  // 0.4 * sin 80 is about 0.394, so the tolerance is tight enough to tell the faceted height from
  // a full 0.4.
  EXPECT_NEAR(h, 0.4 * facet, 1e-3);
  EXPECT_NEAR(w, 0.2 * facet, 1e-3);
  EXPECT_EQ(CountKind(Capture(), GL_POLYGON_TOKEN), 320u);

  // EllipseSize 5 halves both.
  DeleteAll();
  draw.EllipseDraw.EllipseSize = 5.0;
  Build(false);
  Extent(w, h);
  EXPECT_NEAR(h, 0.2 * facet, 1e-3);
  EXPECT_NEAR(w, 0.1 * facet, 1e-3);
}

TEST_F(EllipseDrawTest, SphereIsLitInThePicture) {
  AddEllipsoid({1, 1, 0, 0, 1, 7});
  glEnable(GL_LIGHT0);
  const GLfloat position[4] = {0.0f, 0.0f, 10.0f, 0.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  Frame(false);
  const uint32_t centre = At(0.0, 0.0);
  EXPECT_GT(picture::Blue(centre), 150);
  EXPECT_LT(picture::Red(centre), 100);
  // The radius is 1 / 10 = 0.1, so 0.08 falls on the sphere and 0.12 on the background.
  EXPECT_FALSE(picture::IsWhite(At(0.08, 0.0)));
  EXPECT_TRUE(picture::IsWhite(At(0.12, 0.0)));
}

TEST_F(EllipseDrawTest, NothingForBadTuplesSizesOrALogarithmicAxis) {
  // Zero direction, zero radius, NaN radius, too few components.
  AddEllipsoid({1, 1, 0, 0, 0, 7, 0, 1, 1, 0, 0, 7, NAN, 1, 1, 0, 0, 7});
  Build(false);
  EXPECT_EQ(CountKind(Capture(), GL_POLYGON_TOKEN), 0u);
  DeleteAll();
  entities.Clear();
  CGeometry& few = AddEntity(GeometryMesh, {0.0, 0.0, 0.0});
  AddArray(few, 4, 3, {1, 1, 1});
  Build(false);
  EXPECT_EQ(CountKind(Capture(), GL_POLYGON_TOKEN), 0u);

  DeleteAll();
  entities.Clear();
  AddEllipsoid({1, 1, 0, 0, 1, 7});
  draw.EllipseDraw.EllipseSize = 0.0;
  Build(false);
  EXPECT_TRUE(draw.EllipseDraw.Lists.empty());
  // The size is restored so that only the logarithmic axis can keep the list away.
  draw.EllipseDraw.EllipseSize = 10.0;
  axes[0].LogScaleFlg = true;
  Build(false);
  EXPECT_TRUE(draw.EllipseDraw.Lists.empty());
}

TEST_F(EllipseDrawTest, ContourColourAndOverCut) {
  draw.EllipseDraw.EllipseType = 2;
  scale.ScaleDataType = 3;  // the tuple's sixth value
  scale.ScaleOverCutFlg = true;
  CGeometry& e = AddEntity(GeometryMesh, {-0.2, 0.0, 0.0, 0.2, 0.0, 0.0});
  AddArray(e, 4, 6, {1, 1, 1, 0, 0, 2.5, 1, 1, 1, 0, 0, 9.0});  // level 2; above the range
  Build();
  size_t left = 0, right = 0;  // ellipsoid triangles by side
  glDisable(GL_LIGHTING);
  // One vertex is enough to pick the side: the centres lie 0.2 from the middle and the radii are
  // 0.1, so no glyph crosses it.
  for (const Primitive& p : Capture()) (p.Vertices[0][0] < picture::kSize / 2 ? left : right)++;
  EXPECT_EQ(left, 320u);
  EXPECT_EQ(right, 0u);  // cut by its value
}

TEST_F(EllipseDrawTest, TooManySubdivisionsFailTheMemoryCheck) {
  AddEllipsoid({1, 1, 0, 0, 1, 7});
  draw.EllipseDraw.SetMajorAxisSubdivisions(2000000000);
  draw.EllipseDraw.SetMinorAxisSubdivisions(2000000000);
  // Drawn with the capped counts (stored as set) ...
  Build(false);
  EXPECT_EQ(draw.EllipseDraw.Lists.size(), 1u);
  EXPECT_EQ(draw.EllipseDraw.MajorAxisSubdivisions, 2000000000);
  // Emptied here so that the last check shows the failed build left no list behind.
  draw.EllipseDraw.DeleteLists();
  // ... which still have to fit in the memory left.
  SetListMemoryLimit(1 << 20);
  EXPECT_THROW(Build(false), ListMemoryError);
  // The limit is not part of the fixture's draw object, so it is put back before the test ends.
  SetListMemoryLimit(0);
  EXPECT_TRUE(draw.EllipseDraw.Lists.empty());
}

}  // namespace
