/*
 * Holds the value range of each section type and turns the chosen type and side into an OpenGL
 * clip plane. Types 0 to 2 each have their own pair of planes, while 4 to 7 share plane 0. The
 * range of type 4 is derived from ranges 0 to 2 and the plane, so it must be updated after they
 * change.
 */
#include "ViewSectionSetting.h"

#include <cfloat>
#include <cmath>

ViewSectionSetting::ViewSectionSetting() {
  for (int type = 5; type <= 7; ++type) {
    SectionRange& r = Ranges[type];
    r.Minimum = -90.0;
    r.Maximum = 90.0;
    r.Step = 180.0 / StepCount;
    r.Position = r.Step * StepCount * 0.5 + r.Minimum;
  }
  SelectClipPlane();
}

SectionRange& ViewSectionSetting::GetSectionRange(int type) {
  // An unknown type falls back to entry 0, so writing through the result then changes range 0.
  return Ranges[type >= 1 && type < kRangeCount ? type : 0];
}

const SectionRange& ViewSectionSetting::GetSectionRange(int type) const {
  return Ranges[type >= 1 && type < kRangeCount ? type : 0];
}

void ViewSectionSetting::SelectClipPlane() {
  // Type 3 matches neither branch and keeps the previous plane and flag.
  if (SectionType >= 0 && SectionType <= 2) {
    // Planes 1, 3 and 5 keep the values up to the position, 0, 2 and 4 those from it on.
    if (Side == 0) ClipPlaneId = GL_CLIP_PLANE1 + 2 * SectionType;
    if (Side == 1) ClipPlaneId = GL_CLIP_PLANE0 + 2 * SectionType;
    AxisPlaneFlg = true;
  } else if (SectionType >= 4 && SectionType <= 7) {
    if (Side == 0 || Side == 1) ClipPlaneId = GL_CLIP_PLANE0;
    AxisPlaneFlg = false;
  }
}

int ViewSectionSetting::GetStepIndex() const {
  const SectionRange& r = GetSectionRange(SectionType);
  double a = r.Position, lo = r.Minimum, hi = r.Maximum;
  if (r.LogFlg) {
    // A position of zero or below has no finite logarithm and gives step 0.
    a = std::log10(r.Position);
    if (!std::isfinite(a)) return 0;
    lo = r.LogMinimum;
    hi = r.LogMaximum;
  }
  const double index = std::ceil((a - lo) / (hi - lo) * StepCount);
  // Negated so that an empty range (not a number) gives step 0.
  if (!(index > 0.0)) return 0;
  return index >= MaxStepIndex ? MaxStepIndex : static_cast<int>(index);
}

void ViewSectionSetting::UpdateThreePointRange() {
  SectionRange& r = Ranges[4];
  // Reset first, so a plane that can't be built leaves a default range.
  r = SectionRange();
  SectionPlane& plane = Record.Plane;
  if (!plane.ValidFlg && !plane.UpdateFromPoints()) return;
  double lo = DBL_MAX, hi = -DBL_MAX;
  // Each bit of corner picks one axis's end: 5 (binary 101) takes the maxima of axes 0 and 2.
  for (int corner = 0; corner < 8; ++corner) {
    double p[3];
    for (int axis = 0; axis < 3; ++axis)
      p[axis] = (corner >> axis) & 1 ? Ranges[axis].Maximum : Ranges[axis].Minimum;
    const double d = plane.Distance(p);
    if (d < lo) lo = d;
    if (d > hi) hi = d;
  }
  const double count = UsableStepCount();
  r.Minimum = lo;
  r.Maximum = hi;
  r.Step = (hi - lo) / count;
  r.Position = r.Step * count * 0.5 + lo;
}
