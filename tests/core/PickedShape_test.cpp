// Picking in screen space: the pick square's border, the nearer hit, the
// view section's cuts and the faces of lines, triangles and quadrilaterals.
// The axes map data onto graph space unchanged and the camera is the
// identity, so a data point's screen position is its x and y and its depth
// its z (larger is nearer).
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "ExportReader.h"
#include "ModelSceneFixture.h"
#include "core/CGraphDrawCore.h"
#include "core/PickedShape.h"

namespace {

using mirvex::test::MeshElement;

constexpr double kPixel = 0.005;

class PickedShapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (ScaleSetting& axis : core.AxisScales) {
      axis.FlatAxisFlg = false;
      axis.LogScaleFlg = false;
      axis.MapScale = 1.0;
      axis.MapOffset = 0.0;
      axis.ScaleMin = -1e6;
      axis.ScaleMax = 1e6;
    }
    core.Render.DpiFactor = 1.0;
    ViewTransform& v = core.View;
    v.Scale = 100.0;
    for (int i = 0; i < 16; ++i) v.RotationMatrix[i] = v.ViewMatrix[i] = i % 5 == 0 ? 1.0 : 0.0;
    v.Translation[0] = v.Translation[1] = v.Translation[2] = 0.0;
  }
  // One data set of one entity; the pick set up for the current view.
  const CShapeData& Data(const std::vector<double>& points, const std::vector<MeshElement>& elements = {}) {
    EXPECT_TRUE(core.AddData());
    CShapeData& d = core.GetDataAt(core.GetDataCount() - 1)->Data;
    mirvex::test::AddMesh(d.Model, points, elements);
    d.DataKind = elements.empty() ? 2 : 5;
    return d;
  }
  bool Points(const CShapeData& d, double px, double py) {
    pick.Setup(core);
    pick.ResetHit();
    pick.ProjectBoundingBox(d, core);
    return pick.HitTestPoints(d, core, nullptr, px, py);
  }
  bool Elements(const CShapeData& d, double px, double py) {
    pick.Setup(core);
    pick.ResetHit();
    pick.ProjectBoundingBox(d, core);
    return pick.HitTestElements(d, core, nullptr, px, py);
  }

  CGraphDrawCore core;
  PickedShape pick;
};

TEST_F(PickedShapeTest, PickSquareBorderHitsAtFivePixelsAndMissesBeyond) {
  const CShapeData& d = Data({0, 0, 0});
  struct Case {
    double dx, dy;  // pixels from the point
    bool hit;
  };
  for (const Case c : {Case{5, 0, true}, Case{-5, 0, true}, Case{0, 5, true}, Case{5, -5, true},
                       Case{5.01, 0, false}, Case{0, -5.01, false}, Case{0, 0, true}}) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    EXPECT_EQ(Points(d, c.dx * kPixel, c.dy * kPixel), c.hit);
    EXPECT_EQ(pick.HitPoint, c.hit ? 0 : -1);
  }
}

TEST_F(PickedShapeTest, NearerPointWinsAndEqualDepthKeepsTheFirst) {
  struct Case {
    std::vector<double> points;
    int hit;
  };
  const Case cases[] = {
      {{0, 0, 1, 0.01, 0, 2}, 1},
      {{0.01, 0, 2, 0, 0, 1}, 0},
      {{0, 0, 1, 0.01, 0, 1}, 0},
      // A point that is not a number is never hit.
      {{std::nan(""), 0, 9, 0, 0, 1}, 1},
  };
  for (const Case& c : cases) {
    core.DeleteAllData();
    ASSERT_TRUE(Points(Data(c.points), 0, 0));
    EXPECT_EQ(pick.HitPoint, c.hit);
    EXPECT_DOUBLE_EQ(pick.HitDepth, c.points[static_cast<size_t>(c.hit) * 3 + 2]);
  }
}

TEST_F(PickedShapeTest, ViewSectionCutsPicksAway) {
  // The nearer point at z 5 lies beyond a Z cut at 3 (kept side below).
  const CShapeData& d = Data({0, 0, 5, 0, 0, 1, 0.01, 0, -2});
  ASSERT_TRUE(Points(d, 0, 0));
  EXPECT_EQ(pick.HitPoint, 0);
  core.ViewSection.OnFlg = true;
  core.ViewSection.SectionType = 2;
  core.ViewSection.Side = 0;
  core.ViewSection.GetSectionRange(2).Position = 3.0;
  ASSERT_TRUE(Points(d, 0, 0));
  EXPECT_EQ(pick.HitPoint, 1);
  EXPECT_EQ(pick.AxisBox[5], 3.0 + std::numeric_limits<double>::min());
  // The other side keeps only z >= 3.
  core.ViewSection.Side = 1;
  ASSERT_TRUE(Points(d, 0, 0));
  EXPECT_EQ(pick.HitPoint, 0);
  // A plane cut (the clip matrix's third row is the distance, here z - 0.5)
  // keeps z <= 0.5 on side 0: only the point at z -2 stays.
  core.ViewSection.SectionType = 4;
  core.ViewSection.CustomPlaneFlg = true;
  core.ViewSection.ClipMatrix[14] = -0.5;
  core.ViewSection.Side = 0;
  ASSERT_TRUE(Points(d, 0, 0));
  EXPECT_EQ(pick.HitPoint, 2);
  core.ViewSection.Side = 1;
  ASSERT_TRUE(Points(d, 0, 0));
  EXPECT_EQ(pick.HitPoint, 0);
  // The same cut blocks element nodes and faces.
  core.ViewSection.Side = 0;
  core.DeleteAllData();
  const CShapeData& tri = Data({-1, -1, 2, 1, -1, 2, 0, 1, 2}, {{20, {0, 1, 2, 0}}});
  EXPECT_FALSE(Elements(tri, 0, 0));
  core.ViewSection.OnFlg = false;
  EXPECT_TRUE(Elements(tri, 0, 0));
}

TEST_F(PickedShapeTest, FacesOfLinesTrianglesAndQuadrilaterals) {
  struct Case {
    std::vector<double> points;
    MeshElement element;
    double px, py;
    bool hit;
    double depth;
  };
  const Case cases[] = {
      // A line between its nodes within 5 pixels, and beyond.
      {{-1, 0, 0, 1, 0, 2}, {10, {0, 1, 0, 0}}, 0.3, 4 * kPixel, true, 1.3},
      {{-1, 0, 0, 1, 0, 2}, {10, {0, 1, 0, 0}}, 0.3, 6 * kPixel, false, 0},
      {{-1, 0, 0, 1, 0, 2}, {10, {0, 1, 0, 0}}, 1.2, 0, false, 0},
      // A sloping triangle: inside, outside.
      {{-1, -1, 0, 1, -1, 0, 0, 1, 4}, {20, {0, 1, 2, 0}}, 0, 0, true, 2},
      {{-1, -1, 0, 1, -1, 0, 0, 1, 4}, {20, {0, 1, 2, 0}}, 0.8, 0.8, false, 0},
      // A quadrilateral (corners in Z order) is hit in both of its
      // triangles, but not on the diagonal between them.
      {{-1, -1, 1, 1, -1, 1, -1, 1, 1, 1, 1, 1}, {30, {0, 1, 2, 3}}, 0.3, 0.3, true, 1},
      {{-1, -1, 1, 1, -1, 1, -1, 1, 1, 1, 1, 1}, {30, {0, 1, 2, 3}}, -0.3, -0.3, true, 1},
      {{-1, -1, 1, 1, -1, 1, -1, 1, 1, 1, 1, 1}, {30, {0, 1, 2, 3}}, 0.2, -0.2, false, 0},
      // The other diagonal is the shorter one: the split follows it.
      {{-1, -1, 1, 2, -1, 1, -1, 1, 1, 1, 1, 1}, {30, {0, 1, 2, 3}}, 0.2, 0.2, false, 0},
      {{-1, -1, 1, 2, -1, 1, -1, 1, 1, 1, 1, 1}, {30, {0, 1, 2, 3}}, 0.2, -0.2, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.element.type << " at " << c.px << "," << c.py);
    core.DeleteAllData();
    EXPECT_EQ(Elements(Data(c.points, {c.element}), c.px, c.py), c.hit);
    if (!c.hit) continue;
    EXPECT_EQ(pick.HitElement, 0);
    EXPECT_EQ(pick.HitPoint, -1);
    EXPECT_NEAR(pick.HitDepth, c.depth, 1e-9);
    EXPECT_NEAR(pick.HitCoordinates[0], c.px, 1e-9);
    EXPECT_NEAR(pick.HitCoordinates[1], c.py, 1e-9);
    EXPECT_NEAR(pick.HitCoordinates[2], c.depth, 1e-9);
  }
}

TEST_F(PickedShapeTest, NodesComeBeforeFacesAndANodeBehindEndsItsElement) {
  // Element 0: a line whose node 0 lies under the pick at depth 5. Element
  // 1: a triangle with a node under the pick square at depth 1 (behind the
  // hit) whose face at the pick lies far nearer (depth ~194): the node ends
  // the element, so the line's node stays the hit.
  const CShapeData& d = Data({0, 0, 5, 0.5, 0.5, 5, 0.024, 0, 1, -0.1, -1, 1000, -0.1, 1, 1000},
                             {{10, {0, 1, 0, 0}}, {20, {2, 3, 4, 0}}});
  ASSERT_TRUE(Elements(d, 0, 0));
  EXPECT_EQ(pick.HitPoint, 0);
  EXPECT_EQ(pick.HitElement, -1);
  EXPECT_EQ(pick.HitDepth, 5.0);
  // Without the line, the triangle's own node is the hit.
  core.DeleteAllData();
  ASSERT_TRUE(Elements(Data({0.024, 0, 1, -0.1, -1, 1000, -0.1, 1, 1000}, {{20, {0, 1, 2, 0}}}), 0, 0));
  EXPECT_EQ(pick.HitPoint, 0);
}

TEST_F(PickedShapeTest, PointsOutsideTheScaleAreHiddenOnlyWhenExcluded) {
  // The nearer point's value 2 lies above the scale's 0 .. 1.
  CShapeData& d = const_cast<CShapeData&>(Data({0, 0, 1, 0.01, 0, 0}));
  mirvex::test::ModelSceneFixture::SetValues(d, {2.0, 0.5}, 1, 0);
  mirvex::test::ModelSceneFixture scene;
  ContourScale& scale = scene.Scale();
  scale.ScaleOverCutFlg = true;
  for (const bool exclude : {false, true}) {
    pick.Setup(core);
    pick.ResetHit();
    pick.ExcludeHidden = exclude;
    ASSERT_TRUE(pick.HitTestPoints(d, core, &scale, 0, 0));
    EXPECT_EQ(pick.HitPoint, exclude ? 1 : 0);
  }
}

TEST_F(PickedShapeTest, ElementsNamingMissingPointsAndEmptyEntitiesAreSkipped) {
  const CShapeData& d = Data({-1, -1, 0, 1, -1, 0, 0, 1, 0}, {{20, {0, 1, 7, 0}}, {20, {0, 1, 2, 0}}});
  ASSERT_TRUE(Elements(d, 0, 0));
  EXPECT_EQ(pick.HitElement, 1);
  // The scratch arrays stay for the next pick and go with Clear.
  pick.Clear();
  ASSERT_TRUE(Elements(d, 0, 0));
  EXPECT_EQ(pick.HitElement, 1);
}

TEST_F(PickedShapeTest, IntersectTriangleNeedsAFaceTurnedToTheViewer) {
  pick.ProjectedBox[4] = -1;
  pick.ProjectedBox[5] = 1;
  const double a[3] = {-1, -1, 0}, b[3] = {1, -1, 0}, c[3] = {0, 1, 0};
  double depth = -7;
  EXPECT_TRUE(pick.IntersectTriangle(a, b, c, 0, 0, 0.025 * 0.025, depth));
  EXPECT_NEAR(depth, 0.0, 1e-12);
  // Either winding.
  EXPECT_TRUE(pick.IntersectTriangle(a, c, b, 0, 0, 0.025 * 0.025, depth));
  // Seen edge-on (all three on one screen line) it is never hit.
  const double e0[3] = {-1, 0, -1}, e1[3] = {1, 0, 1}, e2[3] = {0, 0, 0.5};
  EXPECT_FALSE(pick.IntersectTriangle(e0, e1, e2, 0, 0, 0.025 * 0.025, depth));
}

}  // namespace
