/*
 * Checks that surfaces built from a plane, from two curves or from raw control points evaluate to
 * the expected points and unit normals. Ruled surfaces depend on an order of calls: the two
 * boundary curves are first made compatible, then joined by SetRuled, with u running along the
 * curves and v from the first to the second. The last test changes the public fields by hand to
 * show that evaluation and the validity checks follow their current contents.
 */
#include "cad/NurbsSurfaceMath.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cad/NurbsCurveMath.h"
#include "CadTestCommon.h"

namespace {

// The checks are non-fatal, so all three coordinates are reported. A tolerance of 0 demands exact
// values.
void Expect3(const double a[3], double x, double y, double z, double tol = 1e-12) {
  EXPECT_NEAR(a[0], x, tol);
  EXPECT_NEAR(a[1], y, tol);
  EXPECT_NEAR(a[2], z, tol);
}

TEST(NurbsSurfaceMath, PlanarPatch) {
  NurbsSurfaceData s;
  // The first pair of limits runs along y and the last along x, so the middle of the patch is (1,
  // 0.5, 0).
  ASSERT_TRUE(s.SetPlanarPatch(0.0, 1.0, kOrigin, kX, kY, 0.0, 2.0));
  double p[3], n[3];
  EvaluateNurbsSurface(s, 0.5, 0.5, p, n);
  Expect3(p, 1.0, 0.5, 0.0);
  Expect3(n, 0.0, 0.0, 1.0);
}

TEST(NurbsSurfaceMath, RuledSurfaces) {
  NurbsCurveData a, b;
  const double a0[3] = {0, 0, 0}, a1[3] = {1, 0, 0}, b0[3] = {0, 1, 0}, b1[3] = {1, 1, 0};
  ASSERT_TRUE(a.SetLine(a0, a1));
  ASSERT_TRUE(b.SetLine(b0, b1));
  ASSERT_TRUE(MakeNurbsCurvesCompatible(a, b));
  NurbsSurfaceData s;
  ASSERT_TRUE(s.SetRuled(a, b));
  EXPECT_EQ(s.DegreeU, 1);
  EXPECT_EQ(s.DegreeV, 1);
  // Two control points on each line give a 2 by 2 net.
  EXPECT_EQ(s.CountU * s.CountV, 4);
  double p[3], n[3];
  EvaluateNurbsSurface(s, 0.5, 0.5, p, n);
  Expect3(p, 0.5, 0.5, 0.0);

  // A cylinder between two circles: rational, normals radial and unit.
  NurbsCurveData bottom, top;
  const double up[3] = {0, 0, 3};
  ASSERT_TRUE(bottom.SetArc(kOrigin, kX, kY, 2.0, 0.0, 2 * kPi));
  ASSERT_TRUE(top.SetArc(up, kX, kY, 2.0, 0.0, 2 * kPi));
  ASSERT_TRUE(MakeNurbsCurvesCompatible(bottom, top));
  NurbsSurfaceData cyl;
  ASSERT_TRUE(cyl.SetRuled(bottom, top));
  EXPECT_TRUE(cyl.Rational);
  for (int i = 0; i <= 50; ++i) {
    // v cycles through 0, 1/6, ... 1 while u goes round, so both rims and the heights between are
    // sampled.
    const double u = 2 * kPi * i / 50.0, v = (i % 7) / 6.0;
    EvaluateNurbsSurface(cyl, u, v, p, n);
    EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0, 1e-12);
    EXPECT_NEAR(p[2], 3.0 * v, 1e-12);
    EXPECT_NEAR(std::hypot(n[0], n[1], n[2]), 1.0, 1e-12);
    // With a unit normal and radius 2, a dot product of size 2 is possible only if the normal is
    // radial. The absolute value accepts either inward or outward.
    EXPECT_NEAR(std::fabs(n[0] * p[0] + n[1] * p[1]) / 2.0, 1.0, 1e-9);
  }

  // A line and a circle: the line is raised to degree 2 and shares the knots.
  NurbsCurveData line, arc;
  const double l0[3] = {-1, 0, 1}, l1[3] = {1, 0, 1};
  ASSERT_TRUE(line.SetLine(l0, l1));
  ASSERT_TRUE(arc.SetArc(kOrigin, kX, kY, 1.0, 0.0, kPi));
  ASSERT_TRUE(MakeNurbsCurvesCompatible(line, arc));
  // The arc carries weights, so the line is given them too before SetRuled pairs the two.
  ASSERT_TRUE(line.MakeRational());
  NurbsSurfaceData mixed;
  ASSERT_TRUE(mixed.SetRuled(line, arc));
  EXPECT_TRUE(mixed.Rational);
  EXPECT_EQ(mixed.DegreeU, 2);
}

TEST(NurbsSurfaceMath, PoleUsesTheSecondOrderNormal) {
  // Bilinear patch whose u = 0 row collapses to one point: S = (u, u v, 0).
  NurbsSurfaceData s;
  ASSERT_TRUE(s.Init(false, 1, 1, 2, 2));
  s.KnotsU = {0, 1};
  s.KnotsV = {0, 1};
  const double p10[3] = {1, 0, 0}, p11[3] = {1, 1, 0};
  // Only the u = 1 row is set; the u = 0 row keeps the values from Init, which must be zero for
  // the pole.
  s.SetControlPoint(1, 0, p10);
  s.SetControlPoint(1, 1, p11);
  double p[3], n[3];
  EvaluateNurbsSurface(s, 0.0, 0.3, p, n);
  Expect3(p, 0, 0, 0);
  // At u = 0 the v derivative (0, u, 0) vanishes, so the ordinary cross product is zero. The u
  // derivative (1, 0.3, 0) crossed with the mixed derivative (0, 1, 0) still gives (0, 0, 1).
  Expect3(n, 0, 0, 1);
}

TEST(NurbsSurfaceMath, DegreeLimitsAndRationalForm) {
  NurbsSurfaceData s;
  ASSERT_TRUE(s.Init(false, 2, 2, 4, 3));
  // Each direction needs count + degree - 1 knots: 4 + 2 - 1 = 5 in u and 3 + 2 - 1 = 4 in v.
  s.KnotsU = {0, 0, 0.4, 1, 1};
  s.KnotsV = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) {
      const double q[3] = {double(i), double(j), std::sin(i + 2.0 * j)};
      s.SetControlPoint(i, j, q);
    }
  NurbsSurfaceData r = s;
  ASSERT_TRUE(r.MakeRational());
  for (double u : {0.0, 0.2, 0.4, 0.9, 1.0})
    for (double v : {0.0, 0.5, 1.0}) {
      double p[3], n[3], q[3], m[3];
      EvaluateNurbsSurface(s, u, v, p, n);
      EvaluateNurbsSurface(r, u, v, q, m);
      // Adding weights must change neither points nor normals, including at the interior knot 0.4
      // and on the edges.
      Expect3(q, p[0], p[1], p[2]);
      Expect3(m, n[0], n[1], n[2]);
    }
  // Only the degree changes, so the arrays no longer fit it. Evaluation must overwrite the preset
  // ones with exact zeros in both outputs.
  s.DegreeU = 101;
  double p[3] = {1, 1, 1}, n[3] = {1, 1, 1};
  EvaluateNurbsSurface(s, 0.5, 0.5, p, n);
  Expect3(p, 0, 0, 0, 0);
  Expect3(n, 0, 0, 0, 0);
  EXPECT_FALSE(s.IsEvaluable());
  s.DegreeU = 2;
  EXPECT_TRUE(s.IsEvaluable());
  // The number of knots is still right here; it is the zero-length domain that makes the surface
  // unusable.
  s.KnotsV = {0, 0, 0, 0};  // empty v range
  EXPECT_FALSE(s.IsEvaluable());
  s.KnotsV = {0, 0};  // too few knots
  EXPECT_FALSE(s.HasConsistentArrays());
  EvaluateNurbsSurface(s, 0.5, 0.5, p, n);  // never reads beyond the knots
}

}  // namespace
