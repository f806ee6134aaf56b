/*
 * Converts placement frames to and from matrices and planes, carries group transforms down to item
 * points and normals, and fits the angles of a dimension arc to its arrows. Matrices act on column
 * vectors, so in a chain of products the rightmost factor is applied first. Group transforms are
 * accumulated from parent to child and written into the geometry itself. The arc code uses the
 * inverse of a frame's matrix to bring model points into frame coordinates.
 */
#include "PlacementFrame.h"

#include <cmath>
#include <cstring>

#include "CGeometry.h"
#include "util/MatrixRoutines.h"
#include "util/VectorProducts.h"

namespace {

// M (p, w) for a column-major 4x4 matrix; the first three components.
void TransformPoint(const double m[16], const double p[3], double w, double out[3]) {
  for (int r = 0; r < 3; ++r) out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r] * w;
}

// The part of v perpendicular to the unit vector u.
void Perpendicular(const double v[3], const double u[3], double out[3]) {
  const double d = Dot(v, u);
  for (int i = 0; i < 3; ++i) out[i] = v[i] - d * u[i];
}

}  // namespace

void PlacementFrame::GetMatrix(double matrix[16]) const {
  double x[3];
  // Taking the axis as an end point less the origin gives it the rounding of coordinates at the
  // origin's magnitude, so it can differ from XAxis in the last bits.
  for (int i = 0; i < 3; ++i) x[i] = (Origin[i] + XAxis[i]) - Origin[i];
  const double unitX[3] = {1.0, 0.0, 0.0}, unitY[3] = {0.0, 1.0, 0.0};
  double r1[16];
  RotationBetweenVectors(r1, unitX, x);

  double ux[3] = {x[0], x[1], x[2]};
  NormalizeVector(ux);
  double turnedY[3], a[3], b[3];
  TransformPoint(r1, unitY, 0.0, turnedY);
  // Both y directions lose their part along x. The second rotation then runs between two vectors
  // perpendicular to x, so its axis is x and the first alignment survives.
  Perpendicular(turnedY, ux, a);
  Perpendicular(YAxis, ux, b);
  double r2[16];
  double na[3] = {a[0], a[1], a[2]}, nb[3] = {b[0], b[1], b[2]};
  // The normalised copies serve only this test; a and b keep their lengths for the other branch.
  // XAxis (1, 0, 0) with YAxis (0, -1, 0) gives na = (0, 1, 0), nb = (0, -1, 0) and a dot product
  // of -1, which lands here.
  if (NormalizeVector(na) != 0.0 && NormalizeVector(nb) != 0.0 && Dot(na, nb) < -0.99999999 &&
      Dot(ux, ux) > 0.0) {
    // Opposite directions: the half turn must be about the x axis, or it
    // would move the x axis off itself.
    Matrix4SetIdentity(r2);
    // This is 2 u u^T - I, the half turn about the unit vector u. For u = (1, 0, 0) it is diag(1,
    // -1, -1), which flips y and z and keeps x.
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) r2[4 * c + r] = 2.0 * ux[r] * ux[c] - (r == c ? 1.0 : 0.0);
  } else {
    RotationBetweenVectors(r2, a, b);
  }

  Matrix4SetIdentity(matrix);
  // The product is T * r2 * r1: align x first, then turn about x until y fits, then move to the
  // origin. Another order would rotate the translation or spoil the x alignment.
  Matrix4Translate(matrix, Origin[0], Origin[1], Origin[2]);
  Matrix4Multiply(matrix, r2);
  Matrix4Multiply(matrix, r1);
}

// The axes are moved as end points and the moved origin is subtracted, which cancels the
// translation. They are not made perpendicular again, so a shear leaves them skewed; GetMatrix
// removes the x part of y when it needs a rigid frame.
void PlacementFrame::Transform(const double matrix[16]) {
  double o[3], px[3], py[3], end[3];
  TransformPoint(matrix, Origin, 1.0, o);
  for (int i = 0; i < 3; ++i) end[i] = Origin[i] + XAxis[i];
  TransformPoint(matrix, end, 1.0, px);
  for (int i = 0; i < 3; ++i) end[i] = Origin[i] + YAxis[i];
  TransformPoint(matrix, end, 1.0, py);
  // The members are overwritten only now because both end points above are built from the old
  // Origin.
  for (int i = 0; i < 3; ++i) {
    Origin[i] = o[i];
    XAxis[i] = px[i] - o[i];
    YAxis[i] = py[i] - o[i];
  }
  NormalizeVector(XAxis);
  NormalizeVector(YAxis);
}

void PlacementFrame::SetFromPlane(double a, double b, double c, double d) {
  double n[3] = {a, b, c};
  NormalizeVector(n);
  const double fa = std::fabs(n[0]), fb = std::fabs(n[1]), fc = std::fabs(n[2]);
  double x[3];
  // The branches put a zero in the smallest component of the normal and swap the other two with
  // one sign changed, so x is perpendicular to n and can't vanish for a nonzero normal. For n =
  // (0, 0, 1) the fa < fc branch gives x = (1, 0, 0), and y below becomes (0, 1, 0).
  if (fb > fa) {
    if (fb < fc) {
      x[0] = 0.0, x[1] = n[2], x[2] = -n[1];
    } else if (fa <= fc) {
      x[0] = 0.0, x[1] = -n[2], x[2] = n[1];
    } else {
      x[0] = n[1], x[1] = -n[0], x[2] = 0.0;
    }
  } else {
    if (fa < fc) {
      x[0] = n[2], x[1] = 0.0, x[2] = -n[0];
    } else if (fb >= fc) {
      x[0] = -n[1], x[1] = n[0], x[2] = 0.0;
    } else {
      x[0] = -n[2], x[1] = 0.0, x[2] = n[0];
    }
  }
  NormalizeVector(x);
  for (int i = 0; i < 3; ++i) XAxis[i] = x[i];
  // y = n x x, so x x y gives back n. Both factors are unit and perpendicular, so y needs no
  // normalising.
  YAxis[0] = n[1] * x[2] - n[2] * x[1];
  YAxis[1] = n[2] * x[0] - n[0] * x[2];
  YAxis[2] = n[0] * x[1] - n[1] * x[0];
  Origin[0] = -d * a;
  Origin[1] = -d * b;
  Origin[2] = -d * c;
}

// ---- Group transforms

void GeometryList::ApplyGroupTransforms() {
  double identity[16];
  Matrix4SetIdentity(identity);
  ApplyGroupTransforms(identity);
}

// Points and normals are overwritten in place, so a second run would move them again. Entities
// that are not groups are skipped at each level.
void GeometryList::ApplyGroupTransforms(const double parent[16]) {
  for (CGeometry* entity : *this) {
    if (entity->Type != GeometryGroup) continue;
    auto* group = static_cast<CGeometry_Group*>(entity);
    double w[16];
    Matrix4Copy(w, parent);
    Matrix4Multiply(w, group->LocalTransform);
    Matrix4Copy(group->WorldTransform, w);
    const double zero[3] = {0.0, 0.0, 0.0};
    double o[3];
    // The image of the zero point is the translation of w; subtracting it from a transformed
    // normal leaves only the linear part.
    TransformPoint(w, zero, 1.0, o);

    for (CGeometry* item : group->Items) {
      ModelData& m = item->Model;
      const int32_t count = m.PointCount();
      for (int32_t i = 0; i < count; ++i) {
        double* p = &m.Points.Points[static_cast<size_t>(i) * 3];
        double q[3];
        TransformPoint(w, p, 1.0, q);
        p[0] = q[0], p[1] = q[1], p[2] = q[2];
      }
      for (int32_t i = 0; i < m.PointNormals.Count(); ++i) {
        double n[3], q[3];
        if (!m.PointNormals.Get(i, n)) continue;
        TransformPoint(w, n, 1.0, q);
        for (int k = 0; k < 3; ++k) q[k] -= o[k];
        NormalizeVector(q);
        m.PointNormals.Set(i, q);
      }
    }
    group->Children.ApplyGroupTransforms(w);
  }
}

int32_t GeometryList::CountGroupItems() const {
  int64_t total = 0;
  for (const CGeometry* entity : *this) {
    if (entity->Type != GeometryGroup) continue;
    const auto* group = static_cast<const CGeometry_Group*>(entity);
    total += group->Items.Count();
    total += group->Children.CountGroupItems();
  }
  // The sum is kept in 64 bits and capped here, so a huge tree reports INT32_MAX instead of
  // wrapping to a negative count.
  return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

// ---- Dimension arcs

void CGeometry_DimensionCircle::FitArcToArrows() {
  double l[16];
  Frame.GetMatrix(l);
  Matrix4Invert(l);
  const double twoPi = 2.0 * 3.141592653589793;
  const int32_t count = Arrows.Count < 0 ? 0 : (Arrows.Count > 2 ? 2 : Arrows.Count);
  for (int32_t k = 0; k < count; ++k) {
    double q[3];
    TransformPoint(l, Arrows.Points[k], 1.0, q);
    double a = std::atan2(q[1], q[0]);
    // atan2 returns -pi to pi, while the angles stored here start from 0. An arrow at local (0,
    // -2) gives -1.571 and is stored as 4.712.
    if (a < 0.0) a += twoPi;
    const double sx = q[0] - Radius * std::cos(StartAngle), sy = q[1] - Radius * std::sin(StartAngle);
    const double ex = q[0] - Radius * std::cos(EndAngle), ey = q[1] - Radius * std::sin(EndAngle);
    const double ds = sx * sx + sy * sy, de = ex * ex + ey * ey;
    // The nearer arc end moves to the arrow, and a tie moves the end angle. The second arrow is
    // compared with the angles as the first one left them.
    if (de > ds)
      StartAngle = a;
    else
      EndAngle = a;
  }
}
