#pragma once
// Constants and helpers shared by the tests of the CAD entities.
#include <cstdint>
#include <vector>

#include "cad/CGeometry.h"

constexpr double kPi = 3.14159265358979323846;
// The standard frame: origin and x and y axes.
const double kOrigin[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0};

// Entities of a list of the given kind, in list order.
inline std::vector<CGeometry*> OfType(const GeometryList& list, int32_t type) {
  std::vector<CGeometry*> out;
  for (CGeometry* e : list)
    if (e->Type == type) out.push_back(e);
  return out;
}
