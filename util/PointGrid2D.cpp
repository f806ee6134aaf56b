/*
 * Files points under square cells: Build takes the cell size from the longer side of the box, and
 * CellIndex turns a point into the row-by-row cell number that Append expects.
 */
#include "PointGrid2D.h"

#include <algorithm>

bool PointGrid2D::Build(const double box[4], std::size_t n) {
  Clear();
  XMin = box[0];
  XMax = box[1];
  YMin = box[2];
  YMax = box[3];
  const double size = CellSizeFor(std::max(XMax - XMin, YMax - YMin), n, PointsPerCell);
  CellSizeX = CellSizeY = size;
  NX = SetUpAxis(XMin, XMax, size);
  NY = SetUpAxis(YMin, YMax, size);
  int32_t counts[2] = {NX, NY};
  FitCellCounts(counts, 2, CellLimit(n));
  NX = counts[0];
  NY = counts[1];
  // Multiplied in double, so that a product beyond int32_t reaches AllocateCells intact and is
  // refused there.
  return AllocateCells(static_cast<double>(NX) * NY, n);
}

int32_t PointGrid2D::CellIndex(double x, double y) const {
  if (CellCount() <= 0) return -1;
  const int64_t ix = AxisCell(x, XMin, CellSizeX, NX);
  const int64_t iy = AxisCell(y, YMin, CellSizeY, NY);
  return static_cast<int32_t>(std::clamp<int64_t>(iy * NX + ix, 0, CellCount() - 1));
}
