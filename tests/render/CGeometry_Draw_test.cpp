#include "render/CGeometry_Draw.h"

#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "GraphPictureFixture.h"
#include "cad/CGeometry.h"
#include "platform/offscreen/OffscreenGlContext.h"
#include "render/ContourScale.h"

namespace {

using picture::Blue;
using picture::Green;
using picture::Red;

// Faces in a fixed blue, unlit, without a colour scale.
class SurfaceDrawTest : public picture::GraphPictureTest {
 protected:
  void SetUp() override {
    GraphPictureTest::SetUp();
    draw.SurfaceShadeType = 0;
    draw.SurfaceType = 1;
    draw.SurfaceColor[0] = 0.0;
    draw.SurfaceColor[1] = 0.0;
    draw.SurfaceColor[2] = 1.0;
  }
  CGeometry& AddMesh(const std::vector<double>& points, const std::vector<ElementRecord>& elements) {
    return AddEntity(GeometryMesh, points, elements);
  }
  // A square of side 0.8 about the centre as one quadrilateral (0, 1, 3, 2).
  void AddSquare(double z = 0.0) {
    AddMesh({-0.4, -0.4, z, 0.4, -0.4, z, -0.4, 0.4, z, 0.4, 0.4, z}, {{30, {0, 1, 2, 3}}});
  }
  void Frame() { GraphPictureTest::Frame(false); }
};

TEST_F(SurfaceDrawTest, FixedColourQuadFillsItsSquareOnly) {
  AddSquare();
  Frame();
  EXPECT_EQ(draw.Lists.size(), 1u);
  EXPECT_TRUE(draw.SubLists.empty());
  const uint32_t inside = At(0.0, 0.0);
  EXPECT_EQ(Red(inside), 0);
  EXPECT_EQ(Blue(inside), 255);
  EXPECT_EQ(At(0.35, 0.35), inside);
  EXPECT_EQ(At(-0.35, -0.35), inside);
  EXPECT_EQ(At(0.45, 0.0) >> 8, 0xffffffu);  // background
}

TEST_F(SurfaceDrawTest, Code21TrianglesAreDrawnLikeCode20) {
  for (int code : {20, 21}) {
    entities.Clear();
    AddMesh({-0.4, -0.4, 0, 0.4, -0.4, 0, -0.4, 0.4, 0}, {{code, {0, 1, 2, 0}}});
    draw.DeleteLists();
    Frame();
    EXPECT_EQ(Blue(At(-0.3, -0.3)), 255) << code;
    EXPECT_EQ(Red(At(-0.3, -0.3)), 0) << code;
    EXPECT_EQ(At(0.3, 0.3) >> 8, 0xffffffu) << code;  // beyond the hypotenuse
  }
}

TEST_F(SurfaceDrawTest, ElementsNamingMissingPointsOrOtherCodesAreSkipped) {
  AddMesh({-0.4, -0.4, 0, 0.4, -0.4, 0, -0.4, 0.4, 0}, {{20, {0, 1, 7, 0}}, {10, {0, 1, 0, 0}}, {20, {0, -1, 2, 0}}});
  Frame();
  EXPECT_EQ(At(-0.3, -0.3) >> 8, 0xffffffu);
}

TEST_F(SurfaceDrawTest, TranslucentFacesGoToTheSecondPassBlended) {
  draw.SurfaceTranslucentFlg = true;
  draw.SetSurfaceTranslucentAlpha(0.5);
  AddSquare();
  Frame();
  EXPECT_TRUE(draw.Lists.empty());
  ASSERT_EQ(draw.SubLists.size(), 1u);
  const uint32_t p = At(0.0, 0.0);
  EXPECT_NEAR(Red(p), 128, 2);
  EXPECT_NEAR(Green(p), 128, 2);
  EXPECT_EQ(Blue(p), 255);
}

TEST_F(SurfaceDrawTest, SurfaceTypeZeroBuildsNothingAndBothPassesStillBalance) {
  draw.SurfaceType = 0;
  AddSquare();
  GLint depth = 0;
  Frame();
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, 1);
  EXPECT_TRUE(draw.Lists.empty());
  EXPECT_EQ(At(0.0, 0.0) >> 8, 0xffffffu);
}

TEST_F(SurfaceDrawTest, DeleteSlotsEmptyEveryVectorAndFreeTheNames) {
  AddSquare();
  Frame();
  ASSERT_EQ(draw.Lists.size(), 1u);
  const GLuint list = draw.Lists[0];
  EXPECT_TRUE(glIsList(list));
  draw.DeleteLists();
  EXPECT_FALSE(glIsList(list));
  EXPECT_TRUE(draw.Lists.empty());
  // Refilled without a new allocation.
  const size_t capacity = draw.Lists.capacity();
  draw.NewList();
  EXPECT_EQ(draw.Lists.capacity(), capacity);
}

// Contour colours by z from 0 to 1 on a square whose z rises from 0 at the
// left edge to 1 at the right edge.
class ContourSurfaceTest : public SurfaceDrawTest {
 protected:
  void SetUp() override {
    SurfaceDrawTest::SetUp();
    scale = ContourScale();
    draw.SurfaceType = 2;
    scale.FreeTextureSizeFlg = true;
    scale.HasDataItemsFlg = false;
    scale.ScaleDataType = 2;
    SetRange(0.0, 1.0);
    AddMesh({-0.4, -0.4, 0, 0.4, -0.4, 1, -0.4, 0.4, 0, 0.4, 0.4, 1}, {{30, {0, 1, 2, 3}}});
  }
  void SetRange(double min, double max) {
    scale.DataMin[2] = scale.ScaleMin[2] = min;
    scale.DataMax[2] = scale.ScaleMax[2] = max;
    scale.UpdateScale();
  }
  void ContourFrame() {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw.TextureArray[0] = scale.CreateColorTexture();
    draw.BuildLists(entities, render, state, &scale);
    draw.DrawGraph(render, state);
    draw.DrawTranslucent(render, state);
    glFinish();
  }
  // The colour of level i as bytes packed 0xRRGGBB.
  uint32_t Level(int i) const {
    uint32_t rgb = 0;
    for (int c = 0; c < 3; ++c)
      rgb = (rgb << 8) | static_cast<uint32_t>(scale.DetailColor[c][i] * 255.0 + 0.5);
    return rgb;
  }
  static bool Near(uint32_t pixel, uint32_t rgb, int tolerance = 3) {
    for (int shift : {16, 8, 0}) {
      const int a = static_cast<int>((pixel >> (shift + 8)) & 0xff), b = static_cast<int>((rgb >> shift) & 0xff);
      if (a - b > tolerance || b - a > tolerance) return false;
    }
    return true;
  }
};

TEST_F(ContourSurfaceTest, TexturedPathColoursByLevelFromLeftToRight) {
  ContourFrame();
  ASSERT_NE(draw.TextureArray[0], -1);
  EXPECT_EQ(draw.Lists.size(), 1u);
  EXPECT_TRUE(Near(At(-0.39, 0.0), Level(0))) << std::hex << At(-0.39, 0.0);
  EXPECT_TRUE(Near(At(0.39, 0.0), Level(19))) << std::hex << At(0.39, 0.0);
  EXPECT_TRUE(Near(At(0.02, 0.2), Level(10))) << std::hex << At(0.02, 0.2);
}

TEST_F(ContourSurfaceTest, BandedPathGivesTheSameLevelsAndOverCutDropsWhatIsBeyond) {
  scale.ScaleOverCutFlg = true;  // sends the faces to the banded path
  ContourFrame();
  EXPECT_TRUE(Near(At(-0.39, 0.0), Level(0))) << std::hex << At(-0.39, 0.0);
  EXPECT_TRUE(Near(At(0.39, 0.0), Level(19))) << std::hex << At(0.39, 0.0);
  EXPECT_TRUE(Near(At(0.02, 0.2), Level(10))) << std::hex << At(0.02, 0.2);

  // Values above the range: cut away with the over-cut option, the last
  // level's colour without it.
  draw.DeleteLists();
  draw.DeleteTextureArray();
  SetRange(0.0, 0.5);
  ContourFrame();
  EXPECT_TRUE(Near(At(-0.39, 0.0), Level(0)));
  EXPECT_EQ(At(0.3, 0.0) >> 8, 0xffffffu);
  draw.DeleteLists();
  draw.DeleteTextureArray();
  scale.ScaleOverCutFlg = false;
  draw.SurfaceTranslucentFlg = true;  // banded again, now translucent
  draw.SetSurfaceTranslucentAlpha(1.0);
  ContourFrame();
  EXPECT_TRUE(draw.Lists.empty());
  EXPECT_TRUE(Near(At(0.3, 0.0), Level(19))) << std::hex << At(0.3, 0.0);
}

TEST_F(ContourSurfaceTest, BandedTriangleSpanningLevelsIsCutIntoBands) {
  scale.ScaleOverCutFlg = true;
  ContourFrame();
  // Across the square every level appears once, in order.
  int previous = -1;
  int levels = 0;
  for (int px = 22; px < 178; ++px) {
    const uint32_t p = context.PixelAt(px, 100);
    for (int i = 0; i < 20; ++i) {
      if (!Near(p, Level(i), 1)) continue;
      if (i != previous) {
        EXPECT_GT(i, previous);
        previous = i;
        ++levels;
      }
      break;
    }
  }
  EXPECT_EQ(levels, 20);
}

TEST_F(ContourSurfaceTest, Code21TrianglesOnTheBandedPaths) {
  for (bool translucent : {false, true}) {
    entities.Clear();
    draw.DeleteLists();
    draw.DeleteSubLists();
    draw.DeleteTextureArray();
    AddMesh({-0.4, -0.4, 0, 0.4, -0.4, 1, -0.4, 0.4, 0}, {{21, {0, 1, 2, 0}}});
    scale.ScaleOverCutFlg = !translucent;
    draw.SurfaceTranslucentFlg = translucent;
    draw.SetSurfaceTranslucentAlpha(1.0);
    ContourFrame();
    EXPECT_TRUE(Near(At(-0.38, -0.3), Level(0))) << translucent << std::hex << " " << At(-0.38, -0.3);
  }
}

TEST_F(SurfaceDrawTest, ShadeTypesLightOneSideOrBoth) {
  AddSquare();  // faces the viewer with its front side
  ContourScale plain;
  plain.FreeTextureSizeFlg = true;
  auto brightness = [&](int shade) {
    draw.DeleteLists();
    draw.DeleteTextures();
    draw.SurfaceShadeType = shade;
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw.BuildLists(entities, render, state, &plain);
    draw.DrawGraph(render, state);
    glFinish();
    return static_cast<int>(Blue(At(0.0, 0.0)));
  };
  const int both = brightness(1), front = brightness(2), back = brightness(3);
  EXPECT_GT(both, 200);
  EXPECT_EQ(front, both);
  EXPECT_LT(back, 100);
  EXPECT_FALSE(draw.Textures.empty());  // the one-colour face texture
}

TEST(CBaseMultiDraw, EmptyOperationsAndTheTextureArrayReset) {
  mirvex::OffscreenGlContext context;
  ASSERT_TRUE(context.Create(4, 4));
  ASSERT_TRUE(context.MakeCurrent());
  CBaseMultiDraw d;
  d.PopList();
  d.PopSubList();
  d.TextureCount = 5;
  d.DeleteTextureArray();  // entry 0 is -1: no OpenGL call, count back to 1
  EXPECT_EQ(d.TextureCount, 1);
  GLuint tex = 0;
  glGenTextures(1, &tex);
  d.TextureArray[0] = static_cast<int32_t>(tex);
  d.DeleteTextureArray();
  EXPECT_EQ(d.TextureArray[0], -1);
  EXPECT_FALSE(glIsTexture(tex));
  d.NewSubList();
  d.NewSubList();
  d.PopSubList();
  EXPECT_EQ(d.SubLists.size(), 1u);
  d.DeleteSubLists();
  EXPECT_TRUE(d.SubLists.empty());
}

TEST(CGeometry_Draw, ChunksAreEqualSharesBelowTheLimit) {
  using Chunks = std::vector<std::pair<size_t, size_t>>;
  EXPECT_EQ(CGeometry_Draw::SplitIntoChunks(0, 250000), Chunks{});
  EXPECT_EQ(CGeometry_Draw::SplitIntoChunks(3, 250000), (Chunks{{0, 3}}));
  EXPECT_EQ(CGeometry_Draw::SplitIntoChunks(249999, 250000), (Chunks{{0, 249999}}));
  EXPECT_EQ(CGeometry_Draw::SplitIntoChunks(250000, 250000), (Chunks{{0, 125000}, {125000, 250000}}));
  const Chunks three = CGeometry_Draw::SplitIntoChunks(500001, 250000);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0], (std::pair<size_t, size_t>{0, 166667}));
  EXPECT_EQ(three[2].second, 500001u);
  for (size_t i = 1; i < three.size(); ++i) EXPECT_EQ(three[i].first, three[i - 1].second);
}

TEST(CGeometry_Draw, QuadSplitsAlongTheShorterDiagonal) {
  struct Case {
    double p[4][3];
    double t[4];
    bool first;  // (0, 1, 3), (0, 3, 2)
  };
  const Case cases[] = {
      // Diagonal 0-3 shorter.
      {{{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 0, 0, 0}, true},
      // Diagonal 1-2 shorter.
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 1, 0}}, {0, 0, 0, 0}, false},
      // A square: the values decide; 0-3 differs less.
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0.5, 0, 1, 0.5}, true},
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 0.5, 0.5, 1}, false},
      // Equal diagonals and equal value differences: the second split.
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    const double* p[4] = {c.p[0], c.p[1], c.p[2], c.p[3]};
    int out[6];
    CGeometry_Draw::SplitQuad(p, c.t, out);
    const std::vector<int> got(out, out + 6);
    EXPECT_EQ(got, c.first ? (std::vector<int>{0, 1, 3, 0, 3, 2}) : (std::vector<int>{0, 1, 2, 2, 1, 3}));
  }
}

TEST(CGeometry_Draw, TranslucentAlphaIsKeptWithinItsRange) {
  CGeometry_Draw d;
  d.SetSurfaceTranslucentAlpha(0.0);
  EXPECT_DOUBLE_EQ(d.SurfaceTranslucentAlpha, 0.00001);
  d.SetSurfaceTranslucentAlpha(2.0);
  EXPECT_DOUBLE_EQ(d.SurfaceTranslucentAlpha, 1.0);
  d.SetSurfaceTranslucentAlpha(0.25);
  EXPECT_DOUBLE_EQ(d.SurfaceTranslucentAlpha, 0.25);
}

}  // namespace
