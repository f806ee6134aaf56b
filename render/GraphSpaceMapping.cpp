/*
 * Converts data coordinates to graph coordinates, with a linear, logarithmic or flat rule per
 * axis, and tells which points lie in the axis box. The constructor copies what it needs from the
 * scale settings, so later changes to them do not reach an existing mapping. Bulk mapping picks a
 * loop compiled for the three axis kinds once per call and runs it over packed x, y, z triples;
 * single points go through the same loop with a count of 1.
 */
#include "GraphSpaceMapping.h"

#include <cfloat>
#include <cmath>

#include "util/WorkerThreads.h"

namespace {

using Axis = GraphSpaceMapping::Axis;
using Kernel = size_t (*)(const Axis*, const double*, double*, size_t, uint8_t*);

template <int Kind>
inline double MapCoordinate(double v, const Axis& a) {
  if constexpr (Kind == GraphSpaceMapping::kFlatAxis) {
    (void)v;
    (void)a;
    // A flat axis ignores the value, so every point lands in one plane.
    return GraphSpaceMapping::kFlatCoordinate;
  } else if constexpr (Kind == GraphSpaceMapping::kLogarithmicAxis) {
    // Zero gives an infinity and a negative value NaN; callers have to expect both.
    return std::log10(v) * a.Scale + a.Offset;
  } else {
    return v * a.Scale + a.Offset;
  }
}

// Counts the ends the value lies beyond (a NaN none), without a branch.
inline int Beyond(double v, const Axis& a) { return static_cast<int>(a.Low > v) + static_cast<int>(v > a.High); }

// One loop per combination of axis kinds, so that the inner loop has no
// branch on them.
template <int KX, int KY, int KZ, bool Flags>
size_t MapKernel(const Axis* axes, const double* in, double* out, size_t count, uint8_t* inside) {
  // Copies, because writes through out could otherwise alias the axes and force a reload for every
  // point.
  const Axis ax = axes[0], ay = axes[1], az = axes[2];
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    // All three are read before anything is written, so in and out may be the same array.
    const double x = in[3 * i], y = in[3 * i + 1], z = in[3 * i + 2];
    // The test uses data values, so a flat axis still rejects points outside its range. A NaN
    // coordinate counts as inside.
    const bool ok = Beyond(x, ax) + Beyond(y, ay) + Beyond(z, az) == 0;
    // Points outside the box are mapped as well; only the flag and the returned count tell them
    // apart.
    out[3 * i] = MapCoordinate<KX>(x, ax);
    out[3 * i + 1] = MapCoordinate<KY>(y, ay);
    out[3 * i + 2] = MapCoordinate<KZ>(z, az);
    if constexpr (Flags) inside[i] = ok ? 1 : 0;
    kept += ok ? 1 : 0;
  }
  return kept;
}

// The variant without flags never touches inside, which may then be null.
template <int KX, int KY, int KZ>
Kernel PickFlags(bool flags) {
  return flags ? &MapKernel<KX, KY, KZ, true> : &MapKernel<KX, KY, KZ, false>;
}

// PickKernel, PickY and PickZ each turn one run-time axis kind into a template argument, making 3
// * 3 * 3 * 2 = 54 kernels. A new kind needs a case in all three and in MapValue, or it is treated
// as linear.
template <int KX, int KY>
Kernel PickZ(int kz, bool flags) {
  switch (kz) {
    case GraphSpaceMapping::kLogarithmicAxis: return PickFlags<KX, KY, GraphSpaceMapping::kLogarithmicAxis>(flags);
    case GraphSpaceMapping::kFlatAxis: return PickFlags<KX, KY, GraphSpaceMapping::kFlatAxis>(flags);
    default: return PickFlags<KX, KY, GraphSpaceMapping::kLinearAxis>(flags);
  }
}

template <int KX>
Kernel PickY(int ky, int kz, bool flags) {
  switch (ky) {
    case GraphSpaceMapping::kLogarithmicAxis: return PickZ<KX, GraphSpaceMapping::kLogarithmicAxis>(kz, flags);
    case GraphSpaceMapping::kFlatAxis: return PickZ<KX, GraphSpaceMapping::kFlatAxis>(kz, flags);
    default: return PickZ<KX, GraphSpaceMapping::kLinearAxis>(kz, flags);
  }
}

Kernel PickKernel(const Axis* axes, bool flags) {
  switch (axes[0].Kind) {
    case GraphSpaceMapping::kLogarithmicAxis:
      return PickY<GraphSpaceMapping::kLogarithmicAxis>(axes[1].Kind, axes[2].Kind, flags);
    case GraphSpaceMapping::kFlatAxis:
      return PickY<GraphSpaceMapping::kFlatAxis>(axes[1].Kind, axes[2].Kind, flags);
    default: return PickY<GraphSpaceMapping::kLinearAxis>(axes[1].Kind, axes[2].Kind, flags);
  }
}

}  // namespace

GraphSpaceMapping::GraphSpaceMapping(const ScaleSetting axes[3]) {
  for (int i = 0; i < 3; ++i) {
    const ScaleSetting& s = axes[i];
    Axis& a = axes_[i];
    // Flat wins over logarithmic when both flags are set.
    a.Kind = s.FlatAxisFlg ? kFlatAxis : (s.LogScaleFlg ? kLogarithmicAxis : kLinearAxis);
    a.Scale = s.MapScale;
    a.Offset = s.MapOffset;
    a.Min = s.ScaleMin;
    a.Max = s.ScaleMax;
    // The slack matters only for ends near 0: 5 - DBL_MIN rounds back to 5, whereas an end of 0
    // admits values down to -DBL_MIN.
    a.Low = s.ScaleMin - DBL_MIN;
    a.High = s.ScaleMax + DBL_MIN;
  }
}

size_t GraphSpaceMapping::Map(const double* in, double* out, size_t count, uint8_t* inside) const {
  return PickKernel(axes_, inside != nullptr)(axes_, in, out, count, inside);
}

void GraphSpaceMapping::MapInParallel(const double* in, double* out, size_t count, uint8_t* inside) const {
  mirvex::ParallelChunks(static_cast<int64_t>(count), 1 << 16, [&](int64_t first, int64_t last) {
    const size_t f = static_cast<size_t>(first);
    // Coordinates advance by three per point and flags by one: a chunk starting at point 1000
    // begins at coordinate 3000 and flag 1000. The chunk's count of inside points is dropped.
    Map(in + f * 3, out + f * 3, static_cast<size_t>(last - first), inside ? inside + f : nullptr);
  });
}

// True when the point lies in the box; out is filled either way.
bool GraphSpaceMapping::Map(const double in[3], double out[3]) const { return Map(in, out, 1, nullptr) == 1; }

// Makes no range check, so values beyond the axis ends map to positions outside the box.
double GraphSpaceMapping::MapValue(int axis, double value) const {
  const Axis& a = axes_[axis];
  switch (a.Kind) {
    case kFlatAxis: return MapCoordinate<kFlatAxis>(value, a);
    case kLogarithmicAxis: return MapCoordinate<kLogarithmicAxis>(value, a);
    default: return MapCoordinate<kLinearAxis>(value, a);
  }
}
