/*
 * Checks the CAD entity classes on small hand-made inputs: creation by kind code, lists that own
 * their entities, copied attributes, dimension points, text lines, arcs from a bulge and the
 * release of nested groups. List removal and bulge arcs run as parameterised tests, where each row
 * of a table holds the input and the expected result. The tests share no state, so each builds its
 * own entities and can run alone or in any order.
 */
#include "cad/CGeometry.h"

#include <gtest/gtest.h>

#include "CadTestCommon.h"
#include "TestSupport.h"

#include <cmath>
#include <string>

namespace {

TEST(CGeometryTest, FactoryKindsAndDefaultColours) {
  EXPECT_EQ(CreateGeometry(17), nullptr);
  EXPECT_EQ(CreateGeometry(-1), nullptr);
  for (int code = 0; code <= 16; ++code) {
    std::unique_ptr<CGeometry> g = CreateGeometry(code);
    ASSERT_NE(g, nullptr) << code;
    EXPECT_EQ(g->Type, code);
    EXPECT_EQ(g->LayerNumber, 0);
    // Surface-like kinds start in green 0.8, the others in black.
    const bool green = code == GeometryMesh || code == GeometryNurbsSurface || code == GeometryBrepFace;
    EXPECT_EQ(g->Color[0], 0.0) << code;
    EXPECT_EQ(g->Color[1], green ? 0.8 : 0.0) << code;
    EXPECT_EQ(g->Color[2], 0.0) << code;
  }
  auto group = CreateGeometry(GeometryGroup);
  auto* g = static_cast<CGeometry_Group*>(group.get());
  // In a 4 x 4 matrix stored as 16 values the diagonal sits at 0, 5, 10 and 15, so this expects
  // the identity.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(g->LocalTransform[i], i % 5 == 0 ? 1.0 : 0.0);
  // Code that handles the base kind must also accept these derived kinds, hence the casts to the
  // surface and the circle.
  auto face = CreateGeometry(GeometryBrepFace);
  EXPECT_NE(dynamic_cast<CGeometry_NurbsSurface*>(face.get()), nullptr);
  auto dimCircle = CreateGeometry(GeometryDimensionCircle);
  EXPECT_NE(dynamic_cast<CGeometry_Circle*>(dimCircle.get()), nullptr);
  auto curve = CreateGeometry(GeometryNurbsCurve);
  EXPECT_EQ(static_cast<CGeometry_NurbsCurve*>(curve.get())->Degree, 3);
}

// RemoveAt on lists of `size` lines numbered by layer 0..size-1.
struct RemoveCase {
  int size;
  int index;
  std::vector<int> remaining;
};
// Found by GoogleTest through argument lookup, so a failing row is named by its inputs instead of
// raw bytes.
void PrintTo(const RemoveCase& c, std::ostream* os) { *os << mirvex::test::Fields(c.size, c.index); }

class RemoveAtTest : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveAtTest, ClampsToTheLastEntity) {
  const RemoveCase& c = GetParam();
  GeometryList list;
  // The layer number serves as the entity's identity, which shows afterwards which one was
  // removed.
  for (int i = 0; i < c.size; ++i) list.AddNew(GeometryLine)->LayerNumber = i;
  list.RemoveAt(c.index);
  std::vector<int> layers;
  for (CGeometry* e : list) layers.push_back(e->LayerNumber);
  EXPECT_EQ(layers, c.remaining);
  EXPECT_EQ(list.Count(), static_cast<int>(c.remaining.size()));
  if (!c.remaining.empty()) {
    EXPECT_EQ(list.Last()->LayerNumber, c.remaining.back());
  }
}

// An index outside the list, negative or too large, removes the last entity: size 3 with index 5
// or -1 leaves 0 and 1. A list of one is the exception: index 5 or -1 keeps its entity, and only
// index 0 empties it.
INSTANTIATE_TEST_SUITE_P(Lists, RemoveAtTest,
                         ::testing::Values(RemoveCase{3, 5, {0, 1}}, RemoveCase{3, 3, {0, 1}},
                                           RemoveCase{3, 1, {0, 2}}, RemoveCase{3, 0, {1, 2}},
                                           RemoveCase{1, 5, {0}}, RemoveCase{1, 0, {}}, RemoveCase{0, 0, {}},
                                           RemoveCase{3, -1, {0, 1}}, RemoveCase{1, -1, {0}}));

TEST(CGeometryTest, AddNewRefusesUnknownKindsAndCopyAttributes) {
  GeometryList list;
  EXPECT_EQ(list.AddNew(40), nullptr);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Add(nullptr), nullptr);

  CGeometry_Line a, b;
  a.LayerNumber = 4;
  a.Color[2] = 0.5;
  a.Start[0] = 1;
  a.End[1] = 2;
  b.CopyFrom(a);
  EXPECT_EQ(b.LayerNumber, 4);
  EXPECT_EQ(b.Color[2], 0.5);
  EXPECT_EQ(b.End[1], 2.0);
  // A dimension line takes the attributes of a plain line, so the copy works across related kinds.
  CGeometry_DimensionLine d;
  d.CopyFrom(a);
  EXPECT_EQ(d.Start[0], 1.0);
}

// A third point is dropped without disturbing the first two. The value passed before the
// coordinates lands in slot 3, behind x, y and z.
TEST(CGeometryTest, DimensionPointsHoldTwo) {
  DimensionPointList p;
  const double a[] = {1, 2, 3}, b[] = {4, 5, 6}, c[] = {7, 8, 9};
  p.Add(0.5, a);
  p.Add(1.5, b);
  p.Add(2.5, c);
  EXPECT_EQ(p.Count, 2);
  EXPECT_EQ(p.Points[0][3], 0.5);
  EXPECT_EQ(p.Points[1][0], 4.0);
  EXPECT_EQ(p.Points[1][3], 1.5);
}

TEST(CGeometryTest, TextLines) {
  CGeometry_Text t;
  // Scales of zero, below zero or NaN become 1, while the smallest normal positive double is kept
  // as it is.
  ASSERT_TRUE(t.AddTextLine("abc", 1, 2, 0.0, -2.0));
  EXPECT_EQ(t.Lines[0].XScale, 1.0);
  EXPECT_EQ(t.Lines[0].YScale, 1.0);
  EXPECT_EQ(t.Lines[0].Length, 3);
  EXPECT_EQ(t.Lines[0].X, 1.0);
  ASSERT_TRUE(t.AddTextLine("x", 0, 0, std::nan(""), 2.2250738585072014e-308));
  EXPECT_EQ(t.Lines[1].XScale, 1.0);
  EXPECT_EQ(t.Lines[1].YScale, 2.2250738585072014e-308);

  // 300 three-byte characters are cut to 255 whole characters.
  std::string longText;
  for (int i = 0; i < 300; ++i) longText += "\xE3\x81\x82";
  ASSERT_TRUE(t.AddTextLineAtOrigin(2.0, 1.0, longText));
  // Length counts characters, not bytes: 255 characters of three bytes take 765 bytes.
  EXPECT_EQ(t.Lines[2].Length, 255);
  EXPECT_EQ(t.Lines[2].Text.size(), 255u * 3);
  const double pos[] = {5, 6};
  // The explicit length of 5 carries the embedded NUL into the string; the stored text ends there,
  // as "ab".
  ASSERT_TRUE(t.AddTextLineAt(2.0, 3.0, std::string("ab\0cd", 5), pos));
  EXPECT_EQ(t.Lines[3].Text, "ab");
  EXPECT_EQ(t.Lines[3].Y, 6.0);
  EXPECT_EQ(t.Lines[3].YScale, 3.0);
  EXPECT_EQ(t.LineCount(), 4);
  t.Release();
  EXPECT_EQ(t.LineCount(), 0);
}

struct BulgeCase {
  double x1, y1, x2, y2, bulge;
  bool ok;
  double cx, cy, radius, start, end;
};
void PrintTo(const BulgeCase& c, std::ostream* os) { *os << mirvex::test::Fields(c.x1, c.y1, c.x2, c.y2, c.bulge); }

class BulgeTest : public ::testing::TestWithParam<BulgeCase> {};

TEST_P(BulgeTest, ArcThroughTwoPoints) {
  const BulgeCase& c = GetParam();
  CGeometry_Circle arc;
  // A marker value: a refused bulge must leave the arc's radius untouched.
  arc.Radius = 42.0;
  EXPECT_EQ(arc.SetArcFromBulge(c.x1, c.y1, 0, c.x2, c.y2, 0, c.bulge), c.ok);
  if (!c.ok) {
    EXPECT_EQ(arc.Radius, 42.0);
    return;
  }
  EXPECT_NEAR(arc.Frame.Origin[0], c.cx, 1e-12);
  EXPECT_NEAR(arc.Frame.Origin[1], c.cy, 1e-12);
  EXPECT_NEAR(arc.Radius, c.radius, 1e-12);
  EXPECT_NEAR(arc.StartAngle, c.start, 1e-12);
  EXPECT_NEAR(arc.EndAngle, c.end, 1e-12);
  EXPECT_EQ(arc.Frame.XAxis[0], 1.0);
}

// A bulge is the tangent of a quarter of the arc's angle, its sign giving the direction, so 1 is a
// half circle. In the negative quarter arc the centre moves to (1, 1): the first point (1, 0) lies
// below it at 3 pi / 2 and the second (0, 1) to its left at pi, so the end angle is smaller than
// the start. Bulge 0 is a straight line and is refused; the zeros after false are not compared.
INSTANTIATE_TEST_SUITE_P(Bulges, BulgeTest,
                         ::testing::Values(BulgeCase{1, 0, -1, 0, 1, true, 0, 0, 1, 0, kPi},
                                           // Negative bulge: the other half circle.
                                           BulgeCase{1, 0, -1, 0, -1, true, 0, 0, 1, 0, kPi},
                                           // Quarter arc: bulge tan(pi/8) around (0, 0).
                                           BulgeCase{1, 0, 0, 1, std::tan(kPi / 8), true, 0, 0, 1, 0, kPi / 2},
                                           BulgeCase{1, 0, 0, 1, -std::tan(kPi / 8), true, 1, 1, 1, 3 * kPi / 2, kPi},
                                           BulgeCase{1, 0, -1, 0, 0, false, 0, 0, 0, 0, 0}));

TEST(CGeometryTest, ReleasingAGroupFreesTheTree) {
  GeometryList top;
  auto* group = static_cast<CGeometry_Group*>(top.AddNew(GeometryGroup));
  group->Items.AddNew(GeometryMesh);
  auto* nested = static_cast<CGeometry_Group*>(group->Children.AddNew(GeometryGroup));
  nested->Items.AddNew(GeometryLine);
  auto* poly = static_cast<CGeometry_PolyLine*>(nested->Items.AddNew(GeometryPolyLine));
  poly->Segments.AddNew(GeometryLine);
  // Release empties the group but leaves the group itself in its list. The entities below it are
  // gone, so nested and poly must not be used from here on.
  group->Release();
  EXPECT_EQ(group->Items.Count(), 0);
  EXPECT_EQ(group->Children.Count(), 0);
  group->Release();  // again: harmless
  EXPECT_EQ(top.Count(), 1);
  // The list owns the group, so this ends its life and the group pointer with it.
  top.Clear();
  EXPECT_EQ(top.Count(), 0);
}

}  // namespace
