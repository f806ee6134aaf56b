#include "render/CGeometry_PointDraw.h"

#include <cmath>

#include "GraphPictureFixture.h"
#include "render/ListMemory.h"

using namespace picture;

TEST(PointDrawSettings, PointTypeCodec) {
  struct Case {
    int Set, Shape, Mode, Get;
  };
  const Case cases[] = {{1, 1, 1, 1}, {2, 1, 2, 2}, {3, 3, 1, 3}, {4, 3, 2, 4}, {5, 2, 1, 5}, {6, 2, 2, 6}};
  for (const Case& c : cases) {
    CGeometry_PointDraw d;
    d.SetPointType(c.Set);
    EXPECT_EQ(d.Shape, c.Shape) << c.Set;
    EXPECT_EQ(d.ColorMode, c.Mode) << c.Set;
    EXPECT_EQ(d.GetPointType(), c.Get) << c.Set;
  }
  CGeometry_PointDraw d;
  d.SetPointType(4);
  d.SetPointType(0);  // mode 0, shape kept
  EXPECT_EQ(d.ColorMode, 0);
  EXPECT_EQ(d.Shape, 3);
  EXPECT_EQ(d.GetPointType(), 0);
  d.SetPointType(7);  // ignored
  d.SetPointType(-1);
  EXPECT_EQ(d.Shape, 3);
  d.ColorMode = 1;
  d.Shape = 9;  // matches no row
  EXPECT_EQ(d.GetPointType(), 0);
}

TEST(PointDrawSettings, SettersKeepTheirLimits) {
  CGeometry_PointDraw d;
  d.SetBubbleSizeMax(0.5);
  EXPECT_EQ(d.BubbleSizeMax, 1.0);
  d.SetBubbleSizeMax(250.0);
  EXPECT_EQ(d.BubbleSizeMax, 250.0);
  d.SetBubbleSubdivNumber(4);
  EXPECT_EQ(d.BubbleSubdivNumber, 8);
  d.SetBubbleTranslucentAlpha(0.0);
  EXPECT_EQ(d.BubbleTranslucentAlpha, 0.00001);
  d.SetBubbleTranslucentAlpha(2.0);
  EXPECT_EQ(d.BubbleTranslucentAlpha, 1.0);
  d.SetBubbleTranslucentAlpha(std::nan(""));
  EXPECT_EQ(d.BubbleTranslucentAlpha, 0.00001);
}

namespace {

class PointDrawTest : public GraphPictureTest {
 protected:
  CGeometry_PointDraw& points() { return draw.PointDraw; }
  // A grid of n points spread over the visible square at z = 1.
  CGeometry& AddSpread(int n, GeometryType type = GeometryPoint) {
    std::vector<double> p(static_cast<size_t>(n) * 3);
    for (int i = 0; i < n; ++i) {
      p[static_cast<size_t>(i) * 3] = -0.4 + 0.8 * (i % 1000) / 1000.0;
      p[static_cast<size_t>(i) * 3 + 1] = -0.4 + 0.8 * (i / 1000 % 1000) / 1000.0;
      p[static_cast<size_t>(i) * 3 + 2] = 1.0;
    }
    return AddEntity(type, p);
  }
};

TEST_F(PointDrawTest, TypeZeroBuildsNothingWhateverTheShape) {
  AddSpread(10);
  for (int shape : {1, 2, 3}) {
    points().Shape = shape;
    points().ColorMode = 0;
    Build();
    EXPECT_TRUE(points().Lists.empty());
    EXPECT_TRUE(points().SubLists.empty());
  }
}

TEST_F(PointDrawTest, PixelListsSplitAt200000Points) {
  points().SetPointType(1);
  AddSpread(450000);
  Build();
  EXPECT_EQ(points().Lists.size(), 3u);
  DeleteAll();
  entities.Clear();
  AddSpread(200000);
  Build();
  EXPECT_EQ(points().Lists.size(), 2u);
}

TEST_F(PointDrawTest, BeyondTheBubbleLimitPointsBecomeCircles) {
  points().SetPointType(3);
  // Radii below 1e-6 leave every bubble out, so the bubble path keeps no list.
  points().BubbleSizeMin = 0.001;
  points().SetBubbleSizeMax(1.0);
  points().BubbleSizeMax = 0.001;
  AddSpread(100000);
  Build();
  EXPECT_TRUE(points().Lists.empty());
  DeleteAll();
  entities.Clear();
  AddSpread(100001);
  Build();
  EXPECT_EQ(points().Lists.size(), 1u);  // circles: 100,001 points fit one list
}

TEST_F(PointDrawTest, FixedAndContourPixelsAtTheirPlaces) {
  points().SetPointType(1);
  points().PointSize = 5.0;
  points().PointColor[0] = 1.0;
  // Inside the box, outside it (x 20), and one more.
  AddEntity(GeometryPoint, {-0.2, 0.1, 1.0, 20.0, 0.0, 1.0, 0.25, -0.3, 1.0});
  Frame();
  EXPECT_EQ(points().Lists.size(), 1u);
  const uint32_t a = At(-0.2, 0.1);
  EXPECT_EQ(Red(a), 255);
  EXPECT_EQ(Green(a), 0);
  EXPECT_EQ(Red(At(0.25, -0.3)), 255);
  EXPECT_TRUE(IsWhite(At(0.0, 0.0)));

  // Contour colours by z: level 2 (yellow) for z 2.5, level 3 for z 3.5.
  DeleteAll();
  entities.Clear();
  points().SetPointType(2);
  AddEntity(GeometryPoint, {-0.2, 0.1, 2.5, 0.25, -0.3, 3.5});
  Frame();
  const uint32_t y = At(-0.2, 0.1), r = At(0.25, -0.3);
  EXPECT_EQ(Red(y), 255);
  EXPECT_EQ(Green(y), 255);
  EXPECT_EQ(Blue(y), 0);
  EXPECT_EQ(Red(r), 255);
  EXPECT_EQ(Green(r), 0);
}

TEST_F(PointDrawTest, AllPointsOutsideTheBoxLeaveNoList) {
  points().SetPointType(1);
  AddEntity(GeometryPoint, {20.0, 0.0, 0.0, 0.0, -30.0, 0.0});
  Build();
  EXPECT_TRUE(points().Lists.empty());
}

// Radius of the bubble drawn at the centre, in graph units, measured along +x.
double MeasuredRadius(PointDrawTest& t) {
  double r = 0.0;
  for (double x = 0.0; x < 0.45; x += 0.0025)
    if (!IsWhite(t.At(x, 0.0))) r = x;
  return r;
}

TEST_F(PointDrawTest, BubbleRadiusRules) {
  points().SetPointType(3);
  struct Case {
    double Min, Max, Expected;
  };
  // One bubble: its value range is degenerate, so it takes the largest
  // radius; with the minimum above the maximum, the smaller of the two.
  const Case cases[] = {{100, 300, 0.06}, {300, 100, 0.02}, {100, 1000, 0.2}};
  AddEntity(GeometryPoint, {0.0, 0.0, 1.0});
  scale.ScaleMin[2] = scale.ScaleMax[2] = 1.0;  // a degenerate value range
  for (const Case& c : cases) {
    DeleteAll();
    points().BubbleSizeMin = c.Min;
    points().SetBubbleSizeMax(c.Max);
    Frame();
    ASSERT_EQ(points().Lists.size(), 1u);
    EXPECT_NEAR(MeasuredRadius(*this), c.Expected, 0.008) << c.Min << " " << c.Max;
  }
  // Interpolated between the range ends by the value (z, scale range 0..4).
  DeleteAll();
  entities.Clear();
  points().BubbleSizeMin = 100;
  points().SetBubbleSizeMax(300);
  scale.ScaleMax[2] = 4.0;
  scale.ScaleMin[2] = 0.0;
  AddEntity(GeometryPoint, {0.0, 0.0, 2.0});
  Frame();
  EXPECT_NEAR(MeasuredRadius(*this), 0.04, 0.008);
}

TEST_F(PointDrawTest, TranslucentBubblesGoToTheSecondPass) {
  points().SetPointType(3);
  points().BubbleTranslucentFlg = true;
  points().SetBubbleTranslucentAlpha(0.5);
  AddEntity(GeometryPoint, {0.0, 0.0, 1.0});
  Frame();
  EXPECT_TRUE(points().Lists.empty());
  ASSERT_EQ(points().SubLists.size(), 1u);
  // Red at half alpha over white, twice (front and back of the bubble, depth
  // writes off).
  const uint32_t c = At(0.0, 0.0);
  EXPECT_EQ(Red(c), 255);
  EXPECT_NEAR(Green(c), 64, 2);
}

TEST_F(PointDrawTest, OpaqueBubblesAreLitInTheirOwnColours) {
  points().SetPointType(4);  // contour colours: z 1 and 3 of 0 .. 4
  glEnable(GL_LIGHT0);
  const GLfloat position[4] = {0.0f, 0.0f, 10.0f, 0.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  AddEntity(GeometryPoint, {-0.2, 0.0, 1.0, 0.2, 0.0, 3.0});
  Frame();
  EXPECT_EQ(points().Lists.size(), 2u);  // one bubble per list here
  // Radii 0.02 and 0.06; away from the highlight at the centres.
  const uint32_t green = At(-0.2 - 0.013, 0.0), red = At(0.2 - 0.04, 0.0);
  EXPECT_GT(Green(green), 150);
  EXPECT_LT(Red(green), 100);
  EXPECT_GT(Red(red), 150);
  EXPECT_LT(Green(red), 100);
  EXPECT_TRUE(IsWhite(At(0.0, 0.0)));
}

TEST_F(PointDrawTest, BubbleRadiiFromTwoValueDataOnLinearAxes) {
  points().SetPointType(3);
  points().BubbleRadiusType = 1;
  CGeometry& e = AddEntity(GeometryPoint, {0.0, 0.0, 1.0});
  AddArray(e, 3, 2, {0.1, 7.0});
  axes[0].MapScale = 2.0;  // x radius 0.2 graph units, y radius 0.1
  Frame();
  EXPECT_TRUE(!IsWhite(At(0.18, 0.0)));
  EXPECT_TRUE(IsWhite(At(0.22, 0.0)));
  EXPECT_TRUE(!IsWhite(At(0.0, 0.08)));
  EXPECT_TRUE(IsWhite(At(0.0, 0.12)));

  // A logarithmic axis falls back to interpolated radii (one value: the
  // largest radius, 0.06).
  DeleteAll();
  axes[2].LogScaleFlg = true;
  Frame();
  EXPECT_NEAR(MeasuredRadius(*this), 0.06, 0.008);
  axes[2].LogScaleFlg = false;

  // With a flat axis and different axis scales nothing is built.
  DeleteAll();
  axes[1].FlatAxisFlg = true;
  state.SameDataScaleFlg = false;
  Build();
  EXPECT_TRUE(points().Lists.empty());
  state.SameDataScaleFlg = true;
  Build();
  EXPECT_EQ(points().Lists.size(), 1u);
}

TEST_F(PointDrawTest, ColourDataSplitsByAlpha) {
  points().SetPointType(2);
  points().PointSize = 5.0;
  CGeometry& e = AddEntity(GeometryPoint, {-0.2, 0.0, 1.0, 0.2, 0.0, 1.0});
  AddArray(e, 6, 4, {1, 0, 0, 0.999, 0, 0, 1, 0.9991});
  Frame();
  ASSERT_EQ(points().Lists.size(), 1u);
  ASSERT_EQ(points().SubLists.size(), 1u);
  const std::vector<Primitive> prims = Capture();
  ASSERT_EQ(CountKind(prims, GL_POINT_TOKEN), 2u);
  EXPECT_EQ(Blue(At(0.2, 0.0)), 255);  // opaque blue
  const uint32_t pink = At(-0.2, 0.0);  // almost opaque red
  EXPECT_EQ(Red(pink), 255);
  EXPECT_LE(Green(pink), 2);

  // Only one point translucent: the opaque pass keeps no empty list.
  DeleteAll();
  e.Model.DataArrays.Items.back().Values = {1, 0, 0, 0.5, 0, 0, 1, 0.2};
  Build();
  EXPECT_TRUE(points().Lists.empty());
  EXPECT_EQ(points().SubLists.size(), 1u);

  // Bubbles build nothing from colour data.
  DeleteAll();
  points().SetPointType(3);
  Build();
  EXPECT_TRUE(points().Lists.empty());
  EXPECT_TRUE(points().SubLists.empty());
}

TEST_F(PointDrawTest, ColourArraysWithFewComponentsReadOnlyWhatTheyHold) {
  points().SetPointType(2);
  points().PointSize = 5.0;
  CGeometry& e = AddEntity(GeometryPoint, {-0.2, 0.0, 1.0, 0.2, 0.0, 1.0});
  // Two components per row, one row for two points: the first point is
  // (0, 1, 0) opaque, the second has no row and is left out.
  AddArray(e, 6, 2, {0.0, 1.0});
  Frame();
  ASSERT_EQ(points().Lists.size(), 1u);
  EXPECT_TRUE(points().SubLists.empty());
  const uint32_t g = At(-0.2, 0.0);
  EXPECT_EQ(Green(g), 255);
  EXPECT_EQ(Red(g), 0);
  EXPECT_TRUE(IsWhite(At(0.2, 0.0)));
}

TEST_F(PointDrawTest, PerElementDataNeedsOnePointElementPerPoint) {
  points().SetPointType(2);
  scale.ScaleDataType = 3;
  CGeometry& e = AddEntity(GeometryMesh, {-0.2, 0.0, 1.0, 0.2, 0.0, 1.0}, {{0, {0}}, {0, {1}}});
  AddArray(e, 5, 1, {1.0, 2.0});
  Build();
  EXPECT_EQ(points().Lists.size(), 1u);
  DeleteAll();
  e.Model.Elements[1].Type = 10;
  Build();
  EXPECT_TRUE(points().Lists.empty());
}

TEST_F(PointDrawTest, NoPointsOrNaNCoordinatesDoNoHarm) {
  points().SetPointType(4);
  AddEntity(GeometryPoint, {});
  AddEntity(GeometryPoint, {std::nan(""), 0.0, 1.0});
  Frame();
  SUCCEED();
}

}  // namespace

namespace {

TEST_F(PointDrawTest, BubblesThatWouldNotFitInMemoryAreRefused) {
  points().SetPointType(3);
  points().SetBubbleSubdivNumber(1 << 30);  // drawn with the cap: 4 x 2^16 vertices per bubble
  AddSpread(10);
  SetListMemoryLimit(1 << 20);
  EXPECT_THROW(Build(false), ListMemoryError);
  SetListMemoryLimit(0);
  EXPECT_TRUE(points().Lists.empty());
}

class PointLabelTest : public GraphPictureTest {
 protected:
  CGeometry& AddLabelled(const std::vector<double>& p, const std::vector<PointLabel>& labels) {
    CGeometry& e = AddEntity(GeometryMesh, p);
    e.Model.Points.Labels = labels;
    return e;
  }
};

TEST_F(PointLabelTest, OneLabelPerPointInTheBoxDrawnRightOfItsPoint) {
  PointLabel big{"MMMM", 20, {1.0, 0.0, 0.0}};
  PointLabel plain{"W", 0, {0.0, 0.0, 1.0}};
  // The second point lies outside the box.
  AddLabelled({-0.3, 0.1, 0.0, 20.0, 0.0, 0.0, -0.3, -0.2, 0.0}, {big, plain, plain});
  render.Context = &context;  // the glyph lists need the device context
  Frame(false);
  ASSERT_EQ(draw.PointLabels.Count(), 2u);
  EXPECT_EQ(draw.PointLabels.Nodes[0]->Text.FontHeight, 20);
  EXPECT_EQ(draw.PointLabels.Nodes[1]->Text.FontHeight, 12);  // size 0 is drawn at 12
  // Red text to the right of the first point, none to its left.
  int red = 0, left = 0;
  for (int x = 0; x < kSize; ++x)
    for (int y = static_cast<int>(Window(0.1)) - 5; y < static_cast<int>(Window(0.1)) + 25; ++y) {
      const uint32_t p = context.PixelAt(x, y);
      if (Red(p) > 200 && Green(p) < 80) (x > Window(-0.3) ? red : left)++;
    }
  EXPECT_GT(red, 20);
  EXPECT_EQ(left, 0);

  // A label count other than the point count gives no labels; a delete
  // empties the list.
  draw.DeleteLists();
  EXPECT_EQ(draw.PointLabels.Count(), 0u);
  entities.Clear();
  AddLabelled({0.0, 0.0, 0.0, 0.1, 0.0, 0.0}, {big});
  Build(false);
  EXPECT_EQ(draw.PointLabels.Count(), 0u);
}

}  // namespace
