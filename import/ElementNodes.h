#pragma once
// Node count of an element whose nodes all lie within the points, else 0.
#include <cstdint>

#include "cad/ModelData.h"
#include "util/ElementRecord.h"

inline int32_t ValidNodes(const ModelData& data, const ElementRecord& r) {
  return ValidElementNodeCount(r, data.PointCount());
}
