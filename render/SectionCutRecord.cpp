/*
 * Turns three points into a plane's coordinate frame and copies and counts the results of a
 * section cut. Points are stored first and checked later: SetPoints clears ValidFlg, and
 * UpdateFromPoints sets it again once the points prove to span a plane and Matrix is rebuilt from
 * them. Distance reads that matrix, so it answers for the last points accepted. Assign rebuilds
 * its items through ClearItems and AddItem.
 */
#include "SectionCutRecord.h"

#include <cmath>

#include "cad/PlacementFrame.h"
#include "util/MatrixRoutines.h"

namespace {

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

void SectionPlane::SetPoints(const double p0[3], const double p1[3], const double p2[3]) {
  for (int i = 0; i < 3; ++i) {
    Point0[i] = p0[i];
    Point1[i] = p1[i];
    Point2[i] = p2[i];
  }
  ValidFlg = false;
}

bool SectionPlane::UpdateFromPoints() {
  ValidFlg = false;
  double a[3], b[3], c[3];
  for (int i = 0; i < 3; ++i) {
    a[i] = Point1[i] - Point0[i];
    b[i] = Point2[i] - Point0[i];
    c[i] = Point2[i] - Point1[i];
  }
  const double la = Length(a), lb = Length(b), lc = Length(c);
  // Negated so that NaN coordinates are refused too.
  if (!(la >= kMinPointDistance) || !(lb >= kMinPointDistance) || !(lc >= kMinPointDistance)) return false;
  // Infinite lengths pass the tests above, but dividing by one gives zeros or NaN instead of a
  // direction.
  if (!std::isfinite(la) || !std::isfinite(lb)) return false;
  double u[3], v[3];
  for (int i = 0; i < 3; ++i) {
    u[i] = a[i] / la;
    v[i] = b[i] / lb;
  }
  // Three distinct points on one line fix no plane: the frame would turn on
  // an arbitrary normal (or none).
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  // The cross product of two unit vectors has the sine of their angle as its length, so the limit
  // doesn't depend on how far apart the points are. Edges (2,0,0) and (3,3,0) give 0.707, the sine
  // of 45 degrees.
  if (!(Length(n) >= kMinSine)) return false;
  PlacementFrame frame;
  for (int i = 0; i < 3; ++i) {
    frame.Origin[i] = Point0[i];
    frame.XAxis[i] = u[i];
    frame.YAxis[i] = v[i];
  }
  // Matrix is first written here, so a refused call keeps the previous one and leaves only
  // ValidFlg cleared.
  frame.GetMatrix(Matrix);
  Matrix4Invert(Matrix);
  ValidFlg = true;
  return true;
}

SectionCutItem& SectionCutRecord::AddItem() {
  Items.emplace_back();
  return Items.back();
}

void SectionCutRecord::Assign(const SectionCutRecord& other) {
  // Without this, ClearItems would empty the source before its items are copied.
  if (&other == this) return;
  ClearItems();
  ColorMode = other.ColorMode;
  LineWidth = other.LineWidth;
  for (int i = 0; i < 3; ++i) {
    LineColor[i] = other.LineColor[i];
    CylinderOrigin[i] = other.CylinderOrigin[i];
  }
  SectionType = other.SectionType;
  PositionTextFlg = other.PositionTextFlg;
  LabelTemplate.CopyStyle(other.LabelTemplate);
  Plane = other.Plane;
  for (const SectionCutItem& from : other.Items) {
    SectionCutItem& to = AddItem();
    Matrix4Copy(to.CylinderMatrix, from.CylinderMatrix);
    to.Position = from.Position;
    // Segments refer to their pieces by index into the same item's Pieces, so the two vectors must
    // be copied together.
    to.Segments = from.Segments;
    to.Pieces = from.Pieces;
    to.ValueLabel.CopyStyle(from.ValueLabel);
  }
}

void SectionCutRecord::ClearItems() { Items.clear(); }

size_t SectionCutRecord::CountPieces() const {
  size_t n = 0;
  for (const SectionCutItem& item : Items) n += item.Pieces.size();
  return n;
}
