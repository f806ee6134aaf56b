/*
 * Checks the signs of the floating-point orientation and in-circle predicates against big-integer
 * reference signs on 4000 generated near-degenerate cases, and on a few ties worked by hand.
 * NearDegenerate builds the cases from a fixed seed; the first test passes three points of a case
 * to the orientation functions and all four to the in-circle ones. Sign reduces a result to -1, 0
 * or 1, since the reference gives only a sign.
 */
#include "util/ExactPredicates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "ExactSign.h"

namespace {

// A NaN compares false both ways and so counts as 0, like an exact tie.
int Sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Near-degenerate configurations where plain floating point gets signs
// wrong: points on a line or circle moved by a few units in the last place,
// grid points normalised by an inexact scale, tiny and large magnitudes.
struct Case {
  double p[4][2];
};

std::vector<Case> NearDegenerate() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> ulps(-3, 3);
  const auto nudge = [&](double v) {
    // k runs to zero from either side, one representable double per step: k = -2 moves v down
    // twice, and k = 0 leaves it alone.
    for (int k = ulps(rng); k != 0; k += k > 0 ? -1 : 1) v = std::nextafter(v, k > 0 ? INFINITY : -INFINITY);
    return v;
  };
  std::vector<Case> cases;
  for (int i = 0; i < 4000; ++i) {
    Case c;
    const int kind = i % 4;
    if (kind == 0) {  // on a circle
      const double cx = unit(rng), cy = unit(rng), r = std::pow(10.0, -6.0 * unit(rng));
      for (auto& q : c.p) {
        const double a = 6.283185307179586 * unit(rng);
        q[0] = nudge(cx + r * std::cos(a));
        q[1] = nudge(cy + r * std::sin(a));
      }
    } else if (kind == 1) {  // on a line
      const double x0 = unit(rng), y0 = unit(rng), dx = unit(rng) - 0.5, dy = unit(rng) - 0.5;
      for (auto& q : c.p) {
        const double t = 1e3 * (unit(rng) - 0.5);
        q[0] = nudge(x0 + t * dx);
        q[1] = nudge(y0 + t * dy);
      }
    } else if (kind == 2) {  // cell corners of a normalised integer grid
      // Indices reach at most 998. A true cell's corners share a circle, but scaling by the
      // rounded 1.0 / 999.0 can move them off it.
      const int gx = static_cast<int>(unit(rng) * 998), gy = static_cast<int>(unit(rng) * 998);
      const int dx[4] = {0, 1, 1, 0}, dy[4] = {0, 0, 1, 1};
      for (int k = 0; k < 4; ++k) {
        c.p[k][0] = (gx + dx[k]) * (1.0 / 999.0);
        c.p[k][1] = (gy + dy[k]) * (1.0 / 999.0);
      }
    } else {  // one large point beside tiny differences
      for (auto& q : c.p) {
        q[0] = 0.5 + 1e-12 * (unit(rng) - 0.5);
        q[1] = 0.5 + 1e-12 * (unit(rng) - 0.5);
      }
      // Replaces the first point of the cluster, so differences to it are about 4.5e9 while those
      // among the other three stay near 1e-12 or less.
      c.p[0][0] = -4.5e9;
      c.p[0][1] = nudge(0.5);
    }
    cases.push_back(c);
  }
  return cases;
}

TEST(ExactPredicatesTest, SignsEqualBigIntegerArithmetic) {
  int zeros = 0, fallbacks = 0;
  for (const Case& c : NearDegenerate()) {
    const double *a = c.p[0], *b = c.p[1], *d = c.p[2], *e = c.p[3];
    const int orient = exact_sign::Orient(a, b, d);
    ASSERT_EQ(Sign(exact_predicates::Orient2D(a, b, d)), orient);
    ASSERT_EQ(Sign(exact_predicates::Orient2DExact(a, b, d)), orient);
    const int inside = exact_sign::InCircle(a, b, d, e);
    ASSERT_EQ(Sign(exact_predicates::InCircle(a, b, d, e)), inside);
    ASSERT_EQ(Sign(exact_predicates::InCircleExact(a, b, d, e)), inside);
    zeros += inside == 0;
    // The same determinant relative to e in plain doubles, with no error bound; it serves only to
    // count how often rounding changes the sign.
    const double naive = ((a[0] - e[0]) * (a[0] - e[0]) + (a[1] - e[1]) * (a[1] - e[1])) *
                             ((b[0] - e[0]) * (d[1] - e[1]) - (d[0] - e[0]) * (b[1] - e[1])) +
                         ((b[0] - e[0]) * (b[0] - e[0]) + (b[1] - e[1]) * (b[1] - e[1])) *
                             ((d[0] - e[0]) * (a[1] - e[1]) - (a[0] - e[0]) * (d[1] - e[1])) +
                         ((d[0] - e[0]) * (d[0] - e[0]) + (d[1] - e[1]) * (d[1] - e[1])) *
                             ((a[0] - e[0]) * (b[1] - e[1]) - (b[0] - e[0]) * (a[1] - e[1]));
    fallbacks += Sign(naive) != inside;
  }
  EXPECT_GT(fallbacks, 100);  // the cases do defeat plain floating point
  EXPECT_GT(zeros, 0);
}

TEST(ExactPredicatesTest, ExactTiesAndOrientations) {
  const double o[2] = {0, 0}, x[2] = {1, 0}, y[2] = {0, 1}, xy[2] = {1, 1}, mid[2] = {0.5, 0.5};
  EXPECT_GT(exact_predicates::Orient2D(o, x, y), 0.0);
  EXPECT_LT(exact_predicates::Orient2D(o, y, x), 0.0);
  EXPECT_EQ(exact_predicates::Orient2D(o, mid, xy), 0.0);
  EXPECT_EQ(exact_predicates::InCircle(o, x, xy, y), 0.0);  // a square's corners
  // The circle has centre (0.5, 0.5) and squared radius 0.5, so mid is its centre, while far, at
  // squared distance 4.5, lies outside.
  EXPECT_GT(exact_predicates::InCircle(o, x, y, mid), 0.0);
  const double far[2] = {2, 2};
  EXPECT_LT(exact_predicates::InCircle(o, x, y, far), 0.0);
  // Differences that are not doubles: 1 and 1 + 2^-52 against 2^60.
  const double a[2] = {std::ldexp(1.0, 60), 1.0}, b[2] = {1.0, 1.0}, c[2] = {1.0 + std::ldexp(1.0, -52), 1.0};
  EXPECT_EQ(exact_predicates::Orient2D(a, b, c), 0.0);
  const double c2[2] = {1.0 + std::ldexp(1.0, -52), 1.0 + std::ldexp(1.0, -52)};
  // By hand the determinant is (1 - 2^60) * 2^-52, which is negative; 1 - 2^60 needs 60 bits and
  // would round to -2^60 as a double.
  EXPECT_EQ(Sign(exact_predicates::Orient2D(a, b, c2)), exact_sign::Orient(a, b, c2));
}

}  // namespace
