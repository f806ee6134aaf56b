#include "render/CGeometry_LineDraw.h"

#include <vector>

#include <gtest/gtest.h>

#include "GraphPictureFixture.h"

namespace {

using picture::Primitive;

TEST(CGeometry_LineDraw, LineTypeCodecAndBarDirection) {
  struct Case {
    int type, shape, mode, back;
  };
  const Case cases[] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 1, 2, 2}, {3, 2, 1, 3}, {4, 2, 2, 4}, {5, 0, 0, 0}, {-1, 0, 0, 0}};
  for (const Case& c : cases) {
    CGeometry_LineDraw d;
    d.SetLineType(c.type);
    EXPECT_EQ(d.Shape, c.shape) << c.type;
    EXPECT_EQ(d.ColorMode, c.mode) << c.type;
    EXPECT_EQ(d.GetLineType(), c.back) << c.type;
  }
  CGeometry_LineDraw d;
  d.SetBarDirectionType(7);
  EXPECT_EQ(d.BarDirectionType, 2);
  d.SetBarDirectionType(0);
  EXPECT_EQ(d.BarDirectionType, 0);
}

TEST(CGeometry_LineDraw, DefaultBarSizeFollowsTheGridOrTwentieths) {
  ScaleSetting axes[3];
  axes[0].ScaleMax = 9.0;
  axes[1].ScaleMax = 19.0;
  axes[2].ScaleMin = -1.0;
  axes[2].ScaleMax = 3.0;
  CGeometry_LineDraw d;
  d.SetDefaultBarSize(10, 20, axes);
  EXPECT_DOUBLE_EQ(d.BarSize[0], 0.9);
  EXPECT_DOUBLE_EQ(d.BarSize[1], 0.95);
  EXPECT_DOUBLE_EQ(d.BarSize[2], 0.2);
  d.SetDefaultBarSize(-1, -1, axes);
  EXPECT_DOUBLE_EQ(d.BarSize[0], 9.0 / 20);
  EXPECT_DOUBLE_EQ(d.BarSize[1], 19.0 / 20);
}

// Base planes at the axis minimum -0.4 (the fixture's axes run -10 .. 10;
// here they are cut to -0.4 .. 0.4).
class LineDrawTest : public picture::GraphPictureTest {
 protected:
  void SetUp() override {
    GraphPictureTest::SetUp();
    for (ScaleSetting& a : axes) {
      a.ScaleMin = -0.4;
      a.ScaleMax = 0.4;
    }
  }
  CGeometry_LineDraw& Lines() { return draw.LineDraw; }
};

TEST_F(LineDrawTest, DropLinesFallToTheBasePlaneOfTheirAxis) {
  Lines().SetLineType(1);
  Lines().LineDirectionType = 1;  // along Y
  // Inside, outside the box, and at the minimum itself.
  CGeometry& mesh = AddEntity(GeometryMesh, {0.1, 0.3, 0.0, 0.2, 0.6, 0.0, -0.2, -0.4, 0.0});
  Build();
  ASSERT_EQ(Lines().Lists.size(), 1u);
  const std::vector<Primitive> prims = Capture();
  ASSERT_EQ(prims.size(), 2u);
  const auto& foot = prims[0].Vertices[0];
  const auto& top = prims[0].Vertices[1];
  EXPECT_NEAR(foot[0], Window(0.1), 1e-3);
  EXPECT_NEAR(foot[1], Window(-0.4), 1e-3);
  EXPECT_NEAR(top[1], Window(0.3), 1e-3);
  EXPECT_EQ(foot[3], 0.0f);  // black

  // Contour colours: a point without a value is left out (a kind-0 array of
  // one row for three points).
  DeleteAll();
  Lines().SetLineType(2);
  AddArray(mesh, 0, 1, {2.5});
  scale.ScaleDataType = 3;
  Build();
  EXPECT_EQ(CountKind(Capture(), GL_LINE_TOKEN), 1u);
}

TEST_F(LineDrawTest, BarsStandOnTheBaseAndAreLeftOutWithAFlatAxisOrNoSize) {
  Lines().SetLineType(3);
  Lines().BarFrameFlg = false;
  Lines().BarSize[0] = Lines().BarSize[1] = 0.2;
  AddEntity(GeometryMesh, {0.0, 0.2, 0.0});
  Lines().SetBarDirectionType(1);
  Frame();
  ASSERT_EQ(Lines().Lists.size(), 1u);
  // Magenta from the base at y -0.4 up to the point, 0.2 wide.
  for (double y : {-0.35, 0.0, 0.15}) {
    EXPECT_EQ(At(0.0, y) >> 8, 0xff00ffu) << y;
    EXPECT_EQ(At(0.08, y) >> 8, 0xff00ffu) << y;
    EXPECT_TRUE(picture::IsWhite(At(0.12, y))) << y;
  }
  EXPECT_TRUE(picture::IsWhite(At(0.0, 0.25)));

  // With the frame: twelve edges in the frame colour.
  DeleteAll();
  Lines().BarFrameFlg = true;
  Build();
  size_t black = 0;
  for (const Primitive& p : Capture())
    if (p.Kind == GL_LINE_TOKEN && p.Vertices[0][3] == 0.0f) ++black;
  EXPECT_EQ(black, 4u + 4u + 4u);

  DeleteAll();
  state.FlatAxisCount = 1;
  Build();
  EXPECT_TRUE(Lines().Lists.empty());
  state.FlatAxisCount = 0;
  Lines().BarSize[2] = 0.0;
  Build();
  EXPECT_TRUE(Lines().Lists.empty());

  // A flat axis still has drop lines.
  state.FlatAxisCount = 1;
  Lines().SetLineType(1);
  Build();
  EXPECT_EQ(Lines().Lists.size(), 1u);
}

TEST_F(LineDrawTest, PointsAreCutIntoListsOfTwoHundredThousand) {
  Lines().SetLineType(1);
  std::vector<double> points(200000 * 3, 0.0);
  AddEntity(GeometryMesh, points);
  Build(false);
  EXPECT_EQ(Lines().Lists.size(), 2u);
}

}  // namespace
