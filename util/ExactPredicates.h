#pragma once
// Orientation and in-circle tests of double coordinates whose sign is always
// exact: a floating-point evaluation with a bound on its rounding error, and
// an evaluation in exact expansion arithmetic when the bound cannot decide.
// Exact as long as no product of coordinate differences underflows or
// overflows (magnitudes between about 2^-200 and 2^200 are safe).
#include <cmath>

namespace exact_predicates {

// Exact fallbacks, the same sign as the exact determinant.
double Orient2DExact(const double a[2], const double b[2], const double c[2]);
double InCircleExact(const double a[2], const double b[2], const double c[2], const double d[2]);

// Positive when a, b, c run counter-clockwise (x right, y up), negative when
// clockwise, zero when collinear: the sign of (b - a) x (c - a).
inline double Orient2D(const double a[2], const double b[2], const double c[2]) {
  constexpr double kEpsilon = 1.1102230246251565e-16;  // 2^-53
  constexpr double kBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
  const double left = (a[0] - c[0]) * (b[1] - c[1]);
  const double right = (a[1] - c[1]) * (b[0] - c[0]);
  const double det = left - right;
  double sum;
  if (left > 0.0) {
    if (right <= 0.0) return det;
    sum = left + right;
  } else if (left < 0.0) {
    if (right >= 0.0) return det;
    sum = -left - right;
  } else {
    return det;
  }
  const double bound = kBound * sum;
  if (det >= bound || -det >= bound) return det;
  return Orient2DExact(a, b, c);
}

// Positive when d lies inside the circle through a, b, c (taken counter-
// clockwise), negative outside, zero on it.
inline double InCircle(const double a[2], const double b[2], const double c[2], const double d[2]) {
  constexpr double kEpsilon = 1.1102230246251565e-16;
  constexpr double kBound = (10.0 + 96.0 * kEpsilon) * kEpsilon;
  const double adx = a[0] - d[0], ady = a[1] - d[1];
  const double bdx = b[0] - d[0], bdy = b[1] - d[1];
  const double cdx = c[0] - d[0], cdy = c[1] - d[1];
  const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
  const double cdxady = cdx * ady, adxcdy = adx * cdy;
  const double adxbdy = adx * bdy, bdxady = bdx * ady;
  const double alift = adx * adx + ady * ady;
  const double blift = bdx * bdx + bdy * bdy;
  const double clift = cdx * cdx + cdy * cdy;
  const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
  const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                           (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                           (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
  const double bound = kBound * permanent;
  if (det > bound || -det > bound) return det;
  return InCircleExact(a, b, c, d);
}

}  // namespace exact_predicates
