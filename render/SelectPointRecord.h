#pragma once
// One selected point of a graph: which data set, mesh entity and point it is,
// where it lies, where its marker label sits and which values it carries.
// The point lists, the marker drawing and the "#SelectData" block all read it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The most records a point list holds, the minimum and maximum markers
// included: no point is added past it, and a file that selects more is
// refused.
constexpr size_t kMaxFileSelectedPoints = 1024;

struct SelectPointRecord {
  // 0 a picked point, 10 the minimum marker, 20 the maximum marker.
  static constexpr int32_t kPicked = 0;
  static constexpr int32_t kMinimum = 10;
  static constexpr int32_t kMaximum = 20;

  bool IsMinMax() const { return Kind == kMinimum || Kind == kMaximum; }

  int32_t Kind = kPicked;
  int32_t DataIndex = -1;    // position of the data set in the data chain
  int32_t EntityIndex = 0;   // mesh entity of the data set holding the point
  int32_t PointIndex = -1;   // point of that entity, -1 none
  double X = 0.0, Y = 0.0, Z = 0.0;  // data coordinates
  // Where the label sits relative to its anchor, in view units (meaning by
  // marker type).
  double LabelOffsetX = 0.5, LabelOffsetY = 0.5;
  // Size of the built label in view units; 0 until built.
  double LabelWidth = 0.0, LabelHeight = 0.0;
  std::vector<std::string> ValueNames;  // "Data", "Vx" ...
  std::vector<double> Values;           // one per name
};
