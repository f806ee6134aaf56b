#pragma once
// Storing of reader results into the model data of a mesh entity, shared by
// the point and mesh readers.
#include <cstdint>
#include <vector>

#include "cad/ModelData.h"

namespace mirvex {

// Replaces the points of the model by `xyz` (moved in, three values each)
// and sets their box (non-finite coordinates left out). False, with the
// point table empty, when there are none or more than a 32-bit count can
// number.
bool StorePoints(ModelData& model, std::vector<double>&& xyz);

// Replaces the elements of the model. False for more than a 32-bit count.
bool StoreElements(ModelData& model, std::vector<ElementRecord>&& elements);

}  // namespace mirvex
