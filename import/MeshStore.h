#pragma once
// Storing of reader results into the model data of a mesh entity, shared by
// the point and mesh readers.
#include <cstdint>
#include <vector>

#include "cad/ModelData.h"

namespace mirvex {

// The per-axis box (x min, x max, y min, y max, z min, z max) of points
// given as x, y, z each; left as it is for no point.
void PointBox(const std::vector<double>& xyz, double box[6]);

// Replaces the points of the model by `xyz` (moved in, three values each).
// False, with the point table empty, when there are none or more than a
// 32-bit count can number.
bool StorePoints(ModelData& model, std::vector<double>&& xyz);

// Replaces the elements of the model. False for more than a 32-bit count.
bool StoreElements(ModelData& model, std::vector<ElementRecord>&& elements);

}  // namespace mirvex
