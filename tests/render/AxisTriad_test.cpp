#include "render/AxisTriad.h"

#include <gtest/gtest.h>

#include "GraphPictureFixture.h"

namespace {

TEST(AxisTriad, SizeIsKeptWithinTenAndNineHundredNinetyNine) {
  AxisTriad t;
  t.SetSize(5);
  EXPECT_EQ(t.Size, 10.0);
  t.SetSize(1500);
  EXPECT_EQ(t.Size, 999.0);
  t.SetSize(250);
  EXPECT_EQ(t.Size, 250.0);
}

// The triad at the window centre (DrawPosition -200 in a 200-pixel window),
// 0.2 view units (40 pixels) per arrow.
class AxisTriadTest : public picture::GraphPictureTest {
 protected:
  void SetUp() override {
    GraphPictureTest::SetUp();
    triad.DrawPosition[0] = triad.DrawPosition[1] = -picture::kSize;
    glDisable(GL_DEPTH_TEST);
  }
  void TearDown() override {
    triad.DeleteLists(true);
    GraphPictureTest::TearDown();
  }
  void Picture() {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    triad.BuildList(render, text, state, true);
    triad.Draw(render, state, picture::kSize, picture::kSize);
    glFinish();
  }
  // Whether a pixel within one of graph position (x, y) is of the colour
  // (one-pixel lines fall on either side of a pixel boundary).
  bool Seen(double x, double y, bool (*colour)(uint32_t)) const {
    const int px = static_cast<int>((x + 0.5) * picture::kSize), py = static_cast<int>((y + 0.5) * picture::kSize);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (colour(context.PixelAt(px + dx, py + dy))) return true;
    return false;
  }
  static bool IsGreen(uint32_t p) { return picture::Green(p) > 200 && picture::Red(p) < 60 && picture::Blue(p) < 60; }
  static bool IsRed(uint32_t p) { return picture::Red(p) > 200 && picture::Green(p) < 60 && picture::Blue(p) < 60; }
  static bool NotWhite(uint32_t p) { return !picture::IsWhite(p); }

  AxisTriad triad;
  TextRasterContext text;
};

TEST_F(AxisTriadTest, ArrowsPointAlongTheAxesAndTurnWithAReversedAxis) {
  Picture();
  ASSERT_NE(triad.List, -1);
  EXPECT_TRUE(Seen(0.1, 0.0, IsRed));
  EXPECT_TRUE(Seen(0.0, 0.1, IsGreen));
  EXPECT_TRUE(Seen(0.0, 0.19, IsGreen));  // the head
  EXPECT_FALSE(Seen(0.0, -0.1, IsGreen));  // the "Z" label sits below the centre
  // The "Y" label lies beyond the head, above it.
  bool label = false;
  for (double y = 0.23; y < 0.33; y += 0.01)
    for (double x = -0.02; x <= 0.02; x += 0.01) label |= Seen(x, y, NotWhite);
  EXPECT_TRUE(label);

  axes[1].ReverseFlg = true;
  Picture();
  EXPECT_TRUE(Seen(0.0, -0.1, IsGreen));
  EXPECT_TRUE(Seen(0.0, -0.19, IsGreen));
  EXPECT_FALSE(Seen(0.0, 0.1, IsGreen));
  label = false;
  for (double y = -0.33; y < -0.23; y += 0.01)
    for (double x = -0.02; x <= 0.02; x += 0.01) label |= Seen(x, y, NotWhite);
  EXPECT_TRUE(label);
  EXPECT_TRUE(Seen(0.1, 0.0, IsRed));
}

TEST_F(AxisTriadTest, NothingWhenSwitchedOffOrTheOriginLiesOutsideTheBox) {
  triad.DrawFlg = false;
  Picture();
  EXPECT_FALSE(Seen(0.1, 0.0, NotWhite));

  triad.DrawFlg = true;
  triad.PositionType = 1;
  for (ScaleSetting& a : axes) a.ScaleMin = 1.0;  // origin below every axis
  Picture();
  for (double x : {-0.3, 0.0, 0.1, 0.3}) EXPECT_FALSE(Seen(x, 0.0, NotWhite)) << x;
  // At the origin inside the box: drawn there (mapped to the window centre).
  for (ScaleSetting& a : axes) a.ScaleMin = -10.0;
  Picture();
  EXPECT_TRUE(Seen(0.1, 0.0, IsRed));
}

}  // namespace
