/*
 * Checks NURBS curve construction, evaluation, knot search and shape-preserving edits through
 * NurbsCurveData and a few free functions. The editing tests keep a copy of a curve, change the
 * curve, and compare points at matching parameters instead of control values, because an edit may
 * change the control points but not the shape. Rational control points are stored homogeneously as
 * (x w, y w, z w, w). A curve of degree d with n control points holds n + d - 1 knots, and its
 * domain runs from Knots[d - 1] to Knots[n - 1].
 */
#include "cad/NurbsCurveMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "CadTestCommon.h"

namespace {

// A rational cubic with random control points and weights and an unclamped,
// non-uniform knot vector.
NurbsCurveData RandomCurve(unsigned seed, int degree = 3, int count = 8, bool rational = true) {
  // The seed fixes the sequence of draws, and a braced list is evaluated left to right, so a seed
  // gives the same curve on each run.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> coord(-1.0, 1.0), weight(0.5, 2.0), step(0.2, 1.0);
  NurbsCurveData c;
  EXPECT_TRUE(c.Init(rational, degree, count));
  double k = 0.0;
  // Steps of at least 0.2 keep the knots strictly increasing, so each has multiplicity 1. The
  // insertion test relies on this when it counts added control points.
  for (std::size_t i = 0; i < c.Knots.size(); ++i) c.Knots[i] = (k += step(rng));
  for (int i = 0; i < count; ++i) {
    const double w = rational ? weight(rng) : 1.0;
    // Coordinates are premultiplied by the weight because the stored form is homogeneous;
    // evaluation divides by the weight again.
    const double p[3] = {coord(rng) * w, coord(rng) * w, coord(rng) * w};
    c.SetControlPoint(i, p);
    c.SetWeight(w, i);
  }
  return c;
}

// Largest distance between the two curves at 300 parameters of a's domain.
double MaxDeviation(const NurbsCurveData& a, const NurbsCurveData& b) {
  double worst = 0.0;
  // Both curves are evaluated at the same t, so b must share a's domain and parameterisation. A
  // reparameterised curve would show a deviation even if its shape were unchanged.
  const double t0 = a.DomainStart(), t1 = a.DomainEnd();
  for (int i = 0; i <= 300; ++i) {
    const double t = t0 + (t1 - t0) * i / 300.0;
    double pa[3], pb[3];
    a.PointAt(t, pa);
    b.PointAt(t, pb);
    worst = std::max(worst, std::hypot(pa[0] - pb[0], pa[1] - pb[1], pa[2] - pb[2]));
  }
  return worst;
}

TEST(NurbsCurveMath, InitRefusesEmptySizes) {
  NurbsCurveData c;
  EXPECT_FALSE(c.Init(false, 3, 0));
  EXPECT_EQ(c.ControlPointCount, 0);
  // With degree -5 and 2 points the knot count would be 2 - 5 - 1 = -4.
  EXPECT_FALSE(c.Init(false, -5, 2));
  ASSERT_TRUE(c.Init(true, 2, 3));
  // Three rational points of degree 2 take 3 * 4 = 12 values and 3 + 2 - 1 = 4 knots.
  EXPECT_EQ(c.Stride, 4);
  EXPECT_EQ(c.ControlValues.size(), 12u);
  EXPECT_EQ(c.Knots.size(), 4u);
}

TEST(NurbsCurveMath, LineCircleAndEllipseForms) {
  NurbsCurveData line;
  const double a[3] = {0, 0, 0}, b[3] = {2, 0, 0};
  ASSERT_TRUE(line.SetLine(a, b));
  double p[3];
  line.PointAt(0.5, p);
  EXPECT_DOUBLE_EQ(p[0], 1.0);
  EXPECT_DOUBLE_EQ(p[1], 0.0);

  NurbsCurveData quarter;
  ASSERT_TRUE(quarter.SetArc(kOrigin, kX, kY, 1.0, 0.0, kPi / 2));
  ASSERT_EQ(quarter.ControlPointCount, 3);
  const double h = std::sqrt(0.5);
  // The middle point is the tangent corner (1, 1, 0) with weight cos(45 degrees) = h, stored
  // premultiplied as (h, h, 0, h).
  const std::vector<double> cv = {1, 0, 0, 1, h, h, 0, h, 0, 1, 0, 1};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(quarter.ControlValues[i], cv[i], 1e-15) << i;
  EXPECT_EQ(quarter.Knots, (std::vector<double>{0, 0, kPi / 2, kPi / 2}));
  // Halfway, the basis values are 1/4, 1/2, 1/4: x = (0.25 + 0.5 h) / (0.5 + 0.5 h) = 0.60355 /
  // 0.85355 = 0.70711, which is h.
  quarter.PointAt(kPi / 4, p);
  EXPECT_NEAR(p[0], h, 1e-15);
  EXPECT_NEAR(p[1], h, 1e-15);

  NurbsCurveData full;
  ASSERT_TRUE(full.SetArc(kOrigin, kX, kY, 1.0, 0.0, 2 * kPi));
  // Four quarter spans share their end points, giving 2 * 4 + 1 = 9 control points and 9 + 2 - 1 =
  // 10 knots.
  EXPECT_EQ(full.ControlPointCount, 9);
  EXPECT_EQ(full.Knots, (std::vector<double>{0, 0, kPi / 2, kPi / 2, kPi, kPi, 3 * kPi / 2, 3 * kPi / 2, 2 * kPi,
                                             2 * kPi}));

  // Backward arc: the end lies less than a half turn below the start.
  const double deg = kPi / 180.0;
  NurbsCurveData back;
  ASSERT_TRUE(back.SetArc(kOrigin, kX, kY, 1.0, 100 * deg, 90 * deg));
  EXPECT_EQ(back.ControlPointCount, 3);
  // The sweep is 10 degrees backward, not 350 forward, so one span is enough. The knots descend
  // with the angle, and a vector that falls throughout still counts as evaluable.
  EXPECT_EQ(back.Knots, (std::vector<double>{100 * deg, 100 * deg, 90 * deg, 90 * deg}));
  EXPECT_TRUE(back.IsEvaluable());
  back.PointAt(95 * deg, p);
  EXPECT_NEAR(p[0], std::cos(95 * deg), 1e-12);
  EXPECT_NEAR(p[1], std::sin(95 * deg), 1e-12);

  NurbsCurveData ellipse;
  ASSERT_TRUE(ellipse.SetFullEllipse(kOrigin, kX, kY, 2.0, 1.0));
  ellipse.PointAt(0.125, p);
  // The implicit equation holds at each point of the ellipse, so this check does not depend on how
  // the parameter maps to an angle.
  EXPECT_NEAR(p[0] * p[0] / 4 + p[1] * p[1], 1.0, 1e-12);
}

TEST(NurbsCurveMath, FullCircleStaysAtItsRadius) {
  const double centre[3] = {1.5, -2.0, 0.25};
  for (double r : {0.001, 1.0, 37.5}) {
    NurbsCurveData c;
    // Starting at 0.3 puts the span joints off the axes, and the loop below samples both ends of
    // the closed curve.
    ASSERT_TRUE(c.SetArc(centre, kX, kY, r, 0.3, 0.3 + 2 * kPi));
    for (int i = 0; i <= 400; ++i) {
      double p[3];
      c.PointAt(0.3 + 2 * kPi * i / 400.0, p);
      // The tolerance grows with the radius above 1 but stays absolute below it, where rounding in
      // the centre coordinates dominates.
      EXPECT_NEAR(std::hypot(p[0] - centre[0], p[1] - centre[1]), r, 1e-12 * std::max(1.0, r));
      EXPECT_DOUBLE_EQ(p[2], centre[2]);
    }
  }
}

TEST(NurbsCurveMath, KnotSpanSearch) {
  // Degree 2, 6 control points: stored knots 0 0 1 1 2 3 3 (interior 1 twice).
  const double knots[7] = {0, 0, 1, 1, 2, 3, 3};
  struct Case {
    double t;
    // Span s covers knots[s + 1] to knots[s + 2]. At t = 1 the empty span 1 is skipped and span 2
    // (1 to 2) is chosen; parameters outside 0 to 3 are clamped to the first or last span.
    int span;
  } cases[] = {{-1.0, 0}, {0.0, 0}, {0.5, 0}, {1.0, 2}, {1.5, 2}, {2.0, 3}, {3.0, 3}, {9.0, 3}};
  for (const Case& c : cases) EXPECT_EQ(FindKnotSpan(2, 6, c.t, knots), c.span) << c.t;
  // The first argument here is the order, degree + 1, whereas FindKnotSpan takes the degree. Index
  // 2 holds the value 1, which occurs twice.
  EXPECT_EQ(KnotMultiplicity(3, 6, knots, 2), 2);
  // A domain end whose knot repeats into the last span: that span is empty.
  const double tail[6] = {0, 0, 1, 2, 2, 2};
  // The spans are 0 to 1, 1 to 2 and 2 to 2, so the search steps back from the last one to span 1.
  EXPECT_EQ(FindKnotSpan(2, 5, 2.0, tail), 1);
  // Index 7 is one past the last of the seven knots, and the result is 0.
  EXPECT_EQ(KnotMultiplicity(3, 6, knots, 7), 0);
}

TEST(NurbsCurveMath, EditingKeepsThePoints) {
  for (unsigned seed : {1u, 2u, 3u}) {
    const NurbsCurveData original = RandomCurve(seed);
    const double t0 = original.DomainStart(), t1 = original.DomainEnd();

    NurbsCurveData inserted = original;
    for (double f : {0.13, 0.5, 0.77})
      for (int m : {1, 2, 3}) {
        NurbsCurveData c = original;
        ASSERT_TRUE(c.InsertKnot(t0 + f * (t1 - t0), m));
        EXPECT_GT(c.ControlPointCount, original.ControlPointCount);
        EXPECT_LT(MaxDeviation(original, c), 1e-12) << f << " " << m;
      }
    // At an existing interior knot the copies already there count.
    ASSERT_TRUE(inserted.InsertKnot(original.Knots[4], 2));
    // The second argument is the multiplicity to reach, not the number of copies to add: one copy
    // exists already, so asking for 2 adds a single control point.
    EXPECT_EQ(inserted.ControlPointCount, original.ControlPointCount + 1);
    EXPECT_LT(MaxDeviation(original, inserted), 1e-12);

    for (int end : {0, 1}) {
      NurbsCurveData one = original;
      // Clamping works in place on the raw arrays and leaves the counts alone. Codes 0 and 1 pick
      // a single end; 2 is used for both ends below.
      ASSERT_TRUE(ClampKnotVector(4, 4, one.ControlPointCount, 4, one.ControlValues.data(), one.Knots.data(), end));
      EXPECT_LT(MaxDeviation(original, one), 1e-12) << end;
    }
    NurbsCurveData clamped = original;
    ASSERT_TRUE(ClampKnotVector(4, 4, clamped.ControlPointCount, 4, clamped.ControlValues.data(), clamped.Knots.data(), 2));
    EXPECT_EQ(clamped.Knots[0], clamped.Knots[2]);
    EXPECT_LT(MaxDeviation(original, clamped), 1e-12);
    double start[3];
    clamped.PointAt(t0, start);
    // Once the first three knots of a cubic coincide, the curve starts at its first control point,
    // here divided by its weight.
    EXPECT_NEAR(start[0], clamped.ControlValues[0] / clamped.ControlValues[3], 1e-12);

    for (int q : {4, 6}) {
      NurbsCurveData raised = original;
      ASSERT_TRUE(raised.IncreaseDegree(q));
      EXPECT_EQ(raised.Degree, q);
      EXPECT_TRUE(raised.IsEvaluable());
      EXPECT_LT(MaxDeviation(original, raised), 1e-12) << q;
    }
  }
  NurbsCurveData c = RandomCurve(9);
  const NurbsCurveData before = c;
  // One copy of Knots[0] is already present, so the request succeeds and changes nothing, even
  // though the value lies before the domain start Knots[2].
  EXPECT_TRUE(c.InsertKnot(c.Knots[0], 1));
  EXPECT_EQ(c.Knots, before.Knots);
  EXPECT_FALSE(c.InsertKnot(c.Knots[0] - 1.0, 1));
  // Multiplicity 4 exceeds the degree 3 and is refused, as is a target degree below the current
  // one.
  EXPECT_FALSE(c.InsertKnot(c.DomainStart() + 0.1, 4));
  EXPECT_FALSE(c.IncreaseDegree(2));
}

TEST(NurbsCurveMath, CompatibleCurvesKeepTheirShapes) {
  NurbsCurveData a = RandomCurve(21, 2, 6), b = RandomCurve(22, 3, 7, false);
  const NurbsCurveData a0 = a, b0 = b;
  ASSERT_TRUE(MakeNurbsCurvesCompatible(a, b));
  EXPECT_EQ(a.Degree, b.Degree);
  EXPECT_EQ(a.ControlPointCount, b.ControlPointCount);
  // This is exact equality, so matching knots must end up as identical doubles, not merely close
  // ones.
  EXPECT_EQ(a.Knots, b.Knots);
  // a's knots were mapped onto b's range: compare at corresponding parameters.
  const double s0 = a0.DomainStart(), s1 = a0.DomainEnd(), t0 = a.DomainStart(), t1 = a.DomainEnd();
  for (int i = 0; i <= 300; ++i) {
    double p[3], q[3];
    a0.PointAt(s0 + (s1 - s0) * i / 300.0, p);
    a.PointAt(t0 + (t1 - t0) * i / 300.0, q);
    ASSERT_NEAR(std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]), 0.0, 1e-9) << i;
  }
  // b keeps its own parameter range, so it can be compared directly at equal parameters.
  EXPECT_LT(MaxDeviation(b0, b), 1e-9);
}

TEST(NurbsCurveMath, TransformMovesHomogeneousPoints) {
  NurbsCurveData c = RandomCurve(30, 3, 6, false);
  const NurbsCurveData before = c;
  // The matrix is stored by columns, with the translation in entries 12 to 14. The point (1, 0, 0)
  // goes to (5, 7, 7).
  const double m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};  // quarter turn about z, then move
  c.Transform(m);
  // The curve becomes rational with stride 4 even though this matrix leaves the weights at 1.
  EXPECT_TRUE(c.Rational);
  EXPECT_EQ(c.Stride, 4);
  for (double t : {before.DomainStart(), 0.5 * (before.DomainStart() + before.DomainEnd()), before.DomainEnd()}) {
    double p[3], q[3];
    before.PointAt(t, p);
    c.PointAt(t, q);
    EXPECT_NEAR(q[0], -p[1] + 5, 1e-12);
    EXPECT_NEAR(q[1], p[0] + 6, 1e-12);
    EXPECT_NEAR(q[2], p[2] + 7, 1e-12);
  }
}

TEST(NurbsCurveMath, ReverseTwiceRestores) {
  NurbsCurveData c = RandomCurve(4);
  const NurbsCurveData before = c;
  c.Reverse();
  double p[3], q[3];
  // Reversal negates the knots, so the domain t0 to t1 becomes -t1 to -t0 and the old start is
  // found at -t0.
  c.PointAt(-before.DomainStart(), p);
  before.PointAt(before.DomainStart(), q);
  EXPECT_NEAR(p[0], q[0], 1e-12);
  c.Reverse();
  // Negating and swapping lose no bits, so exact comparison is right here.
  EXPECT_EQ(c.Knots, before.Knots);
  EXPECT_EQ(c.ControlValues, before.ControlValues);
}

TEST(NurbsCurveMath, PeriodicCurve) {
  // Uniform cubic over a ring of four points: control points 4, 5, 6 repeat 0, 1, 2.
  NurbsCurveData c;
  ASSERT_TRUE(c.Init(false, 3, 7));
  // The domain is Knots[2] = 2 to Knots[6] = 6, a period of 4.
  for (int i = 0; i < 9; ++i) c.Knots[i] = i;
  const double ring[4][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  for (int i = 0; i < 7; ++i) c.SetControlPoint(i, ring[i % 4]);
  EXPECT_TRUE(c.IsPeriodic());
  NurbsCurveData open = c;
  const double moved[3] = {0, 2, 0};
  // Point 5 must equal point 1 for the curve to close on itself, so moving it alone breaks
  // periodicity.
  open.SetControlPoint(5, moved);
  EXPECT_FALSE(open.IsPeriodic());
  // An insertion away from the seam keeps the curve periodic and unchanged.
  const NurbsCurveData before = c;
  ASSERT_TRUE(c.InsertKnot(4.5, 1));
  EXPECT_TRUE(c.IsPeriodic());
  EXPECT_LT(MaxDeviation(before, c), 1e-12);
  // Near the seam the change is repeated across it.
  for (double t : {2.5, 5.5}) {
    NurbsCurveData seam = before;
    // With period 4, a knot at 2.5 has its image at 6.5 and one at 5.5 has it at 1.5, both among
    // the knots outside the domain.
    ASSERT_TRUE(seam.InsertKnot(t, 1));
    EXPECT_TRUE(seam.IsPeriodic()) << t;
    EXPECT_LT(MaxDeviation(before, seam), 1e-12) << t;
  }
}

TEST(NurbsCurveMath, RefusesBrokenSplines) {
  struct Case {
    const char* name;
    int degree, count;
    std::vector<double> knotValues;
  } cases[] = {
      {"valid", 2, 3, {0, 0, 1, 1}},
      {"too few control points", 3, 3, {0, 0, 0, 1, 1}},
      {"degree 0", 0, 3, {0, 1}},
      {"decreasing knots", 2, 4, {0, 0, 2, 1, 3}},
      {"empty knot range", 2, 3, {1, 1, 1, 1}},
      {"not finite", 2, 3, {0, 0, NAN, 1}},
  };
  for (const Case& c : cases) {
    NurbsCurveData curve;
    curve.Init(false, c.degree, c.count);
    // The fields are overwritten after Init so that IsEvaluable sees the table's values, whatever
    // Init made of the sizes.
    curve.Degree = c.degree;
    curve.Knots = c.knotValues;
    EXPECT_EQ(curve.IsEvaluable(), std::string(c.name) == "valid") << c.name;
    double p[3];
    curve.PointAt(0.5, p);  // never reads out of range
  }
  NurbsCurveData shortArrays;
  ASSERT_TRUE(shortArrays.Init(false, 3, 5));
  // Five non-rational points need 15 values. With only 3 present, PointAt must write zeros over
  // the preset nines.
  shortArrays.ControlValues.resize(3);
  EXPECT_FALSE(shortArrays.HasConsistentArrays());
  double p[3] = {9, 9, 9};
  shortArrays.PointAt(0.0, p);
  EXPECT_EQ(p[0], 0.0);
}

TEST(NurbsCurveMath, CompatibleLineAndCircle) {
  NurbsCurveData line, arc;
  const double a[3] = {-1, 0, 1}, b[3] = {1, 0, 1};
  ASSERT_TRUE(line.SetLine(a, b));
  ASSERT_TRUE(arc.SetArc(kOrigin, kX, kY, 1.0, 0.0, kPi));
  const NurbsCurveData lineBefore = line;
  ASSERT_TRUE(MakeNurbsCurvesCompatible(line, arc));
  EXPECT_EQ(line.Degree, 2);
  EXPECT_EQ(line.ControlPointCount, arc.ControlPointCount);
  EXPECT_EQ(line.Knots, arc.Knots);
  // The line keeps its shape under the new parameterisation.
  for (int i = 0; i <= 20; ++i) {
    double p[3];
    line.PointAt(kPi * i / 20.0, p);
    EXPECT_NEAR(p[1], 0.0, 1e-12);
    EXPECT_NEAR(p[2], 1.0, 1e-12);
    // Raising the degree and inserting knots keep the line linear in its parameter, now 0 to pi:
    // at i = 5, t = pi / 4 gives x = -0.5.
    EXPECT_NEAR(p[0], -1.0 + 2.0 * i / 20.0, 1e-12);
  }
}

}  // namespace
