#pragma once
// The bounds a loop of std::min and std::max finds from its first value on,
// in parts that fold in order: a value replaces a bound only when strictly
// beyond it, so a NaN never enters (a NaN first value stays, which the caller
// decides) and of equal values (0 and -0) the first is kept. Parts of a
// sequence added in order give the bounds of the whole.
namespace mirvex {

struct ValueRange {
  bool Any = false;
  double Low = 0.0, High = 0.0;

  void Add(double v) {
    if (!Any) {
      if (v != v) return;  // a NaN
      Any = true;
      Low = High = v;
      return;
    }
    if (v < Low) Low = v;
    if (High < v) High = v;
  }
  void Add(const ValueRange& part) {
    if (!part.Any) return;
    Add(part.Low);
    Add(part.High);
  }
};

}  // namespace mirvex
