#pragma once
// Constants and checks shared by the sources of the folder.
#include <limits>

constexpr double kPi = 3.14159265358979323846;
// The smallest positive normal double.
constexpr double kSmallestNormal = 2.2250738585072014e-308;

// A positive count that fits an int (an array size of the spline code).
inline bool SizeFits(long long value) { return value > 0 && value <= std::numeric_limits<int>::max(); }
