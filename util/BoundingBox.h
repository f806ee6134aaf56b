#pragma once
// The box of a set of points (x min, x max, y min, y max, z min, z max).
// Non-finite coordinates (NaN, infinities) take no part, so one bad value
// never spreads into the box, the axes or the grids built from it; an axis
// without a finite value is 0..0.
#include <cmath>
#include <cstddef>
#include <limits>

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

// The box of `count` points given as x, y, z each.
template <class T>
void ComputeFiniteBox(const T* xyz, size_t count, double box[6]) {
  FiniteBox b;
  b.AddPoints(xyz, count);
  b.Store(box);
}

}  // namespace mirvex
