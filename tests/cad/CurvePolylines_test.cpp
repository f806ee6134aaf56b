#include "cad/CurvePolylines.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cad/NurbsCurveMath.h"
#include "CadTestCommon.h"

namespace {

std::vector<double> Arc(double r, double s, double e, double tol = 0.01) {
  std::vector<double> pts;
  EXPECT_TRUE(SampleArcPolyline(kOrigin, kX, kY, r, r, s, e, tol, pts));
  return pts;
}

TEST(CurvePolylines, CirclePointCounts) {
  struct Case {
    double r, s, e;
    std::size_t points;
  } cases[] = {{1, 0, 2 * kPi, 33}, {10, 0, 2 * kPi, 129}, {1, 0, kPi / 2, 9}, {1, 1, 1, 2}, {0, 0, 2 * kPi, 2},
               {1e6, 0, 2 * kPi, 1001}};
  for (const Case& c : cases) {
    const std::vector<double> pts = Arc(c.r, c.s, c.e);
    EXPECT_EQ(pts.size() / 3, c.points) << c.r << " " << c.e;
    // First and last points lie at the start and end angles.
    EXPECT_NEAR(pts[0], c.r * std::cos(c.s), 1e-9 * std::max(1.0, c.r));
    EXPECT_NEAR(pts[pts.size() - 2], c.r * std::sin(c.e), 1e-9 * std::max(1.0, c.r));
  }
}

TEST(CurvePolylines, ArcDirections) {
  const double deg = kPi / 180.0;
  // 350 to 10 degrees passes through 0.
  std::vector<double> pts = Arc(1, 350 * deg, 10 * deg);
  bool throughZero = false;
  for (std::size_t i = 0; i < pts.size(); i += 3) throughZero |= std::fabs(pts[i + 1]) < 1e-12 && pts[i] > 0.99;
  EXPECT_TRUE(throughZero);
  // 100 to 10 degrees runs backwards as a quarter circle, through 55.
  pts = Arc(1, 100 * deg, 10 * deg);
  EXPECT_EQ(pts.size() / 3, 9u);
  EXPECT_NEAR(pts[12], std::cos(55 * deg), 1e-12);
  EXPECT_NEAR(pts[13], std::sin(55 * deg), 1e-12);
  // A frame places the local points.
  const double o[3] = {1, 2, 3}, x[3] = {0, 0, 1}, y[3] = {1, 0, 0};
  std::vector<double> placed;
  ASSERT_TRUE(SampleArcPolyline(o, x, y, 2, 1, 0, kPi / 2, 0.01, placed));
  EXPECT_DOUBLE_EQ(placed[2], 5.0);
  EXPECT_NEAR(placed[placed.size() - 3], 2.0, 1e-12);
}

TEST(CurvePolylines, NurbsCurves) {
  // A clamped cubic straight segment at constant speed: only its ends.
  NurbsCurveData straight;
  ASSERT_TRUE(straight.Init(false, 3, 4));
  straight.Knots = {0, 0, 0, 1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    const double p[3] = {double(i), 0, 0};
    straight.SetControlPoint(i, p);
  }
  std::vector<double> pts;
  ASSERT_TRUE(SampleNurbsCurvePolyline(straight, 0.01, pts));
  EXPECT_EQ(pts.size(), 6u);

  // A NURBS circle stays within the tolerance of its radius and has at most 2001 points.
  NurbsCurveData circle;
  ASSERT_TRUE(circle.SetArc(kOrigin, kX, kY, 5.0, 0.0, 2 * kPi));
  ASSERT_TRUE(SampleNurbsCurvePolyline(circle, 0.01, pts));
  EXPECT_GT(pts.size() / 3, 30u);
  for (std::size_t i = 0; i + 5 < pts.size(); i += 3) {
    const double mx = (pts[i] + pts[i + 3]) / 2, my = (pts[i + 1] + pts[i + 4]) / 2;
    EXPECT_LT(5.0 - std::hypot(mx, my), 0.0101);
  }
  ASSERT_TRUE(SampleNurbsCurvePolyline(circle, 1e-9, pts));
  EXPECT_LE(pts.size() / 3, 2001u);

  // Unclamped: the polyline covers the domain, not the stored knot range.
  NurbsCurveData open;
  ASSERT_TRUE(open.Init(false, 2, 4));
  open.Knots = {0, 1, 2, 3, 4};
  const double ctl[4][3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
  for (int i = 0; i < 4; ++i) open.SetControlPoint(i, ctl[i]);
  ASSERT_TRUE(SampleNurbsCurvePolyline(open, 0.01, pts));
  double start[3], end[3];
  open.PointAt(1.0, start);
  open.PointAt(3.0, end);
  EXPECT_DOUBLE_EQ(pts[0], start[0]);
  EXPECT_DOUBLE_EQ(pts[pts.size() - 3], end[0]);

  // A degree above 100 evaluates to the origin: two points there.
  NurbsCurveData high;
  ASSERT_TRUE(high.Init(false, 101, 102));
  for (int i = 0; i < 202; ++i) high.Knots[i] = i < 101 ? 0.0 : 1.0;
  ASSERT_TRUE(SampleNurbsCurvePolyline(high, 0.01, pts));
  EXPECT_EQ(pts, std::vector<double>(6, 0.0));

  // A refused spline gives nothing.
  open.Knots = {0, 1, 3, 2, 4};
  EXPECT_FALSE(SampleNurbsCurvePolyline(open, 0.01, pts));
  EXPECT_TRUE(pts.empty());
}

}  // namespace
