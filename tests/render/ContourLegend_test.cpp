/*
 * Checks the contour legend from its list of legends to the pixels of the drawn bar. A list
 * creates and names legends; each legend holds a scale, which turns the data range into level
 * colours and frequency counts, and from it builds a bar with value labels. The drawing tests
 * share a model with known values and an offscreen window with fixed pixel positions, so that
 * colours, lines, labels and graph lengths can be probed at computed points. The scale must be
 * updated before the bar is built, and the bar built before the list draws it.
 */
#include "render/ContourLegend.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "cad/CGeometry.h"
#include "cad/GeometryModel.h"
#include "platform/offscreen/OffscreenGlContext.h"

namespace {

// An index outside the list is clamped to the first or last legend, and an empty list gives null.
// Counts of zero or less create nothing.
TEST(ContourLegendList, NamesCountTheListAndGetLegendStopsAtTheEnds) {
  ContourLegendList list;
  EXPECT_EQ(list.GetLegend(0), nullptr);
  list.Language = mirvex::Language::English;
  list.FreeTextureSizeFlg = true;
  list.CreateContourLegend(3);
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.Legends[0].Name, "Legend1");
  EXPECT_EQ(list.Legends[2].Name, "Legend3");
  EXPECT_TRUE(list.Legends[1].Scale.FreeTextureSizeFlg);
  EXPECT_EQ(list.GetLegend(5), &list.Legends[2]);
  EXPECT_EQ(list.GetLegend(-1), &list.Legends[0]);
  // The number is the count after appending, not a free number.
  list.Legends.erase(list.Legends.begin() + 1);
  list.Language = mirvex::Language::Japanese;
  list.CreateContourLegend(1);
  // Two legends were left after the erase, so the new one is number 3 although "Legend3" still
  // exists; names need not be unique in number.
  EXPECT_EQ(list.Legends[2].Name, "凡例3");
  list.CreateContourLegend(0);
  list.CreateContourLegend(-2);
  EXPECT_EQ(list.GetCount(), 3);
}

// A default affects the legends created after it: the third takes width 40, while the second keeps
// 20. The name and the groups of the default are not carried over. Clearing the default brings
// back the built-in width.
TEST(ContourLegendList, NewLegendsCopyTheDefaultLegend) {
  ContourLegendList list;
  list.CreateContourLegend(2);
  ContourLegend defaults;
  defaults.Width = 40.0;
  defaults.Name = "overwritten";
  defaults.Groups = {3};
  list.SetDefaultLegend(defaults);
  list.CreateContourLegend(1);
  EXPECT_EQ(list.Legends[2].Width, 40.0);
  EXPECT_EQ(list.Legends[2].Name, "凡例3");  // named after the copy
  EXPECT_TRUE(list.Legends[2].Groups.empty());
  EXPECT_EQ(list.Legends[1].Width, 20.0);
  list.SetDefaultLegend(std::nullopt);
  list.CreateContourLegend(1);
  EXPECT_EQ(list.Legends[3].Width, 20.0);
}

// N levels have N + 1 edges, each shifted up by 0.0005. With 20 levels on a bar of 1.75, edge 10
// lies at 0.875 + 0.0005 = 0.8755.
TEST(ContourLegend, LevelPositions) {
  ContourLegend legend;
  std::vector<double> y = legend.LevelPositions(1.75);
  ASSERT_EQ(y.size(), 21u);
  for (int k = 0; k <= 20; ++k) EXPECT_DOUBLE_EQ(y[static_cast<size_t>(k)], k * 1.75 / 20 + 0.0005);
  // Tolerance: the band is 5 % of the bar in the middle, whatever the range.
  legend.Scale.SetContourType(3);
  // Eleven colours put the tolerance band in the middle as level 5, between edges 5 and 6. On a
  // bar of 2.0 these lie at 0.9505 and 1.0505, which is 0.1 or 5 % apart.
  legend.Scale.SetColorCount(11);
  y = legend.LevelPositions(2.0);
  EXPECT_DOUBLE_EQ(y[5], 0.475 * 2.0 + 0.0005);
  EXPECT_DOUBLE_EQ(y[6], 0.525 * 2.0 + 0.0005);
  EXPECT_DOUBLE_EQ(y[0], 0.0005);
  EXPECT_DOUBLE_EQ(y[11], 2.0005);
}

// Values 0 .. 100 in one mesh entity; level k of 20 gets k + 1 points.
struct LegendModel {
  GeometryModel Model;
  LegendModel() {
    CGeometry* mesh = Model.Entities.AddNew(GeometryMesh);
    // The two end values fix the range at 0 .. 100, which makes each of the 20 levels 5 wide. The
    // others sit at level centres, for example 17.5 in level 3, so rounding at an edge cannot move
    // them.
    std::vector<double> values{0.0, 100.0};
    for (int k = 0; k < 20; ++k)
      for (int i = 0; i <= k; ++i) values.push_back(5.0 * k + 2.5);
    ModelData& data = mesh->Model;
    data.Points.Allocate(static_cast<int32_t>(values.size()));
    DataArray array;
    array.Allocate(static_cast<int>(values.size()), 1, kArrayValue);
    for (size_t i = 0; i < values.size(); ++i) array.SetRow(static_cast<int>(i), &values[i]);
    data.DataArrays.Items.push_back(array);
    Model.Update(false, nullptr);
    Model.CollectDataRanges(Model.Meshes.DataRanges);
  }
};

class LegendGl : public ::testing::Test {
 protected:
  static constexpr int kWidth = 500, kHeight = 440;
  void SetUp() override {
    ASSERT_TRUE(context_.Create(kWidth, kHeight));
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The overlay: centred, one pixel 0.005 units.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kWidth * 0.0025, kWidth * 0.0025, -kHeight * 0.0025, kHeight * 0.0025, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    list_.Language = mirvex::Language::English;
    list_.CreateContourLegend(1);
    ContourScale& scale = Legend().Scale;
    // The order matters: the scale needs the model's range before UpdateScale can derive the
    // levels from it.
    scale.SetDataRange(model_.Model);
    scale.AutoScaleFlg = true;
    scale.UpdateScale();
  }
  ContourLegend& Legend() { return list_.Legends[0]; }
  void Render() {
    // The last argument asks for the label images to be rendered anew; a later test passes false
    // to keep them.
    Legend().BuildContourBarList(1.0, TextRasterContext{}, true);
    // A fatal assertion in a helper leaves the helper alone, so the calling test still runs on to
    // its pixel checks.
    ASSERT_GT(Legend().BarList, 0);
    list_.Draw(1.0, LegendViewState{kWidth, 100.0});
    context_.SwapBuffers();
  }
  // Compares red, green and blue, which sit in the top three bytes, and ignores alpha. A
  // difference of 2 in 255 is allowed for rounding.
  static bool Near(uint32_t pixel, const double rgb[3]) {
    for (int c = 0; c < 3; ++c) {
      const int got = static_cast<int>((pixel >> (24 - 8 * c)) & 0xFF);
      if (std::abs(got - static_cast<int>(std::lround(rgb[c] * 255))) > 2) return false;
    }
    return true;
  }
  // The box excludes x1 and y1. A pixel counts as dark when both red and blue are below 100.
  int DarkIn(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += (context_.PixelAt(x, y) >> 24) < 100 && ((context_.PixelAt(x, y) >> 8) & 0xFF) < 100;
    return n;
  }
  // The bar's lower left corner: 100 pixels left of the right edge, centred
  // vertically (DrawPosition 200, 0; height 350).
  static constexpr int kLeft = kWidth / 2 + (kWidth - 200) / 2;
  // In numbers, the bar starts at x = 250 + 150 = 400 and y = 220 - 175 = 45, and its top is at y
  // = 395.
  static constexpr int kBottom = kHeight / 2 - 175;

  mirvex::OffscreenGlContext context_;
  LegendModel model_;
  ContourLegendList list_;
};

TEST_F(LegendGl, TwentyBandsShowTheirColoursInOrder) {
  Legend().Label = "Temperature";
  Render();
  const ContourScale& scale = Legend().Scale;
  for (int k = 0; k < 20; ++k) {
    const double colour[3] = {scale.DetailColor[0][k], scale.DetailColor[1][k], scale.DetailColor[2][k]};
    // A band is 350 / 20 = 17.5 pixels high and is probed at its middle, away from the division
    // lines. Band 3 gives 45 + 61 = 106.
    const int y = kBottom + static_cast<int>(17.5 * k + 8.75);
    EXPECT_TRUE(Near(context_.PixelAt(kLeft + 10, y), colour))
        << "band " << k << " pixel " << std::hex << context_.PixelAt(kLeft + 10, y);
  }
  // Frame and division lines are black; outside the bar is background.
  EXPECT_EQ(context_.PixelAt(kLeft + 10, kBottom + 35) >> 8, 0u);  // line between bands 1 and 2
  EXPECT_EQ(context_.PixelAt(kLeft - 3, kBottom + 100), 0xFFFFFFFFu);
  EXPECT_EQ(context_.PixelAt(kLeft + 25, kBottom + 100 + 8), 0xFFFFFFFFu);
  // Value labels to the right of the bar at the bottom, middle and top; the
  // title above it.
  for (int y : {kBottom, kBottom + 175, kBottom + 350})
    EXPECT_GT(DarkIn(kLeft + 24, y - 8, kWidth, y + 8), 10) << y;
  EXPECT_GT(DarkIn(kLeft, kBottom + 360, kWidth, kHeight), 20);
  // One label per edge, so 20 levels need 21.
  EXPECT_EQ(Legend().ValueLabels.Count, 21);
  EXPECT_EQ(Legend().ValueLabels.Labels[20].Text, "100.0");

  // Moving the legend re-places the labels without rendering them again.
  const int texture = static_cast<int>(Legend().ValueLabels.Labels[3].Texture);
  Legend().DrawPosition[1] = 100.0;
  Legend().BuildContourBarList(1.0, TextRasterContext{}, false);
  // The same texture after the move shows that the images were kept.
  EXPECT_EQ(static_cast<int>(Legend().ValueLabels.Labels[3].Texture), texture);
  list_.DeleteLists();
  EXPECT_EQ(Legend().BarList, -1);
  EXPECT_EQ(Legend().ValueLabels.Labels[3].Texture, 0u);
}

TEST_F(LegendGl, ManyLevelsDrawNoDivisionLines) {
  Legend().Scale.SetColorCount(100);
  Legend().Scale.UpdateScale();
  Render();
  // With 100 levels of 3.5 pixels, this height is the edge between levels 9 and 10. A division
  // line would make it black.
  const uint32_t boundary = context_.PixelAt(kLeft + 10, kBottom + 35);
  EXPECT_NE(boundary >> 8, 0u);
  list_.DeleteLists();
}

// Level k holds k + 1 values, and the range ends 0 and 100 add one each to levels 0 and 19. The
// largest count is therefore 21.
TEST_F(LegendGl, FrequencyBarsMatchTheCountedValues) {
  ContourScale& scale = Legend().Scale;
  scale.ClearFrequencies();
  scale.CountFrequencies(model_.Model);
  // The ends of the range fall into the end levels.
  for (int k = 0; k < 20; ++k) EXPECT_EQ(scale.FrequencyCounts[k], k + 1 + (k == 0 || k == 19)) << k;
  Legend().FrequencyGraphType = 2;
  Render();
  const double grey[3] = {0.5, 0.5, 0.5};
  const int most = 21;
  for (int k : {4, 9, 14, 19}) {
    // The largest count takes the full 30 pixels and the others their share: level 4 with 5 values
    // gets 30 * 5 / 21, cut to 7. The graph grows to the left from the bar, so the pixels 2 inside
    // and 2 beyond its end are probed.
    const int length = static_cast<int>(30.0 * scale.FrequencyCounts[k] / most);
    const int y = kBottom + static_cast<int>(17.5 * k + 8.75);
    EXPECT_TRUE(Near(context_.PixelAt(kLeft - length + 2, y), grey)) << k;
    EXPECT_EQ(context_.PixelAt(kLeft - length - 2, y), 0xFFFFFFFFu) << k;
  }
  list_.DeleteLists();

  // All counts zero: no graph.
  glClear(GL_COLOR_BUFFER_BIT);
  // With a largest count of 0 there is no share to compute. The probe lies in level 19, whose
  // graph was the longest before.
  scale.ClearFrequencies();
  Render();
  EXPECT_EQ(context_.PixelAt(kLeft - 5, kBottom + 340), 0xFFFFFFFFu);
  list_.DeleteLists();
}

TEST_F(LegendGl, HiddenLegendsAndLegendsWithoutListsAreSkipped) {
  Legend().DrawFlg = false;
  // Render still requires a bar list, so hiding a legend affects the drawing and not the building.
  Render();
  EXPECT_EQ(context_.PixelAt(kLeft + 10, kBottom + 100), 0xFFFFFFFFu);
  list_.DeleteLists();
  Legend().DrawFlg = true;
  // The legend is visible again but its lists are gone, so Draw has to pass over it and leave the
  // window white.
  list_.Draw(1.0, LegendViewState{kWidth, 100.0});
  context_.SwapBuffers();
  EXPECT_EQ(context_.PixelAt(kLeft + 10, kBottom + 100), 0xFFFFFFFFu);
}

}  // namespace
