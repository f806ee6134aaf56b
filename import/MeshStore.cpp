/*
 * Moves reader results into model data, copying only colour rows whose number doesn't match the
 * points. StoreLasPoints builds on two of the helpers: StorePoints fills the point table, then
 * AllocateDataArrays makes the one array that takes the colours. StorePoints and StoreElements
 * drop the old contents before they check the new, so a false answer does not bring them back.
 */
#include "MeshStore.h"

#include <algorithm>
#include <cstdint>
#include <exception>

#include "cad/CGeometry.h"
#include "util/BoundingBox.h"

namespace mirvex {

bool StorePoints(ModelData& model, std::vector<double>&& xyz) {
  model.Points.Clear();
  const size_t n = xyz.size() / 3;
  if (n == 0 || n > static_cast<size_t>(INT32_MAX)) return false;
  // Drops values left over from an incomplete point: 7 values make 2 points and keep 6.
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

bool AllocateDataArrays(DataArrayTable& table, int n) {
  table.Items.clear();
  table.Items.shrink_to_fit();
  if (n <= 0) return false;
  try {
    table.Items.resize(static_cast<size_t>(n));
    return true;
  } catch (const std::exception&) {
    table.Items.clear();
    return false;
  }
}

bool StoreLasPoints(GeometryModel& target, std::vector<double>& points, std::vector<double>& colorRows) {
  // Taken over first, so that both lists are empty on the early returns too.
  std::vector<double> xyz = std::move(points);
  std::vector<double> rows = std::move(colorRows);
  points.clear();
  colorRows.clear();
  CGeometry* entity = target.Entities.First();
  if (!entity) return false;
  ModelData& model = entity->Model;
  const size_t count = xyz.size() / 3;
  if (count > static_cast<size_t>(INT32_MAX)) return false;
  const int32_t n = static_cast<int32_t>(count);
  model.Points.Clear();
  // StorePoints refuses an empty list, so it is passed over for a cloud of no points.
  if (n > 0 && !mirvex::StorePoints(model, std::move(xyz))) return false;
  model.ClearDataArrays();
  if (!AllocateDataArrays(model.DataArrays, 1)) return false;
  model.CurrentDataArrayIndex = 0;
  DataArray& array = model.DataArrays.Items[0];
  if (rows.size() == 4 * count && n > 0) {
    array.Values = std::move(rows);
    array.ValueCount = n;
    array.Components = 4;
    array.Kind = kArrayColour;
    return true;
  }
  if (!array.Allocate(n, 4, kArrayColour)) return false;
  const size_t given = rows.size() / 4;
  for (int32_t i = 0; i < n; ++i) {
    const size_t r = static_cast<size_t>(i);
    const double none[4] = {0.0, 0.0, 0.0, 1.0};
    // With 3 points and 8 values, rows 0 and 1 are given and row 2 becomes 0, 0, 0, 1.
    array.SetRow(i, r < given ? &rows[4 * r] : none);
  }
  return true;
}
