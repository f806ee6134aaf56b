#include "MeshStore.h"

#include <algorithm>

namespace mirvex {

void PointBox(const std::vector<double>& xyz, double box[6]) {
  if (xyz.size() < 3) return;
  double b[6] = {xyz[0], xyz[0], xyz[1], xyz[1], xyz[2], xyz[2]};
  for (size_t i = 3; i + 2 < xyz.size(); i += 3) {
    for (int a = 0; a < 3; ++a) {
      const double v = xyz[i + static_cast<size_t>(a)];
      b[2 * a] = std::min(b[2 * a], v);
      b[2 * a + 1] = std::max(b[2 * a + 1], v);
    }
  }
  std::copy(b, b + 6, box);
}

bool StorePoints(ModelData& model, std::vector<double>&& xyz) {
  model.Points.Clear();
  const size_t n = xyz.size() / 3;
  if (n == 0 || n > static_cast<size_t>(INT32_MAX)) return false;
  xyz.resize(n * 3);
  model.Points.Points = std::move(xyz);
  return true;
}

bool StoreElements(ModelData& model, std::vector<ElementRecord>&& elements) {
  std::vector<ElementRecord>().swap(model.Elements);
  if (elements.size() > static_cast<size_t>(INT32_MAX)) return false;
  model.Elements = std::move(elements);
  return true;
}

}  // namespace mirvex
