#pragma once
// The benchmarks' height field: (side + 1)^2 points on z = 0.1 sin 7x cos 5y
// over the unit square, two triangles per cell (2 side^2 triangles).
#include <cmath>

#include "cad/CGeometry.h"
#include "cad/GeometryModel.h"

namespace bench {

inline double Height(double x, double y) { return 0.1 * std::sin(7.0 * x) * std::cos(5.0 * y); }

// Appends the mesh entity of the height field to the model (not updated).
inline ModelData& AddHeightField(GeometryModel& model, int side) {
  CGeometry* mesh = model.Entities.AddNew(GeometryMesh);
  ModelData& data = mesh->Model;
  const int n = side + 1;
  data.Points.Allocate(n * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const double x = static_cast<double>(i) / side, y = static_cast<double>(j) / side;
      data.SetPoint(j * n + i, x, y, Height(x, y));
    }
  data.Elements.reserve(static_cast<size_t>(side) * side * 2);
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      const int a = j * n + i, b = a + 1, c = a + n + 1, d = a + n;
      data.Elements.push_back({20, {a, b, c, 0}});
      data.Elements.push_back({20, {a, c, d, 0}});
    }
  return data;
}

}  // namespace bench
