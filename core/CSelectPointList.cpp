/*
 * Keeps a graph tool's selected points as an ordered vector beside a set of their keys, and turns
 * points into ids, values and label lines. Changes to the vector must reach the set too, since the
 * duplicate check reads only the set. Picked points go to the end of the list and the minimum and
 * maximum to its front; each way of adding leaves its own code in MarkerRebuildState, which tells
 * the next marker build which labels to place. Values are copied into a record when it is filled,
 * so its label text needs the data set only for the id.
 */
#include "CSelectPointList.h"

#include <algorithm>
#include <cmath>

#include "CGraphDrawCore.h"
#include "platform/NumberText.h"
#include "render/CTextDraw.h"

namespace {

// Value names by FormatType with the component each reads; -1 the vector
// length of components 0 to 2, -2 the array's value (DataArray::GetValue).
struct ValueColumn {
  const char* Name;
  int Component;
};

// A type not listed here yields no columns, so its records carry no values and their labels get no
// data line.
std::vector<ValueColumn> ValueColumns(int formatType) {
  switch (formatType) {
    case 3: case 33: case 103: case 200: case 201: return {{"Data", -2}};
    case 5: return {{"Vx", 0}, {"Vy", 1}, {"Vz", 2}, {"Length", -1}};
    case 6: return {{"Vx", 0}, {"Vy", 1}, {"Vz", 2}, {"Length", -1}, {"Data", 3}};
    case 23: return {{"R", 0}, {"Data", 1}};
    case 24: return {{"a", 0}, {"b", 1}, {"Vx", 2}, {"Vy", 3}, {"Vz", 4}, {"Data", 5}};
    case 52: return {{"R", 0}, {"G", 1}, {"B", 2}, {"A", 3}};
    default: return {};
  }
}

const ModelData* EntityModel(const CShapeData& data, int entity) {
  const auto& entities = data.Model.Meshes.Entities;
  // An empty entity slot counts as out of range. The pointer returned leads into the data set, so
  // it is good only as long as that entity exists.
  if (entity < 0 || entity >= static_cast<int>(entities.size()) || !entities[static_cast<size_t>(entity)]) return nullptr;
  return &entities[static_cast<size_t>(entity)]->Model;
}

}  // namespace

const ContourScale* SelectionScale(const CGraphDrawCore& core, const CShapeData& data) {
  if (data.GetDataKind() == kKindCadDrawing || !core.Groups.IsValidIndex(data.GroupIndex)) return nullptr;
  const std::vector<ContourLegend>& legends = core.Legends.Legends;
  if (legends.empty()) return nullptr;
  // The clamp also takes a negative index to the first legend; with three legends, index 7 gives
  // the last one and -1 the first.
  const int n = std::clamp(core.Groups.Entries[static_cast<size_t>(data.GroupIndex)].LegendIndex, 0,
                           static_cast<int>(legends.size()) - 1);
  return &legends[static_cast<size_t>(n)].Scale;
}

void FillSelectPointValues(const CShapeData& data, SelectPointRecord& record) {
  // Both vectors are cleared before the checks, so an early return leaves the record without
  // values instead of with those of an earlier fill.
  record.ValueNames.clear();
  record.Values.clear();
  const ModelData* model = EntityModel(data, record.EntityIndex);
  if (!model || record.PointIndex < 0) return;
  const DataArray* array = model->GetCurrentDataArray();
  if (!array || array->ValueCount <= 0 || record.PointIndex >= array->ValueCount) return;
  const size_t c = static_cast<size_t>(std::max(array->Components, 0));
  // Values lie point after point: with 4 components, point 3 starts at 12, and the "Data" column
  // of type 6 (component 3) is read at 15.
  const size_t base = static_cast<size_t>(record.PointIndex) * c;
  // Only components the array holds are read.
  auto has = [&](int component) { return static_cast<size_t>(component) < c && base + component < array->Values.size(); };
  for (const ValueColumn& column : ValueColumns(data.FormatType)) {
    double v = 0.0;
    if (column.Component == -2) {
      // This column names no single component to test, so the point's whole tuple has to be inside
      // the array.
      if (base + c > array->Values.size() || c == 0) continue;
      v = array->GetValue(record.PointIndex);
    } else if (column.Component == -1) {
      // Component 2 being present implies 0 and 1 are as well, so one test covers the three reads.
      // A vector (3, 4, 0) gives 5.
      if (!has(2)) continue;
      const double* p = &array->Values[base];
      v = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    } else {
      if (!has(column.Component)) continue;
      v = array->Values[base + static_cast<size_t>(column.Component)];
    }
    // Name and value are added together, after the checks that may skip a column, so index i means
    // the same column in both vectors.
    record.ValueNames.emplace_back(column.Name);
    record.Values.push_back(v);
  }
}

std::string SelectPointId(const CShapeData& data, const SelectPointRecord& record) {
  const ModelData* model = EntityModel(data, record.EntityIndex);
  if (!model) return std::string();
  if (data.FormatType == kFormatNumberedBlocks) {
    const std::vector<int64_t>& numbers = model->Points.PointNumbers;
    // A point beyond the number list gives an empty id, which makes the label leave out its "ID="
    // part.
    if (record.PointIndex < 0 || static_cast<size_t>(record.PointIndex) >= numbers.size()) return std::string();
    return mirvex::FormatC("%lld", static_cast<long long>(numbers[static_cast<size_t>(record.PointIndex)]));
  }
  return mirvex::FormatC("%ld", static_cast<long>(record.PointIndex));
}

// Rebuilding from the records is right even when two of them share a point, as a picked point that
// is also the minimum does: its key must outlive the removal of just one of them.
void CSelectPointList::RebuildKeys() {
  keys_.clear();
  for (const SelectPointRecord& r : records_) keys_.insert(Key(r.DataIndex, r.PointIndex));
}

bool CSelectPointList::AddPoint(const SelectPointRecord& record) {
  // The limit is tested before the key goes in; the other way round, a refused point would stay in
  // the set and count as listed.
  if (IsFull()) return false;
  if (!keys_.insert(Key(record.DataIndex, record.PointIndex)).second) return false;
  records_.push_back(record);
  MarkerRebuildState = 1;
  return true;
}

bool CSelectPointList::RemovePoint(const double modelView[16], const SelectPointRecord& record) {
  if (keys_.count(Key(record.DataIndex, record.PointIndex)) != 0) {
    // More than one record can hold this point, for example a picked one and the maximum. All of
    // them go, so erasing the key once afterwards keeps the set in step.
    records_.erase(std::remove_if(records_.begin(), records_.end(),
                                  [&](const SelectPointRecord& r) {
                                    return r.DataIndex == record.DataIndex && r.PointIndex == record.PointIndex;
                                  }),
                   records_.end());
    keys_.erase(Key(record.DataIndex, record.PointIndex));
    return true;
  }
  if (records_.empty()) return false;
  size_t nearest = 0;
  double best = HUGE_VAL;
  for (size_t i = 0; i < records_.size(); ++i) {
    const SelectPointRecord& r = records_[i];
    const double dx = r.X - record.X, dy = r.Y - record.Y, dz = r.Z - record.Z;
    const double d = dx * dx + dy * dy + dz * dz;
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  const double axis = std::sqrt(modelView[0] * modelView[0] + modelView[1] * modelView[1] + modelView[2] * modelView[2]);
  // The test is negated so that a distance that is not a number removes nothing. With a column
  // length of 0.01, a record 3 units away (0.03) goes and one 4 units away (0.04) stays.
  if (!(std::sqrt(best) * axis < 0.035)) return false;
  return RemoveAt(nearest);
}

bool CSelectPointList::RemoveAt(size_t index) {
  if (index >= records_.size()) return false;
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index));
  RebuildKeys();
  return true;
}

void CSelectPointList::RemoveMinMaxPoints() {
  records_.erase(std::remove_if(records_.begin(), records_.end(),
                                [](const SelectPointRecord& r) { return r.IsMinMax(); }),
                 records_.end());
  RebuildKeys();
}

void CSelectPointList::Clear() {
  records_.clear();
  keys_.clear();
}

bool CSelectPointList::MinMaxFits() const {
  const auto picked = std::count_if(records_.begin(), records_.end(), [](const SelectPointRecord& r) { return !r.IsMinMax(); });
  // Markers already listed are left out of the count because AddMinMaxPoints drops them first. If
  // the limit were 10, eight picked points would fit and nine would not.
  return static_cast<size_t>(picked) + 2 <= kMaxFileSelectedPoints;
}

void CSelectPointList::AddMinMaxPoints(const CGraphDrawCore& core) {
  if (!MinMaxFits()) return;
  // The old markers go before the search starts, so they are gone even when no new values are
  // found.
  RemoveMinMaxPoints();
  SelectPointRecord found[2];
  found[0].Kind = SelectPointRecord::kMinimum;
  found[1].Kind = SelectPointRecord::kMaximum;
  bool known[2] = {false, false};
  double extreme[2] = {0.0, 0.0};
  for (int j = 0; j < core.GetDataCount(); ++j) {
    const CShapeData& data = core.GetDataAt(j)->Data;
    if (!data.GetDrawFlg()) continue;
    const ContourScale* scale = SelectionScale(core, data);
    if (!scale) continue;
    const auto& entities = data.Model.Meshes.Entities;
    for (size_t l = 0; l < entities.size(); ++l) {
      const ModelData& model = entities[l]->Model;
      const DataArray* current = model.GetCurrentDataArray();
      // This passes over the whole entity. One without a current array is still searched, and the
      // scale is then handed a null array.
      if (current && current->Kind == kArrayElementValue) continue;
      for (int32_t m = 0; m < model.PointCount(); ++m) {
        double v = 0.0;
        if (!scale->GetPointScaleValue(m, model, current, v)) continue;
        for (int k = 0; k < 2; ++k) {
          const bool better = k == 0 ? v < extreme[0] : v > extreme[1];
          // The first value found is taken for both ends whatever the 0.0 start says; after that
          // only a strictly better one replaces it. For 5, 2, 9, 2 the minimum is the second point
          // and the maximum the third.
          if (known[k] && !better) continue;
          known[k] = true;
          extreme[k] = v;
          SelectPointRecord& r = found[k];
          r.DataIndex = j;
          r.EntityIndex = static_cast<int32_t>(l);
          r.PointIndex = m;
          const double* p = model.Points.Point(m);
          r.X = p[0];
          r.Y = p[1];
          r.Z = p[2];
        }
      }
    }
  }
  if (!known[0] || !known[1]) return;
  // The values are read once for the two final points, not at every improvement during the search.
  for (SelectPointRecord& r : found) FillSelectPointValues(core.GetDataAt(r.DataIndex)->Data, r);
  records_.insert(records_.begin(), {found[0], found[1]});
  RebuildKeys();
  // Code 2 makes the build place the labels of records 0 and 1, so the pair must sit at the front.
  MarkerRebuildState = 2;
}

void CSelectPointList::MakeMarkerLabelText(const CGraphDrawCore& core, int number, const SelectPointRecord& record,
                                           std::vector<std::string>& lines) const {
  // The two words appear whatever LabelNumberDrawFlg says; only the number of a picked point
  // depends on it.
  if (record.Kind == SelectPointRecord::kMinimum) lines.emplace_back("Minimum");
  else if (record.Kind == SelectPointRecord::kMaximum) lines.emplace_back("Maximum");
  else if (LabelNumberDrawFlg) lines.push_back(mirvex::FormatC("No.%d", number));
  if (LabelCoordinateDrawFlg) {
    std::string line;
    const ShapeDataNode* node = core.GetDataAt(record.DataIndex);
    // The coordinates come from the record itself, so their line is written even if the entity is
    // not found; only the id needs it.
    if (node && EntityModel(node->Data, record.EntityIndex)) {
      const std::string id = SelectPointId(node->Data, record);
      const int format = node->Data.FormatType;
      if (format == kFormatBlocks || (format == kFormatNumberedBlocks && !id.empty())) line = "ID=" + id + ", ";
    }
    auto coordinate = [&](double v) {
      return FormatAxisNumber(LabelCoordinatePrintValueType, v, LabelCoordinatePrintValueFiguret);
    };
    line += "X=" + coordinate(record.X) + ", Y=" + coordinate(record.Y) + ", Z=" + coordinate(record.Z);
    lines.push_back(line);
  }
  if (LabelDataDrawFlg && !record.ValueNames.empty()) {
    std::string line;
    for (size_t i = 0; i < record.ValueNames.size() && i < record.Values.size(); ++i) {
      if (i > 0) line += ", ";
      if (LabelDataNameDrawFlg) line += record.ValueNames[i] + "=";
      line += FormatAxisNumber(LabelDataPrintValueType, record.Values[i], LabelDataPrintValueFiguret);
    }
    lines.push_back(line);
  }
}
