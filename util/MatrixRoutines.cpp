/*
 * Builds, multiplies and inverts column-major matrices and solves small vector problems, keeping
 * no state between calls. Translations and rotations are built in a temporary matrix and passed to
 * Matrix4Multiply, which puts them on the right, so the latest one acts first. Degenerate input
 * ends in a defined fallback, such as the identity or a false return, instead of a division by
 * zero.
 */
#include "MatrixRoutines.h"

#include <cmath>
#include <cstring>
#include <utility>

#include <Eigen/Dense>

#include "VectorProducts.h"

namespace {

// Rotation by angle about the unit axis n (Rodrigues) into the 3x3 part of r.
void SetAxisRotation(double r[16], const double n[3], double angle) {
  const double c = std::cos(angle), s = std::sin(angle), k = 1.0 - c;
  const double x = n[0], y = n[1], z = n[2];
  Matrix4SetIdentity(r);
  r[0] = c + x * x * k;      // R00
  r[4] = x * y * k - z * s;  // R01
  r[8] = x * z * k + y * s;  // R02
  r[1] = x * y * k + z * s;  // R10
  r[5] = c + y * y * k;      // R11
  r[9] = y * z * k - x * s;  // R12
  r[2] = x * z * k - y * s;  // R20
  r[6] = y * z * k + x * s;  // R21
  r[10] = c + z * z * k;     // R22
}

}  // namespace

double NormalizeVector(double v[3]) {
  double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length != 0.0) {
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
  }
  return length;
}

bool IsFiniteValue(double value) { return std::isfinite(value); }

bool ClosestPointsOfLines(const double a0[3], const double a1[3], const double b0[3], const double b1[3], double& s,
                          double& t) {
  s = t = 0.0;
  double u[3], v[3], w[3];
  for (int i = 0; i < 3; ++i) {
    u[i] = a1[i] - a0[i];
    v[i] = b1[i] - b0[i];
    w[i] = b0[i] - a0[i];
  }
  const double uu = Dot(u, u), uv = Dot(u, v), vv = Dot(v, v);
  // The line joining the closest points is perpendicular to both directions, which gives these two
  // equations. With u = (1,0,0), v = (0,1,0), w = (2,3,1) they yield s = 2, t = -3.
  Eigen::Matrix2d a;
  a << uu, -uv, -uv, vv;
  Eigen::Vector2d rhs(Dot(w, u), -Dot(w, v));
  try {
    Eigen::Vector2d x = a.partialPivLu().solve(rhs);
    // The solver does not report a singular system, so the result is tested before s and t, preset
    // to 0, are written.
    if (!IsFiniteValue(x[0]) || !IsFiniteValue(x[1])) return false;
    s = x[0];
    t = x[1];
    return true;
  } catch (...) {
    return false;
  }
}

void Matrix4SetIdentity(double m[16]) {
  std::memset(m, 0, 16 * sizeof(double));
  m[0] = m[5] = m[10] = m[15] = 1.0;
}

void Matrix4Multiply(double m[16], const double b[16]) {
  // Every sum needs old entries of m, so the product is built aside; b may therefore be m itself.
  double c[16];
  for (int r = 0; r < 4; ++r)
    for (int j = 0; j < 4; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += m[4 * k + r] * b[4 * j + k];
      c[4 * j + r] = sum;
    }
  std::memcpy(m, c, sizeof c);
}

void Matrix4Translate(double m[16], double x, double y, double z) {
  double t[16];
  Matrix4SetIdentity(t);
  t[12] = x;
  t[13] = y;
  t[14] = z;
  Matrix4Multiply(m, t);
}

void Matrix4RotateToVector(double m[16], const double a[3], const double b[3]) {
  double r[16];
  RotationBetweenVectors(r, a, b);
  Matrix4Multiply(m, r);
}

void Matrix4SetRotationZ(double m[16], double angle) {
  std::memset(m, 0, 16 * sizeof(double));
  // A quarter turn has c = 0 and s = 1, so column 0 becomes (0, 1, 0): x turns to y.
  const double c = std::cos(angle), s = std::sin(angle);
  m[0] = c;
  m[1] = s;
  m[4] = -s;
  m[5] = c;
  m[10] = m[15] = 1.0;
}

void Matrix4RotateZ(double m[16], double angle) {
  double r[16];
  Matrix4SetRotationZ(r, angle);
  Matrix4Multiply(m, r);
}

void RotationBetweenVectors(double r[16], const double a[3], const double b[3]) {
  double na[3] = {a[0], a[1], a[2]};
  double nb[3] = {b[0], b[1], b[2]};
  if (NormalizeVector(na) == 0.0 || NormalizeVector(nb) == 0.0) {
    Matrix4SetIdentity(r);
    return;
  }
  double n[3];
  Cross(na, nb, n);
  NormalizeVector(n);
  const double d = Dot(na, nb);
  // Directions within about 1.4e-4 rad count as equal. There n is mostly rounding noise, and acos
  // must not see a d above 1.
  if (d > 0.99999999) {
    Matrix4SetIdentity(r);
    return;
  }
  if (d < -0.99999999) {
    // Half turn about an axis perpendicular to a: a proper rotation, never a
    // reflection. The axis comes from the coordinate axis least along a.
    int least = 0;
    // The smallest component is at most 0.58, so the cross product cannot vanish. For na = (0, 0,
    // 1) the tie keeps x and the axis lies along y.
    for (int i = 1; i < 3; ++i)
      if (std::fabs(na[i]) < std::fabs(na[least])) least = i;
    double e[3] = {0.0, 0.0, 0.0};
    e[least] = 1.0;
    Cross(na, e, n);
    NormalizeVector(n);
    SetAxisRotation(r, n, M_PI);
    return;
  }
  const double theta = std::acos(d);
  SetAxisRotation(r, n, theta);
  // Applies r to na and takes the opposite angle if the result is more than about 8 degrees from
  // nb.
  double ra[3];
  for (int i = 0; i < 3; ++i) ra[i] = r[i] * na[0] + r[4 + i] * na[1] + r[8 + i] * na[2];
  if (Dot(ra, nb) < 0.99) SetAxisRotation(r, n, -theta);
}

void Matrix4Copy(double d[16], const double s[16]) { std::memmove(d, s, 16 * sizeof(double)); }

void Matrix4Assign(double d[16], const double s[16]) { Matrix4Copy(d, s); }

void Matrix4Invert(double m[16]) {
  double a[4][8];
  double scale[4];
  for (int r = 0; r < 4; ++r) {
    scale[r] = 0.0;
    for (int c = 0; c < 4; ++c) {
      a[r][c] = m[4 * c + r];
      a[r][4 + c] = (r == c) ? 1.0 : 0.0;
      scale[r] = std::fmax(scale[r], std::fabs(a[r][c]));
    }
    // A zero row means a singular matrix and would also make the pivot ratios divide by zero.
    if (scale[r] == 0.0) {
      Matrix4SetIdentity(m);
      return;
    }
  }
  for (int k = 0; k < 3; ++k) {
    int pivot = k;
    // Pivots are compared relative to their row's largest entry: (1, 1000, 0, 0) scores 0.001, (1,
    // 1, 0, 0) scores 1 and wins.
    double best = std::fabs(a[k][k]) / scale[k];
    for (int r = k + 1; r < 4; ++r) {
      double q = std::fabs(a[r][k]) / scale[r];
      if (q > best) {
        best = q;
        pivot = r;
      }
    }
    if (pivot != k) {
      std::swap(a[pivot], a[k]);
      std::swap(scale[pivot], scale[k]);
    }
    // A zero pivot here means the matrix is singular: no division by zero.
    if (a[k][k] == 0.0) {
      Matrix4SetIdentity(m);
      return;
    }
    for (int r = k + 1; r < 4; ++r) {
      double f = a[r][k] / a[k][k];
      for (int c = 0; c < 8; ++c) a[r][c] -= f * a[k][c];
    }
  }
  // The elimination loop stops before the last pivot, so it is tested here.
  if (a[3][3] == 0.0) {
    Matrix4SetIdentity(m);
    return;
  }
  for (int k = 3; k >= 0; --k) {
    for (int r = 0; r < k; ++r) {
      double f = a[r][k] / a[k][k];
      for (int c = 0; c < 8; ++c) a[r][c] -= f * a[k][c];
    }
    // Saved first, because the division overwrites a[k][k] at c = k.
    double d = a[k][k];
    for (int c = 0; c < 8; ++c) a[k][c] /= d;
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[4 * c + r] = a[r][4 + c];
}
