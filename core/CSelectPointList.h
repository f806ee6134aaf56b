#pragma once
// The selected points of one graph tool, with the style of their markers and
// labels: picked points and the automatic minimum and maximum markers, in
// list order. A point is listed once (data set and point index); the lookup
// is a hash set, so picking into a long list stays cheap. The marker spheres,
// leader lines and labels drawn from the list are its Markers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "render/SelectMarkerDraw.h"
#include "render/SelectMarkerStyle.h"
#include "render/SelectPointRecord.h"

class CGraphDrawCore;
class CShapeData;

class CSelectPointList : public SelectMarkerStyle {
 public:
  // Appends the record unless its data set and point are listed already or
  // the list is full; on append the layout-change code (MarkerRebuildState)
  // becomes 1.
  bool AddPoint(const SelectPointRecord& record);
  bool Contains(int32_t dataIndex, int32_t pointIndex) const { return keys_.count(Key(dataIndex, pointIndex)) != 0; }
  // True when no point may be added (kMaxFileSelectedPoints).
  bool IsFull() const { return records_.size() >= kMaxFileSelectedPoints; }
  // True when the minimum and maximum markers, replacing those listed, keep
  // the list within kMaxFileSelectedPoints.
  bool MinMaxFits() const;
  // Removes the records of the given point; when none is listed, the listed
  // record nearest to it (in data coordinates; the earlier one on a tie) goes
  // when it lies less than 0.035 view units away on the screen, measured
  // with the length of the first column of `modelView`. True when one went.
  bool RemovePoint(const double modelView[16], const SelectPointRecord& record);
  // The record at `index`; false for an index outside the list.
  bool RemoveAt(size_t index);
  // Replaces the minimum and maximum markers by the smallest and largest
  // scale values of the drawn data sets; the list then starts with the
  // minimum and the maximum. Nothing is added when no value is found, and
  // nothing changes when they do not fit (MinMaxFits).
  void AddMinMaxPoints(const CGraphDrawCore& core);
  void RemoveMinMaxPoints();
  void Clear();

  const std::vector<SelectPointRecord>& Records() const { return records_; }
  size_t Count() const { return records_.size(); }
  bool Empty() const { return records_.empty(); }
  // Label offsets and sizes may change; data and point index are the key.
  SelectPointRecord& At(size_t index) { return records_[index]; }

  // The lines of a record's label: its word ("Minimum", "Maximum") or
  // number (`number`, when the number line is on), the coordinate line and
  // the data line, by the label settings.
  void MakeMarkerLabelText(const CGraphDrawCore& core, int number, const SelectPointRecord& record,
                           std::vector<std::string>& lines) const;
  // True when the record shows a label at all.
  bool HasLabel(const SelectPointRecord& record) const {
    return record.IsMinMax() || LabelNumberDrawFlg || LabelCoordinateDrawFlg || LabelDataDrawFlg;
  }

  // Markers, leader lines and labels for the current view (the context
  // current); consumes the layout-change code.
  void BuildLists(const CGraphDrawCore& core);
  // Markers, leader lines, label frames and the labels.
  void Draw(const CGraphDrawCore& core) const;
  void DeleteLists() { Markers.DeleteLists(); }
  // The label under window pixel (x, y), the last drawn winning: sets the
  // label-drag flag and the picked label. Marker type 1 has no labels.
  bool HitTestLabel(int x, int y, const CGraphDrawCore& core);
  // Moves the label of record `index` by (dx, dy) window pixels (y down):
  // in view units, or in graph units for the scale-linked types 3 and 5, so
  // that those keep their distance to the anchor when zooming.
  void MoveLabel(size_t index, double dx, double dy, const CGraphDrawCore& core);

  bool ListsDirty = false;   // the lists must be built before the next frame
  bool LabelDragFlg = false;  // a label was hit and is being dragged
  int32_t PickedLabel = 0;    // the record whose label was hit last
  int32_t HighlightedLabel = -1;  // the label drawn picked (-1 none)
  SelectMarkerDraw Markers;

 private:
  static uint64_t Key(int32_t dataIndex, int32_t pointIndex) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(dataIndex)) << 32) | static_cast<uint32_t>(pointIndex);
  }
  void RebuildKeys();
  // What the drawing needs of the records for the current view.
  void CollectMarkerInputs(const CGraphDrawCore& core, std::vector<SelectMarkerInput>& inputs) const;

 public:
  // Label centre of a record in view units under marker type `type` (the
  // screen position of the marker, or of the graph origin, plus the offset,
  // scaled with the zoom for types 3 and 5; type 6 from the window centre),
  // and its inverse, which stores the offset that puts the centre there.
  void GetLabelCenter(int type, const SelectPointRecord& record, const CGraphDrawCore& core, double center[2]) const;
  void SetLabelOffset(int type, SelectPointRecord& record, const CGraphDrawCore& core, const double center[2]) const;

 private:

  std::vector<SelectPointRecord> records_;
  std::unordered_set<uint64_t> keys_;
};

// The record's value names and values from its point of the data set's
// current data array, by the data set's FormatType; only components the
// array has are read. Nothing for an entity or point out of range.
void FillSelectPointValues(const CShapeData& data, SelectPointRecord& record);

// The contour scale the minimum, the maximum and the specified points are
// taken by: that of the data set's group's legend (the last legend when the
// group's index is beyond the list); none for CAD data, a data set outside
// the groups or a graph without legends.
class ContourScale;
const ContourScale* SelectionScale(const CGraphDrawCore& core, const CShapeData& data);

// "ID" of a record: the point number for FormatType 201 (when the entity
// and the number exist), else the point index; empty for an entity out of
// range.
std::string SelectPointId(const CShapeData& data, const SelectPointRecord& record);

// The point numbers typed in the specified-point dialog: comma-separated
// decimal integers read as atoll does; negative numbers and tokens without
// digits are skipped.
std::vector<int64_t> ParseSpecifiedPointIds(const std::string& text);
