// Pictures of the frame: texture sizes, uploads of the background image,
// the scale plane's picture rectangle, the folder retry and bad files.
#include "render/PictureTexture.h"

#include <GL/gl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/ImageCodec.h"
#include "platform/offscreen/OffscreenGlContext.h"
#include "render/CBackImageDraw.h"
#include "render/CScalePlaneDraw.h"

namespace {

using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

// Writes one opaque colour over the whole picture, so the tests that use it can check only sizes
// and paths, not pixel content. ASSERT_TRUE works here because the function returns void. When
// encoding fails it leaves only this helper, before any file is written, and the calling test runs
// on.
void WritePng(const std::string& path, int w, int h) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = 200;
    rgba[i + 1] = 40;
    rgba[i + 2] = 40;
    rgba[i + 3] = 255;
  }
  std::vector<uint8_t> png;
  ASSERT_TRUE(mirvex::EncodePng(rgba.data(), w, h, 4, png));
  WriteBytes(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

// A BMP header claiming width x height 24-bit pixels, and no pixels.
std::string BmpHeaderOnly(int32_t w, int32_t h) {
  std::string b(54, '\0');
  // BMP fields are little-endian, so the bytes are stored lowest first whatever the host's order.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>((v >> (8 * k)) & 0xff);
  };
  b[0] = 'B';
  b[1] = 'M';
  // The size is that of a complete file: 20000 x 20000 gives 1,200,000,054 bytes, which still fits
  // 32 bits. Row padding is not counted; at that width a row is 60000 bytes, already a multiple of
  // 4.
  put32(2, 54 + static_cast<uint32_t>(w) * 3 * static_cast<uint32_t>(h));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  b[26] = 1;
  b[28] = 24;
  return b;
}

// Asks GL for the width of level 0, so a test sees what was really uploaded and not just what the
// object recorded. Needs a current context, and leaves no 2D texture bound.
GLint TextureWidth(uint32_t texture) {
  GLint w = 0;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glBindTexture(GL_TEXTURE_2D, 0);
  return w;
}

// Objects local to a test body are destroyed before these members, so the context still exists
// while they are torn down.
class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The 64 x 64 size enters the window coordinates expected of the background quad; change both
    // together.
    ASSERT_TRUE(context.Create(64, 64));
    ASSERT_TRUE(context.MakeCurrent());
  }
  mirvex::OffscreenGlContext context;
  TempDir dir;
};

// Needs no GL context, since the limit is passed in. Without free sizes the result is a
// power-of-two square: 512 x 512 gives 256 rather than 512, and 5 x 3 gives 8. With free sizes
// 3000 x 1500 is scaled to 1024 x 512, while 20000 x 1 keeps a height of 1 where plain scaling
// would round to 0.
TEST(PictureTextureSize, FreeSizesKeepProportionsElseSquares) {
  struct Case {
    int w, h;
    bool free;
    int limit, tw, th;
  } const cases[] = {
      {800, 600, true, 1024, 800, 600},   {800, 600, false, 1024, 512, 512}, {3000, 1500, true, 1024, 1024, 512},
      {512, 512, false, 1024, 256, 256},  {300, 200, false, 512, 256, 256},  {300, 200, true, 512, 300, 200},
      {1024, 512, true, 512, 512, 256},   {1024, 512, false, 512, 512, 512}, {5, 3, false, 512, 8, 8},
      {20000, 1, true, 1024, 1024, 1},    {17, 2, false, 512, 16, 16},
  };
  for (const Case& c : cases) {
    int32_t tw = 0, th = 0;
    ChoosePictureTextureSize(c.w, c.h, c.free, c.limit, tw, th);
    EXPECT_EQ(tw, c.tw) << c.w << "x" << c.h << " free " << c.free;
    EXPECT_EQ(th, c.th) << c.w << "x" << c.h << " free " << c.free;
  }
}

TEST_F(PictureTest, BackgroundUploadsAndQuadSize) {
  struct Case {
    int w, h;
    bool free;
    int tw, th;
  } const cases[] = {{800, 600, true, 800, 600}, {800, 600, false, 512, 512}, {3000, 1500, true, 1024, 512}};
  for (const Case& c : cases) {
    CBackImageDraw image;
    image.FileName = dir.File("p" + std::to_string(c.w) + ".png");
    WritePng(image.FileName, c.w, c.h);
    // Must be set before loading, because the texture's size is chosen then.
    image.FreeTextureSizeFlg = c.free;
    ASSERT_TRUE(image.LoadImageFile(std::string())) << c.w;
    EXPECT_EQ(image.TextureWidth, c.tw);
    EXPECT_EQ(image.TextureHeight, c.th);
    EXPECT_EQ(TextureWidth(image.Texture), c.tw);
    EXPECT_EQ(image.ImageWidth, c.w);
    EXPECT_GT(image.DisplayList, 0);
    // The quad covers the picture's own pixel size: 400 pixels a unit in
    // the frame's projection, whatever the texture.
    std::vector<GLfloat> buffer(256);
    // Feedback mode returns transformed vertices instead of drawing pixels. The projection spans
    // 16 units, enough for the widest picture: 3000 / 400 is 7.5, inside the limit of 8, so
    // clipping doesn't move the corner.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-8, 8, -8, 8, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The buffer has to be given before feedback mode is entered.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    ViewTransform camera;
    image.Draw(camera);
    // Leaving feedback mode returns the number of values written, or a negative number if the
    // buffer overflowed, so this rejects both an empty draw and an overflow.
    ASSERT_GT(glRenderMode(GL_RENDER), 0);
    // The first polygon's first corner: (-w/400, -h/400) in window units of 64 / 16.
    EXPECT_NEAR((buffer[2] - 32.0f) / 4.0f, -c.w / 400.0, 1e-3);
    EXPECT_NEAR((buffer[3] - 32.0f) / 4.0f, -c.h / 400.0, 1e-3);
    image.Release();
    EXPECT_TRUE(image.FileName.empty());
    EXPECT_EQ(image.Pixels.Width, 0);
  }
}

TEST_F(PictureTest, MissingTruncatedOrHugePicturesLoadNothing) {
  const std::string good = dir.File("good.png");
  WritePng(good, 40, 30);
  std::string bytes = mirvex::test::ReadBytes(good);
  const std::string truncated = dir.File("cut.png");
  // Half the file still begins with the PNG signature, so the failure has to come from the missing
  // data.
  WriteBytes(truncated, bytes.substr(0, bytes.size() / 2));
  const std::string huge = dir.File("huge.bmp");
  WriteBytes(huge, BmpHeaderOnly(20000, 20000));
  for (const std::string& path : {dir.File("missing.png"), truncated, huge, std::string()}) {
    CBackImageDraw image;
    image.FileName = path;
    // The document path lies in the folder holding the test files, so a failed load also covers
    // the search beside the document.
    EXPECT_FALSE(image.LoadImageFile(dir.File("doc.mirvex"))) << path;
    EXPECT_EQ(image.DisplayList, -1);
    EXPECT_EQ(image.Texture, 0u);
    // A failed load must keep the stored name, so that it isn't lost from the document.
    EXPECT_EQ(image.FileName, path);
    CScalePlaneDraw plane;
    plane.ImageFileName = path;
    plane.PlaneType = 2;
    ScaleSetting axes[3];
    plane.BuildLists(axes);
    EXPECT_EQ(plane.PlaneList, -1) << path;
    EXPECT_EQ(plane.ImageFileName, path);
  }
}

TEST_F(PictureTest, StoredWindowsPathIsFoundBesideTheDocumentInAnyCase) {
  const std::string picture = dir.File("Back.PNG");
  WritePng(picture, 20, 10);
  const std::string document = dir.File("graph.mirvex");
  // Both kinds of separator and three spellings of the name must lead to the one file in the
  // folder.
  for (const char* stored : {"C:\\Users\\old\\Back.PNG", "D:\\pictures\\back.png", "/gone/away/BACK.png"}) {
    CBackImageDraw image;
    image.FileName = stored;
    ASSERT_TRUE(image.LoadImageFile(document)) << stored;
    // After a successful retry the name becomes the full path with the spelling used on disk, not
    // the stored one.
    EXPECT_EQ(image.FileName, picture);
    image.DeleteGlObjects();
    CScalePlaneDraw plane;
    plane.ImageFileName = stored;
    ASSERT_TRUE(plane.LoadImageFile(document)) << stored;
    EXPECT_EQ(plane.ImageFileName, picture);
    plane.DeleteLists();
  }
  // Without a document folder, or a name found nowhere, the stored name stays.
  CBackImageDraw image;
  image.FileName = "C:\\x\\other.png";
  EXPECT_FALSE(image.LoadImageFile(document));
  EXPECT_FALSE(image.LoadImageFile(std::string()));
  EXPECT_EQ(image.FileName, "C:\\x\\other.png");
  // A document name without a separator gives no folder to search, so the result is empty.
  EXPECT_TRUE(FindPictureBesideDocument("a.png", "nofolder").empty());
}

TEST_F(PictureTest, PlaneImageRectangleAndTextureCoordinates) {
  ScaleSetting axes[3];
  // All three axes get the same range, so the expected numbers don't depend on which two the plane
  // uses. The mapping takes 5 to -0.5 and 20 to 0.5.
  for (ScaleSetting& s : axes) {
    s.FlatAxisFlg = false;
    s.ScaleMin = 5.0;
    s.ScaleMax = 20.0;
    s.MapScale = 1.0 / 15.0;
    s.MapOffset = -12.5 / 15.0;
  }
  // Corners are in axis values, and a given rectangle is clipped to 5 .. 20 with its texture
  // coordinates cut in proportion. In the third case x runs 10 .. 30 and is cut at 20, so s ends
  // at 10 / 20 = 0.5; y runs 0 .. 40 and is cut to 5 .. 20, so t goes from 5 / 40 = 0.125 to 20 /
  // 40 = 0.5.
  struct Case {
    bool specify;
    double p0[2], p1[2];
    bool drawn;
    double c0[2], c1[2], s[2], t[2];
  } const cases[] = {
      {false, {0, 0}, {0, 0}, true, {5, 5}, {20, 20}, {0.001, 0.999}, {0.001, 0.999}},
      {true, {0, 0}, {10, 10}, true, {5, 5}, {10, 10}, {0.5, 1.0}, {0.5, 1.0}},
      {true, {10, 0}, {30, 40}, true, {10, 5}, {20, 20}, {0.0, 0.5}, {0.125, 0.5}},
      {true, {0, 0}, {0, 10}, false, {}, {}, {}, {}},     // no width
      {true, {30, 30}, {40, 40}, false, {}, {}, {}, {}},  // outside the box
  };
  for (const Case& c : cases) {
    CScalePlaneDraw plane;
    plane.ImageSpecifyPositionFlg = c.specify;
    std::copy(c.p0, c.p0 + 2, plane.ImagePosition0);
    std::copy(c.p1, c.p1 + 2, plane.ImagePosition1);
    double c0[2], c1[2], s[2], t[2];
    ASSERT_EQ(plane.ImageRectangle(axes, c0, c1, s, t), c.drawn) << c.p0[0] << " " << c.p1[0];
    // The outputs start uninitialised and mean nothing when no rectangle is drawn, so they are not
    // compared.
    if (!c.drawn) continue;
    // For c0 and c1 the index k is the axis within the plane; for s and t it is the low or high
    // end.
    for (int k = 0; k < 2; ++k) {
      EXPECT_DOUBLE_EQ(c0[k], c.c0[k]);
      EXPECT_DOUBLE_EQ(c1[k], c.c1[k]);
      EXPECT_DOUBLE_EQ(s[k], c.s[k]);
      EXPECT_DOUBLE_EQ(t[k], c.t[k]);
    }
  }
}

}  // namespace
