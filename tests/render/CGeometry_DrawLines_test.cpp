// Wire frames, two-point elements, edge sets and iso-lines of CGeometry_Draw.
#include <algorithm>
#include <cmath>

#include "GraphPictureFixture.h"

using namespace picture;

namespace {

class LineListTest : public GraphPictureTest {
 protected:
  std::vector<Primitive> Lines() {
    std::vector<Primitive> out;
    for (Primitive& p : Capture())
      if (p.Kind == GL_LINE_TOKEN) out.push_back(std::move(p));
    return out;
  }
  // Window x of the segment ends, sorted along x.
  static std::vector<std::pair<float, float>> Spans(const std::vector<Primitive>& lines) {
    std::vector<std::pair<float, float>> out;
    for (const Primitive& p : lines)
      out.emplace_back(std::min(p.Vertices[0][0], p.Vertices[1][0]), std::max(p.Vertices[0][0], p.Vertices[1][0]));
    std::sort(out.begin(), out.end());
    return out;
  }
  static bool HasColour(const Primitive& p, const double c[3]) {
    for (const std::vector<float>& v : p.Vertices)
      for (int k = 0; k < 3; ++k)
        if (std::fabs(v[3 + static_cast<size_t>(k)] - c[k]) > 0.01) return false;
    return true;
  }
};

TEST_F(LineListTest, WireFrameOfAQuadIsItsBoundaryNeverADiagonal) {
  draw.WireFrameType = 1;
  AddEntity(GeometryMesh, {-0.4, -0.4, 0, 0.4, -0.4, 0, -0.4, 0.4, 0, 0.4, 0.4, 0}, {{30, {0, 1, 2, 3}}});
  Build();
  EXPECT_EQ(draw.Lists.size(), 1u);
  const std::vector<Primitive> lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  for (const Primitive& p : lines) {
    // Every edge is axis-parallel: one coordinate is the same at both ends.
    const bool horizontal = std::fabs(p.Vertices[0][1] - p.Vertices[1][1]) < 0.01;
    const bool vertical = std::fabs(p.Vertices[0][0] - p.Vertices[1][0]) < 0.01;
    EXPECT_TRUE(horizontal != vertical);
  }
  // In the picture: the edges are drawn, the centre is not.
  Frame();
  EXPECT_FALSE(IsWhite(At(0.0, -0.4)));
  EXPECT_FALSE(IsWhite(At(-0.4, 0.0)));
  EXPECT_TRUE(IsWhite(At(0.0, 0.0)));
  EXPECT_TRUE(IsWhite(At(0.1, 0.1)));
}

TEST_F(LineListTest, WireFrameOfATriangleHasThreeEdgesAndSkipsBadElements) {
  draw.WireFrameType = 1;
  AddEntity(GeometryMesh, {-0.4, -0.4, 0, 0.4, -0.4, 0, -0.4, 0.4, 0},
            {{20, {0, 1, 2}}, {20, {0, 1, 7}}, {0, {1}}, {99, {0, 1}}});
  Build();
  EXPECT_EQ(Lines().size(), 3u);
}

TEST_F(LineListTest, ContourSegmentIsCutIntoOnePiecePerLevel) {
  draw.SurfaceType = 2;  // the line element is drawn in the face colours
  // z from 0.5 to 2.5: levels 0, 1, 2 with boundaries at z 1 and 2.
  AddEntity(GeometryMesh, {-0.4, 0, 0.5, 0.4, 0, 2.5}, {{10, {0, 1}}});
  Build();
  std::vector<Primitive> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  const auto spans = Spans(lines);
  EXPECT_NEAR(spans[0].first, Window(-0.4), 0.01);
  EXPECT_NEAR(spans[0].second, Window(-0.2), 0.01);
  EXPECT_NEAR(spans[1].first, Window(-0.2), 0.01);
  EXPECT_NEAR(spans[1].second, Window(0.2), 0.01);
  EXPECT_NEAR(spans[2].first, Window(0.2), 0.01);
  EXPECT_NEAR(spans[2].second, Window(0.4), 0.01);
  std::sort(lines.begin(), lines.end(),
            [](const Primitive& a, const Primitive& b) { return a.Vertices[0][0] < b.Vertices[0][0]; });
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(HasColour(lines[static_cast<size_t>(i)], kLevel[i])) << i;

  // Ends in one level: one piece.
  DeleteAll();
  entities.Clear();
  AddEntity(GeometryMesh, {-0.4, 0, 1.2, 0.4, 0, 1.8}, {{10, {0, 1}}});
  Build();
  lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(HasColour(lines[0], kLevel[1]));
}

TEST_F(LineListTest, OverCutStartsAtTheRangeAndDropsSegmentsAboveIt) {
  draw.SurfaceType = 2;
  scale.ScaleOverCutFlg = true;
  // z -1 .. 1.5 (t -0.25 .. 0.375): the part below the range is cut off at
  // x = -0.4 + 0.8 * 0.4 = -0.08.
  AddEntity(GeometryMesh, {-0.4, 0, -1.0, 0.4, 0, 1.5, -0.4, 0.2, 5, 0.4, 0.2, 6},
            {{10, {0, 1}}, {10, {2, 3}}});
  Build();
  const std::vector<Primitive> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  const auto spans = Spans(lines);
  EXPECT_NEAR(spans[0].first, Window(-0.08), 0.01);
  EXPECT_NEAR(spans[0].second, Window(0.24), 0.01);  // boundary z = 1
  EXPECT_NEAR(spans[1].first, Window(0.24), 0.01);
  EXPECT_NEAR(spans[1].second, Window(0.4), 0.01);
  for (const Primitive& p : lines) EXPECT_LT(std::fabs(p.Vertices[0][1] - Window(0.0)), 0.5f);
}

TEST_F(LineListTest, FixedColourSegmentOnALogAxisIsDrawnInPiecesOfItsColour) {
  draw.WireFrameType = 1;
  draw.WireFrameColor[0] = 1.0;
  axes[1].LogScaleFlg = true;  // y = 1 maps to 0
  axes[1].ScaleMin = 0.1;
  axes[1].ScaleMax = 10.0;
  AddEntity(GeometryMesh, {-0.4, 1, 0.5, 0.4, 1, 2.5}, {{10, {0, 1}}});
  Build();
  // The wire frame and the line-element list both draw the element.
  const std::vector<Primitive> lines = Lines();
  ASSERT_EQ(lines.size(), 6u);
  for (const Primitive& p : lines) EXPECT_TRUE(HasColour(p, draw.WireFrameColor));
}

TEST_F(LineListTest, LineElementListIsKeptOnlyWithTwoPointElements) {
  draw.SurfaceType = 1;
  AddEntity(GeometryMesh, {-0.4, -0.4, 0, 0.4, -0.4, 0, -0.4, 0.4, 0}, {{20, {0, 1, 2}}});
  Build();
  EXPECT_EQ(draw.Lists.size(), 1u);  // faces only
  DeleteAll();
  entities.Clear();
  AddEntity(GeometryMesh, {-0.4, -0.4, 0, 0.4, -0.4, 0, -0.4, 0.4, 0}, {{20, {0, 1, 2}}, {11, {0, 2}}});
  Build();
  EXPECT_EQ(draw.Lists.size(), 2u);
}

TEST_F(LineListTest, EdgeSetsNeedALineTypeAndEdges) {
  CGeometry& mesh = AddEntity(GeometryMesh, {-0.4, -0.4, 0, 0.4, -0.4, 0, -0.4, 0.4, 0}, {{20, {0, 1, 2}}});
  Build();
  EXPECT_TRUE(draw.Lists.empty());  // line type 0
  draw.OutSideLineType = 1;
  draw.FeatureLineType = 1;
  Build();
  EXPECT_TRUE(draw.Lists.empty());  // no edges
  mesh.Model.FeatureEdges.BoundaryEdges = {{10, {0, 1}}, {10, {1, 2}}, {10, {0, 2}}, {10, {0, 9}}};
  Build();
  EXPECT_EQ(draw.Lists.size(), 1u);
  EXPECT_EQ(Lines().size(), 3u);  // the edge naming a missing point is left out
}

TEST_F(LineListTest, IsoLinesAtTheLevelBoundaries) {
  draw.ContourLineType = 2;
  // One level: no iso-line.
  AddEntity(GeometryMesh, {-0.4, -0.4, 1.2, 0.4, -0.4, 1.5, -0.4, 0.4, 1.8}, {{20, {0, 1, 2}}});
  Build();
  EXPECT_EQ(draw.Lists.size(), 1u);
  EXPECT_TRUE(Lines().empty());

  // z 0.5, 2.5, 0.5: two boundaries (z 1 and 2) cross the triangle.
  DeleteAll();
  entities.Clear();
  AddEntity(GeometryMesh, {-0.4, -0.4, 0.5, 0.4, -0.4, 2.5, -0.4, 0.4, 0.5}, {{20, {0, 1, 2}}});
  Build();
  std::vector<Primitive> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  std::sort(lines.begin(), lines.end(),
            [](const Primitive& a, const Primitive& b) { return a.Vertices[0][0] < b.Vertices[0][0]; });
  // Boundary z 1 runs from (-0.2, -0.4) to (-0.3, -0.2)... check its colour and ends.
  EXPECT_TRUE(HasColour(lines[0], kLevel[1]));
  EXPECT_TRUE(HasColour(lines[1], kLevel[2]));
  for (const Primitive& p : lines) {
    // Each end lies on an edge of the triangle: on y = -0.4 or on x + y = 0.
    for (const std::vector<float>& v : p.Vertices) {
      const double x = v[0] / kSize - 0.5, y = v[1] / kSize - 0.5;
      EXPECT_TRUE(std::fabs(y + 0.4) < 0.001 || std::fabs(x + y) < 0.001) << x << " " << y;
    }
  }

  // A boundary through a vertex (z 1 at vertex 0) still gives a line.
  DeleteAll();
  entities.Clear();
  draw.ContourLineType = 1;
  AddEntity(GeometryMesh, {-0.4, -0.4, 1.0, 0.4, -0.4, 0.5, -0.4, 0.4, 1.5}, {{20, {0, 1, 2}}});
  Build();
  lines = Lines();
  ASSERT_FALSE(lines.empty());
  for (const Primitive& p : lines) EXPECT_TRUE(HasColour(p, draw.ContourLineColor));
}

TEST_F(LineListTest, IsoLinesOfAQuadFollowItsTwoTriangles) {
  draw.ContourLineType = 1;
  AddEntity(GeometryMesh, {-0.4, -0.4, 0.5, 0.4, -0.4, 1.5, -0.4, 0.4, 0.5, 0.4, 0.4, 1.5}, {{30, {0, 1, 2, 3}}});
  Frame();
  // The boundary z 1 runs down the middle, x = 0.
  auto drawnNearMiddle = [&](double y) { return !IsWhite(At(-0.004, y)) || !IsWhite(At(0.0, y)); };
  EXPECT_TRUE(drawnNearMiddle(0.2));
  EXPECT_TRUE(drawnNearMiddle(-0.2));
  EXPECT_TRUE(IsWhite(At(0.2, 0.0)));
}

}  // namespace
