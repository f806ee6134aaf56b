// The model export's surfaces, lines and the walk over the data sets.
#include "files/ModelMeshBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "ModelSceneFixture.h"
#include "platform/ImageCodec.h"

namespace {

using mirvex::test::MeshElement;
using mirvex::test::ModelSceneFixture;

// Box of the positions [first, last) of a part: x, y, z minimum, then maximum.
std::array<double, 6> Extent(const ModelMeshPart& part, size_t first = 0, size_t last = SIZE_MAX) {
  std::array<double, 6> b = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  last = std::min(last, part.VertexCount());
  for (size_t i = first; i < last; ++i)
    for (int k = 0; k < 3; ++k) {
      b[k] = std::min(b[k], static_cast<double>(part.Positions[i * 3 + k]));
      b[3 + k] = std::max(b[3 + k], static_cast<double>(part.Positions[i * 3 + k]));
    }
  return b;
}

// One triangle with the values 0, 0.5 and 1 at its corners, contour-coloured.
TEST(ModelMeshBuilderTest, ContourTextureSizeAndSlotMapping) {
  struct Case {
    int colors, width, slot;
  };
  for (const Case c : {Case{20, 1320, 60}, Case{30, 1280, 40}, Case{2, 240, 60}, Case{512, 2570, 5}}) {
    ModelSceneFixture f(c.colors);
    CShapeData& d = f.AddMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{20, {0, 1, 2, 0}}}, {0.0, 0.5, 1.0});
    d.Draw.SurfaceType = 2;
    std::vector<ModelMeshPart> parts;
    ModelBuildContext context(f.Scene().State, f.Scale());
    BuildSurfaceParts(parts, *d.Model.Entities.First(), d.Draw, context);
    ASSERT_EQ(parts.size(), 1u) << c.colors;
    const ModelMeshPart& part = parts[0];
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(mirvex::DecodeImage(part.Texture.data(), part.Texture.size(), rgba, w, h));
    EXPECT_EQ(w, c.width) << c.colors;
    EXPECT_EQ(h, 4);
    // The outer slots repeat the end colours; colour level i has red i / 512.
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[static_cast<size_t>(w - 1) * 4], static_cast<int>((c.colors - 1) / 512.0 * 255.0)) << c.colors;
    EXPECT_EQ(rgba[3], 255);
    ASSERT_EQ(part.TexCoords.size(), 6u);
    EXPECT_FLOAT_EQ(part.TexCoords[0], static_cast<float>(c.slot) / c.width) << c.colors;
    EXPECT_FLOAT_EQ(part.TexCoords[4], static_cast<float>(c.width - c.slot) / c.width) << c.colors;
    EXPECT_FLOAT_EQ(part.BaseColor[0], 1.0f);
  }
}

// The v coordinates come from the C runtime's 15-bit generator seeded with
// 10 (x := 214013 x + 2531011, (x >> 16) & 0x7FFF): every v stays inside the
// texture, and two exports agree.
TEST(ModelMeshBuilderTest, TextureRowsFromTheFifteenBitGenerator) {
  ModelSceneFixture f;
  CShapeData& d = f.AddMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {{30, {0, 1, 2, 3}}}, {0.0, 0.2, 0.4, 0.6});
  d.Draw.SurfaceType = 2;
  std::vector<ModelMeshPart> first, second;
  ASSERT_TRUE(ModelMeshBuilderSteps::CollectParts(f.Scene(), first));
  ASSERT_TRUE(ModelMeshBuilderSteps::CollectParts(f.Scene(), second));
  ASSERT_EQ(first[0].TexCoords.size(), 8u);
  EXPECT_EQ(first[0].TexCoords, second[0].TexCoords);
  uint32_t x = 10;
  for (size_t i = 0; i < 4; ++i) {
    x = x * 214013u + 2531011u;
    const double expected = ((x >> 16) & 0x7FFF) / 32767.0 * 0.9 + 0.05;
    EXPECT_FLOAT_EQ(first[0].TexCoords[i * 2 + 1], static_cast<float>(expected)) << i;
    EXPECT_GE(first[0].TexCoords[i * 2 + 1], 0.05f);
    EXPECT_LE(first[0].TexCoords[i * 2 + 1], 0.95f);
  }
}

// Segments from (0, 0, 0) to (1, 0, 0) in four colour levels: the pieces as
// (slot, x start, x end).
TEST(ModelMeshBuilderTest, ColoredSegmentSplitsAtTheBandBoundaries) {
  using Piece = std::tuple<int, double, double>;
  struct Case {
    double v0, v1;
    bool overCut;
    std::vector<Piece> pieces;
  };
  const Case cases[] = {
      {0.3, 0.45, false, {{1, 0.0, 1.0}}},
      // 0.1 .. 0.6 crosses 0.25 at x = 0.3 and 0.5 at x = 0.8.
      {0.1, 0.6, false, {{0, 0.0, 0.3}, {1, 0.3, 0.8}, {2, 0.8, 1.0}}},
      // Falling values: the same cuts from the other end.
      {0.6, 0.1, false, {{0, 1.0, 0.7}, {1, 0.7, 0.2}, {2, 0.2, 0.0}}},
      {1.2, 1.5, true, {}},
      // Inside to above with the over-cut: ends where the value is 1.
      {0.8, 1.2, true, {{3, 0.0, 0.5}}},
      // Without the over-cut the rest above the range takes the top colour.
      {0.8, 1.2, false, {{3, 0.0, 0.5}, {3, 0.5, 1.0}}},
  };
  for (const Case& c : cases) {
    ModelSceneFixture f;
    f.Scale().ScaleOverCutFlg = c.overCut;
    ModelBuildContext context(f.Scene().State, f.Scale());
    static const double kBlack[3] = {0, 0, 0};
    std::vector<ModelMeshPart> slots = MakeColorParts(true, kBlack, f.Scale(), 1.0);
    ASSERT_EQ(slots.size(), 5u);
    const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0};
    AddColoredSegment(p0, p1, c.v0, c.v1, true, context, slots);
    std::vector<Piece> pieces;
    for (int s = 0; s < 5; ++s) {
      const ModelMeshPart& part = slots[static_cast<size_t>(s)];
      for (size_t k = 0; k < part.LineIndices.size(); k += 2)
        pieces.emplace_back(s, part.Positions[part.LineIndices[k] * 3], part.Positions[part.LineIndices[k + 1] * 3]);
    }
    std::vector<Piece> expected = c.pieces;
    std::sort(expected.begin(), expected.end());
    std::sort(pieces.begin(), pieces.end());
    ASSERT_EQ(pieces.size(), expected.size()) << c.v0 << " " << c.v1;
    for (size_t k = 0; k < pieces.size(); ++k) {
      EXPECT_EQ(std::get<0>(pieces[k]), std::get<0>(expected[k])) << c.v0 << " " << c.v1;
      EXPECT_NEAR(std::get<1>(pieces[k]), std::get<1>(expected[k]), 1e-6) << c.v0 << " " << c.v1;
      EXPECT_NEAR(std::get<2>(pieces[k]), std::get<2>(expected[k]), 1e-6) << c.v0 << " " << c.v1;
    }
    // The slot's colour is that colour level's.
    for (const Piece& p : expected)
      EXPECT_FLOAT_EQ(slots[static_cast<size_t>(std::get<0>(p))].BaseColor[0],
                      static_cast<float>(std::min(std::get<0>(p), 3) / 512.0));
  }
}

// A level through a corner gives one segment, not two: the level 0.5 of two
// colours through corner 1 of values 0, 0.5, 1.
TEST(ModelMeshBuilderTest, IsoLineThroughACornerIsOneSegment) {
  ModelSceneFixture f(2);
  ModelBuildContext context(f.Scene().State, f.Scale());
  static const double kBlack[3] = {0, 0, 0};
  std::vector<ModelMeshPart> slots = MakeColorParts(false, kBlack, f.Scale(), 1.0);
  const double p0[3] = {0, 0, 0}, p1[3] = {2, 0, 0}, p2[3] = {0, 2, 0};
  AddIsoLines(p0, p1, p2, 0.0, 0.5, 1.0, false, context, slots);
  ASSERT_EQ(slots[0].LineIndices.size(), 2u);
  // From the corner (2, 0) to the middle of the edge p2-p0 (0, 1).
  const std::array<double, 6> b = Extent(slots[0]);
  EXPECT_NEAR(b[0], 0.0, 1e-6);
  EXPECT_NEAR(b[3], 2.0, 1e-6);
  EXPECT_NEAR(b[1], 0.0, 1e-6);
  EXPECT_NEAR(b[4], 1.0, 1e-6);
}

// A square (corners in Z order) has equal diagonals; the diagonal whose ends
// differ less in value is the shared edge of the two triangles.
TEST(ModelMeshBuilderTest, SquareSplitByTheNodeValues) {
  struct Case {
    std::vector<double> values;
    std::pair<uint32_t, uint32_t> diagonal;
  };
  for (const Case& c : {Case{{0.0, 0.0, 1.0, 0.1}, {0, 3}}, Case{{0.0, 0.4, 0.5, 1.0}, {1, 2}}}) {
    ModelSceneFixture f;
    f.AddMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {{30, {0, 1, 2, 3}}}, c.values);
    std::vector<ModelMeshPart> parts;
    ASSERT_TRUE(ModelMeshBuilderSteps::CollectParts(f.Scene(), parts));
    const std::vector<uint32_t>& t = parts[0].TriangleIndices;
    ASSERT_EQ(t.size(), 6u);
    auto has = [&](int tri, uint32_t a, uint32_t b) {
      const uint32_t* v = &t[static_cast<size_t>(tri) * 3];
      return std::count(v, v + 3, a) && std::count(v, v + 3, b);
    };
    EXPECT_TRUE(has(0, c.diagonal.first, c.diagonal.second) && has(1, c.diagonal.first, c.diagonal.second))
        << c.values[0] << " " << c.values[3];
    EXPECT_TRUE(parts[0].TexCoords.empty());  // one colour: no texture coordinates
  }
}

// Width 2 and a line thickness of 150 %: tubes of radius 0.0045 x the
// average extent, after the other parts, the last line part first.
TEST(ModelMeshBuilderTest, LinesBecomeTubes) {
  std::vector<ModelMeshPart> parts(3);
  parts[0].LineWidth = 2.0;
  parts[0].BaseColor[0] = 0.25f;
  parts[0].Positions = {0, 0, 0, 3, 0, 0};
  parts[0].LineIndices = {0, 1};
  parts[1].Positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  parts[1].TriangleIndices = {0, 1, 2};
  parts[2].LineWidth = 1.0;
  parts[2].Positions = {0, 0, 0, 0, 0, 3};
  parts[2].LineIndices = {0, 1};
  ModelExportSettings settings;
  settings.LineThickness = 1.5;
  const double box[6] = {0, 3, 0, 3, 0, 3};  // average extent 3
  ModelMeshBuilderSteps::ConvertLinesToTubes(settings, parts, box);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_TRUE(parts[0].HasTriangles() && parts[0].VertexCount() == 3);
  // The last line part (along z, width 1) first, then the one along x.
  const ModelMeshPart& alongZ = parts[1];
  const ModelMeshPart& alongX = parts[2];
  EXPECT_FLOAT_EQ(alongX.BaseColor[0], 0.25f);
  EXPECT_FLOAT_EQ(alongX.MetallicFactor, 0.05f);
  EXPECT_FLOAT_EQ(alongX.RoughnessFactor, 0.95f);
  EXPECT_FALSE(alongX.HasLines());
  EXPECT_TRUE(alongX.Normals.empty());
  EXPECT_EQ(alongX.TriangleIndices.size(), 180u);  // one 60-triangle tube
  for (size_t i = 0; i < alongX.VertexCount(); ++i) {
    const double y = alongX.Positions[i * 3 + 1], z = alongX.Positions[i * 3 + 2];
    EXPECT_NEAR(std::hypot(y, z), 2.0 * 0.0015 * 3.0 * 1.5, 1e-6);
  }
  const std::array<double, 6> bx = Extent(alongX), bz = Extent(alongZ);
  EXPECT_NEAR(bx[0], 0.0, 1e-6);
  EXPECT_NEAR(bx[3], 3.0, 1e-6);
  EXPECT_NEAR(bz[5] - bz[2], 3.0, 1e-6);
  for (size_t i = 0; i < alongZ.VertexCount(); ++i)
    EXPECT_NEAR(std::hypot(alongZ.Positions[i * 3], alongZ.Positions[i * 3 + 1]), 0.0045 * 3.0 / 2.0, 1e-6);
}

// What the walk leaves out: hidden data sets and groups, curves while the
// CAD curve switch is off; nothing shown gives false.
TEST(ModelMeshBuilderTest, OnlyShownDataSetsAreCollected) {
  ModelSceneFixture f;
  CShapeData& a = f.AddMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{20, {0, 1, 2, 0}}});
  std::vector<ModelMeshPart> parts;
  a.DrawFlg = false;
  EXPECT_FALSE(ModelMeshBuilder(ModelExportSettings(), f.Scene(), parts));
  a.DrawFlg = true;
  f.Groups.Entries[0].DrawFlg = false;
  EXPECT_FALSE(ModelMeshBuilder(ModelExportSettings(), f.Scene(), parts));
  f.Groups.Entries[0].DrawFlg = true;
  a.GroupIndex = 3;
  EXPECT_FALSE(ModelMeshBuilder(ModelExportSettings(), f.Scene(), parts));
  a.GroupIndex = 0;
  a.Draw.SurfaceType = 0;
  SaveStatus reason;
  EXPECT_FALSE(ModelMeshBuilder(ModelExportSettings(), f.Scene(), parts, &reason));
  EXPECT_EQ(reason.Code, SaveFailure::ModelEmpty);
  a.Draw.SurfaceType = 1;
  a.Draw.SurfaceColor[1] = 0.5;
  ASSERT_TRUE(ModelMeshBuilder(ModelExportSettings(), f.Scene(), parts));
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_FLOAT_EQ(parts[0].BaseColor[1], 0.5f);
  EXPECT_FALSE(ModelMeshBuilder(ModelExportSettings(), ModelExportScene(), parts));
}

// A point that is not a number adds no vertex, and faces on it no triangle;
// an element naming a point that does not exist is skipped.
TEST(ModelMeshBuilderTest, PointsThatAreNoNumbersAreLeftOut) {
  ModelSceneFixture f;
  CShapeData& d = f.AddMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, NAN, 1, 0},
                            {{20, {0, 1, 2, 0}}, {20, {1, 3, 2, 0}}, {20, {0, 1, 9, 0}}});
  d.Draw.WireFrameType = 1;
  std::vector<ModelMeshPart> parts;
  ASSERT_TRUE(ModelMeshBuilder(ModelExportSettings(), f.Scene(), parts));
  for (const ModelMeshPart& part : parts)
    for (float v : part.Positions) EXPECT_TRUE(std::isfinite(v));
  ASSERT_GE(parts.size(), 2u);
  EXPECT_EQ(parts[0].TriangleIndices.size(), 3u);
  EXPECT_EQ(parts[0].VertexCount(), 3u);
  // The wire frame: three edges of the first triangle, one (1-2) of the second.
  EXPECT_EQ(parts[1].TriangleIndices.size(), 4u * 60 * 3);
}

}  // namespace
