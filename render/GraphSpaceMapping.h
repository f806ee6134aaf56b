#pragma once
// Data coordinates to graph coordinates, axis by axis as the three axis
// scales give it: a flat axis maps every value to the constant 0.0005, a
// logarithmic axis maps log10 of the value and a linear one the value itself,
// times MapScale plus MapOffset. A point lies in the axis box unless one of
// its data values is beyond its axis range by more than DBL_MIN; a value that
// is not a number lies beyond no end.
#include <cstddef>
#include <cstdint>

#include "ScaleSetting.h"

class GraphSpaceMapping {
 public:
  enum AxisKind { kLinearAxis = 0, kLogarithmicAxis = 1, kFlatAxis = 2 };
  struct Axis {
    int Kind = kLinearAxis;
    double Scale = 1.0;
    double Offset = 0.0;
    double Min = 0.0;   // ScaleMin
    double Max = 0.0;   // ScaleMax
    double Low = 0.0;   // ScaleMin - DBL_MIN
    double High = 0.0;  // ScaleMax + DBL_MIN
  };
  static constexpr double kFlatCoordinate = 5e-4;

  // Takes the axes' current kinds, mappings and ranges.
  explicit GraphSpaceMapping(const ScaleSetting axes[3]);

  // Maps `count` points (x, y, z each) from `in` into `out`, which may be
  // `in` itself. `inside`, when given, gets 1 for each point in the axis box
  // and 0 otherwise. Returns the number of points in the box.
  size_t Map(const double* in, double* out, size_t count, uint8_t* inside = nullptr) const;
  // The same (without the count) for many points, a share of them on each
  // worker thread; `out` is `in` or does not overlap it.
  void MapInParallel(const double* in, double* out, size_t count, uint8_t* inside = nullptr) const;
  // One point, through the span form: true when it lies in the axis box.
  bool Map(const double in[3], double out[3]) const;
  // One value of axis 0 (X), 1 (Y) or 2 (Z), with the same arithmetic.
  double MapValue(int axis, double value) const;

  const Axis& GetAxis(int axis) const { return axes_[axis]; }
  bool IsFlat(int axis) const { return axes_[axis].Kind == kFlatAxis; }

 private:
  Axis axes_[3];
};
