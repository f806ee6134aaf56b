/*
 * Checks the path from text lines to a textured label: lines are rasterised into a cropped pixel
 * image, the image becomes a texture, and display lists draw it with or without a frame. The first
 * tests need no OpenGL context, as they look at the image sizes and the font list alone. The
 * others draw into an offscreen context with one unit per pixel and read texture sizes and pixels
 * back. Input with nothing to show must fail cleanly and leave no old result behind.
 */
#include "render/CTextureLabelDraw.h"

#include <GL/gl.h>

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "platform/offscreen/OffscreenGlContext.h"
#include "util/ImagePixelBuffer.h"

namespace {

// The bitmap allows two font sizes per character and per line: 4 * 2 * 12 = 96 columns and 2 * 2 *
// 12 = 48 rows. The image is cropped, so these are upper bounds. At 144 dpi, 1.5 times 96, both
// sides grow by that factor within 3 pixels of rounding.
TEST(RasterizeText, LinesStayInsideTheirCellsAndScaleWithTheScreen) {
  TextPixelImage image;
  // Two lines of 2 and 4 characters at 12 pixels, 96 dpi: a 96 x 48 bitmap.
  ASSERT_TRUE(RasterizeTextLinesGdiplus(TextRasterContext{}, {"ab", "abcd"}, 12, image, "ＭＳ Ｐゴシック"));
  EXPECT_LE(image.Columns, 96);
  EXPECT_LE(image.Rows, 48);
  EXPECT_GT(image.Rows, 20);  // two lines
  EXPECT_GT(image.Columns, 24);
  const int columns96 = image.Columns, rows96 = image.Rows;
  ASSERT_TRUE(RasterizeTextLinesGdiplus(TextRasterContext{false, 144.0}, {"ab", "abcd"}, 12, image, "ＭＳ Ｐゴシック"));
  EXPECT_NEAR(image.Columns, 1.5 * columns96, 3);
  EXPECT_NEAR(image.Rows, 1.5 * rows96, 3);
  // The crop keeps a one-pixel background border on every side.
  for (int c = 0; c < image.Columns; ++c) EXPECT_EQ(image.At(c, 0), 0);
  for (int r = 0; r < image.Rows; ++r) EXPECT_EQ(image.At(0, r), 0);

  EXPECT_FALSE(RasterizeTextLinesGdiplus(TextRasterContext{}, {}, 12, image, "ＭＳ Ｐゴシック"));
  // The image still held the picture of the call before, so a failing call has to empty it.
  EXPECT_TRUE(image.Empty());
  EXPECT_FALSE(RasterizeTextLinesGdiplus(TextRasterContext{}, {"", " "}, 12, image, "ＭＳ Ｐゴシック"));
  EXPECT_FALSE(RasterizeTextLinesGdiplus(TextRasterContext{}, {"x"}, 0, image, "ＭＳ Ｐゴシック"));
  EXPECT_FALSE(RasterizeTextGdiplus(TextRasterContext{}, "x", -3, true, image, "ＭＳ Ｐゴシック"));
  EXPECT_FALSE(RasterizeTextGdiplus(TextRasterContext{}, "", 12, true, image, "ＭＳ Ｐゴシック"));
  // A line of 100,000 characters is cut, not rasterised at full length.
  ASSERT_TRUE(RasterizeTextLinesGdiplus(TextRasterContext{}, {std::string(100000, 'W')}, 12, image, ""));
  // The bound is 512 characters of 24 pixels each, 12288 columns.
  EXPECT_LE(image.Columns, 512 * 24);
}

// The vector is filled with "stale" beforehand to show that the call replaces its content instead
// of appending to it. A set of the same size as the vector proves that no name occurs twice.
TEST(EnumerateFontNames, SortedUniqueAndNoVerticalVariants) {
  std::vector<std::string> names{"stale"};
  EnumerateFontNames(names);
  ASSERT_FALSE(names.empty());
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  EXPECT_EQ(std::count(names.begin(), names.end(), "stale"), 0);
  for (const std::string& n : names) EXPECT_NE(n.front(), '@');
}

class TextureLabelGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context_.Create(200, 120));
    glViewport(0, 0, 200, 120);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 200, 0, 120, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  // Reads one dimension of level 0. It leaves no texture bound, so a binding made by the caller is
  // lost.
  static GLint TextureSize(uint32_t texture, GLenum which) {
    GLint v = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, which, &v);
    glBindTexture(GL_TEXTURE_2D, 0);
    return v;
  }
  mirvex::OffscreenGlContext context_;
};

// With powerOfTwo on, the longer side decides: 300 x 10 gives 512 x 512 and 20 x 20 gives 32 x 32.
// The extremes are held in, as 600 comes down to 512 and 3 goes up to 8. With it off, the texture
// keeps the image's own size.
TEST_F(TextureLabelGl, ImageTexturesAreSquarePowersOfTwoOrTheirOwnSize) {
  const struct {
    int w, h;
    bool powerOfTwo;
    int tw, th;
  } cases[] = {{600, 100, true, 512, 512}, {20, 20, true, 32, 32}, {3, 2, true, 8, 8},
               {300, 10, true, 512, 512},  {20, 20, false, 20, 20}, {7, 5, false, 7, 5}};
  for (const auto& c : cases) {
    ImagePixelBuffer image;
    image.Width = c.w;
    image.Height = c.h;
    image.Pixels.assign(static_cast<size_t>(c.w * c.h * 4), 200);
    uint32_t texture = 0;
    ASSERT_TRUE(CreateImageTexture(image, texture, c.powerOfTwo)) << c.w;
    EXPECT_EQ(TextureSize(texture, GL_TEXTURE_WIDTH), c.tw) << c.w;
    EXPECT_EQ(TextureSize(texture, GL_TEXTURE_HEIGHT), c.th) << c.w;
    glDeleteTextures(1, &texture);
  }
  ImagePixelBuffer empty;
  uint32_t texture = 5;
  EXPECT_FALSE(CreateImageTexture(empty, texture, true));
  // The handle started as 5 and must be reset, or the caller would go on using a texture that this
  // call never made.
  EXPECT_EQ(texture, 0u);
  empty.Width = empty.Height = 4;  // a size without pixels
  EXPECT_FALSE(CreateImageTexture(empty, texture, false));
}

TEST_F(TextureLabelGl, TitleLabelBuildsItsListsAndDraws) {
  CTextureLabelDraw title;
  EXPECT_EQ(title.FontName, "ＭＳ Ｐゴシック");
  title.SetFontSize(0);
  EXPECT_EQ(title.FontSize, 12);
  title.SetFontSize(16);
  title.TextColor[2] = 1.0;  // blue text
  title.TextLines = {"Title 題名", "second line"};
  // The image has to be rendered before BuildLists, which draws the texture and sizes set here.
  ASSERT_TRUE(title.RenderTextImage(1.0, TextRasterContext{}));
  EXPECT_EQ(title.TextureWidth, TextureSide(title.TextWidth));
  EXPECT_EQ(title.TextureHeight, TextureSide(title.TextHeight));
  // The text sits in the middle of the larger texture, with half of the spare width on each side.
  EXPECT_EQ(title.OffsetX, (title.TextureWidth - title.TextWidth) / 2);
  title.BuildLists();
  ASSERT_GT(title.QuadList, 0);
  ASSERT_GT(title.FrameList, 0);
  ASSERT_GT(title.HighlightList, 0);
  title.Position[0] = 100;
  title.Position[1] = 60;
  title.Draw(1.0);
  context_.SwapBuffers();
  int blue = 0, minX = 200, maxX = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 200; ++x) {
      const uint32_t p = context_.PixelAt(x, y);
      // Red below 100 rules out the white background, whose blue is high as well.
      if ((p >> 24) < 100 && ((p >> 8) & 0xFF) > 150) {
        ++blue;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
    }
  EXPECT_GT(blue, 100);
  EXPECT_NEAR((minX + maxX) * 0.5, 100, 3);
  EXPECT_LE(maxX - minX + 1, title.TextWidth);

  // The frame list draws the frame and the background around the text.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glTranslated(10, 10, 0);
  glCallList(static_cast<GLuint>(title.FrameList));
  context_.SwapBuffers();
  // On the black window a white pixel can only come from the label. The probe lies 2 pixels inside
  // the corner of the text area.
  EXPECT_EQ(context_.PixelAt(10 + title.OffsetX + 2, 10 + title.OffsetY + 2), 0xFFFFFFFFu);
  title.DeleteLists();
  EXPECT_EQ(title.QuadList, -1);
  EXPECT_EQ(title.Texture, 0u);

  // Without lines there is nothing to build or draw.
  CTextureLabelDraw none;
  EXPECT_FALSE(none.RenderTextImage(1.0, TextRasterContext{}));
  none.BuildLists();
  EXPECT_EQ(none.QuadList, -1);
  none.Draw(1.0);
  CTextureLabelDraw copy = title;  // copyable with its lines
  EXPECT_EQ(copy.TextLines.size(), 2u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
