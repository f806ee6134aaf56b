/*
 * Tests 4 x 4 matrix, vector and line routines by their effect on points and by comparison with
 * known results. Matrices are arrays of 16 doubles stored column by column, with the translation
 * in elements 12 to 14. The routines change their first argument in place, so the tests copy a
 * matrix first when they still need the old value. Apply, Determinant3 and the Expect helpers do
 * their own arithmetic, which keeps the checks independent of the code under test.
 */
#include "util/MatrixRoutines.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using Matrix = std::array<double, 16>;

Matrix Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Treats the point as having w = 1 and ignores the bottom row, so it suits only matrices without a
// projective part.
std::array<double, 3> Apply(const Matrix& m, double x, double y, double z) {
  return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
          m[2] * x + m[6] * y + m[10] * z + m[14]};
}

// Covers the upper-left 3 x 3 part: a rotation gives +1, a reflection -1.
double Determinant3(const Matrix& m) {
  return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
         m[8] * (m[1] * m[6] - m[5] * m[2]);
}

void ExpectNear(const Matrix& a, const Matrix& b, double tol) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tol) << "element " << i;
}

void ExpectPoint(const std::array<double, 3>& p, double x, double y, double z) {
  EXPECT_NEAR(p[0], x, 1e-12);
  EXPECT_NEAR(p[1], y, 1e-12);
  EXPECT_NEAR(p[2], z, 1e-12);
}

TEST(MatrixRoutines, MultiplyTranslateRotate) {
  Matrix m = {2, 1, 0, 0, 0, 1, 3, 0, 1, 0, 1, 0, 4, 5, 6, 1};
  Matrix squared = m;
  Matrix copy = m;
  // Both arguments are the same array, so a product written while its inputs are still being read
  // would differ from the one with separate operands.
  Matrix4Multiply(squared.data(), squared.data());
  Matrix4Multiply(copy.data(), m.data());
  ExpectNear(squared, copy, 0);
  Matrix id = Identity();
  Matrix4Multiply(copy.data(), id.data());
  ExpectNear(copy, squared, 0);

  Matrix t = Identity();
  Matrix4Translate(t.data(), 1, 0, 0);
  // New transforms are multiplied on the right and so act on a point first: (1, 0, 0) turns to (0,
  // 1, 0) and then moves to (1, 1, 0). The opposite order would give (0, 2, 0).
  Matrix4RotateZ(t.data(), M_PI / 2);
  ExpectPoint(Apply(t, 0, 0, 0), 1, 0, 0);
  ExpectPoint(Apply(t, 1, 0, 0), 1, 1, 0);

  Matrix rz;
  Matrix4SetRotationZ(rz.data(), 0.3);
  EXPECT_DOUBLE_EQ(rz[0], std::cos(0.3));
  EXPECT_DOUBLE_EQ(rz[1], std::sin(0.3));
  EXPECT_DOUBLE_EQ(rz[4], -std::sin(0.3));
  EXPECT_EQ(rz[10], 1.0);
  EXPECT_EQ(rz[15], 1.0);
  EXPECT_EQ(rz[12], 0.0);
}

TEST(MatrixRoutines, RotationBetweenVectorsIsAlwaysAProperRotation) {
  struct Case {
    std::array<double, 3> a, b;
  };
  // Opposite vectors are the hard cases: their cross product is zero and yields no axis, so
  // another perpendicular one has to be chosen. Other pairs differ in length, which must not
  // affect the rotation.
  const std::vector<Case> cases = {
      {{1, 0, 0}, {0, 1, 0}},  {{1, 0, 0}, {1, 0, 0}},    {{0, 0, 2}, {0, 0, 5}},
      {{1, 0, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, 0, -1}},   {{1, 2, 3}, {-1, -2, -3}},
      {{0, 1, 0}, {0, -3, 0}}, {{1, 1, 0}, {-1, -1, 1e-9}}, {{0.2, -0.5, 0.9}, {0.7, 0.1, -0.3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a[0] << "," << c.a[1] << "," << c.a[2] << " -> " << c.b[0] << ","
                                    << c.b[1] << "," << c.b[2]);
    Matrix r;
    RotationBetweenVectors(r.data(), c.a.data(), c.b.data());
    EXPECT_NEAR(Determinant3(r), 1.0, 1e-9);  // never a reflection
    double la = std::sqrt(c.a[0] * c.a[0] + c.a[1] * c.a[1] + c.a[2] * c.a[2]);
    double lb = std::sqrt(c.b[0] * c.b[0] + c.b[1] * c.b[1] + c.b[2] * c.b[2]);
    // A rotation keeps lengths, so both vectors are scaled to length 1 before they are compared.
    auto ra = Apply(r, c.a[0] / la, c.a[1] / la, c.a[2] / la);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(ra[i], c.b[i] / lb, 1e-7);
    EXPECT_EQ(r[15], 1.0);
    EXPECT_EQ(r[12], 0.0);
  }
  Matrix r;
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  // Many rotations take x to y; this pins the one about their common perpendicular, a quarter turn
  // about z.
  RotationBetweenVectors(r.data(), x, y);
  Matrix expected;
  Matrix4SetRotationZ(expected.data(), M_PI / 2);
  ExpectNear(r, expected, 1e-12);

  Matrix m = Identity();
  Matrix4Translate(m.data(), 0, 0, 2);
  Matrix4RotateToVector(m.data(), x, y);
  ExpectPoint(Apply(m, 1, 0, 0), 0, 1, 2);
}

TEST(MatrixRoutines, InvertRigidAndSingular) {
  Matrix m = Identity();
  Matrix4Translate(m.data(), 3, -2, 7);
  Matrix4RotateZ(m.data(), 0.7);
  const double a[3] = {1, 2, 3}, b[3] = {-2, 0.5, 1};
  Matrix4RotateToVector(m.data(), a, b);
  Matrix inv = m;
  Matrix4Invert(inv.data());
  Matrix product = m;
  // The inverse was made in a copy, so m times its inverse can be formed here and must give the
  // identity.
  Matrix4Multiply(product.data(), inv.data());
  ExpectNear(product, Identity(), 1e-12);

  // Singular inputs become the identity, without dividing by zero.
  const std::vector<Matrix> singular = {
      {1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0, 0, 7, 8, 0, 0},  // a zero row
      {0, 0, 0, 0, 1, 2, 3, 1, 4, 5, 6, 1, 7, 8, 9, 1},  // zero first column: zero pivot in column 0
      {1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 1, 0, 1, 0},  // two proportional columns
      {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1},  // last pivot exactly 0
  };
  for (size_t i = 0; i < singular.size(); ++i) {
    SCOPED_TRACE(i);
    Matrix s = singular[i];
    Matrix4Invert(s.data());
    for (double v : s) EXPECT_TRUE(std::isfinite(v));
    // The tolerance of 0 demands the exact identity, not the remains of a half-finished
    // elimination.
    ExpectNear(s, Identity(), 0);
  }
  Matrix copy;
  Matrix4Copy(copy.data(), m.data());
  ExpectNear(copy, m, 0);
  Matrix4Assign(copy.data(), inv.data());
  ExpectNear(copy, inv, 0);
}

TEST(MatrixRoutines, VectorsAndLines) {
  double zero[3] = {0, 0, 0};
  // A zero vector has no direction: it returns length 0 and stays unchanged instead of being
  // divided by zero.
  EXPECT_EQ(NormalizeVector(zero), 0.0);
  EXPECT_EQ(zero[0], 0.0);
  double v[3] = {3, 4, 0};
  EXPECT_DOUBLE_EQ(NormalizeVector(v), 5.0);
  EXPECT_DOUBLE_EQ(v[0], 0.6);
  EXPECT_DOUBLE_EQ(v[1], 0.8);

  EXPECT_TRUE(IsFiniteValue(1.0));
  EXPECT_FALSE(IsFiniteValue(NAN));
  EXPECT_FALSE(IsFiniteValue(-INFINITY));

  const double a0[3] = {0, 0, 0}, a1[3] = {2, 0, 0};
  const double b0[3] = {1, -1, 1}, b1[3] = {1, 1, 1};
  double s = -1, t = -1;
  // The lines pass closest at (1, 0, 0) and (1, 0, 1). The parameters are fractions of the way
  // from first to second point, so 0 + 0.5 * 2 = 1 gives s = 0.5.
  ASSERT_TRUE(ClosestPointsOfLines(a0, a1, b0, b1, s, t));
  EXPECT_NEAR(s, 0.5, 1e-12);
  EXPECT_NEAR(t, 0.5, 1e-12);
  const double c0[3] = {0, 1, 0}, c1[3] = {4, 1, 0};
  // Parallel lines have no single closest pair. Both parameters still hold 0.5 from the call
  // above, so the zeros below are written by the failing call.
  EXPECT_FALSE(ClosestPointsOfLines(a0, a1, c0, c1, s, t));
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(t, 0.0);
}

}  // namespace
