/*
 * Follows a text label from its settings to pixels on screen. Text and font go in, RenderText
 * produces the pixel image and text size, layout derives the texture size, offsets and corners,
 * BuildList makes the display list and texture, and Draw shows them at DrawPosition. Tests of
 * settings, layout, placement and rasterising create no GL context; those that build lists use the
 * LabelGl fixture, which sets one up first.
 */
#include "render/TextLabelTexture.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/FontLayer.h"
#include "platform/offscreen/OffscreenGlContext.h"

namespace {

// Counts pixels with any coverage at all, so faint edge pixels count as much as full ones.
int Lit(const TextPixelImage& image) {
  return static_cast<int>(std::count_if(image.Pixels.begin(), image.Pixels.end(), [](uint8_t v) { return v > 0; }));
}

TEST(TextLabelTexture, SettersApplyTheirFallbacks) {
  TextLabelTexture label;
  EXPECT_EQ(label.FontFace, "ＭＳ Ｐゴシック");
  EXPECT_EQ(label.HorizontalAlignment, 1);
  label.SetFontSize(0);
  EXPECT_EQ(label.FontSize, 12);
  label.SetFontSize(-7);
  EXPECT_EQ(label.FontSize, 12);
  label.SetPrintValueFigure(-1);
  EXPECT_EQ(label.Figures, 0);
  label.SetText(nullptr);
  EXPECT_TRUE(label.Text.empty());
  label.PrintType = 3;
  label.SetPrintValueFigure(2);
  // Two decimals of 1.2345 give 1.23, and the exponent is written without the leading zero that
  // printf would add.
  label.SetNumberText(12345.0);
  EXPECT_EQ(label.Text, "1.23e+4");

  TextLabelTexture other;
  // Written straight into the fields, past the setters, so CopyStyle has to apply the fallbacks
  // for size and figures itself.
  other.FontSize = -3;
  other.Figures = -2;
  other.SolidFlg = true;
  other.Color[1] = 0.5;
  label.CopyStyle(other);
  EXPECT_EQ(label.FontSize, 12);
  EXPECT_EQ(label.Figures, 0);
  EXPECT_TRUE(label.SolidFlg);
  EXPECT_EQ(label.Color[1], 0.5);
  EXPECT_TRUE(label.Text.empty());  // the text comes along
}

TEST(TextLabelTexture, TextureSizesAndOffsets) {
  // Each side rounds up to a power of two of at least 8, and the offset is half the slack, rounded
  // down: 9 columns go into 16 and start at 3. Only a label that is both solid and allowed a free
  // size gets the image plus one pixel on each side, so 100 by 20 becomes 102 by 22.
  const struct {
    int columns, rows;
    bool solid, freeSize;
    int width, height, x, y;
  } cases[] = {
      {5, 5, false, false, 8, 8, 1, 1},        {9, 3, false, false, 16, 8, 3, 2},
      {100, 20, false, false, 128, 32, 14, 6}, {100, 20, true, true, 102, 22, 1, 1},
      {100, 20, true, false, 128, 32, 14, 6},  {100, 20, false, true, 128, 32, 14, 6},
      {1, 1, false, false, 8, 8, 3, 3},        {257, 64, false, false, 512, 64, 127, 0},
  };
  for (const auto& c : cases) {
    TextLabelTexture label;
    label.SolidFlg = c.solid;
    label.PixelImage.Columns = c.columns;
    label.PixelImage.Rows = c.rows;
    label.LayoutTexture(1.0, c.freeSize);
    EXPECT_EQ(label.TextureWidth, c.width) << c.columns;
    EXPECT_EQ(label.TextureHeight, c.height) << c.rows;
    EXPECT_EQ(label.OffsetX, c.x) << c.columns;
    EXPECT_EQ(label.OffsetY, c.y) << c.rows;
    // Elements 12 and 13 are the x and y translation of a column-major matrix. They bring the
    // image centre to the origin: 5 columns at offset 1 move by -3.5.
    EXPECT_DOUBLE_EQ(label.CenteringMatrix[12], -(c.columns * 0.5 + c.x));
    EXPECT_DOUBLE_EQ(label.CenteringMatrix[13], -(c.rows * 0.5 + c.y));
    // The corners reach 2 units beyond the image on each side, so 100 by 20 has half extents of 52
    // and 12. The placement test builds on these numbers.
    EXPECT_DOUBLE_EQ(label.Corners[0][0], -(2.0 + c.columns * 0.5));
    EXPECT_DOUBLE_EQ(label.Corners[2][1], 2.0 + c.rows * 0.5);
  }
}

TEST(TextLabelTexture, DirectionAndPlacementBesideTheAnchor) {
  TextLabelTexture label;
  const struct {
    double x, y, angle;
  } directions[] = {{0, 0, 270}, {1, 1, 45}, {-1, 0, 180}, {0, -3, 270}, {1e-9, 0, 270}, {2, 0, 0}};
  // A vector of no length, or nearly none such as 1e-9, falls back to 270 degrees, straight down.
  // Direction has unit length even then.
  for (const auto& d : directions) {
    label.SetDirection(d.x, d.y);
    EXPECT_NEAR(label.Angle, d.angle, 1e-9) << d.x << " " << d.y;
    EXPECT_NEAR(std::hypot(label.Direction[0], label.Direction[1]), 1.0, 1e-12);
  }
  label.PixelImage.Columns = 100;
  label.PixelImage.Rows = 20;
  label.LayoutTexture(1.0, false);
  label.Anchor[0] = 10;
  label.Anchor[1] = 20;
  label.SetDirection(0, 1);  // above: (0, o + 2g) with o half the height
  label.DrawBeside(0.5, 3.0);
  EXPECT_DOUBLE_EQ(label.DrawPosition[0], 10.0);
  // The scale applies to the gap as well as to the half height: 0.5 * (12 + 2 * 3) puts the centre
  // 9 above the anchor.
  EXPECT_DOUBLE_EQ(label.DrawPosition[1], 20.0 + 0.5 * (12.0 + 6.0));
  label.SetDirection(1, 0);  // right: (d + e, 0)
  label.DrawBeside(1.0, 3.0);
  EXPECT_DOUBLE_EQ(label.DrawPosition[0], 10.0 + 6.0 + 52.0);
  EXPECT_DOUBLE_EQ(label.DrawPosition[1], 20.0);
  label.SetDirection(-1, -1);  // 225 degrees: bottom left
  label.DrawBeside(1.0, 3.0);
  EXPECT_DOUBLE_EQ(label.DrawPosition[0], 10.0 - 58.0);
  // A diagonal keeps the full sideways distance of 58 but takes only half of the half height, 6
  // instead of 12, plus twice the gap.
  EXPECT_DOUBLE_EQ(label.DrawPosition[1], 20.0 - (6.0 + 6.0));
  label.SetDirection(1, std::tan(22.5 * M_PI / 180));  // halfway between right and top right
  label.DrawBeside(1.0, 3.0);
  // Between two of the main directions the offset is blended: y is 0 to the right and 12 at top
  // right, so halfway it is 6.
  EXPECT_NEAR(label.DrawPosition[1], 20.0 + 0.5 * (6.0 + 6.0), 1e-9);
  // Framed: the frame's extent is added.
  label.FrameCorners[1][0] = 8.0;
  label.SetDirection(1, 0);
  label.DrawBesideFramed(1.0, 4.0);
  EXPECT_DOUBLE_EQ(label.DrawPosition[0], 10.0 + 52.0 + 8.0 + 2.0);
}

TEST(TextLabelArray, ResizeCopiesTheTemplate) {
  TextLabelArray array;
  EXPECT_FALSE(array.Resize(0));
  EXPECT_EQ(array.Count, 0);
  EXPECT_FALSE(array.Resize(-4));
  // The template is styled before Resize, since the new labels take their style from it there.
  array.Template.SetFontSize(20);
  array.Template.HorizontalAlignment = 0;
  array.Template.Color[0] = 1.0;
  ASSERT_TRUE(array.Resize(3));
  ASSERT_EQ(array.Labels.size(), 3u);
  for (const TextLabelTexture& label : array.Labels) {
    EXPECT_EQ(label.FontSize, 20);
    EXPECT_EQ(label.HorizontalAlignment, 0);
    EXPECT_EQ(label.Color[0], 1.0);
    // A new label has no display list yet, which -1 marks.
    EXPECT_EQ(label.List, -1);
  }
  array.DeleteAll();
  EXPECT_EQ(array.Count, 0);
  EXPECT_TRUE(array.Labels.empty());
}

TEST(TextLabelTexture, EnglishAndJapaneseLabelsHaveCoverageOfTheirSize) {
  const TextRasterContext screen;
  // 12 * 0.8 is 9.6 points, which makes 12.8 pixels at 96 dpi.
  const double em = 12 * 0.8 * 96 / 72.0;  // pixel size 12 at 96 dpi
  mirvex::FontLineMetrics metrics;
  ASSERT_TRUE(mirvex::GetLineMetrics("ＭＳ Ｐゴシック", em, metrics));
  const struct {
    const char* text;
    // Latin letters vary in width, so their bounds are loose: 8 letters may take about 31 to 82
    // pixels. Each kanji is one em wide, so four must come within 3 pixels of 51.2.
    double minWidth, maxWidth;
  } cases[] = {{"Pressure", 8 * 0.3 * em, 8 * 0.8 * em}, {"圧力分布", 4 * em - 3, 4 * em + 3}, {"-1.250e+3", 9 * 0.3 * em, 9 * 0.7 * em}};
  for (const auto& c : cases) {
    TextLabelTexture label;
    label.AssignText(c.text);
    label.RenderText(1.0, screen);
    ASSERT_FALSE(label.PixelImage.Empty()) << c.text;
    EXPECT_GE(label.TextWidth, c.minWidth) << c.text;
    EXPECT_LE(label.TextWidth, c.maxWidth) << c.text;
    // Normal labels keep the measured line box.
    EXPECT_NEAR(label.TextHeight, metrics.LineHeight, 1.5) << c.text;
    EXPECT_GT(Lit(label.PixelImage), label.TextWidth) << c.text;
    EXPECT_GT(*std::max_element(label.PixelImage.Pixels.begin(), label.PixelImage.Pixels.end()), 200) << c.text;
    // Solid labels are cut to their lit rows plus a border.
    label.SolidFlg = true;
    label.RenderText(1.0, screen);
    EXPECT_LT(label.TextHeight, metrics.LineHeight + 3) << c.text;
    EXPECT_GT(label.TextHeight, em * 0.5) << c.text;
  }
}

TEST(TextLabelTexture, DpiAndScaleEnlargeTheText) {
  TextLabelTexture label;
  label.AssignText("Legend 凡例");
  label.RenderText(1.0, TextRasterContext{});
  const int width96 = label.TextWidth, height96 = label.TextHeight;
  // 144 dpi is 1.5 times 96, so both sides should grow by that factor; the tolerance leaves room
  // for sizes rounded to whole pixels.
  label.RenderText(1.0, TextRasterContext{false, 144.0});
  EXPECT_NEAR(label.TextWidth, 1.5 * width96, 0.1 * width96);
  EXPECT_NEAR(label.TextHeight, 1.5 * height96, 0.1 * height96);
  label.RenderText(2.0, TextRasterContext{});
  EXPECT_NEAR(label.TextWidth, 2.0 * width96, 0.1 * width96);
}

TEST(TextLabelTexture, BadTextsGiveNoLabelOrABoundedOne) {
  const TextRasterContext screen;
  TextLabelTexture label;
  label.RenderText(1.0, screen);  // no text
  EXPECT_TRUE(label.PixelImage.Empty());
  EXPECT_EQ(label.TextWidth, 0);
  label.AssignText("   ");  // nothing lit
  label.RenderText(1.0, screen);
  EXPECT_TRUE(label.PixelImage.Empty());
  label.AssignText(std::string(100000, '8'));  // cut to 256 bytes
  label.RenderText(1.0, screen);
  const int width256 = label.TextWidth;
  // Exactly 256 bytes must come out as wide as the 100000, which shows where the long text was
  // cut.
  label.AssignText(std::string(256, '8'));
  label.RenderText(1.0, screen);
  EXPECT_EQ(label.TextWidth, width256);
  std::string kanji;
  for (int i = 0; i < 100; ++i) kanji += "漢";  // 300 bytes: 85 whole characters stay
  // Each character takes 3 bytes, so 85 fill 255 and the next would be split at 256. The invalid
  // byte lies beyond the cut.
  label.AssignText(kanji + "\xff");
  label.RenderText(1.0, screen);
  EXPECT_NEAR(label.TextWidth, 85 * 12.8, 0.05 * 85 * 12.8);  // hinted advances round
  label.AssignText("\xff\xfe\x80");  // invalid UTF-8: replacement glyphs
  label.RenderText(1.0, screen);
  EXPECT_FALSE(label.PixelImage.Empty());
  // An unknown face still yields an image, so a missing font does not lose the label.
  label.FontFace = "No Such Face";
  label.RenderText(1.0, screen);
  EXPECT_FALSE(label.PixelImage.Empty());
  // Set on the field directly, since SetFontSize would turn 0 and -12 into 12.
  for (int size : {0, -12, 1 << 30}) {
    label.FontSize = size;
    label.RenderText(1.0, screen);
    EXPECT_TRUE(label.PixelImage.Empty()) << size;
  }
  // A valid size again, so that only the NaN scale can empty the image.
  label.FontSize = 12;
  label.RenderText(std::nan(""), screen);
  EXPECT_TRUE(label.PixelImage.Empty());
}

class LabelGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context_.Create(200, 100));
    glViewport(0, 0, 200, 100);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel, so DrawPosition and the measured boxes can be compared directly.
    glOrtho(0, 200, 0, 100, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  // Box of the pixels darker than mid grey.
  int DarkBox(int& minX, int& maxX, int& minY, int& maxY) {
    context_.SwapBuffers();
    int n = 0;
    minX = minY = 1 << 30;
    maxX = maxY = -1;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x)
        if ((context_.PixelAt(x, y) >> 24) < 128) {
          ++n;
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
          minY = std::min(minY, y);
          maxY = std::max(maxY, y);
        }
    return n;
  }
  mirvex::OffscreenGlContext context_;
};

TEST_F(LabelGl, LabelsDrawCentredOnTheirPosition) {
  for (const char* text : {"Value 12.5", "日本語ラベル"}) {
    // Wipes the previous text, which would otherwise widen the measured box.
    glClear(GL_COLOR_BUFFER_BIT);
    TextLabelTexture label;
    label.SetFontSize(16);
    label.AssignText(text);
    label.RenderText(1.0, TextRasterContext{});
    label.BuildList();
    ASSERT_GT(label.List, 0) << text;
    ASSERT_NE(label.Texture, 0u);
    label.DrawPosition[0] = 100;
    label.DrawPosition[1] = 50;
    label.Draw(1.0);
    int minX, maxX, minY, maxY;
    EXPECT_GT(DarkBox(minX, maxX, minY, maxY), 50) << text;
    EXPECT_NEAR((minX + maxX) * 0.5, 100, 3) << text;
    EXPECT_NEAR((minY + maxY) * 0.5, 50, 5) << text;
    EXPECT_LE(maxX - minX + 1, label.TextWidth) << text;
    EXPECT_GE(maxX - minX + 1, label.TextWidth - 4) << text;
    EXPECT_LE(maxY - minY + 1, label.TextHeight) << text;
    // Done while the context still exists; the label then reports no list and no texture.
    label.DeleteGlObjects();
    EXPECT_EQ(label.List, -1);
    EXPECT_EQ(label.Texture, 0u);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LabelGl, SolidLabelsAreOpaqueAndEmptyLabelsHaveNoList) {
  TextLabelTexture label;
  label.SolidFlg = true;
  label.BackColor[0] = 0.0;  // cyan background
  label.AssignText("8");
  label.RenderText(1.0, TextRasterContext{true, 96.0});
  label.BuildList();
  ASSERT_GT(label.List, 0);
  EXPECT_EQ(label.TextureWidth, label.TextWidth + 2);
  const GLfloat towardsTheLabel[4] = {0.0f, 0.0f, -1.0f, 0.0f};
  // A w of 0 makes this a directional light, and the position is transformed by the modelview
  // matrix current at this call, here still the identity.
  glLightfv(GL_LIGHT0, GL_POSITION, towardsTheLabel);
  label.DrawPosition[0] = 100;
  label.DrawPosition[1] = 50;
  label.Draw(1.0);
  context_.SwapBuffers();
  // A corner of the quad shows the lit background.
  const uint32_t corner = context_.PixelAt(100 - label.TextWidth / 2, 50 - label.TextHeight / 2);
  // Red is in the top byte, then green and blue: little red with strong green and blue is the cyan
  // background.
  EXPECT_LT(corner >> 24, 40u);
  EXPECT_GT((corner >> 16) & 0xFF, 200u);
  EXPECT_GT((corner >> 8) & 0xFF, 200u);
  label.DeleteGlObjects();

  TextLabelTexture empty;
  empty.RenderText(1.0, TextRasterContext{});
  empty.BuildList();
  EXPECT_EQ(empty.List, -1);
  // Without a list, Draw is still called, as a label with no text must be harmless to draw.
  empty.Draw(1.0);
}

}  // namespace
