/*
 * Works out clip plane equations in graph space from the axis mapping and the view section,
 * without calling OpenGL. Six plane slots are shared: slots 2i and 2i + 1 belong to axis i, and an
 * active section takes over one box slot or displaces all of them. The mask used for enabling is
 * also the base of the list to disable, so both must be computed from the same section state.
 */
#include "GraphClipPlanes.h"

#include <cmath>

#include "util/MatrixRoutines.h"

namespace {

constexpr double kBoxMargin = 0.001;
constexpr double kSectionMargin = 1e-6;

// Which box planes a drawing pass uses, by the view section's state.
void BoxPlaneMask(const GraphSpaceMapping& mapping, const ViewSectionSetting& section, bool used[6]) {
  // Plane i belongs to axis i / 2, so planes 2 and 3 drop out when Y is flat.
  for (int i = 0; i < 6; ++i) used[i] = !mapping.IsFlat(i / 2);
  if (!section.OnFlg) return;
  if (section.AxisPlaneFlg) {
    // An axis-parallel section uses the slot of a box plane; defining both would let one equation
    // overwrite the other.
    const int taken = section.ClipPlaneId - GL_CLIP_PLANE0;
    if (taken >= 0 && taken < 6) used[taken] = false;
  } else if (section.CustomPlaneFlg) {
    for (int i = 0; i < 6; ++i) used[i] = false;
  }
}

void SetEquation(double eq[4], int axis, double sign, double d) {
  eq[0] = eq[1] = eq[2] = 0.0;
  eq[axis] = sign;
  eq[3] = d;
}

}  // namespace

void ComputeBoxClipPlanes(const GraphSpaceMapping& mapping, const ViewSectionSetting& section, ClipPlaneSet& planes) {
  BoxPlaneMask(mapping, section, planes.Used);
  for (int axis = 0; axis < 3; ++axis) {
    const GraphSpaceMapping::Axis& a = mapping.GetAxis(axis);
    const double lo = mapping.MapValue(axis, a.Min), hi = mapping.MapValue(axis, a.Max);
    // A negative axis scale maps Min above Max, so the ends are sorted first.
    const double h = std::fmax(lo, hi), l = std::fmin(lo, hi);
    SetEquation(planes.Equation[2 * axis], axis, 1.0, h + kBoxMargin);
    SetEquation(planes.Equation[2 * axis + 1], axis, -1.0, kBoxMargin - l);
  }
}

void ComputeBoxClipPlanesToDisable(const GraphSpaceMapping& mapping, const ViewSectionSetting& section,
                                   bool disable[6]) {
  BoxPlaneMask(mapping, section, disable);
  // A free section plane sits in slot 0, which the mask leaves out because it clears all six for
  // such a section.
  if (section.OnFlg && !section.AxisPlaneFlg && section.CustomPlaneFlg) disable[0] = true;
}

bool ComputeSectionClipPlane(const GraphSpaceMapping& mapping, const ViewSectionSetting& section, int& plane,
                             double equation[4]) {
  if (!section.OnFlg) return false;
  if (section.AxisPlaneFlg) {
    plane = section.ClipPlaneId - GL_CLIP_PLANE0;
    if (plane < 0 || plane >= 6) return false;
    const int axis = plane / 2;
    if (mapping.IsFlat(axis)) return false;
    const double g = mapping.MapValue(axis, section.Ranges[axis].Position);
    // An even plane keeps what lies above the section and an odd one what lies below. With g = 0.5
    // they keep coordinates from 0.499999 up and up to 0.500001, so geometry lying exactly in the
    // section stays visible.
    if (plane % 2 == 0)
      SetEquation(equation, axis, 1.0, kSectionMargin - g);
    else
      SetEquation(equation, axis, -1.0, g + kSectionMargin);
    // A logarithmic axis gives no finite g for a position of 0 or less.
    return std::isfinite(g);
  }
  if (!section.CustomPlaneFlg) return false;
  double inverse[16];
  Matrix4Copy(inverse, section.ClipMatrix);
  Matrix4Invert(inverse);
  const double p0[3] = {inverse[12], inverse[13], inverse[14]};
  double n[3] = {inverse[8], inverse[9], inverse[10]};  // image of (0, 0, 1) less p0
  NormalizeVector(n);
  // A plane normal goes into graph space by the inverse of the axis scales;
  // the cofactors, signed by the determinant, give that direction without a
  // division.
  const double sx = mapping.GetAxis(0).Scale, sy = mapping.GetAxis(1).Scale, sz = mapping.GetAxis(2).Scale;
  // With scales 2, 1, 1 the normal (1, 1, 0) turns into (1, 2, 0) before normalising. Without the
  // sign, an odd number of negative scales would flip the kept side.
  const double sign = sx * sy * sz < 0 ? -1.0 : 1.0;
  n[0] *= sign * sy * sz;
  n[1] *= sign * sx * sz;
  n[2] *= sign * sx * sy;
  NormalizeVector(n);
  double g[3];
  // The result is ignored on purpose: the plane's base point may lie outside the axis box.
  mapping.Map(p0, g);
  // Reversing the normal before d is computed swaps the kept half while the plane stays in place.
  if (section.Side == 0)
    for (double& c : n) c = -c;
  plane = 0;
  equation[0] = n[0];
  equation[1] = n[1];
  equation[2] = n[2];
  equation[3] = kSectionMargin - (n[0] * g[0] + n[1] * g[1] + n[2] * g[2]);
  // Catches a base point without a logarithm and a normal that could not be computed.
  for (int i = 0; i < 4; ++i)
    if (!std::isfinite(equation[i])) return false;
  return true;
}
