#pragma once
// Numbers the tests feed to settings and mappings: the values that are not
// finite, and pi.
#include <limits>

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.141592653589793;
