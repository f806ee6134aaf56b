#pragma once
// The section lines of a graph with the index from each group to the lines
// that name it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "SectionLineData.h"

class ScaleSetting;

// The most section lines a graph holds: no line is added past it, and a file
// that holds more is refused.
constexpr size_t kMaxFileSectionLines = 256;

class SectionLineList {
 public:
  // True when no line may be added (kMaxFileSectionLines).
  bool IsFull() const { return Lines.size() >= kMaxFileSectionLines; }
  // Most cut positions of one line; generation stops there.
  static constexpr size_t kMaxPositions = SectionLineData::kMostPositions;
  // Most cut positions of all lines together; the later lines get what the
  // earlier ones left.
  static constexpr size_t kMaxAllPositions = 100000;

  int GetCount() const { return static_cast<int>(Lines.size()); }
  // Replaces the line at `index` and rebuilds the group index; false for an
  // index outside the list.
  bool SetAt(int index, const SectionLineData& line);
  // Numbers the lines by position and rebuilds the group map.
  void RebuildGroupIndex();
  // Empties `out`, then copies the lines of `group` in index order; false
  // when no line names the group.
  bool GetGroupLines(int group, std::vector<SectionLineData>& out) const;
  // Adds `group` to the line's groups (kept ascending, without repeats);
  // false for an index outside the list.
  bool AddLineToGroup(int lineIndex, int group);
  // Recomputes the cut positions of every line; `axes` are the X, Y and Z
  // scales.
  void ComputeLinePositions(double magnification, const ScaleSetting axes[3]);

  std::vector<SectionLineData> Lines;
  std::map<int32_t, std::vector<int32_t>> GroupLines;
};

// True when the three points span a plane (SectionPlane::UpdateFromPoints):
// no two closer than 1e-8 and not on one line.
bool IsValidThreePointPlane(const double p0[3], const double p1[3], const double p2[3]);
