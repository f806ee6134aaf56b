#pragma once
// Reference signs of the orientation and in-circle determinants of double
// coordinates, in big-integer arithmetic (each coordinate is an integer times
// a power of two, all scaled to the smallest power that occurs; 1024 bits
// hold the products while the coordinates of one test span less than about
// 2^200). A long double evaluation with a generous error margin decides the
// clear cases.
#include <boost/multiprecision/cpp_int.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace exact_sign {

// Fixed width (no allocation); an overflow throws instead of wrapping.
using cpp_int = boost::multiprecision::checked_int1024_t;

inline int LowExponent(double x) {
  if (x == 0.0) return INT_MAX;
  int e = 0;
  std::frexp(x, &e);
  return e - 53;
}

inline cpp_int Scaled(double x, int low) {
  if (x == 0.0) return 0;
  int e = 0;
  const double f = std::frexp(x, &e);
  cpp_int m = static_cast<int64_t>(std::ldexp(std::fabs(f), 53));
  m <<= (e - 53 - low);
  return f < 0 ? cpp_int(-m) : m;
}

inline int Low(std::initializer_list<double> values) {
  int low = INT_MAX;
  for (double v : values) low = std::min(low, LowExponent(v));
  return low == INT_MAX ? 0 : low;
}

template <class T>
int SignOf(const T& v) {
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Sign of (b - a) x (c - a): 1 counter-clockwise, -1 clockwise, 0 collinear.
inline int Orient(const double a[2], const double b[2], const double c[2]) {
  using L = long double;
  const L l = (L(b[0]) - a[0]) * (L(c[1]) - a[1]), r = (L(b[1]) - a[1]) * (L(c[0]) - a[0]);
  if (std::fabs(l - r) > 1e-15L * (std::fabs(l) + std::fabs(r))) return SignOf(l - r);
  const int low = Low({a[0], a[1], b[0], b[1], c[0], c[1]});
  const cpp_int ax = Scaled(a[0], low), ay = Scaled(a[1], low);
  return SignOf((Scaled(b[0], low) - ax) * (Scaled(c[1], low) - ay) -
                (Scaled(b[1], low) - ay) * (Scaled(c[0], low) - ax));
}

// 1 when d lies inside the circle through a, b, c (counter-clockwise), -1
// outside, 0 on it.
inline int InCircle(const double a[2], const double b[2], const double c[2], const double d[2]) {
  using L = long double;
  const L adx = L(a[0]) - d[0], ady = L(a[1]) - d[1], bdx = L(b[0]) - d[0], bdy = L(b[1]) - d[1];
  const L cdx = L(c[0]) - d[0], cdy = L(c[1]) - d[1];
  const L al = adx * adx + ady * ady, bl = bdx * bdx + bdy * bdy, cl = cdx * cdx + cdy * cdy;
  const L det = al * (bdx * cdy - cdx * bdy) + bl * (cdx * ady - adx * cdy) + cl * (adx * bdy - bdx * ady);
  const L permanent = al * (std::fabs(bdx * cdy) + std::fabs(cdx * bdy)) +
                      bl * (std::fabs(cdx * ady) + std::fabs(adx * cdy)) +
                      cl * (std::fabs(adx * bdy) + std::fabs(bdx * ady));
  if (std::fabs(det) > 1e-15L * permanent) return SignOf(det);
  const int low = Low({a[0], a[1], b[0], b[1], c[0], c[1], d[0], d[1]});
  const cpp_int dx = Scaled(d[0], low), dy = Scaled(d[1], low);
  const cpp_int ax = Scaled(a[0], low) - dx, ay = Scaled(a[1], low) - dy;
  const cpp_int bx = Scaled(b[0], low) - dx, by = Scaled(b[1], low) - dy;
  const cpp_int cx = Scaled(c[0], low) - dx, cy = Scaled(c[1], low) - dy;
  return SignOf((ax * ax + ay * ay) * (bx * cy - cx * by) + (bx * bx + by * by) * (cx * ay - ax * cy) +
                (cx * cx + cy * cy) * (ax * by - bx * ay));
}

}  // namespace exact_sign
