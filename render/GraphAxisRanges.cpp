/*
 * Turns data bounds into axis ranges and steps, then sets up everything a graph derives from its
 * three axes. The reset and extend functions work on one axis at a time: two rebuild the scale
 * range and steps from the data range, two touch only the data range and its flags.
 * SetupAxisRanges runs later on all three axes in a fixed order: logarithmic flags, steps and
 * widths, shared width, mappings, section ranges, matrix. Each stage reads what the one before it
 * wrote into the axes.
 */
#include "GraphAxisRanges.h"

#include <cfloat>
#include <cmath>

#include "LogAxisValue.h"

namespace {

// Data range := [a, b]. An end that is not finite stands for no data: it
// takes the other end, or 0.
void AssignDataRange(ScaleSetting& axis, double a, double b) {
  // Both flags are taken before any replacement, so two ends that are not finite both become 0,
  // while NaN and 5 become 5 and 5.
  const bool fa = std::isfinite(a), fb = std::isfinite(b);
  if (!fa) a = fb ? b : 0.0;
  if (!fb) b = fa ? a : 0.0;
  axis.DataMin = ScaleSetting::UsableEnd(a);
  axis.DataMax = ScaleSetting::UsableEnd(b);
}

// The negated comparison makes a NaN width and a reversed range degenerate too, not just equal
// ends.
bool IsDegenerate(const ScaleSetting& axis) { return !(axis.DataMax - axis.DataMin >= DBL_MIN); }

void Widen(ScaleSetting& axis, double a, double b) {
  // Ends that are not finite (NaN included) leave the range as it was.
  if (std::isfinite(a) && a < axis.DataMin) axis.DataMin = ScaleSetting::UsableEnd(a);
  if (std::isfinite(b) && b > axis.DataMax) axis.DataMax = ScaleSetting::UsableEnd(b);
}

void ResetFromDataRange(ScaleSetting& axis) {
  // Both ends need a finite logarithm. LogScaleFlg is only ever cleared here, so an axis that lost
  // it stays linear when later data would allow it again.
  axis.LogAllowedFlg = IsFiniteLog(axis.DataMin) && IsFiniteLog(axis.DataMax);
  if (!axis.LogAllowedFlg) axis.LogScaleFlg = false;
  axis.ScaleMin = axis.DataMin;
  axis.ScaleMax = axis.DataMax;
  axis.ScaleMinText.clear();
  axis.ScaleMaxText.clear();
  axis.ScaleStepText.clear();
  axis.ScaleSubStepText.clear();
  if (IsDegenerate(axis)) {
    axis.DegenerateRangeFlg = true;
    axis.LogAllowedFlg = false;
    axis.LogScaleFlg = false;
    // No step can be derived from a range without width, so steps and counts become 0 and the
    // divisions below are not reached.
    axis.ScaleStep = axis.ScaleSubStep = axis.ScaleCountStep = axis.ScaleCountSubStep = 0.0;
    return;
  }
  axis.DegenerateRangeFlg = false;
  double n = axis.DefaultCountStep, m = axis.DefaultCountSubStep;
  if (axis.LogScaleFlg) {
    n = axis.DefaultLogCountStep;
    m = axis.DefaultLogCountSubStep;
    // On a logarithmic axis the step is a factor, not a difference: 1 to 1000 with n = 3 gives
    // 10^(3 / 3) = 10. A linear axis from 0 to 10 with n = 5 gets the difference 2.
    axis.ScaleStep = std::pow(10.0, (std::log10(axis.ScaleMax) - std::log10(axis.ScaleMin)) / n);
  } else {
    axis.ScaleStep = (axis.ScaleMax - axis.ScaleMin) / n;
  }
  axis.ScaleSubStep = axis.ScaleStep / m;
  axis.ScaleCountStep = n;
  axis.ScaleCountSubStep = m;
}

// Leaves LogScaleFlg, the scale range and the steps alone, so a scale range already set survives
// new data.
void UpdateDataFlags(ScaleSetting& axis) {
  axis.LogAllowedFlg = IsFiniteLog(axis.DataMin) && IsFiniteLog(axis.DataMax);
  axis.DegenerateRangeFlg = IsDegenerate(axis);
  if (axis.DegenerateRangeFlg) axis.LogAllowedFlg = false;
}

// On a logarithmic axis width and centre are in decades: 1 to 100 gives width 2 and centre 1.
void SetWidthAndCentre(ScaleSetting& axis) {
  double lo = axis.ScaleMin, hi = axis.ScaleMax;
  if (axis.LogScaleFlg) {
    lo = std::log10(lo);
    hi = std::log10(hi);
  }
  axis.AxisWidth = hi - lo;
  axis.AxisCentre = (hi + lo) * 0.5;
}

void RecomputeAxes(ScaleSetting axes[3]) {
  for (int i = 0; i < 3; ++i) {
    axes[i].RecomputeSteps();
    SetWidthAndCentre(axes[i]);
  }
}

// Puts the section position halfway along the axis, which is the geometric middle on a logarithmic
// one: 1 to 100 with count 10 gives Step 0.2 and Position 10^(0.2 * 10 * 0.5) = 10.
void SetSectionRange(SectionRange& r, const ScaleSetting& axis, double count) {
  r.Minimum = axis.ScaleMin;
  r.Maximum = axis.ScaleMax;
  r.LogFlg = axis.LogScaleFlg;
  if (r.LogFlg) {
    r.LogMinimum = std::log10(r.Minimum);
    r.LogMaximum = std::log10(r.Maximum);
    r.Step = (r.LogMaximum - r.LogMinimum) / count;
    r.Position = std::pow(10.0, r.Step * count * 0.5 + r.LogMinimum);
  } else {
    r.Step = (r.Maximum - r.Minimum) / count;
    r.Position = r.Step * count * 0.5 + r.Minimum;
    r.LogMinimum = r.LogMaximum = 0.0;
  }
}

// The section type moves off a flat axis to the first axis that is not flat.
int MoveOffFlatAxes(int type, const ScaleSetting axes[3]) {
  // A later test sees the type an earlier one chose, but that axis is not flat, so the type moves
  // at most once. With all three axes flat it stays as it was.
  const bool fx = axes[0].FlatAxisFlg, fy = axes[1].FlatAxisFlg, fz = axes[2].FlatAxisFlg;
  if (type == 0 && fx) type = !fy ? 1 : (!fz ? 2 : 0);
  if (type == 1 && fy) type = !fx ? 0 : (!fz ? 2 : 1);
  if (type == 2 && fz) type = !fx ? 0 : (!fy ? 1 : 2);
  return type;
}

}  // namespace

void ResetAxisRange(ScaleSetting& axis, double a, double b) {
  AssignDataRange(axis, a, b);
  ResetFromDataRange(axis);
}

void ExtendAxisRange(ScaleSetting& axis, double a, double b) {
  Widen(axis, a, b);
  ResetFromDataRange(axis);
}

void SetAxisDataRange(ScaleSetting& axis, double a, double b) {
  AssignDataRange(axis, a, b);
  UpdateDataFlags(axis);
}

void ExtendAxisDataRange(ScaleSetting& axis, double a, double b) {
  Widen(axis, a, b);
  UpdateDataFlags(axis);
}

bool SharedScaleDropsLogAxes(const ScaleSetting axes[3], bool sameDataScale) {
  int logCount = 0;
  for (int i = 0; i < 3; ++i) logCount += axes[i].LogScaleFlg ? 1 : 0;
  return sameDataScale && logCount > 0 && logCount < 3;
}

int SetupAxisRanges(ScaleSetting axes[3], bool sameDataScale, ViewSectionSetting& section, double matrix[16]) {
  // Must come before RecomputeAxes, which takes widths in decades for logarithmic axes; decades
  // and linear units could not share one width.
  if (SharedScaleDropsLogAxes(axes, sameDataScale))
    for (int i = 0; i < 3; ++i) axes[i].LogScaleFlg = false;

  RecomputeAxes(axes);
  if (sameDataScale) {
    double widest = axes[0].AxisWidth;
    // fmax passes over a NaN width as long as another axis has a number.
    for (int i = 1; i < 3; ++i) widest = std::fmax(widest, axes[i].AxisWidth);
    for (int i = 0; i < 3; ++i) axes[i].AxisWidth = widest;
  }
  // With no extent on any axis there is nothing to scale by, so each range is opened by 1 on both
  // sides: 5 to 5 becomes 4 to 6. The second RecomputeAxes then replaces the widths, the shared
  // one included.
  if (axes[0].FlatAxisFlg && axes[1].FlatAxisFlg && axes[2].FlatAxisFlg) {
    for (int i = 0; i < 3; ++i) {
      axes[i].ScaleMin -= 1.0;
      axes[i].ScaleMax += 1.0;
    }
    RecomputeAxes(axes);
  }
  // Follows every change to ranges and widths; the section and the matrix below use the finished
  // axes.
  for (int i = 0; i < 3; ++i) axes[i].UpdateAxisMapping();

  // Positions back in the middle of the axes.
  const double count = section.UsableStepCount();
  for (int i = 0; i < 3; ++i) SetSectionRange(section.Ranges[i], axes[i], count);
  section.UpdateThreePointRange();
  const int type = MoveOffFlatAxes(section.SectionType, axes);
  if (type != section.SectionType) {
    section.SectionType = type;
    // The clip plane follows the moved type.
    section.SelectClipPlane();
  }

  // Starts from the identity, whose ones sit at 0, 5, 10 and 15. Column-major order puts the
  // scales at 0, 5 and 10 and the offsets at 12 to 14.
  for (int i = 0; i < 16; ++i) matrix[i] = (i % 5 == 0) ? 1.0 : 0.0;
  for (int i = 0; i < 3; ++i) {
    matrix[5 * i] = axes[i].MapScale;
    matrix[12 + i] = axes[i].MapOffset;
  }

  int flat = 0;
  for (int i = 0; i < 3; ++i) flat += axes[i].FlatAxisFlg ? 1 : 0;
  return flat;
}
