// Point selection of the graph core: starting and ending it, picked points,
// the minimum and maximum markers, the two point lists written as text, the
// "#SelectData" lines of documents, and the markers in the frame.
#include <algorithm>
#include <set>
#include <unordered_map>

#include "CGraphDrawCore.h"
#include "files/SelectDataBlock.h"
#include "files/CSettingTextWriter.h"
#include "platform/NumberText.h"
#include "render/CTextDraw.h"
#include "render/ContourScale.h"
#include "resources/UiResources.h"
#include "util/StringHelpers.h"

namespace {

// A field of a comma-separated line: quoted only when it holds a comma, a
// quote or a line break, so that names like "a,b" keep their column.
std::string CsvField(const std::string& text) {
  // For example, a,b becomes "a,b" in quotes, while a plain name is returned unchanged.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    // A quote inside the field is written twice, so a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

void CGraphDrawCore::StartPointSelection() {
  // Cancelling a point-select tool keeps its points; only the first tool
  // starts afresh.
  for (CSelectPointList& list : SelectPoints) list.ListsDirty = true;
  for (CSelectTool& tool : GraphTools) tool.Cancel();
  ActiveGraphTool = 0;
  // Tool 0 is started only after the loop has cancelled all tools; the other way round, the new
  // selection would be cancelled at once.
  GraphTools[0].Start(CSelectTool::kPointSelect);
  SelectPoints[0].Clear();
  SelectPoints[0].LabelDragFlg = false;
  MouseMode = 9;
  ResetMouseOperation();
}

bool CGraphDrawCore::EndPointSelection() {
  if (!IsPointSelecting()) return false;
  ActiveTool().Reset();
  ActiveTool().ListsDirtyFlg = true;
  ActivePointList().Clear();
  ActivePointList().ListsDirty = true;
  // Mode 9 is the one StartPointSelection sets. If another mouse mode has been chosen since, it is
  // kept.
  if (MouseMode == 9) {
    MouseMode = 3;
    ResetMouseOperation();
  }
  return true;
}

// Checks the three indices from the outside in, as each one is needed to reach the next level. The
// record is written only after all of them pass, so on false the caller's record is unchanged.
bool CGraphDrawCore::MakeSelectRecord(int dataIndex, int entityIndex, int pointIndex, SelectPointRecord& record) const {
  const ShapeDataNode* node = GetDataAt(dataIndex);
  if (!node) return false;
  const auto& entities = node->Data.Model.Meshes.Entities;
  if (entityIndex < 0 || entityIndex >= static_cast<int>(entities.size())) return false;
  const ModelData& model = entities[static_cast<size_t>(entityIndex)]->Model;
  if (pointIndex < 0 || pointIndex >= model.PointCount()) return false;
  // A fresh record drops the kind, label offsets and values of any earlier use before the new ones
  // are filled in.
  record = SelectPointRecord();
  record.DataIndex = dataIndex;
  record.EntityIndex = entityIndex;
  record.PointIndex = pointIndex;
  const double* p = model.Points.Point(pointIndex);
  record.X = p[0];
  record.Y = p[1];
  record.Z = p[2];
  FillSelectPointValues(node->Data, record);
  return true;
}

bool CGraphDrawCore::OnPointPicked(int dataIndex, int entityIndex, int pointIndex, bool ctrl,
                                   std::vector<std::string>* messages) {
  SelectPointRecord record;
  // The pick is checked before a selection is started, so an invalid pick neither starts the tool
  // nor clears its points.
  if (!MakeSelectRecord(dataIndex, entityIndex, pointIndex, record)) return false;
  if (!IsPointSelecting()) StartPointSelection();
  // The list is fetched only now because StartPointSelection may have switched ActiveGraphTool to
  // 0.
  CSelectPointList& list = ActivePointList();
  list.ListsDirty = true;
  // A full list refuses only new points. One it already contains still goes to AddPoint, and
  // removal with ctrl is not limited.
  if (!ctrl && list.IsFull() && !list.Contains(dataIndex, pointIndex)) {
    (messages ? *messages : SelectionMessages)
        .push_back(mirvex::UiText(Language, "SelectPointsFull", {std::to_string(kMaxFileSelectedPoints)}));
    return false;
  }
  if (!ctrl) return list.AddPoint(record);
  double m[16];
  View.GetModelViewMatrix(Render.DpiFactor, m);
  return list.RemovePoint(m, record);
}

bool CGraphDrawCore::AddMinMaxPoints(std::vector<std::string>* messages) {
  // Room is checked only while a tool is active. Without one, StartPointSelection empties the list
  // first, so earlier points do not count.
  if (ActiveTool().Kind != CSelectTool::kNone && !ActivePointList().MinMaxFits()) {
    if (messages)
      messages->push_back(mirvex::UiText(Language, "SelectPointsFull", {std::to_string(kMaxFileSelectedPoints)}));
    return false;
  }
  if (ActiveTool().Kind == CSelectTool::kNone) StartPointSelection();
  ActivePointList().AddMinMaxPoints(*this);
  ActivePointList().ListsDirty = true;
  return true;
}

void CGraphDrawCore::RemoveMinMaxPoints() {
  ActivePointList().RemoveMinMaxPoints();
  ActivePointList().ListsDirty = true;
}

// Works in two passes: the first gathers the value names of all records as sorted, distinct
// columns, the second writes one row per record against those columns. If one record has only B
// and another has A and B, the columns are A,B and the first row leaves A empty.
bool CGraphDrawCore::SaveSelectionList(const std::string& path) const {
  const CSelectPointList& list = ActivePointList();
  if (list.Empty() || path.empty()) return false;
  std::set<std::string> names;
  for (const SelectPointRecord& r : list.Records()) names.insert(r.ValueNames.begin(), r.ValueNames.end());
  std::vector<std::string> lines;
  std::string header = "No.,Name,ID,X,Y,Z,";
  for (const std::string& name : names) header += CsvField(name) + ",";
  lines.push_back(header);
  int number = 0;
  for (const SelectPointRecord& r : list.Records()) {
    std::string line;
    // Minimum and maximum rows do not use up a number: the order minimum, point, maximum, point
    // gives Minimum, 1, Maximum, 2.
    if (r.Kind == SelectPointRecord::kMinimum) line = "Minimum";
    else if (r.Kind == SelectPointRecord::kMaximum) line = "Maximum";
    else line = mirvex::FormatC("%d", ++number);
    line += ",";
    const ShapeDataNode* node = GetDataAt(r.DataIndex);
    // When the data set is gone, name and ID stay empty but their commas remain; the coordinates
    // come from the record itself.
    if (node) line += CsvField(node->Data.GetName());
    line += ",";
    if (node) line += SelectPointId(node->Data, r);
    line += mirvex::FormatC(",%g,%g,%g,", r.X, r.Y, r.Z);
    for (const std::string& name : names) {
      const auto at = std::find(r.ValueNames.begin(), r.ValueNames.end(), name);
      const size_t i = static_cast<size_t>(at - r.ValueNames.begin());
      // A name may have no value in this record. The cell is then left empty, and the comma below
      // still keeps later values under their own header.
      if (at != r.ValueNames.end() && i < r.Values.size())
        line += FormatAxisNumber(list.LabelDataPrintValueType, r.Values[i], list.LabelDataPrintValueFiguret);
      line += ",";
    }
    lines.push_back(line);
  }
  return WriteFileLines(path, lines);
}

namespace {

// Where each point number of one data set lies: for FormatType 201 a map of
// the point numbers (first entity, first position), else the first entity
// holding that index, found through the running maximum of entity sizes.
class PointFinder {
 public:
  // The finder keeps a reference to the entity list, so the data set must outlive it and must not
  // change its entities meanwhile.
  explicit PointFinder(const CShapeData& data) : entities_(data.Model.Meshes.Entities) {
    numbered_ = data.FormatType == kFormatNumberedBlocks;
    int32_t most = 0;
    for (size_t e = 0; e < entities_.size(); ++e) {
      const ModelData& model = entities_[e]->Model;
      if (numbered_) {
        const std::vector<int64_t>& numbers = model.Points.PointNumbers;
        // Numbers beyond the point count are ignored, so each stored position is a real point.
        // emplace keeps an existing key, which is what makes the first entity win when a number
        // repeats.
        for (size_t j = 0; j < numbers.size() && j < static_cast<size_t>(model.PointCount()); ++j)
          numbers_.emplace(numbers[j], std::make_pair(static_cast<int>(e), static_cast<int32_t>(j)));
      }
      // The maximum never decreases, which is the sorted order that upper_bound in Find relies on.
      most = std::max(most, model.PointCount());
      runningMax_.push_back(most);
    }
  }

  // The entity and position of point number n; false when no entity has it.
  bool Find(int64_t n, int& entity, int32_t& position) const {
    if (numbered_) {
      const auto it = numbers_.find(n);
      if (it == numbers_.end()) return false;
      entity = it->second.first;
      position = it->second.second;
      return true;
    }
    // A negative number would pass the search below as smaller than the first size and come back
    // as a negative position.
    if (n < 0) return false;
    // Finds the first running maximum above n. That entity is itself larger than n, since the
    // maximum first passes n there. Sizes 5, 3, 8 give 5, 5, 8: point 4 lies in entity 0, point 6
    // in entity 2, and point 8 in none.
    const auto it = std::upper_bound(runningMax_.begin(), runningMax_.end(), n,
                                     [](int64_t value, int32_t most) { return value < most; });
    if (it == runningMax_.end()) return false;
    entity = static_cast<int>(it - runningMax_.begin());
    position = static_cast<int32_t>(n);
    return true;
  }

 private:
  const std::vector<CGeometry*>& entities_;
  bool numbered_ = false;
  std::unordered_map<int64_t, std::pair<int, int32_t>> numbers_;
  std::vector<int32_t> runningMax_;
};

}  // namespace

// Rows are ordered by point number first, then by input: numbers 3 and 7 over data sets A and B
// give 3A, 3B, 7A, 7B. A number that a data set lacks gives no row, so the file may hold just the
// header.
bool CGraphDrawCore::SaveSpecifiedPoints(const std::string& path, const std::vector<InputInformation>& inputs,
                                         const std::vector<int64_t>& ids) const {
  if (path.empty()) return false;
  struct Chosen {
    const CShapeData* Data;
    const ContourScale* Scale;
    PointFinder Finder;
  };
  std::vector<Chosen> chosen;
  chosen.reserve(inputs.size());
  for (const InputInformation& in : inputs) {
    const ShapeDataNode* node = GetDataAt(in.DataIndex);
    if (!node) continue;
    const ContourScale* scale = SelectionScale(*this, node->Data);
    // A data set without a scale is left out entirely, coordinates included.
    if (!scale) continue;
    // The finder is built once per data set, so the loop over the numbers below does not walk the
    // entities again for each one.
    chosen.push_back({&node->Data, scale, PointFinder(node->Data)});
  }
  std::vector<std::string> lines{"Group,Name,ID,X,Y,Z,Data"};
  auto number = [](double v) { return FormatAxisNumber(0, v, 5); };
  for (const int64_t n : ids) {
    for (const Chosen& c : chosen) {
      int entity = 0;
      int32_t j = 0;
      if (!c.Finder.Find(n, entity, j)) continue;
      const ModelData& model = c.Data->Model.Meshes.Entities[static_cast<size_t>(entity)]->Model;
      const double* p = model.Points.Point(j);
      std::string line = CsvField(Groups.Entries[static_cast<size_t>(c.Data->GroupIndex)].Name) + "," +
                         CsvField(c.Data->GetName()) + mirvex::FormatC(",%lld", static_cast<long long>(n)) + "," +
                         number(p[0]) + "," + number(p[1]) + "," + number(p[2]);
      const DataArray* current = model.GetCurrentDataArray();
      double v = 0.0;
      // The value column is filled only when the current array is not per element and the scale
      // yields a value. Otherwise the row ends after Z, without a trailing comma.
      if (current && current->Kind != kArrayElementValue && c.Scale->GetPointScaleValue(j, model, current, v)) line += "," + number(v);
      lines.push_back(line);
    }
  }
  return WriteFileLines(path, lines);
}

// Keeps the order and any repeats of the input: "5,x,-2,5" gives 5, 5.
std::vector<int64_t> ParseSpecifiedPointIds(const std::string& text) {
  std::vector<std::string> tokens;
  SplitString(text, ",", tokens);
  std::vector<int64_t> ids;
  for (const std::string& token : tokens) {
    const char* stop = nullptr;
    const long long v = mirvex::ParseIntC(token.data(), token.data() + token.size(), &stop);
    // A token without digits names no point, like a negative one.
    if (stop == token.data() || v < 0) continue;
    ids.push_back(static_cast<int64_t>(v));
  }
  return ids;
}

// Only the points of tool 0 are written, the same list ReadSelectData fills.
std::vector<std::string> CGraphDrawCore::BuildSelectDataLines() const {
  std::vector<SelectDataEntry> entries;
  for (const SelectPointRecord& r : SelectPoints[0].Records()) {
    SelectDataEntry e;
    e.DataIndex = r.DataIndex;
    e.PointIndex = r.PointIndex;
    e.Kind = r.Kind;
    e.LabelOffsetX = r.LabelOffsetX;
    e.LabelOffsetY = r.LabelOffsetY;
    entries.push_back(e);
  }
  CSettingTextWriter writer;
  writer.AddSelectDataLines(entries);
  return writer.Lines;
}

// Bad or surplus entries are skipped one by one, so the points that fit are kept even when the
// result is false. Each kind of loss is reported once, after the loop.
bool CGraphDrawCore::ReadSelectData(const std::vector<std::string>& lines, std::vector<std::string>* messages) {
  int dropped = 0;
  bool full = false;
  CSelectPointList& list = SelectPoints[0];
  for (const SelectDataEntry& e : ReadSelectDataEntries(lines)) {
    SelectPointRecord record;
    // A malformed entry is dropped before its indices are used.
    if (e.Malformed || !MakeSelectRecord(e.DataIndex, e.MeshIndex, e.PointIndex, record)) {
      ++dropped;
      continue;
    }
    // A document added to a graph that has points may bring more than fit.
    if (list.IsFull() && !list.Contains(e.DataIndex, e.PointIndex)) {
      full = true;
      continue;
    }
    // StartPointSelection clears list 0, so it may run only while that list is empty; later it
    // would discard the points already read.
    if (list.Empty() && (ActiveGraphTool != 0 || GraphTools[0].Kind != CSelectTool::kPointSelect))
      StartPointSelection();
    // These come after MakeSelectRecord, which resets the whole record.
    record.Kind = e.Kind;
    record.LabelOffsetX = e.LabelOffsetX;
    record.LabelOffsetY = e.LabelOffsetY;
    list.AddPoint(record);
    // The stored label places stay.
    list.MarkerRebuildState = 0;
    list.ListsDirty = true;
  }
  // Tests the list, not the entries read, so points held from before also switch the mouse to
  // point selection.
  if (!list.Empty()) {
    MouseMode = 9;
    ResetMouseOperation();
    SelectDataReadFlg = true;
  }
  if (dropped > 0 && messages)
    messages->push_back(mirvex::UiText(Language, "SelectPointsDropped", {std::to_string(dropped)}));
  if (full && messages)
    messages->push_back(mirvex::UiText(Language, "SelectPointsFull", {std::to_string(kMaxFileSelectedPoints)}));
  return dropped == 0 && !full;
}

// GraphTools and SelectPoints are parallel: index t is one tool and its list. A changed list whose
// tool is not selecting points is passed over here and keeps its dirty mark.
void CGraphDrawCore::BuildSelectLists() {
  for (int t = 0; t < kGraphToolCount; ++t) {
    CSelectPointList& list = SelectPoints[t];
    if (GraphTools[t].Kind != CSelectTool::kPointSelect || !list.ListsDirty) continue;
    list.BuildLists(*this);
  }
}

// Nothing is rebuilt here, so BuildSelectLists has to run first for changed lists to be up to date
// in the frame.
void CGraphDrawCore::DrawSelectMarkers() const {
  for (int t = 0; t < kGraphToolCount; ++t)
    if (GraphTools[t].Kind == CSelectTool::kPointSelect) SelectPoints[t].Draw(*this);
}
