#pragma once
// Storing of reader results into the model data of a mesh entity, shared by
// the point and mesh readers.
#include <cstdint>
#include <vector>

#include "cad/GeometryModel.h"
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

// Replaces a model's data-array table by n zeroed arrays. n <= 0 leaves the
// table empty and answers false, as does a failed allocation.
bool AllocateDataArrays(DataArrayTable& table, int n);

// Stores a point cloud into the first entity of the model: the points
// (x, y, z each) and one colour array (kind 6) of the colour rows (red,
// green, blue, 1 each, 0 to 1), or (0, 0, 0, 1) rows for points without
// one. Both lists are moved in and left empty. False when there is no
// entity or memory runs out.
bool StoreLasPoints(GeometryModel& model, std::vector<double>& points, std::vector<double>& colorRows);
