#pragma once
// One section line: a family of parallel cuts through the data of some
// groups ("[SectionLine]" block), with the cut positions computed from it.
// Section types as everywhere: 0 X, 1 Y, 2 Z, 3 data, 4 custom plane through
// three points, 5 to 7 cylinders about X, Y, Z.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ScaleSetting;

struct SectionLineData {
  // Most cut positions of one line (SectionLineList::kMaxPositions).
  static constexpr size_t kMostPositions = 100000;

  // Cut positions of a line along X, Y or Z (types 0 to 2) on the axis
  // `scale`, with line widths times `magnification`; at most `most`.
  void ComputeAxisPositions(double magnification, const ScaleSetting& scale, size_t most = kMostPositions);
  // Cut positions of the other types: PositionMin, then one step further
  // while below PositionMax plus half a step; at most `most`.
  void ComputeGenericPositions(double magnification, size_t most = kMostPositions);

  std::string Name;
  std::vector<int32_t> GroupIndex;
  int32_t Index = 0;
  bool DrawFlg = true;
  int32_t SectionType = 0;
  double PositionMin = -1.0;
  double PositionMax = 1.0;
  double PositionStep = 1.0;  // the factor between cuts on a logarithmic axis
  int32_t LineType = 1;
  double LineWidth = 1.0;
  double LineColor[3] = {0.0, 0.0, 0.0};
  double PlanePoint3_Point0[3] = {0.0, 0.0, 0.0};
  double PlanePoint3_Point1[3] = {1.0, 0.0, 0.0};
  double PlanePoint3_Point2[3] = {0.0, 1.0, 0.0};
  double CylindricalOrigin[3] = {0.0, 0.0, 0.0};
  bool DrawPositionTextFlg = false;
  // Computed from the fields above.
  bool PositionsValidFlg = false;
  bool LogAxis = false;
  float DrawLineWidth = 1.0f;
  std::vector<double> Positions;
};
