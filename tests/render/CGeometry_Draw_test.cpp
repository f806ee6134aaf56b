#include "render/CGeometry_Draw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GraphPictureFixture.h"
#include "TestSupport.h"
#include "cad/DxfReader.h"
#include "cad/EntityTessellation.h"
#include "cad/GeometryModel.h"
#include "cad/IgesReader.h"
#include "cad/JwwReader.h"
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

// Every member drawing, the ellipses' included, loses its sub-lists and
// textures with the data set's.
TEST_F(SurfaceDrawTest, DeletesReachEveryMemberDrawing) {
  CBaseMultiDraw* members[] = {&draw.PointDraw, &draw.SimpleDraw, &draw.VectorDraw,     &draw.LineDraw,
                               &draw.EllipseDraw, &draw.ViewSectionDraw, &draw.SectionDraw};
  std::vector<GLuint> lists, textures;
  for (CBaseMultiDraw* member : members) {
    lists.push_back(member->NewSubList());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    member->Textures.push_back(static_cast<int32_t>(texture));
    textures.push_back(texture);
  }
  draw.DeleteSubLists();
  draw.DeleteTextures();
  for (size_t m = 0; m < lists.size(); ++m) {
    EXPECT_TRUE(members[m]->SubLists.empty()) << m;
    EXPECT_TRUE(members[m]->Textures.empty()) << m;
    EXPECT_FALSE(glIsList(lists[m])) << m;
    EXPECT_FALSE(glIsTexture(textures[m])) << m;
  }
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

// A lit, contour-coloured height grid tilted so that both sides show: its
// quadrilaterals (column by column as the grid tables make them, with a few
// out of that order) must give the picture of the same faces sent as the
// two triangles of each quadrilateral's split.
TEST_F(ContourSurfaceTest, LitQuadGridDrawsLikeItsTrianglesInTheirOrder) {
  const int columns = 9, rows = 8;
  std::vector<double> points;
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) & 0xffff) / 65535.0;
  };
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) points.insert(points.end(), {-0.4 + 0.1 * i, -0.4 + 0.8 / 7 * j, next()});
  std::vector<ElementRecord> quads;
  for (int i = 0; i + 1 < columns; ++i)
    for (int j = 0; j + 1 < rows; ++j) {
      const int32_t n = j * columns + i;
      quads.push_back({30, {n, n + 1, n + columns, n + columns + 1}});
    }
  // Quads that don't continue the one before them.
  std::swap(quads[3], quads[30]);
  std::rotate(quads.begin() + 10, quads.begin() + 12, quads.begin() + 20);
  // The same faces as triangles: along the shorter diagonal, (0, 1, 3) and
  // (0, 3, 2), else (0, 1, 2) and (2, 1, 3).
  std::vector<ElementRecord> triangles;
  size_t splitsAlongZeroThree = 0;
  for (const ElementRecord& q : quads) {
    auto d2 = [&](int a, int b) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) {
        const double d =
            points[static_cast<size_t>(q.Node[a]) * 3 + k] - points[static_cast<size_t>(q.Node[b]) * 3 + k];
        sum += d * d;
      }
      return sum;
    };
    const bool zeroThree = d2(0, 3) < d2(1, 2);
    splitsAlongZeroThree += zeroThree;
    static const int kAlongZeroThree[6] = {0, 1, 3, 0, 3, 2}, kAlongOneTwo[6] = {0, 1, 2, 2, 1, 3};
    const int* order = zeroThree ? kAlongZeroThree : kAlongOneTwo;
    for (int t = 0; t < 2; ++t)
      triangles.push_back({20, {q.Node[order[t * 3]], q.Node[order[t * 3 + 1]], q.Node[order[t * 3 + 2]], 0}});
  }
  ASSERT_GT(splitsAlongZeroThree, 10u);
  ASSERT_LT(splitsAlongZeroThree, quads.size() - 10);

  draw.SurfaceShadeType = 1;
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
  glEnable(GL_LIGHT0);
  glRotated(-35.0, 1.0, 0.0, 0.0);
  glRotated(20.0, 0.0, 1.0, 0.0);
  auto picture = [&](const std::vector<ElementRecord>& elements) {
    DeleteAll();
    entities.Clear();
    AddMesh(points, elements);
    ContourFrame();
    return context.ReadPixels();
  };
  const std::vector<uint8_t> fromQuads = picture(quads);
  const size_t quadPrimitives = Capture().size();
  const std::vector<uint8_t> fromTriangles = picture(triangles);
  ASSERT_EQ(fromQuads.size(), fromTriangles.size());
  size_t differing = 0, shown = 0;
  for (size_t i = 0; i < fromQuads.size(); i += 4) {
    differing += !std::equal(&fromQuads[i], &fromQuads[i] + 3, &fromTriangles[i]);
    shown += fromTriangles[i] != 255 || fromTriangles[i + 1] != 255 || fromTriangles[i + 2] != 255;
  }
  EXPECT_GT(shown, 10000u);
  EXPECT_EQ(differing, 0u);
  // The quads went into a strip: its joins are extra, empty triangles.
  EXPECT_GT(quadPrimitives, Capture().size());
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

// A square of four texels: red, green along the bottom row, blue, yellow
// along the top. Lit white (shade type 0) facing the light, every quarter
// of the square shows its texel's colour.
class ImageFaceTest : public SurfaceDrawTest {
 protected:
  CGeometry& AddPictureSquare() {
    AddSquare();
    CGeometry& e = *entities.At(entities.Count() - 1);
    ModelData& m = e.Model;
    m.TextureCoords = {0, 0, 1, 0, 0, 1, 1, 1};  // one pair per point
    m.TextureImage.Width = m.TextureImage.Height = 2;
    m.TextureImage.Pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
    return e;
  }
  // The colours at the centres of the four quarters, bottom left first,
  // each channel rounded to the nearest of 0 and 255 when within 8 of it
  // (the linear magnification filter blends a little across texels).
  std::vector<uint32_t> Quarters() {
    std::vector<uint32_t> out;
    for (const double y : {-0.2, 0.2})
      for (const double x : {-0.2, 0.2}) {
        const uint32_t p = At(x, y);
        uint32_t rgb = 0;
        for (const uint8_t c : {Red(p), Green(p), Blue(p)})
          rgb = rgb << 8 | (c <= 8 ? 0u : c >= 247 ? 255u : static_cast<uint32_t>(c));
        out.push_back(rgb);
      }
    return out;
  }
  const std::vector<uint32_t> kTexels = {0xff0000u, 0x00ff00u, 0x0000ffu, 0xffff00u};
};

TEST_F(ImageFaceTest, PictureFillsTheFacesThroughTheirCoordinates) {
  AddPictureSquare();
  draw.WireFrameType = 1;  // not built for an image-textured mesh
  Frame();
  EXPECT_EQ(draw.Lists.size(), 1u);
  EXPECT_EQ(draw.Textures.size(), 1u);
  EXPECT_EQ(Quarters(), kTexels);
  EXPECT_TRUE(picture::IsWhite(At(0.45, 0.0)));

  // Texture elements of their own, one per element, name the pairs.
  ModelData& m = entities.At(0)->Model;
  m.TextureCoords = {1, 1, 0, 1, 1, 0, 0, 0};  // reversed
  m.TextureElements = {{30, {3, 2, 1, 0}}};
  DeleteAll();
  Frame();
  EXPECT_EQ(Quarters(), kTexels);

  // A texture record of another kind, or naming a missing pair, leaves the
  // face out; so does a mesh without faces to show.
  for (const ElementRecord& r : {ElementRecord{20, {3, 2, 1, 0}}, ElementRecord{30, {3, 2, 1, 4}}}) {
    m.TextureElements = {r};
    DeleteAll();
    Frame();
    EXPECT_EQ(Quarters(), std::vector<uint32_t>(4, 0xffffffu)) << r.Type;
  }
  m.TextureElements.clear();
  draw.SurfaceType = 0;
  DeleteAll();
  Frame();
  EXPECT_TRUE(draw.Textures.empty());
  EXPECT_NE(Quarters(), kTexels);
}

// Without a picture (say its file could not be read) the faces take the
// ordinary fixed-colour path.
TEST_F(ImageFaceTest, NoPictureGivesTheOrdinaryFaces) {
  CGeometry& e = AddPictureSquare();
  e.Model.TextureImage.Release();
  Frame();
  EXPECT_EQ(Quarters(), std::vector<uint32_t>(4, 0x0000ffu));
  e.Model.TextureImage.Width = 2;  // a size without its pixels
  e.Model.TextureImage.Height = 2;
  DeleteAll();
  Frame();
  EXPECT_EQ(Quarters(), std::vector<uint32_t>(4, 0x0000ffu));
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

// The curves of an ezdxf drawing, one kind in one colour each, read as the
// program reads a DXF and drawn in graph space -0.5 .. 0.5.
class CadCurveDrawTest : public picture::GraphPictureTest {
 protected:
  struct Expected {
    bool Lit = false;
    double X = 0.0, Y = 0.0;
    int Rgb[3] = {0, 0, 0};
  };
  // A box the pixels of one colour lie in.
  struct Box {
    double X0 = 0.0, Y0 = 0.0, X1 = 0.0, Y1 = 0.0;
    int Rgb[3] = {0, 0, 0};
  };
  void SetUp() override {
    GraphPictureTest::SetUp();
    Load("dxf/curves.dxf", "dxf/curves_expected.txt");
    ASSERT_EQ(expected.size(), 34u);
  }
  // The drawing read as the program reads a DXF, and its expected points.
  void Load(const char* drawing, const char* points) {
    entities.Clear();
    expected.clear();
    boxes.clear();
    DxfReader reader;
    GeometryModel model;
    ASSERT_TRUE(reader.Read(model, mirvex::test::DataPath(drawing)));
    entities.Swap(model.Entities);
    std::istringstream in(mirvex::test::ReadBytes(mirvex::test::DataPath(points)));
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream row(line);
      std::string kind;
      row >> kind;
      if (kind == "box") {
        Box b;
        row >> b.X0 >> b.Y0 >> b.X1 >> b.Y1 >> b.Rgb[0] >> b.Rgb[1] >> b.Rgb[2];
        boxes.push_back(b);
        continue;
      }
      Expected e;
      row >> e.X >> e.Y;
      if (kind == "lit") {
        e.Lit = true;
        row >> e.Rgb[0] >> e.Rgb[1] >> e.Rgb[2];
      } else if (kind != "unlit") {
        continue;
      }
      expected.push_back(e);
    }
  }
  void ExpectPoints() const {
    for (const Expected& e : expected) {
      if (e.Lit)
        EXPECT_TRUE(ColourNear(e.X, e.Y, e.Rgb)) << e.X << " " << e.Y;
      else
        EXPECT_TRUE(picture::IsWhite(At(e.X, e.Y))) << e.X << " " << e.Y;
    }
  }
  // Pixels of the box's colour inside and outside it.
  void CountInBox(const Box& b, int64_t& inside, int64_t& outside) const {
    inside = outside = 0;
    for (int py = 0; py < picture::kSize; ++py)
      for (int px = 0; px < picture::kSize; ++px) {
        const double x = (px + 0.5) / picture::kSize - 0.5, y = (py + 0.5) / picture::kSize - 0.5;
        const uint32_t p = At(x, y);
        if (Red(p) != b.Rgb[0] || Green(p) != b.Rgb[1] || Blue(p) != b.Rgb[2]) continue;
        (x > b.X0 && x < b.X1 && y > b.Y0 && y < b.Y1 ? inside : outside) += 1;
      }
  }
  // Whether a pixel of the colour lies within one pixel of (x, y).
  bool ColourNear(double x, double y, const int rgb[3]) const {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const uint32_t p = At(x + dx / double(picture::kSize), y + dy / double(picture::kSize));
        if (Red(p) == rgb[0] && Green(p) == rgb[1] && Blue(p) == rgb[2]) return true;
      }
    return false;
  }
  std::vector<Expected> expected;
  std::vector<Box> boxes;
};

TEST_F(CadCurveDrawTest, EveryCurveKindIsDrawnInItsOwnColour) {
  Frame(false);
  EXPECT_FALSE(draw.Lists.empty());
  ExpectPoints();
}

// An ezdxf TEXT and a linear dimension whose block ezdxf rendered: the
// block's lines in the dimension layer's colour, the text's glyphs inside
// its box in its own colour.
TEST_F(CadCurveDrawTest, TextAndLinearDimensionOfAnEzdxfDrawing) {
  Load("dxf/text_dimension.dxf", "dxf/text_dimension_expected.txt");
  ASSERT_EQ(expected.size(), 13u);
  ASSERT_EQ(boxes.size(), 1u);
  Frame(false);
  ExpectPoints();
  int64_t inside = 0, outside = 0;
  CountInBox(boxes[0], inside, outside);
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
  // The measurement text above the dimension line, in the layer's colour.
  const Box measurement{-0.1, -0.095, 0.1, 0.0, {0, 0, 255}};
  CountInBox(measurement, inside, outside);
  EXPECT_GT(inside, 5);
}

// Open CASCADE's IGES writer: a cubic B-spline curve, drawn in its entity
// colour through the points Open CASCADE evaluates on it, and a plane
// trimmed by a circle, filled inside the circle only.
TEST_F(CadCurveDrawTest, OpenCascadeBsplineCurveAndTrimmedFace) {
  entities.Clear();
  GeometryModel model;
  for (const char* file : {"iges/bspline_curve.igs", "iges/trimmed_face.igs"}) {
    IgesReader reader;
    ASSERT_TRUE(reader.Read(&model.Entities, &model.Layers, mirvex::test::DataPath(file))) << file;
  }
  ASSERT_TRUE(model.Update(true, nullptr));
  entities.Swap(model.Entities);
  const CGeometry* curve = entities.First();
  ASSERT_TRUE(curve && curve->Type == GeometryNurbsCurve);
  int curveRgb[3];
  for (int k = 0; k < 3; ++k) curveRgb[k] = static_cast<int>(std::lround(curve->Color[k] * 255.0));
  draw.SurfaceShadeType = 0;  // the faces in their plain colour
  draw.SurfaceColor[0] = 0.0;
  draw.SurfaceColor[1] = 0.5;
  draw.SurfaceColor[2] = 0.0;
  Frame(false);
  std::istringstream in(mirvex::test::ReadBytes(mirvex::test::DataPath("iges/picture_expected.txt")));
  std::string kind;
  double x = 0.0, y = 0.0;
  int rows = 0;
  while (in >> kind >> x >> y) {
    ++rows;
    if (kind == "curve") {
      EXPECT_TRUE(ColourNear(x, y, curveRgb)) << x << " " << y;
    } else if (kind == "face") {
      const uint32_t p = At(x, y);
      EXPECT_EQ(Red(p), 0) << x << " " << y;
      EXPECT_NEAR(Green(p), 128, 1) << x << " " << y;
    } else {
      EXPECT_TRUE(picture::IsWhite(At(x, y))) << x << " " << y;
    }
  }
  EXPECT_EQ(rows, 16);
}

// The JWW picture fixture (see its generator): black lines, text and
// dimension (line, extension lines, measurement), the solid filled in the
// face colour.
TEST_F(CadCurveDrawTest, JwwLinesTextsDimensionAndSolid) {
  entities.Clear();
  GeometryModel model;
  JwwReader reader;
  JwwDocument document;
  ASSERT_TRUE(reader.Read(document, model.Entities, mirvex::test::DataPath("jww/picture.jww")));
  ASSERT_TRUE(model.Update(true, nullptr));
  entities.Swap(model.Entities);
  draw.SurfaceType = 1;  // the solids' mesh
  draw.SurfaceShadeType = 0;
  draw.SurfaceColor[0] = 0.0;
  draw.SurfaceColor[1] = 0.5;
  draw.SurfaceColor[2] = 0.0;
  Frame(false);
  const int black[3] = {0, 0, 0};
  for (const auto& p : std::vector<std::pair<double, double>>{
           {-0.3, 0.35}, {0.3, 0.35}, {-0.4, -0.3}, {-0.4, 0.1}, {0.05, -0.3}, {0.35, -0.3}, {0.0, -0.25}, {0.4, -0.25}})
    EXPECT_TRUE(ColourNear(p.first, p.second, black)) << p.first << " " << p.second;
  for (const auto& p : std::vector<std::pair<double, double>>{{0.0, 0.2}, {-0.2, -0.2}, {0.2, -0.4}, {0.2, 0.3}})
    EXPECT_TRUE(picture::IsWhite(At(p.first, p.second))) << p.first << " " << p.second;
  const uint32_t solid = At(0.2, 0.1);
  EXPECT_EQ(Red(solid), 0);
  EXPECT_NEAR(Green(solid), 128, 1);
  int64_t inside = 0, outside = 0;
  CountInBox(Box{-0.21, 0.04, 0.05, 0.16, {0, 0, 0}}, inside, outside);
  EXPECT_GT(inside, 30);  // "AB"
  CountInBox(Box{0.14, -0.29, 0.3, -0.22, {0, 0, 0}}, inside, outside);
  EXPECT_GT(inside, 10);  // "40"
}

// Bad input draws without the bad element: a curve segment with a point
// that is not finite, a text of zero height; control characters and bytes
// that are no UTF-8 leave the rest of their text drawn.
TEST_F(CadCurveDrawTest, BadElementsAreLeftOut) {
  entities.Clear();
  const double nan = std::nan("");
  CGeometry& curve = AddEntity(GeometryNurbsCurve, {-0.4, 0.2, 0, 0, 0.2, 0, nan, 0.2, 0, 0.4, 0.2, 0},
                               {{10, {0, 1}}, {10, {1, 2}}, {10, {2, 3}}});
  curve.Color[0] = 1.0;
  Frame(false);
  size_t lines = 0;
  for (const picture::Primitive& p : Capture()) {
    lines += p.Kind == GL_LINE_TOKEN;
    for (const std::vector<float>& v : p.Vertices)
      EXPECT_TRUE(std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]));
  }
  EXPECT_EQ(lines, 1u);  // the segment between the two finite points
  const int red[3] = {255, 0, 0};
  EXPECT_TRUE(ColourNear(-0.2, 0.2, red));
  EXPECT_TRUE(picture::IsWhite(At(0.2, 0.2)));

  auto* flat = static_cast<CGeometry_Text*>(entities.AddNew(GeometryText));
  ASSERT_NE(flat, nullptr);
  ASSERT_TRUE(flat->AddTextLineAtOrigin(0.1, 1.0, "ZERO"));
  flat->Lines[0].XScale = 0.0;  // the readers store height 1 for 0; a line built so draws nothing
  auto* broken = static_cast<CGeometry_Text*>(entities.AddNew(GeometryText));
  ASSERT_NE(broken, nullptr);
  broken->Frame.Origin[0] = -0.3;
  broken->Frame.Origin[1] = -0.3;
  ASSERT_TRUE(broken->AddTextLineAtOrigin(0.1, 1.0, std::string("H\x01\x7f\xff\xfeH\t", 8)));
  DeleteAll();
  Frame(false);
  // The broken text's glyphs (H and the replacement); the zero-height one has none.
  ASSERT_NE(draw.TextGlyphs.Get(), nullptr);
  EXPECT_EQ(GlyphListCount(*draw.TextGlyphs.Get()), 2u);
  EXPECT_FALSE(picture::IsWhite(At(-0.29, -0.26)));  // the first H's stem
  EXPECT_TRUE(ColourNear(-0.2, 0.2, red));
}

TEST_F(CadCurveDrawTest, CurveLineTypeAndWidthApply) {
  // Two pixels above the red line: lit only by a wide line.
  const double above = 0.35 + 2.0 / picture::kSize;
  Frame(false);
  EXPECT_TRUE(picture::IsWhite(At(0.0, above)));
  draw.DeleteLists();
  draw.CadCurveWidth = 7.0;
  Frame(false);
  EXPECT_EQ(Red(At(0.0, above)), 255);
  EXPECT_EQ(Green(At(0.0, above)), 0);
  draw.DeleteLists();
  draw.CadCurveLineType = 0;  // not drawn
  Frame(false);
  EXPECT_TRUE(draw.Lists.empty());
  for (const Expected& e : expected) EXPECT_TRUE(picture::IsWhite(At(e.X, e.Y))) << e.X << " " << e.Y;
}

// A B-rep loop without a polyline of its own shows its model curves in the
// loop line colour; a NURBS curve is drawn in its own colour.
TEST_F(CadCurveDrawTest, LoopsAndNurbsCurvesAreDrawn) {
  entities.Clear();
  auto* loop = static_cast<CGeometry_BrepLoop*>(entities.AddNew(GeometryBrepLoop));
  ASSERT_NE(loop, nullptr);
  auto* edge = static_cast<CGeometry_Line*>(loop->ModelCurves.AddNew(GeometryLine));
  ASSERT_NE(edge, nullptr);
  edge->Start[0] = -0.4;
  edge->End[0] = 0.4;
  edge->Start[1] = edge->End[1] = 0.0025;  // through the middle of a pixel row
  ASSERT_TRUE(TessellateLine(*edge));
  draw.CadLineColor[1] = 1.0;
  // The quadratic Bezier (-0.4, -0.3), (0, -0.1), (0.4, -0.3): (0, -0.2) at
  // its middle.
  auto* nurbs = static_cast<CGeometry_NurbsCurve*>(entities.AddNew(GeometryNurbsCurve));
  ASSERT_NE(nurbs, nullptr);
  ASSERT_TRUE(nurbs->Init(false, 2, 3));
  const double control[9] = {-0.4, -0.3, 0.0, 0.0, -0.1, 0.0, 0.4, -0.3, 0.0};
  nurbs->ControlValues.assign(control, control + 9);
  nurbs->Knots = {0.0, 0.0, 1.0, 1.0};
  nurbs->Color[0] = nurbs->Color[2] = 1.0;
  ASSERT_TRUE(TessellateNurbsCurvePolyline(*nurbs, 1e-4));
  Frame(false);
  const int magenta[3] = {255, 0, 255};
  EXPECT_TRUE(ColourNear(0.0, -0.2, magenta));
  EXPECT_TRUE(picture::IsWhite(At(0.0, -0.25)));
  EXPECT_EQ(At(0.0, 0.0025) >> 8, 0x00ff00u);
  EXPECT_TRUE(picture::IsWhite(At(0.0, 0.1)));
}

// Tips at +-0.2 with directions 0 and pi: two V heads opening backwards,
// 0.003464 long and 0.001 to each side, in the dimension line's colour.
TEST_F(CadCurveDrawTest, DimensionArrowsOpenBackFromTheirTips) {
  entities.Clear();
  auto* dimension = static_cast<CGeometry_DimensionLine*>(entities.AddNew(GeometryDimensionLine));
  ASSERT_NE(dimension, nullptr);
  dimension->Color[2] = 1.0;
  const double right[3] = {0.2, 0.0, 0.0}, left[3] = {-0.2, 0.0, 0.0};
  dimension->Arrows.Add(0.0, right);
  dimension->Arrows.Add(3.141592653589793, left);
  draw.CadCurveLineType = 0;  // the arrows alone
  Build(false);
  ASSERT_EQ(draw.Lists.size(), 1u);
  const std::vector<picture::Primitive> prims = Capture();
  ASSERT_EQ(CountKind(prims, GL_LINE_TOKEN), 4u);
  const double unit = picture::kSize;  // window pixels per graph unit
  for (size_t k = 0; k < 4; ++k) {
    const std::vector<float>& from = prims[k].Vertices[0];
    const std::vector<float>& to = prims[k].Vertices[1];
    const double side = k < 2 ? 1.0 : -1.0;  // 0 for the right tip, pi for the left
    const std::vector<float>& tip = k % 2 == 0 ? to : from;
    const std::vector<float>& tail = k % 2 == 0 ? from : to;
    EXPECT_NEAR(tip[0], Window(0.2 * side), 1e-3) << k;
    EXPECT_NEAR(tip[1], Window(0.0), 1e-3) << k;
    EXPECT_NEAR(tail[0] - tip[0], -side * 0.003464 * unit, 1e-3) << k;
    EXPECT_NEAR(std::fabs(tail[1] - tip[1]), 0.001 * unit, 1e-3) << k;
    EXPECT_EQ(tip[3], 0.0f);
    EXPECT_EQ(tip[5], 1.0f);
  }
  dimension->Arrows.Count = 0;
  draw.DeleteLists();
  Build(false);
  EXPECT_TRUE(draw.Lists.empty());
}

// Texts: filled glyphs in the text's colour inside its line's box; one range
// of glyph lists per entity, replaced on every rebuild.
TEST_F(CadCurveDrawTest, TextsAreFilledGlyphsInTheirFrameAndColour) {
  entities.Clear();
  auto* text = static_cast<CGeometry_Text*>(entities.AddNew(GeometryText));
  ASSERT_NE(text, nullptr);
  text->Color[0] = 1.0;
  text->Frame.Origin[0] = -0.3;
  text->Frame.Origin[1] = -0.1;
  ASSERT_TRUE(text->AddTextLineAtOrigin(0.2, 1.0, "H\x01H"));  // the control character is left out
  ASSERT_TRUE(text->AddTextLine("abc", 0.0, 0.3, 0.05, 1.0));
  Frame(false);
  // Five characters, four glyphs: the two H share one.
  ASSERT_NE(draw.TextGlyphs.Get(), nullptr);
  EXPECT_EQ(GlyphListCount(*draw.TextGlyphs.Get()), 4u);
  int64_t inside = 0, outside = 0;
  for (int py = 0; py < picture::kSize; ++py)
    for (int px = 0; px < picture::kSize; ++px) {
      const double x = (px + 0.5) / picture::kSize - 0.5, y = (py + 0.5) / picture::kSize - 0.5;
      const uint32_t p = At(x, y);
      if (picture::IsWhite(p)) continue;
      EXPECT_EQ(p >> 8, 0xff0000u) << x << " " << y;
      const bool first = x > -0.31 && x < 0.05 && y > -0.11 && y < 0.12;
      const bool second = x > -0.31 && x < -0.1 && y > 0.19 && y < 0.26;
      (first || second ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 400);
  EXPECT_EQ(outside, 0);
  // The vertical strokes of the first H at the left of the line.
  EXPECT_EQ(At(-0.28, 0.03) >> 8, 0xff0000u);

  const GLuint glyph = GlyphList(*draw.TextGlyphs.Get(), U'H');
  EXPECT_TRUE(glIsList(glyph));
  text->Lines.clear();
  draw.DeleteLists();
  Frame(false);
  EXPECT_EQ(draw.TextGlyphs.Get(), nullptr);
  EXPECT_FALSE(glIsList(glyph));
  EXPECT_TRUE(draw.Lists.empty());
}
