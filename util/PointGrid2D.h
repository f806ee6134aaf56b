#pragma once
// Square-cell twin of PointGrid3D over (x, y).
#include "PointGrid3D.h"

class PointGrid2D : public PointGridBase {
 public:
  // Clears, then sets up square cells for n items in box (x min, x max, y min,
  // y max); false, with an empty grid, when the cells cannot be allocated.
  bool Build(const double box[4], std::size_t n);
  // Index of the cell that holds (x, y), or -1 when there are no cells; the
  // caller appends to it with Append.
  int32_t CellIndex(double x, double y) const;

  double XMin = 0.0, XMax = 1.0, YMin = 0.0, YMax = 1.0;
  double CellSizeX = 1.0, CellSizeY = 1.0;
  int32_t NX = 1, NY = 1;
  int32_t PointsPerCell = 1;
};
