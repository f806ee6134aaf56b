#include "PointGrid3D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "LargeArrays.h"
#include "WorkerThreads.h"

void PointGridBase::Clear() {
  std::vector<PointGridCell>().swap(Cells);
  std::vector<PointGridNode>().swap(Nodes);
  std::vector<PointGridWideItem>().swap(WideItems);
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

void PointGridBase::FitCellCounts(int32_t* counts, int axes, double limit) {
  for (;;) {
    double product = 1.0;
    int largest = 0;
    for (int a = 0; a < axes; ++a) {
      product *= counts[a];
      if (counts[a] > counts[largest]) largest = a;
    }
    if (product <= limit || counts[largest] <= 1) return;
    const double others = product / counts[largest];
    counts[largest] = static_cast<int32_t>(std::max(1.0, std::floor(limit / others)));
  }
}

bool PointGridBase::AllocateCells(double count, std::size_t items) {
  if (!(count >= 1.0) || count > static_cast<double>(std::numeric_limits<int32_t>::max())) return false;
  try {
    mirvex::AssignLarge(Cells, static_cast<std::size_t>(count), PointGridCell{});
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
  int32_t counts[3] = {NX, NY, NZ};
  FitCellCounts(counts, 3, CellLimit(n));
  NX = counts[0];
  NY = counts[1];
  NZ = counts[2];
  return AllocateCells(static_cast<double>(NX) * NY * NZ, n);
}

bool PointGrid3D::BuildForBoxes(const double box[6], std::size_t n, int32_t maxCellsPerItem) {
  Clear();
  MaxCellsPerItem = maxCellsPerItem;
  double* bounds[6] = {&XMin, &XMax, &YMin, &YMax, &ZMin, &ZMax};
  for (int i = 0; i < 6; ++i) *bounds[i] = box[i];
  double* sizes[3] = {&CellSizeX, &CellSizeY, &CellSizeZ};
  int32_t* counts[3] = {&NX, &NY, &NZ};
  const double perCell = PointsPerCell > 0 ? PointsPerCell : 1;
  const double wanted = static_cast<double>(n) / perCell;
  // The cube of side s holds about one cell's share of the axes that have an
  // extent; an axis shorter than s gets a single cell and drops out.
  double extent[3];
  bool active[3];
  for (int a = 0; a < 3; ++a) {
    extent[a] = box[2 * a + 1] - box[2 * a];
    active[a] = extent[a] > 0.0 && std::isfinite(extent[a]);
  }
  double s = 0.0;
  for (int round = 0; round < 3 && wanted >= 1.0; ++round) {
    double volume = 1.0;
    int dims = 0;
    for (int a = 0; a < 3; ++a)
      if (active[a]) {
        volume *= extent[a];
        ++dims;
      }
    if (dims == 0 || !(volume > 0.0) || !std::isfinite(volume)) {
      s = 0.0;
      break;
    }
    s = std::pow(volume / wanted, 1.0 / dims);
    bool dropped = false;
    for (int a = 0; a < 3; ++a)
      if (active[a] && extent[a] < s) {
        active[a] = false;
        dropped = true;
      }
    if (!dropped) break;
  }
  const double limit = CellLimit(n);
  for (int a = 0; a < 3; ++a) {
    *sizes[a] = 0.0;  // one cell that takes every value
    *counts[a] = 1;
    if (!active[a] || !(s > 0.0)) continue;
    const double inner = std::min(limit, std::max(1.0, std::round(extent[a] / s)));
    *sizes[a] = extent[a] / inner;
    *bounds[2 * a] -= *sizes[a];
    *bounds[2 * a + 1] += *sizes[a];
    *counts[a] = static_cast<int32_t>(inner) + 2;
  }
  int32_t fitted[3] = {NX, NY, NZ};
  FitCellCounts(fitted, 3, limit);
  NX = fitted[0];
  NY = fitted[1];
  NZ = fitted[2];
  return AllocateCells(static_cast<double>(NX) * NY * NZ, 0);
}

int64_t PointGrid3D::BoxRange(const double box[6], int32_t range[6]) const {
  range[0] = AxisCell(box[0], XMin, CellSizeX, NX);
  range[1] = AxisCell(box[1], XMin, CellSizeX, NX);
  range[2] = AxisCell(box[2], YMin, CellSizeY, NY);
  range[3] = AxisCell(box[3], YMin, CellSizeY, NY);
  range[4] = AxisCell(box[4], ZMin, CellSizeZ, NZ);
  range[5] = AxisCell(box[5], ZMin, CellSizeZ, NZ);
  int64_t cells = 1;
  for (int a = 0; a < 3; ++a) cells *= std::max<int64_t>(0, static_cast<int64_t>(range[2 * a + 1]) - range[2 * a] + 1);
  return cells;
}

bool PointGrid3D::InsertPoints(const double* xyz, int32_t n) {
  if (n <= 0) return true;
  const int32_t cellCount = CellCount();
  if (cellCount <= 0 || !Nodes.empty() || !WideItems.empty()) return false;
  try {
    // A stable counting sort over runs of the points: run t counts its points
    // per cell, then places them after the cell's points of runs 0..t-1, so
    // the lists come out in item order whatever the run count. The per-run
    // counts are kept within twice the points' own memory.
    const int64_t runs =
        std::max<int64_t>(1, std::min<int64_t>(mirvex::ChunkCount(n, 1 << 16), 2 * int64_t(n) / cellCount));
    std::unique_ptr<int32_t[]> cellOf = mirvex::ScratchArray<int32_t>(static_cast<size_t>(n));  // all written
    std::vector<int32_t> counts;  // run t's count of cell c at t * cellCount + c
    mirvex::AssignLarge(counts, static_cast<size_t>(runs) * static_cast<size_t>(cellCount), 0);
    mirvex::ParallelParts(n, runs, [&](int64_t t, int64_t begin, int64_t end) {
      int32_t* count = counts.data() + t * cellCount;
      for (int64_t i = begin; i < end; ++i) {
        const int32_t c = CellIndex(xyz + 3 * i);
        cellOf[i] = c;
        ++count[c];
      }
    });
    // Each count becomes the run's first slot in its cell, cells in order.
    int32_t next = 0;
    for (int32_t c = 0; c < cellCount; ++c) {
      PointGridCell& cell = Cells[static_cast<size_t>(c)];
      const int32_t first = next;
      for (int64_t t = 0; t < runs; ++t) {
        int32_t& count = counts[static_cast<size_t>(t * cellCount + c)];
        const int32_t k = count;
        count = next;
        next += k;
      }
      cell.Count = next - first;
      cell.First = cell.Count ? first : -1;
      cell.Last = cell.Count ? next - 1 : -1;
    }
    mirvex::AssignLarge(Nodes, static_cast<size_t>(n), PointGridNode{});
    mirvex::ParallelParts(n, runs, [&](int64_t t, int64_t begin, int64_t end) {
      int32_t* slot = counts.data() + t * cellCount;
      for (int64_t i = begin; i < end; ++i) {
        const int32_t c = cellOf[i];
        const int32_t k = slot[c]++;
        Nodes[static_cast<size_t>(k)] = {k == Cells[static_cast<size_t>(c)].Last ? -1 : k + 1, static_cast<int32_t>(i)};
      }
    });
  } catch (const std::exception&) {
    Clear();
    return false;
  }
  return true;
}

bool PointGrid3D::InsertBoxes(int32_t n, BoxFunction boxOf, const void* context) {
  if (n <= 0) return true;
  const int32_t cellCount = CellCount();
  if (cellCount <= 0 || !Nodes.empty() || !WideItems.empty()) return false;
  const int64_t limit = MaxCellsPerItem > 0 ? MaxCellsPerItem : std::numeric_limits<int64_t>::max();
  enum : uint8_t { kLeftOut, kInCells, kWide };
  try {
    const size_t items = static_cast<size_t>(n);
    std::unique_ptr<int32_t[]> ranges = mirvex::ScratchArray<int32_t>(items * 6);  // all written
    std::unique_ptr<uint8_t[]> state = mirvex::ScratchArray<uint8_t>(items);
    mirvex::ParallelChunks(n, 1 << 14, [&](int64_t begin, int64_t end) {
      for (int64_t i = begin; i < end; ++i) {
        double box[6];
        int32_t* r = &ranges[static_cast<size_t>(i) * 6];
        if (!boxOf(context, static_cast<int32_t>(i), box)) {
          state[i] = kLeftOut;
          continue;
        }
        state[i] = BoxRange(box, r) > limit ? kWide : kInCells;
      }
    });
    // Each thread owns a run of cells and walks all items in order, so a
    // cell's list comes out in item order whatever the thread count.
    const int64_t slabs = std::max<int64_t>(1, std::min<int64_t>(mirvex::WorkerThreads(), n / (1 << 12)));
    auto forSlabs = [&](auto&& enter) {
      mirvex::ParallelChunks(slabs, 1, [&](int64_t slabBegin, int64_t slabEnd) {
        for (int64_t slab = slabBegin; slab < slabEnd; ++slab) {
          const int64_t c0 = cellCount * slab / slabs, c1 = cellCount * (slab + 1) / slabs;
          for (size_t i = 0; i < items; ++i) {
            if (state[i] != kInCells) continue;
            const int32_t* r = &ranges[i * 6];
            const int64_t first = (static_cast<int64_t>(r[4]) * NY + r[2]) * NX + r[0];
            const int64_t last = (static_cast<int64_t>(r[5]) * NY + r[3]) * NX + r[1];
            if (last < c0 || first >= c1) continue;
            // Only the z planes of this run of cells.
            const int64_t plane = static_cast<int64_t>(NX) * NY;
            const int32_t zLo = static_cast<int32_t>(std::max<int64_t>(r[4], c0 / plane));
            const int32_t zHi = static_cast<int32_t>(std::min<int64_t>(r[5], (c1 - 1) / plane));
            for (int32_t iz = zLo; iz <= zHi; ++iz)
              for (int32_t iy = r[2]; iy <= r[3]; ++iy)
                for (int32_t ix = r[0]; ix <= r[1]; ++ix) {
                  const int64_t c = (static_cast<int64_t>(iz) * NY + iy) * NX + ix;
                  if (c >= c0 && c < c1) enter(c, static_cast<int32_t>(i));
                }
          }
        }
      });
    };
    // Pass 1: entries per cell.
    std::vector<int64_t> count;
    mirvex::AssignLarge(count, static_cast<size_t>(cellCount) + 1, int64_t{0});
    forSlabs([&](int64_t c, int32_t) { ++count[static_cast<size_t>(c) + 1]; });
    for (size_t c = 1; c < count.size(); ++c) count[c] += count[c - 1];
    if (count.back() > std::numeric_limits<int32_t>::max()) {
      Clear();
      return false;
    }
    mirvex::AssignLarge(Nodes, static_cast<size_t>(count.back()), PointGridNode{});
    for (int32_t c = 0; c < cellCount; ++c) {
      PointGridCell& cell = Cells[static_cast<size_t>(c)];
      cell.Count = static_cast<int32_t>(count[static_cast<size_t>(c) + 1] - count[static_cast<size_t>(c)]);
      cell.First = cell.Count ? static_cast<int32_t>(count[static_cast<size_t>(c)]) : -1;
      cell.Last = cell.Count ? static_cast<int32_t>(count[static_cast<size_t>(c) + 1] - 1) : -1;
    }
    // Pass 2: the items into their cells; count[c] walks cell c's nodes.
    forSlabs([&](int64_t c, int32_t item) {
      int64_t& at = count[static_cast<size_t>(c)];
      Nodes[static_cast<size_t>(at)] = PointGridNode{static_cast<int32_t>(at + 1), item};
      ++at;
    });
    for (const PointGridCell& cell : Cells)
      if (cell.Last >= 0) Nodes[static_cast<size_t>(cell.Last)].Next = -1;
    size_t wide = 0;
    for (size_t i = 0; i < items; ++i) wide += state[i] == kWide;
    WideItems.reserve(wide);
    for (size_t i = 0; i < items; ++i) {
      if (state[i] != kWide) continue;
      PointGridWideItem entry;
      entry.Item = static_cast<int32_t>(i);
      std::copy(&ranges[i * 6], &ranges[i * 6] + 6, entry.Range);
      WideItems.push_back(entry);
    }
  } catch (const std::exception&) {
    Clear();
    return false;
  }
  return true;
}

void PointGrid3D::CellItems(int32_t cell, std::vector<int32_t>& items) const {
  items.clear();
  if (cell < 0 || cell >= CellCount()) return;
  for (int32_t k = Cells[static_cast<size_t>(cell)].First; k >= 0; k = Nodes[static_cast<size_t>(k)].Next)
    items.push_back(Nodes[static_cast<size_t>(k)].Item);
  const int32_t ix = cell % NX, iy = cell / NX % NY, iz = cell / NX / NY;
  const size_t own = items.size();
  for (const PointGridWideItem& w : WideItems) {
    const int32_t* r = w.Range;
    if (ix >= r[0] && ix <= r[1] && iy >= r[2] && iy <= r[3] && iz >= r[4] && iz <= r[5]) items.push_back(w.Item);
  }
  if (own != items.size()) std::sort(items.begin(), items.end());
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
  PointGridWideItem entry;
  entry.Item = item;
  const int32_t* r = entry.Range;
  const int64_t cells = BoxRange(box, entry.Range);
  if (MaxCellsPerItem > 0 && cells > MaxCellsPerItem) {
    try {
      WideItems.push_back(entry);
    } catch (const std::exception&) {
      return false;
    }
    return true;
  }
  for (int32_t iz = r[4]; iz <= r[5]; ++iz)
    for (int32_t iy = r[2]; iy <= r[3]; ++iy)
      for (int32_t ix = r[0]; ix <= r[1]; ++ix) {
        const int64_t index = (static_cast<int64_t>(iz) * NY + iy) * NX + ix;
        if (!Append(static_cast<int32_t>(index), item)) return false;
      }
  return true;
}
