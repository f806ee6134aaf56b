// Edits on the scale and legend pages as the drawn graph shows them, in an
// OSMesa context: the graph core's own rebuild runs after every edit.
#include <GL/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "OffscreenCore.h"
#include "GridTestHost.h"
#include "TestSupport.h"
#include "platform/ImageCodec.h"
#include "platform/offscreen/OffscreenGlContext.h"
#include "settings_grid/CSettingPropertyGridCtrl.h"

namespace {

constexpr int kPictureWidth = 400;
constexpr int kPictureHeight = 300;

// The draw view's rebuild: the core rebuilds what the edit recorded.
struct DrawingHost : mirvex::test::GridTestHost {
  DrawingHost() : GridTestHost("[Window]\nBackColor=1 1 1\n") {}
  void RebuildGraphWithImages() override {
    Calls.push_back("rebuild");
    Core.ApplyChangedSettings(&Messages);
  }
  std::vector<std::string> Messages;
};

class SettingPagePictures : public ::testing::Test {
 protected:
  void SetUp() override {
    CGraphDrawCore& core = host.Core;
    ASSERT_TRUE(mirvex::test::StartOffscreenCore(context, core, kPictureWidth, kPictureHeight));
    core.SetLanguage(mirvex::Language::English);
    const std::string path = host.File("plate.csv");
    mirvex::test::WriteBytes(path, "0,0,0\n10,0,2\n0,10,4\n10,10,6\n");
    std::vector<std::string> messages;
    ASSERT_TRUE(core.LoadDataFile(path, &messages, false));
    core.View.SetScale(55.0);
    ASSERT_EQ(core.Legends.GetCount(), 1);
    core.Legends.Legends[0].Height = 220.0;  // the whole bar inside the frame
    core.View.SetWindowSize(kPictureWidth, kPictureHeight, false);
    core.RebuildDisplayLists();
    ASSERT_FALSE(core.TakeCreationError());
  }
  void TearDown() override { host.Core.ReleaseAll(); }

  // The frame, rows top first, RGB.
  std::vector<uint8_t> Frame(const char* save = nullptr) {
    CGraphDrawCore& core = host.Core;
    core.SetViewport(kPictureWidth, kPictureHeight);
    core.RenderScene();
    EXPECT_FALSE(core.TakeDisplayError());
    const std::vector<uint8_t> p = context.ReadPixels();
    std::vector<uint8_t> rgb(static_cast<size_t>(kPictureWidth) * kPictureHeight * 3);
    for (int y = 0; y < kPictureHeight; ++y)
      for (int x = 0; x < kPictureWidth; ++x)
        for (int k = 0; k < 3; ++k)
          rgb[(static_cast<size_t>(y) * kPictureWidth + x) * 3 + k] =
              p[(static_cast<size_t>(kPictureHeight - 1 - y) * kPictureWidth + x) * 4 + k];
    if (const char* dir = std::getenv("MIRVEX_PICTURE_DIR"); dir && save) {
      std::vector<uint8_t> png;
      if (mirvex::EncodePng(rgb.data(), kPictureWidth, kPictureHeight, 3, png))
        mirvex::test::WriteBytes(std::string(dir) + "/" + save + ".png",
                                 std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    }
    return rgb;
  }

  mirvex::OffscreenGlContext context;
  DrawingHost host;
};

// Pixels within `box` (x0, y0, x1, y1 from the top left) that are dark in
// one frame and not in the other.
int DarkDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, const int box[4]) {
  auto dark = [](const std::vector<uint8_t>& f, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * kPictureWidth + x) * 3;
    return f[i] < 110 && f[i + 1] < 110 && f[i + 2] < 110;
  };
  int n = 0;
  for (int y = box[1]; y < box[3]; ++y)
    for (int x = box[0]; x < box[2]; ++x) n += dark(a, x, y) != dark(b, x, y);
  return n;
}

// The colours met walking down column x, black division lines and the
// white background left out, each counted once per band.
int Bands(const std::vector<uint8_t>& f, int x) {
  int bands = 0;
  uint32_t last = 0xffffffff;
  for (int y = 0; y < kPictureHeight; ++y) {
    const size_t i = (static_cast<size_t>(y) * kPictureWidth + x) * 3;
    const int r = f[i], g = f[i + 1], b = f[i + 2];
    if (std::max({r, g, b}) < 60 || std::min({r, g, b}) > 200) continue;
    const uint32_t c = static_cast<uint32_t>(r << 16 | g << 8 | b);
    if (c != last) ++bands;
    last = c;
  }
  return bands;
}

TEST_F(SettingPagePictures, ChangedAxisMaximumMovesTheAxisLabels) {
  const std::vector<uint8_t> before = Frame("axis_before");
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(21);
  grid.FindProperty(0, 1)->Value = "20";
  grid.HandlePropertyChanged();
  EXPECT_EQ(host.Core.AxisScales[0].ScaleMax, 20.0);
  EXPECT_TRUE(host.Core.ChangedSettings.empty());  // consumed by the rebuild
  // The refresh shows what the rebuild derived: the typed maximum and
  // the counts of the interval.
  EXPECT_EQ(grid.FindProperty(0, 1)->Value, "20");
  const std::vector<uint8_t> after = Frame("axis_after");
  const int xLabels[4] = {80, 190, 200, kPictureHeight};  // below the box, left of the Y labels
  const int zLabels[4] = {0, 80, 75, 190};
  EXPECT_GT(DarkDifference(before, after, xLabels), 150);
  EXPECT_LT(DarkDifference(before, after, zLabels), 5);
  // Back to 10: the labels return where they were.
  grid.FindProperty(0, 1)->Value = "10";
  grid.HandlePropertyChanged();
  EXPECT_LT(DarkDifference(before, Frame(), xLabels), 5);
}

TEST_F(SettingPagePictures, ChangedColourCountChangesTheLegendBands) {
  const std::vector<uint8_t> before = Frame("legend_before");
  EXPECT_EQ(Bands(before, 310), 20);
  CSettingPropertyGridCtrl grid(mirvex::Language::English, &host);
  grid.BuildPropertyPage(30);
  grid.FindProperty(1, 4)->Value = "4";
  grid.HandlePropertyChanged();
  EXPECT_EQ(host.Core.Legends.Legends[0].Scale.ColorCount, 4);
  EXPECT_EQ(Bands(Frame("legend_after"), 310), 4);
  // 600 divisions are stored as 512; the refresh shows the stored count.
  grid.FindProperty(1, 4)->Value = "600";
  grid.HandlePropertyChanged();
  EXPECT_EQ(grid.FindProperty(1, 4)->Value, "512");
  EXPECT_GT(Bands(Frame("legend_512"), 310), 100);
}

}  // namespace
