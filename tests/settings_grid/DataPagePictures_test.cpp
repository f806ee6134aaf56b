// Edits of the data page drawn offscreen: the graph rebuilt from the codes
// the apply recorded, as the draw view rebuilds it, must show the edit.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "OffscreenCore.h"
#include "GridTestHost.h"
#include "platform/offscreen/OffscreenGlContext.h"
#include "render/ListMemory.h"
#include "settings_grid/CSettingPropertyGridCtrl.h"

namespace {

using mirvex::test::DataPath;
using mirvex::test::GridTestHost;

constexpr int kWidth = 200;
constexpr int kHeight = 160;

class DataPagePictures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mirvex::test::StartOffscreenCore(context, host.Core, kWidth, kHeight));
  }
  void TearDown() override { host.Core.ReleaseAll(); }

  void Load(const char* fixture) {
    std::vector<std::string> messages;
    ASSERT_TRUE(host.Core.LoadDataFile(DataPath(fixture), &messages, false)) << fixture;
    // Only the data: no legend bar or frame in the picture.
    for (ContourLegend& legend : host.Core.Legends.Legends) legend.DrawFlg = false;
    host.Core.Axis.DrawFlg = false;
    host.Core.View.SetWindowSize(kWidth, kHeight, false);
    host.Core.RebuildDisplayLists();
    ASSERT_FALSE(host.Core.TakeCreationError());
  }

  // Pixels of exactly this colour (0xRRGGBB) in a frame of the graph.
  int CountColour(uint32_t rgb) {
    CGraphDrawCore& core = host.Core;
    core.SetViewport(kWidth, kHeight);
    core.RenderScene();
    EXPECT_FALSE(core.TakeDisplayError());
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += (context.PixelAt(x, y) >> 8) == rgb;
    return n;
  }

  // Runs one edit of page 1000 like a committed grid edit, then the draw
  // view's rebuild of the recorded codes.
  void Edit(int prop, int sub, int subsub, const std::function<void(PropertyNode&)>& change) {
    CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
    grid.BuildPropertyPage(1000);
    PropertyNode* row = grid.FindProperty(prop, sub, subsub);
    ASSERT_NE(row, nullptr);
    change(*row);
    grid.BuildingFlg = false;
    grid.HandlePropertyChanged();
    ASSERT_EQ(host.Core.ChangedSettings.count(1000), 1u);
    std::vector<std::string> messages;
    host.Core.ApplyChangedSettings(&messages);
    ASSERT_FALSE(host.Core.TakeCreationError());
    EXPECT_TRUE(host.Core.ChangedSettings.empty());
  }
  static std::function<void(PropertyNode&)> Option(int index) {
    return [index](PropertyNode& row) { row.Value = row.Options.at(static_cast<size_t>(index)); };
  }
  static std::function<void(PropertyNode&)> Text(const std::string& text) {
    return [text](PropertyNode& row) { row.Value = text; };
  }

  mirvex::OffscreenGlContext context;
  GridTestHost host;
};

constexpr uint32_t kGreen = 0x00ff00;

TEST_F(DataPagePictures, PointTypeShowsThePoints) {
  Load("xyz/named_tabs.xyz");
  CShapeData& data = host.Core.GetDataAt(0)->Data;
  data.Draw.PointDraw.SetPointType(0);
  data.Draw.PointDraw.PointColor[0] = data.Draw.PointDraw.PointColor[2] = 0.0;
  data.Draw.PointDraw.PointColor[1] = 1.0;
  data.Draw.PointDraw.PointSize = 6.0;
  host.Core.RebuildDisplayLists();
  EXPECT_EQ(CountColour(kGreen), 0);
  Edit(1, 0, -1, Option(3));  // "Pixel: Fixed Color"
  const int pixels = CountColour(kGreen);
  EXPECT_GE(pixels, 5 * 16);  // five squares of six pixels, some clipped or overlapping
  Edit(1, 2, 1, Text("12"));  // the size of pixels and circles
  EXPECT_GT(CountColour(kGreen), 2 * pixels);
}

TEST_F(DataPagePictures, BubbleRadiusGrowsTheBubbles) {
  Load("xyz/named_tabs.xyz");
  CShapeData& data = host.Core.GetDataAt(0)->Data;
  CGeometry_PointDraw& p = data.Draw.PointDraw;
  p.SetPointType(3);  // bubbles in the fixed colour, unlit below
  p.BubbleColor[0] = p.BubbleColor[2] = 0.0;
  p.BubbleColor[1] = 1.0;
  p.SetBubbleSizeMin(40.0);
  p.SetBubbleSizeMax(40.0);
  host.Core.RebuildDisplayLists();
  auto lit = [&] {
    // Lit bubbles are shades of green: count pixels whose green dominates.
    CGraphDrawCore& core = host.Core;
    core.SetViewport(kWidth, kHeight);
    core.RenderScene();
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t c = context.PixelAt(x, y);
        const int r = static_cast<int>(c >> 24), g = static_cast<int>((c >> 16) & 0xff),
                  b = static_cast<int>((c >> 8) & 0xff);
        n += g > 40 && g > r + 40 && g > b + 40;
      }
    return n;
  };
  const int small = lit();
  EXPECT_GT(small, 0);
  Edit(1, 1, 1, Text("160"));
  Edit(1, 1, 2, Text("160"));
  EXPECT_GT(lit(), 3 * small);
}

TEST_F(DataPagePictures, HugeSubdivisionCountStillDraws) {
  Load("xyz/named_tabs.xyz");
  CGeometry_PointDraw& p = host.Core.GetDataAt(0)->Data.Draw.PointDraw;
  p.SetPointType(3);
  p.SetBubbleSizeMin(80.0);
  p.SetBubbleSizeMax(80.0);
  host.Core.RebuildDisplayLists();
  // 10^9 divisions are stored as typed and drawn with the cap.
  Edit(1, 1, 3, Text("1000000000"));
  EXPECT_EQ(p.BubbleSubdivNumber, 1000000000);
  EXPECT_LE(p.Lists.size(), static_cast<size_t>(2 * kMaxDrawnSubdivisions + 2));
  EXPECT_GT(p.Lists.size(), 0u);
}

TEST_F(DataPagePictures, VectorScaleFactorLengthensTheArrows) {
  Load("csv/ft5_vectors.csv");
  CGeometry_VectorDraw& v = host.Core.GetDataAt(0)->Data.Draw.VectorDraw;
  v.VectorType = 1;
  v.VectorColor[0] = v.VectorColor[2] = 0.0;
  v.VectorColor[1] = 1.0;
  v.VectorSizeType = 1;  // lengths in the axes' scale
  v.SizeScaleRate = 0.2;
  v.ArrowAngle = 0.0;  // no heads: the lines alone
  host.Core.GetDataAt(0)->Data.Draw.PointDraw.SetPointType(0);
  host.Core.RebuildDisplayLists();
  const int short_ = CountColour(kGreen);
  EXPECT_GT(short_, 0);
  Edit(1, 4, -1, Text("0.6"));
  EXPECT_EQ(v.SizeScaleRate, 0.6);
  EXPECT_GT(CountColour(kGreen), 2 * short_);
}

TEST_F(DataPagePictures, ContourLinesAppearAndThicken) {
  Load("csv/ft1_header.csv");
  CGeometry_Draw& d = host.Core.GetDataAt(0)->Data.Draw;
  d.SurfaceType = 0;
  d.ContourLineType = 0;
  d.ContourLineColor[0] = d.ContourLineColor[2] = 0.0;
  d.ContourLineColor[1] = 1.0;
  d.ContourLineWidth = 1.0;
  d.PointDraw.SetPointType(0);
  host.Core.RebuildDisplayLists();
  EXPECT_EQ(CountColour(kGreen), 0);
  Edit(2, 0, -1, Option(1));  // "Fixed Color"
  const int thin = CountColour(kGreen);
  EXPECT_GT(thin, 0);
  Edit(2, 2, -1, Text("5"));
  EXPECT_GT(CountColour(kGreen), 2 * thin);
}

}  // namespace
