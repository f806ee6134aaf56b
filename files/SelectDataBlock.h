#pragma once
// The "#SelectData" block: one [SelectData] section with one MarkerData key
// per selected point, "data index, point index, kind, label offset x, label
// offset y" and, when present, a sixth token, the mesh entity. The reader
// takes the key lines of "[SelectData]" and "[Select1]"; the graph core checks
// each entry against its data sets.
#include <cstdint>
#include <string>
#include <vector>

struct SelectDataEntry {
  int32_t DataIndex = 0;
  int32_t PointIndex = 0;
  int32_t Kind = 0;
  double LabelOffsetX = 0.5;
  double LabelOffsetY = 0.5;
  int32_t MeshIndex = 0;
  // Fewer than five tokens: the line names no point.
  bool Malformed = false;
};

// Every MarkerData line of the block in order; tokens convert by the C
// library's atoi and atof rules (a token that is no number reads 0).
std::vector<SelectDataEntry> ReadSelectDataEntries(const std::vector<std::string>& lines);
