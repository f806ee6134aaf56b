#include "PointGrid3D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

void PointGridBase::Clear() {
  std::vector<PointGridCell>().swap(Cells);
  std::vector<PointGridNode>().swap(Nodes);
}

bool PointGridBase::Append(int32_t cell, int32_t item) {
  if (cell < 0 || cell >= CellCount()) return false;
  if (Nodes.size() >= static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return false;
  try {
    Nodes.push_back(PointGridNode{-1, item});
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int32_t node = static_cast<int32_t>(Nodes.size() - 1);
  PointGridCell& c = Cells[cell];
  if (c.Last < 0)
    c.First = node;
  else
    Nodes[c.Last].Next = node;
  c.Last = node;
  ++c.Count;
  return true;
}

double PointGridBase::CellSizeFor(double extent, std::size_t n, int32_t pointsPerCell) {
  const double perCell = pointsPerCell > 0 ? pointsPerCell : 1;
  const double k = std::ceil(std::pow(static_cast<double>(n) / perCell, 0.33333333));
  return extent / k;
}

int32_t PointGridBase::SetUpAxis(double& min, double& max, double size) {
  if (!(size > 0.0) || !std::isfinite(size)) return 1;
  min -= size;
  max += size;
  const double cells = std::ceil((max - min) / size) + 0.01;
  if (!(cells >= 1.0)) return 1;
  if (cells >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(cells);
}

bool PointGridBase::AllocateCells(double count, std::size_t items) {
  if (!(count >= 1.0) || count > static_cast<double>(std::numeric_limits<int32_t>::max())) return false;
  try {
    Cells.assign(static_cast<std::size_t>(count), PointGridCell{});
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  }
  try {
    Nodes.reserve(std::min<std::size_t>(items, std::numeric_limits<int32_t>::max()));
  } catch (const std::exception&) {
    // The lists grow as items arrive.
  }
  return true;
}

int32_t PointGridBase::AxisCell(double v, double min, double size, int32_t n) {
  const double i = std::floor((v - min) / size);
  if (!(i >= 0.0)) return 0;
  if (i >= static_cast<double>(n)) return n - 1;
  return static_cast<int32_t>(i);
}

bool PointGrid3D::Build(const double box[6], std::size_t n) {
  Clear();
  XMin = box[0];
  XMax = box[1];
  YMin = box[2];
  YMax = box[3];
  ZMin = box[4];
  ZMax = box[5];
  const double extent = std::max(std::max(XMax - XMin, YMax - YMin), ZMax - ZMin);
  const double size = CellSizeFor(extent, n, PointsPerCell);
  CellSizeX = CellSizeY = CellSizeZ = size;
  NX = SetUpAxis(XMin, XMax, size);
  NY = SetUpAxis(YMin, YMax, size);
  NZ = SetUpAxis(ZMin, ZMax, size);
  return AllocateCells(static_cast<double>(NX) * NY * NZ, n);
}

int32_t PointGrid3D::CellIndex(const double point[3]) const {
  if (CellCount() <= 0) return -1;
  const int64_t ix = AxisCell(point[0], XMin, CellSizeX, NX);
  const int64_t iy = AxisCell(point[1], YMin, CellSizeY, NY);
  const int64_t iz = AxisCell(point[2], ZMin, CellSizeZ, NZ);
  const int64_t index = (iz * NY + iy) * NX + ix;
  return static_cast<int32_t>(std::clamp<int64_t>(index, 0, CellCount() - 1));
}

bool PointGrid3D::Insert(int32_t item, const double point[3]) { return Append(CellIndex(point), item); }

bool PointGrid3D::InsertBox(int32_t item, const double box[6]) {
  if (CellCount() <= 0) return false;
  const int32_t x0 = AxisCell(box[0], XMin, CellSizeX, NX), x1 = AxisCell(box[1], XMin, CellSizeX, NX);
  const int32_t y0 = AxisCell(box[2], YMin, CellSizeY, NY), y1 = AxisCell(box[3], YMin, CellSizeY, NY);
  const int32_t z0 = AxisCell(box[4], ZMin, CellSizeZ, NZ), z1 = AxisCell(box[5], ZMin, CellSizeZ, NZ);
  for (int32_t iz = z0; iz <= z1; ++iz)
    for (int32_t iy = y0; iy <= y1; ++iy)
      for (int32_t ix = x0; ix <= x1; ++ix) {
        const int64_t index = (static_cast<int64_t>(iz) * NY + iy) * NX + ix;
        if (!Append(static_cast<int32_t>(index), item)) return false;
      }
  return true;
}
