#include "render/CGeometry_VectorDraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "GraphPictureFixture.h"
#include "render/ListMemory.h"

namespace {

using picture::Primitive;

// Arrows caught in feedback mode: the shaft segments and the head triangles,
// in graph units.
class VectorDrawTest : public picture::GraphPictureTest {
 protected:
  void SetUp() override {
    GraphPictureTest::SetUp();
    draw.VectorDraw.VectorType = 1;
  }
  // Mesh points with one kind-1 vector each (x, y, z, vx, vy, vz per row).
  CGeometry& AddVectors(const std::vector<double>& rows, int kind = 1) {
    std::vector<double> points, values;
    for (size_t i = 0; i + 5 < rows.size(); i += 6) {
      points.insert(points.end(), rows.begin() + static_cast<long>(i), rows.begin() + static_cast<long>(i) + 3);
      values.insert(values.end(), rows.begin() + static_cast<long>(i) + 3, rows.begin() + static_cast<long>(i) + 6);
    }
    CGeometry& e = AddEntity(GeometryMesh, points);
    AddArray(e, kind, 3, values);
    return e;
  }
  struct Arrows {
    std::vector<std::vector<float>> Lines;  // x0, y0, x1, y1 (graph units)
    std::vector<Primitive> Heads;
  };
  Arrows Draw(bool withScale = false) {
    Build(withScale);
    Arrows a;
    for (const Primitive& p : Capture()) {
      if (p.Kind == GL_LINE_TOKEN) {
        a.Lines.push_back({G(p.Vertices[0][0]), G(p.Vertices[0][1]), G(p.Vertices[1][0]), G(p.Vertices[1][1])});
      } else if (p.Kind == GL_POLYGON_TOKEN) {
        a.Heads.push_back(p);
      }
    }
    return a;
  }
  static float G(float window) { return window / picture::kSize - 0.5f; }
  static double Length(const std::vector<float>& l) { return std::hypot(l[2] - l[0], l[3] - l[1]); }
  // Extent of the head triangles: min and max of x (axis 0) or y (axis 1).
  static std::pair<double, double> Extent(const std::vector<Primitive>& heads, int axis) {
    double lo = 1e9, hi = -1e9;
    for (const Primitive& p : heads)
      for (const auto& v : p.Vertices) {
        lo = std::min(lo, static_cast<double>(G(v[static_cast<size_t>(axis)])));
        hi = std::max(hi, static_cast<double>(G(v[static_cast<size_t>(axis)])));
      }
    return {lo, hi};
  }
};

TEST_F(VectorDrawTest, DefaultLengthsAndHeads) {
  // Magnitudes 1 (shortest) and 3 (longest), along +x.
  AddVectors({-0.3, 0.2, 0, 1, 0, 0, -0.3, -0.2, 0, 3, 0, 0});
  const Arrows a = Draw();
  ASSERT_EQ(a.Lines.size(), 2u);
  ASSERT_EQ(a.Heads.size(), 2u * 58);
  const double head = 0.0375;
  EXPECT_NEAR(Length(a.Lines[0]), 0.075 - head, 1e-4);
  EXPECT_NEAR(Length(a.Lines[1]), 0.15 - head, 1e-4);
  const std::vector<Primitive> first(a.Heads.begin(), a.Heads.begin() + 58);
  const auto [x0, x1] = Extent(first, 0);
  EXPECT_NEAR(x0, -0.3 + 0.075 - head, 1e-4);
  EXPECT_NEAR(x1, -0.3 + 0.075, 1e-4);  // the tip
  const auto [y0, y1] = Extent(first, 1);
  EXPECT_NEAR((y1 - y0) / 2, std::tan(M_PI / 6) * head * 0.5, 1e-4);
}

TEST_F(VectorDrawTest, LengthRulesHeadRulesAndPlacement) {
  struct Case {
    const char* name;
    double sizeMin, sizeMax, arrowSize;
    bool linked;
    double linkedMin, linkedMax;
    int position;
    size_t lines, heads;
    double tip;  // x of the arrow's far end
  };
  // One vector of magnitude 1 at x = 0 along +x (all magnitudes equal).
  const Case cases[] = {
      {"equal magnitudes take SizeMax", 50, 100, 25, false, 0, 0, 0, 1, 58, 0.15},
      {"SizeMin above SizeMax", 120, 100, 25, false, 0, 0, 0, 1, 58, 0.18},
      {"no head below 0.001", 50, 100, 0.001, false, 0, 0, 0, 1, 0, 0.15},
      {"linked without a range", 50, 100, 25, true, 50, 50, 0, 1, 0, 0.15},
      {"midpoint", 50, 100, 25, false, 0, 0, 1, 1, 58, 0.075},
      {"end point", 50, 100, 25, false, 0, 0, 2, 1, 58, 0.0},
      // 0.03 long with a head of 0.0375: the head alone, its base at the point.
      {"shorter than its head", 20, 20, 25, false, 0, 0, 0, 0, 58, 0.0375},
  };
  for (const Case& c : cases) {
    DeleteAll();
    entities.Clear();
    CGeometry_VectorDraw& v = draw.VectorDraw;
    v.SizeMin = c.sizeMin;
    v.SizeMax = c.sizeMax;
    v.ArrowSize = c.arrowSize;
    v.ArrowSizeLinkedWithLengthFlg = c.linked;
    v.ArrowSizeLinkedSizeMin = c.linkedMin;
    v.ArrowSizeLinkedSizeMax = c.linkedMax;
    v.DrawPositionType = c.position;
    AddVectors({0, 0, 0, 1, 0, 0});
    const Arrows a = Draw();
    EXPECT_EQ(a.Lines.size(), c.lines) << c.name;
    EXPECT_EQ(a.Heads.size(), c.heads) << c.name;
    double tip = -1;
    for (const auto& l : a.Lines) tip = std::max({tip, static_cast<double>(l[0]), static_cast<double>(l[2])});
    if (!a.Heads.empty()) tip = Extent(a.Heads, 0).second;
    EXPECT_NEAR(tip, c.tip, 2e-4) << c.name;
  }
}

TEST_F(VectorDrawTest, ReversedAxisAndScaleLengths) {
  axes[0].ReverseFlg = true;
  AddVectors({0, 0, 0, 1, 0, 0});
  Arrows a = Draw();
  ASSERT_EQ(a.Lines.size(), 1u);
  EXPECT_LT(a.Lines[0][2], a.Lines[0][0]);  // drawn towards -x
  axes[0].ReverseFlg = false;

  // In the axes' scale: the vector itself (0.3 units); a flat Z axis adds no
  // height while SameDataScaleFlg is off.
  DeleteAll();
  entities.Clear();
  draw.VectorDraw.VectorSizeType = 1;
  draw.VectorDraw.ArrowSize = 0.0;
  axes[2].FlatAxisFlg = true;
  AddVectors({-0.2, 0, 0, 0.3, 0, 0.3});
  a = Draw();
  ASSERT_EQ(a.Lines.size(), 1u);
  EXPECT_NEAR(Length(a.Lines[0]), 0.3, 1e-4);

  // A logarithmic axis falls back to the size rule (0.15 for one vector).
  DeleteAll();
  entities.Clear();
  axes[2].FlatAxisFlg = false;
  axes[1].LogScaleFlg = true;
  AddVectors({0, 1, 0, 0.3, 0, 0});
  a = Draw();
  ASSERT_EQ(a.Lines.size(), 1u);
  EXPECT_NEAR(Length(a.Lines[0]), 0.15, 1e-4);
}

TEST_F(VectorDrawTest, BadVectorsAndOverCutAreLeftOut) {
  draw.VectorDraw.VectorType = 2;
  scale.ScaleOverCutFlg = true;
  // Zero length, NaN, above the colour range (z 5 of 0 .. 4), and one drawn.
  AddVectors({0, 0.3, 1, 0, 0, 0, 0, 0.1, 1, NAN, 0, 0, 0, -0.1, 5, 1, 0, 0, 0, -0.3, 1, 1, 0, 0});
  Arrows a = Draw(true);
  ASSERT_EQ(a.Lines.size(), 1u);
  EXPECT_NEAR(a.Lines[0][1], -0.3, 0.01);
  // Contour colour of level 1 (z 1 of 0 .. 4).
  const Primitive& head = a.Heads.front();
  EXPECT_NEAR(head.Vertices[0][4], 1.0, 1e-3);
  EXPECT_NEAR(head.Vertices[0][3], 0.0, 1e-3);

  // An array of two components holds no vectors; a kind-0 array is no vector.
  for (int kind : {1, 0}) {
    DeleteAll();
    entities.Clear();
    CGeometry& e = AddEntity(GeometryMesh, {0, 0, 1});
    AddArray(e, kind, kind == 1 ? 2 : 1, kind == 1 ? std::vector<double>{1, 0} : std::vector<double>{1});
    a = Draw(true);
    EXPECT_TRUE(a.Lines.empty() && a.Heads.empty()) << kind;
    EXPECT_TRUE(draw.VectorDraw.Lists.empty() || kind == 1) << kind;
  }
}

TEST_F(VectorDrawTest, ChunksOfAQuarterMillionAndTheMemoryCheck) {
  std::vector<double> rows;
  for (int i = 0; i < 250000; ++i) rows.insert(rows.end(), {0, 0, 0, 1, 0, 0});
  draw.VectorDraw.ArrowSize = 0.0;
  AddVectors(rows);
  Build(false);
  EXPECT_EQ(draw.VectorDraw.Lists.size(), 2u);

  DeleteAll();
  entities.Clear();
  draw.VectorDraw.ArrowSize = 25.0;
  AddVectors({0, 0, 0, 1, 0, 0, 0.1, 0, 0, 1, 0, 0});
  SetListMemoryLimit(2 * (2 + 58 * 3) * kListBytesPerVertex - 1);  // one byte short
  EXPECT_THROW(Build(false), ListMemoryError);
  EXPECT_TRUE(draw.VectorDraw.Lists.empty());
  SetListMemoryLimit(2 * (2 + 58 * 3) * kListBytesPerVertex);
  EXPECT_NO_THROW(Build(false));
  SetListMemoryLimit(0);
  EXPECT_EQ(draw.VectorDraw.Lists.size(), 1u);
}

TEST_F(VectorDrawTest, ArrowIsSeenInThePicture) {
  draw.VectorDraw.VectorColor[0] = 1.0;
  draw.VectorDraw.Width = 3.0;
  AddVectors({-0.1, 0, 0, 1, 0, 0});
  Frame(false);
  EXPECT_EQ(picture::Red(At(-0.06, 0.0)), 255);   // shaft
  EXPECT_EQ(picture::Green(At(-0.06, 0.0)), 0);
  EXPECT_EQ(picture::Red(At(0.03, 0.0)), 255);    // head
  EXPECT_TRUE(picture::IsWhite(At(0.03, 0.03)));  // beside the head
  EXPECT_TRUE(picture::IsWhite(At(0.07, 0.0)));   // beyond the tip
}

}  // namespace
