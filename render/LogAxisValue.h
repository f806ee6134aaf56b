#pragma once
// Whether a value can stand on a logarithmic axis: its log10 is finite.
#include <cmath>

inline bool IsFiniteLog(double v) { return std::isfinite(std::log10(v)); }
