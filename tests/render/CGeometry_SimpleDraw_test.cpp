#include "render/CGeometry_SimpleDraw.h"

#include <vector>

#include <gtest/gtest.h>

#include "GraphPictureFixture.h"

namespace {

using picture::Primitive;

TEST(SampleGenerator, GivesTheFifteenBitSequenceOfSeedZero) {
  // x := x * 214013 + 2531011 (mod 2^32), (x >> 16) & 0x7FFF, from x = 0.
  SampleGenerator g;
  const int expected[5] = {38, 7719, 21238, 2437, 8855};
  for (int v : expected) EXPECT_EQ(g.Next(), v);
}

class SimpleDrawTest : public picture::GraphPictureTest {
 protected:
  // n points on a line inside the box.
  CGeometry& AddPoints(int n) {
    std::vector<double> p(static_cast<size_t>(n) * 3, 0.0);
    for (int i = 0; i < n; ++i) p[static_cast<size_t>(i) * 3] = -0.4 + 0.8 * i / n;
    return AddEntity(GeometryMesh, p);
  }
  // The points the simplified lists draw, in order.
  std::vector<float> Sample() {
    std::vector<float> xs;
    GLfloat buffer[1 << 16];
    glFeedbackBuffer(1 << 16, GL_3D, buffer);
    glRenderMode(GL_FEEDBACK);
    draw.SimpleDraw.Draw(render, state);
    const GLint n = glRenderMode(GL_RENDER);
    for (GLint i = 0; i + 3 < n; i += 4)
      if (buffer[i] == GL_POINT_TOKEN) xs.push_back(buffer[i + 1]);
    return xs;
  }
};

TEST_F(SimpleDrawTest, LargeMeshesGetAStableSampleOfAboutSevenHundredFifty) {
  AddPoints(99999);
  Build(false);
  EXPECT_TRUE(draw.SimpleDraw.Lists.empty());

  DeleteAll();
  entities.Clear();
  AddPoints(100000);
  Build(false);
  ASSERT_EQ(draw.SimpleDraw.Lists.size(), 1u);
  const std::vector<float> first = Sample();
  EXPECT_GE(first.size(), 740u);  // the C library's rand() gave about one point
  EXPECT_LE(first.size(), 750u);
  DeleteAll();
  Build(false);
  EXPECT_EQ(Sample(), first);  // the same points on every build
}

TEST_F(SimpleDrawTest, StepOneDrawsNearlyEveryPointAndSkipsHiddenAndOutsidePoints) {
  draw.SimpleDraw.NumberOfPointLimit = 100;
  CGeometry& e = AddPoints(500);
  Build(false);
  EXPECT_GE(Sample().size(), 499u);

  DeleteAll();
  e.Model.PointMarks.assign(500, 0);
  for (int i = 0; i < 100; ++i) e.Model.PointMarks[static_cast<size_t>(i)] = 1;
  axes[0].ScaleMax = 0.0;  // the right half lies outside the box
  Build(false);
  const std::vector<float> xs = Sample();
  EXPECT_LT(xs.size(), 160u);
  EXPECT_GT(xs.size(), 140u);
  for (float x : xs) EXPECT_LE(x, Window(0.0) + 0.5);
  for (float x : xs) EXPECT_GE(x, Window(-0.4 + 0.8 * 100 / 500) - 0.5);
}

}  // namespace
