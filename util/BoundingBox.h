#pragma once
// The box of a set of points (x min, x max, y min, y max, z min, z max).
// Non-finite coordinates (NaN, infinities) take no part, so one bad value
// never spreads into the box, the axes or the grids built from it; an axis
// without a finite value is 0..0.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "WorkerThreads.h"

namespace mirvex {

class FiniteBox {
 public:
  void Add(double x, double y, double z) {
    AddAxis(0, x);
    AddAxis(1, y);
    AddAxis(2, z);
  }
  // Points given as x, y, z each.
  template <class T>
  void AddPoints(const T* xyz, size_t count) {
    for (size_t i = 0; i < count; ++i, xyz += 3) Add(xyz[0], xyz[1], xyz[2]);
  }
  // As if the points of `later` were added after these: a bound moves only
  // to a smaller (larger) value, so equal values (-0, +0) keep the first.
  void Merge(const FiniteBox& later) {
    for (int a = 0; a < 3; ++a) {
      if (later.lo_[a] < lo_[a]) lo_[a] = later.lo_[a];
      if (later.hi_[a] > hi_[a]) hi_[a] = later.hi_[a];
    }
  }
  // True when some coordinate of the axis was finite.
  bool HasAxis(int axis) const { return lo_[axis] <= hi_[axis]; }
  void Store(double box[6]) const {
    for (int a = 0; a < 3; ++a) {
      box[2 * a] = HasAxis(a) ? lo_[a] : 0.0;
      box[2 * a + 1] = HasAxis(a) ? hi_[a] : 0.0;
    }
  }

 private:
  void AddAxis(int axis, double v) {
    if (!std::isfinite(v)) return;
    if (v < lo_[axis]) lo_[axis] = v;
    if (v > hi_[axis]) hi_[axis] = v;
  }
  double lo_[3] = {kInf, kInf, kInf};
  double hi_[3] = {-kInf, -kInf, -kInf};
  static constexpr double kInf = std::numeric_limits<double>::infinity();
};

// The box of `count` points given as x, y, z each; many points are taken in
// runs on the worker threads, with the result of one thread.
template <class T>
FiniteBox PointsFiniteBox(const T* xyz, size_t count) {
  const int64_t n = static_cast<int64_t>(count);
  std::vector<FiniteBox> runs(static_cast<size_t>(ChunkCount(n, int64_t(1) << 16)));
  ParallelParts(n, static_cast<int64_t>(runs.size()), [&](int64_t run, int64_t first, int64_t last) {
    runs[static_cast<size_t>(run)].AddPoints(xyz + 3 * first, static_cast<size_t>(last - first));
  });
  FiniteBox b;
  for (const FiniteBox& r : runs) b.Merge(r);
  return b;
}

template <class T>
void ComputeFiniteBox(const T* xyz, size_t count, double box[6]) {
  PointsFiniteBox(xyz, count).Store(box);
}

}  // namespace mirvex
