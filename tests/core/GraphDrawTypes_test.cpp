// The graph core with the point-wise drawings of a data set and the axis
// triad, in an offscreen context.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/CGraphDrawCore.h"
#include "platform/offscreen/OffscreenGlContext.h"

namespace {

// Draws a four-point table through a graph core bound to an offscreen context and checks the
// sizes, error flags, display lists and pixels that result. The setup makes the context current
// before any core call that may need GL, then loads the table. Frame rebuilds the display lists
// before it renders, so a setting changed on the data set shows in the next frame.
class GraphDrawTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.Create(160, 120));
    ASSERT_TRUE(context.MakeCurrent());
    core.Render.Context = &context;
    core.View.SetPresetView(0);
    core.InitLighting();
    core.CheckGlVersion();
    const std::string path = dir.File("s.csv");
    mirvex::test::WriteBytes(path, "0,0,0\n1,0,0\n0,1,0\n1,1,4\n");
    ASSERT_TRUE(core.LoadDataFile(path, &messages, false));
    core.View.SetWindowSize(160, 120, false);
  }
  void TearDown() override { core.ReleaseAll(); }
  CShapeData& Data() { return core.GetDataAt(0)->Data; }
  void Frame() {
    core.RebuildDisplayLists();
    core.SetViewport(160, 120);
    core.RenderScene();
  }

  // Declared before the core, so it is destroyed after it.
  mirvex::OffscreenGlContext context;
  CGraphDrawCore core;
  mirvex::test::TempDir dir;
  std::vector<std::string> messages;
};

TEST_F(GraphDrawTypes, LoadSetsTheBarSizeFromTheAxisRanges) {
  const CGeometry_LineDraw& lines = Data().Draw.LineDraw;
  // A scale from 0 to 4, for example, gives a bar size of 0.2.
  for (int k = 0; k < 3; ++k)
    EXPECT_DOUBLE_EQ(lines.BarSize[k], (core.AxisScales[k].ScaleMax - core.AxisScales[k].ScaleMin) / 20) << k;
}

TEST_F(GraphDrawTypes, ListTooBigForMemoryShowsTheDisplayErrorAndKeepsTheGraph) {
  CGeometry_PointDraw& points = Data().Draw.PointDraw;
  points.SetPointType(3);
  points.SetBubbleSubdivNumber(1 << 30);
  Frame();
  EXPECT_FALSE(core.TakeCreationError());
  EXPECT_TRUE(core.TakeDisplayError());
  EXPECT_TRUE(Data().Draw.Lists.empty());
  EXPECT_TRUE(points.Lists.empty());
  // The graph goes on: with a sound setting the bubbles come back.
  points.SetBubbleSubdivNumber(12);
  Frame();
  EXPECT_FALSE(core.TakeDisplayError());
  EXPECT_FALSE(points.Lists.empty());
}

TEST_F(GraphDrawTypes, TriadIsDrawnWithTheFrameAndReleased) {
  Data().Draw.SurfaceType = 0;
  Data().Draw.PointDraw.SetPointType(0);
  auto coloured = [&] {
    Frame();
    // The shift drops the low byte of the pixel, so a pixel counts when its upper 24 bits are not
    // white.
    int n = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) n += (context.PixelAt(x, y) >> 8) != 0xffffffu;
    return n;
  };
  core.Axis.DrawFlg = false;
  const int without = coloured();
  core.Axis.DrawFlg = true;
  // The triad must add more than 30 pixels to the count taken without it, so a stray pixel or two
  // does not pass.
  EXPECT_GT(coloured(), without + 30);
  ASSERT_NE(core.Axis.List, -1);
  core.ReleaseAll();
  EXPECT_EQ(core.Axis.List, -1);
}

}  // namespace
