#include "MeshStore.h"

#include <algorithm>

#include "util/BoundingBox.h"

namespace mirvex {

bool StorePoints(ModelData& model, std::vector<double>&& xyz) {
  model.Points.Clear();
  const size_t n = xyz.size() / 3;
  if (n == 0 || n > static_cast<size_t>(INT32_MAX)) return false;
  xyz.resize(n * 3);
  model.Points.Points = std::move(xyz);
  ComputeFiniteBox(model.Points.Points.data(), n, model.Points.BoundingBox);
  return true;
}

bool StoreElements(ModelData& model, std::vector<ElementRecord>&& elements) {
  std::vector<ElementRecord>().swap(model.Elements);
  if (elements.size() > static_cast<size_t>(INT32_MAX)) return false;
  model.Elements = std::move(elements);
  return true;
}

}  // namespace mirvex
