/*
 * Checks the cad geometry helpers against results worked out by hand: the matrix a PlacementFrame
 * yields, the frame it takes from a plane equation, group transforms applied down a tree of
 * geometry, item counting, and fitting a circle dimension's arc to its arrows. The table-driven
 * tests take a case struct as their parameter, build the object from its inputs and compare with
 * its expected fields. Apply turns a matrix into point images, so frames are judged by where they
 * send the standard axes and not by raw matrix entries. ExpectNear does the vector comparisons
 * with a tolerance of 1e-12.
 */
#include "cad/PlacementFrame.h"

#include <gtest/gtest.h>

#include "CadTestCommon.h"
#include "TestSupport.h"

#include <cmath>
#include <vector>

#include "cad/CGeometry.h"
#include "util/MatrixRoutines.h"

namespace {

// Multiplies a column-major 4x4 matrix by a point: m[0..2] is the image of x, m[12..14] the
// translation. The bottom row is ignored, so this suits affine matrices only, and p needs three
// entries.
std::vector<double> Apply(const double m[16], std::vector<double> p) {
  std::vector<double> q(3);
  for (int r = 0; r < 3; ++r) q[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
  return q;
}

void ExpectNear(const std::vector<double>& a, const std::vector<double>& b, const char* what) {
  // A size mismatch must stop here, because the loop indexes b by a's size. The ASSERT returns
  // from this helper only; the calling test goes on.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-12) << what << " [" << i << "]";
}

struct FrameCase {
  const char* name;
  PlacementFrame frame;
  std::vector<double> imageX, imageY, imageZ, imageO;  // images of (1,0,0), (0,1,0), (0,0,1), (0,0,0)
};
// GoogleTest finds this overload by argument-dependent lookup and prints the name for a failed
// parameter instead of its raw bytes.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class FrameMatrixTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameMatrixTest, MapsTheStandardAxes) {
  const FrameCase& c = GetParam();
  double m[16];
  c.frame.GetMatrix(m);
  // The images are points, so the origin is included: for "turned", the x axis (0,2,0) shrinks to
  // length 1 and is added to the origin (1,2,3), giving (1,3,3).
  ExpectNear(Apply(m, {1, 0, 0}), c.imageX, c.name);
  ExpectNear(Apply(m, {0, 1, 0}), c.imageY, c.name);
  ExpectNear(Apply(m, {0, 0, 1}), c.imageZ, c.name);
  ExpectNear(Apply(m, {0, 0, 0}), c.imageO, c.name);
}

PlacementFrame Frame(std::vector<double> o, std::vector<double> x, std::vector<double> y) {
  PlacementFrame f;
  // The axes are stored as given, neither normalised nor made perpendicular; that work is left to
  // GetMatrix, which the cases below rely on.
  for (int i = 0; i < 3; ++i) f.Origin[i] = o[i], f.XAxis[i] = x[i], f.YAxis[i] = y[i];
  return f;
}

// The z image follows from the right-hand rule. In "skew y", taking the x part off (1,0,3) leaves
// (0,0,3), so y becomes (0,0,1) and z = x cross y = (0,-1,0).
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameMatrixTest,
    ::testing::Values(FrameCase{"default", PlacementFrame(), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}},
                      FrameCase{"turned", Frame({1, 2, 3}, {0, 2, 0}, {-1, 0, 0}), {1, 3, 3}, {0, 2, 3}, {1, 2, 4},
                                {1, 2, 3}},
                      // A y axis not perpendicular to x counts by its perpendicular part.
                      FrameCase{"skew y", Frame({0, 0, 0}, {1, 0, 0}, {1, 0, 3}), {1, 0, 0}, {0, 0, 1},
                                {0, -1, 0}, {0, 0, 0}},
                      // y opposite to the turned standard y: the half turn keeps the x axis.
                      FrameCase{"flipped y", Frame({0, 0, 0}, {1, 0, 0}, {0, -1, 0}), {1, 0, 0}, {0, -1, 0},
                                {0, 0, -1}, {0, 0, 0}}));

// Coefficients of the plane ax + by + cz + d = 0 and the frame expected in it. The origin is the
// plane's point nearest to (0,0,0): for (0,1,0,2) that is (0,-2,0).
struct PlaneCase {
  double a, b, c, d;
  std::vector<double> origin, x, y;
};
void PrintTo(const PlaneCase& c, std::ostream* os) { *os << mirvex::test::Fields(c.a, c.b, c.c, c.d); }

class PlaneTest : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(PlaneTest, FrameInThePlane) {
  const PlaneCase& c = GetParam();
  PlacementFrame f;
  f.SetFromPlane(c.a, c.b, c.c, c.d);
  ExpectNear({f.Origin[0], f.Origin[1], f.Origin[2]}, c.origin, "origin");
  ExpectNear({f.XAxis[0], f.XAxis[1], f.XAxis[2]}, c.x, "x");
  ExpectNear({f.YAxis[0], f.YAxis[1], f.YAxis[2]}, c.y, "y");
}

// Each x axis is perpendicular to the normal and scaled to length 1, and y = normal cross x. For
// (0,3,4,0), x = (0,4,-3)/5 = (0,0.8,-0.6), and (0,0.6,0.8) cross x gives y = (-1,0,0).
INSTANTIATE_TEST_SUITE_P(Planes, PlaneTest,
                         ::testing::Values(PlaneCase{0, 0, 1, -5, {0, 0, 5}, {1, 0, 0}, {0, 1, 0}},
                                           PlaneCase{1, 0, 0, 0, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                           // |b| > |a|, |b| >= |c|, |a| <= |c|: x = (0, -c, b)
                                           PlaneCase{0, 1, 0, 2, {0, -2, 0}, {0, 0, 1}, {1, 0, 0}},
                                           // |b| > |a|, |b| < |c|: x = (0, c, -b)
                                           PlaneCase{0, 3, 4, 0, {0, 0, 0}, {0, 0.8, -0.6}, {-1, 0, 0}},
                                           // |b| <= |a|, |a| >= |c|, |b| < |c|: x = (-c, 0, a)
                                           PlaneCase{4, 0, 3, 0, {0, 0, 0}, {-0.6, 0, 0.8}, {0, -1, 0}}));

TEST(PlacementFrameTest, TransformMovesAndRenormalises) {
  PlacementFrame f;
  double m[16] = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};  // scale 2, quarter turn, move
  f.Transform(m);
  // The origin moves as a point, but the axes are directions: x goes to (0,2,0) without the move
  // (5,6,7) and is cut back to length 1.
  ExpectNear({f.Origin[0], f.Origin[1], f.Origin[2]}, {5, 6, 7}, "origin");
  ExpectNear({f.XAxis[0], f.XAxis[1], f.XAxis[2]}, {0, 1, 0}, "x");
  ExpectNear({f.YAxis[0], f.YAxis[1], f.YAxis[2]}, {-1, 0, 0}, "y");
}

CGeometry_Group* AddGroup(GeometryList& list, double tx, double ty, double tz) {
  auto* g = static_cast<CGeometry_Group*>(list.AddNew(GeometryGroup));
  Matrix4Translate(g->LocalTransform, tx, ty, tz);
  return g;
}

TEST(GroupTransformTest, NestedTranslationsAndNormals) {
  GeometryList top;
  CGeometry_Group* outer = AddGroup(top, 10, 0, 0);
  CGeometry_Group* inner = AddGroup(outer->Children, 0, 5, 0);
  CGeometry* mesh = inner->Items.AddNew(GeometryMesh);
  ASSERT_TRUE(mesh->Model.Points.Allocate(2));
  // Only point 0 is set. It passes through the inner group first, then the outer: (1,1,1) +
  // (0,5,0) + (10,0,0) = (11,6,1).
  mesh->Model.SetPoint(0, 1, 1, 1);
  ASSERT_TRUE(mesh->Model.PointNormals.Allocate(2));
  const double up[] = {0, 0, 1};
  mesh->Model.PointNormals.Set(0, up);
  CGeometry* outerItem = outer->Items.AddNew(GeometryPoint);
  ASSERT_TRUE(outerItem->Model.Points.Allocate(1));
  CGeometry* loose = top.AddNew(GeometryPoint);  // not in a group: untouched
  ASSERT_TRUE(loose->Model.Points.Allocate(1));

  top.ApplyGroupTransforms();
  const double* p = mesh->Model.Points.Point(0);
  ExpectNear({p[0], p[1], p[2]}, {11, 6, 1}, "nested point");
  double n[3];
  ASSERT_TRUE(mesh->Model.PointNormals.Get(0, n));
  // A normal is a direction, so the two translations must leave it alone.
  ExpectNear({n[0], n[1], n[2]}, {0, 0, 1}, "normal");
  EXPECT_FALSE(mesh->Model.PointNormals.Get(1, n));  // absent stays absent
  p = outerItem->Model.Points.Point(0);
  ExpectNear({p[0], p[1], p[2]}, {10, 0, 0}, "outer point");
  p = loose->Model.Points.Point(0);
  ExpectNear({p[0], p[1], p[2]}, {0, 0, 0}, "loose point");
  // Entries 12 and 13 hold the x and y translation, so the inner group's world transform includes
  // its parent's move. Small whole numbers add without rounding, which allows the exact
  // comparison.
  EXPECT_EQ(inner->WorldTransform[12], 10.0);
  EXPECT_EQ(inner->WorldTransform[13], 5.0);
}

TEST(GroupTransformTest, CountGroupItems) {
  GeometryList top;
  CGeometry_Group* g = AddGroup(top, 0, 0, 0);
  for (int i = 0; i < 3; ++i) g->Items.AddNew(GeometryLine);
  CGeometry_Group* nested = AddGroup(g->Children, 0, 0, 0);
  nested->Items.AddNew(GeometryLine);
  nested->Items.AddNew(GeometryPolyLine);
  auto* poly = static_cast<CGeometry_PolyLine*>(top.AddNew(GeometryPolyLine));  // a container, not a group
  poly->Segments.AddNew(GeometryLine);
  // Three lines in g and two items in the nested group make 5. The polyline at the top level and
  // its segment lie in no group and add nothing.
  EXPECT_EQ(top.CountGroupItems(), 5);
}

struct ArrowCase {
  std::vector<std::vector<double>> arrows;  // in the circle's frame
  double start, end;                       // expected
};
void PrintTo(const ArrowCase& c, std::ostream* os) { *os << mirvex::test::Fields(c.arrows, c.start, c.end); }

class FitArcTest : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(FitArcTest, NearerEndMovesOntoTheArrow) {
  const ArrowCase& c = GetParam();
  CGeometry_DimensionCircle d;
  d.Frame.Origin[0] = 3.0;  // the frame places the arrows
  d.Radius = 1.0;
  d.StartAngle = 0.0;
  d.EndAngle = kPi / 2;
  for (const auto& a : c.arrows) {
    // The frame keeps its standard axes, so adding the origin's x of 3 is enough to take an arrow
    // from circle coordinates to the world.
    const double p[] = {a[0] + 3.0, a[1], a[2]};
    d.Arrows.Add(0.0, p);
  }
  d.FitArcToArrows();
  EXPECT_NEAR(d.StartAngle, c.start, 1e-12);
  EXPECT_NEAR(d.EndAngle, c.end, 1e-12);
}

// In the two-arrow case the first arrow moves the start from 0 to 270 degrees. The second, at
// about 217 degrees, is then 53 from the start and 127 from the end at 90, so the start moves
// again; measured from the old start, 143 away, the end would have moved.
INSTANTIATE_TEST_SUITE_P(Arrows, FitArcTest,
                         ::testing::Values(ArrowCase{{{0, -1, 0}}, 3 * kPi / 2, kPi / 2},
                                           ArrowCase{{{-1, 0, 0}}, 0, kPi},
                                           // Equal distances: the end moves.
                                           ArrowCase{{{-1, -1, 0}}, 0, 5 * kPi / 4},
                                           // The second arrow is compared with the moved start.
                                           ArrowCase{{{0, -1, 0}, {-0.8, -0.6, 0}}, std::atan2(-0.6, -0.8) + 2 * kPi, kPi / 2},
                                           ArrowCase{{}, 0, kPi / 2}));

}  // namespace
