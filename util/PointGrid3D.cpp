/*
 * Sorts item numbers into the cells of a uniform box grid, one at a time or in bulk. A build
 * clears the grid, sets cell sizes and counts and allocates the cells; only then can items go in.
 * Append links one node behind a cell's tail, while the bulk inserts count entries per run, let
 * CellGroups::Place give each run its own slots, deal (cell, item) pairs into Nodes and have
 * SortGroups link them. Either way a reader follows First and Next. The bulk inserts need empty
 * lists and clear the grid when memory fails.
 */
#include "PointGrid3D.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>

#include "WorkerThreads.h"

void PointGridBase::Clear() {
  // Swapping with an empty array gives the memory back, which clear() would not; the box, cell
  // sizes and axis counts keep their values.
  GridArray<PointGridCell>().swap(Cells);
  GridArray<PointGridNode>().swap(Nodes);
  GridArray<PointGridWideItem>().swap(WideItems);
}

bool PointGridBase::Append(int32_t cell, int32_t item) {
  if (cell < 0 || cell >= CellCount()) return false;
  // Links and cell heads are int32_t node indices, so the node array must not outgrow that range.
  if (Nodes.size() >= static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return false;
  try {
    Nodes.push_back(PointGridNode{-1, item});
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int32_t node = static_cast<int32_t>(Nodes.size() - 1);
  PointGridCell& c = Cells[cell];
  // Last spares a walk to the tail; in an empty cell, where it is -1, the new node becomes the
  // head as well.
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
  // 1000 items at 1 per cell give a power just under 10, which ceil makes 10. With n = 0, k is 0
  // and the division yields infinity or NaN, which SetUpAxis turns into a single cell.
  const double k = std::ceil(std::pow(static_cast<double>(n) / perCell, 0.33333333));
  return extent / k;
}

int32_t PointGridBase::SetUpAxis(double& min, double& max, double size) {
  if (!(size > 0.0) || !std::isfinite(size)) return 1;
  min -= size;
  max += size;
  // An axis 0..10 with size 1 is -1..11 by now and gets 12 cells. A NaN side fails the next
  // comparison and gets one cell.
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
    // Counts 100, 10, 2 with limit 500 have the product 2000; the others make 20, so 100 drops to
    // 25. If the others alone exceed the limit, the largest falls to 1 and the next round shrinks
    // another axis. The cell size stays, so AxisCell puts whatever lies past a shortened axis into
    // its last cell.
    const double others = product / counts[largest];
    counts[largest] = static_cast<int32_t>(std::max(1.0, std::floor(limit / others)));
  }
}

bool PointGridBase::AllocateCells(double count, std::size_t items) {
  if (!(count >= 1.0) || count > static_cast<double>(std::numeric_limits<int32_t>::max())) return false;
  try {
    Cells.resize(static_cast<std::size_t>(count));  // filled here, on all threads for a big grid
    PointGridCell* cells = Cells.data();
    mirvex::ParallelChunks(static_cast<int64_t>(count), 1 << 18, [cells](int64_t begin, int64_t end) {
      std::fill(cells + begin, cells + end, PointGridCell{});
    });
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

bool PointGrid3D::Build(const double box[6], std::size_t n) {
  Clear();
  XMin = box[0];
  XMax = box[1];
  YMin = box[2];
  YMax = box[3];
  ZMin = box[4];
  ZMax = box[5];
  // Must be taken before SetUpAxis, which widens the bounds in place.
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
  // Dropping an axis changes s, so it is worked out again, at most once per axis. A box of 100 x
  // 100 x 1 with 1000 wanted cells first gives s = cbrt(10) = 2.15; z is shorter and drops out,
  // and the second round gives s = sqrt(10) = 3.16, which both remaining axes exceed.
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
    // A size of 0 is harmless to look up: the quotient in AxisCell is then infinite or NaN, and
    // with one cell both end at cell 0.
    if (!active[a] || !(s > 0.0)) continue;
    // Rounding to whole cells refits the size: an extent of 100 with s = 3.16 gets 32 inner cells
    // of 3.125, and the border cells make it 34.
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
  // No nodes are reserved, because how many cells the boxes will enter is not known yet.
  return AllocateCells(static_cast<double>(NX) * NY * NZ, 0);
}

// Both ends are clamped, so a box outside the grid lands in border cells. Ranges 2..4, 1..1 and
// 0..3 cover 3 * 1 * 4 = 12 cells; an axis whose last cell lies before its first makes the count
// 0.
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

PointGridBase::CellGroups::CellGroups(int32_t cellCount) : CellCount(cellCount) {
  int bits = 0;
  while (bits < 31 && (int64_t{1} << bits) < cellCount) ++bits;
  // Keeps the fine buckets to at most 2^14, and so the count tables small. One million cells need
  // 20 bits, giving a shift of 6 and 15625 buckets of 64 cells. MaxCells is never below one
  // bucket, since Place does not split buckets.
  FineShift = std::max(0, bits - 14);
  Fine = ((int64_t{cellCount} - 1) >> FineShift) + 1;
  MaxCells = std::max(kGroupCells, int32_t{1} << FineShift);
}

int64_t PointGridBase::CellGroups::Place(const std::vector<int64_t>& count, int64_t runs, std::vector<int64_t>& at) {
  std::vector<int64_t> total(static_cast<size_t>(Fine), 0);
  for (int64_t t = 0; t < runs; ++t)
    for (int64_t f = 0; f < Fine; ++f) total[static_cast<size_t>(f)] += count[static_cast<size_t>(t * Fine + f)];
  GroupOf.resize(static_cast<size_t>(Fine));
  FirstCell.clear();
  int64_t entries = 0, cells = 0;
  for (int64_t f = 0; f < Fine; ++f) {
    const int64_t first = f << FineShift;
    const int64_t fineCells = std::min<int64_t>(int64_t{1} << FineShift, CellCount - first);
    const int64_t k = total[static_cast<size_t>(f)];
    // Bucket totals of 10000, 5000 and 3000 put the first two in one group and start another at
    // the third, as 18000 exceeds 16384. The entries > 0 test lets a crowded bucket join empty
    // ones before it, so a group can exceed the target.
    if (FirstCell.empty() || (entries > 0 && entries + k > kGroupEntries) || cells + fineCells > MaxCells) {
      FirstCell.push_back(static_cast<int32_t>(first));
      entries = cells = 0;
    }
    GroupOf[static_cast<size_t>(f)] = static_cast<int32_t>(FirstCell.size() - 1);
    entries += k;
    cells += fineCells;
  }
  // The closing entry must be in place before size() is used, which counts one less than FirstCell
  // holds.
  FirstCell.push_back(CellCount);
  const int64_t groups = size();
  at.assign(static_cast<size_t>(runs * groups), 0);
  for (int64_t t = 0; t < runs; ++t)
    for (int64_t f = 0; f < Fine; ++f)
      at[static_cast<size_t>(t * groups + GroupOf[static_cast<size_t>(f)])] += count[static_cast<size_t>(t * Fine + f)];
  Start.assign(static_cast<size_t>(groups) + 1, 0);
  int64_t next = 0;
  for (int64_t g = 0; g < groups; ++g) {
    Start[static_cast<size_t>(g)] = next;
    // Turns counts into start positions, group by group and run by run within a group. With two
    // runs holding 3 and 2 entries in group 0 and 1 and 4 in group 1, the starts are 0 and 3, then
    // 5 and 6, and Start becomes 0, 5, 10. Earlier runs hold earlier items, so item order
    // survives.
    for (int64_t t = 0; t < runs; ++t) {
      int64_t& first = at[static_cast<size_t>(t * groups + g)];
      const int64_t k = first;
      first = next;
      next += k;
    }
  }
  Start[static_cast<size_t>(groups)] = next;
  return next;
}

bool PointGridBase::SortGroups(const CellGroups& groups) {
  const int64_t count = groups.size();
  const int64_t total = groups.Start.back();
  // Parts of about equal node counts, each a run of whole groups.
  const int64_t parts = std::min(mirvex::ChunkCount(total, 1 << 16), count);
  // Neighbouring parts compute their shared cut from the same formula, so no group is skipped or
  // sorted twice; a part may come out empty when one group is very large.
  auto firstGroup = [&](int64_t part) {
    if (part >= parts) return count;
    return static_cast<int64_t>(std::lower_bound(groups.Start.begin(), groups.Start.end() - 1, total * part / parts) -
                                groups.Start.begin());
  };
  std::atomic<bool> failed{false};
  mirvex::ParallelParts(parts, parts, [&](int64_t part, int64_t, int64_t) {
    // Parts touch separate nodes and cells and need no lock. A failure is only flagged here; other
    // parts may already be linked, so the callers clear the whole grid.
    try {
      SortGroupRange(groups, firstGroup(part), firstGroup(part + 1));
    } catch (const std::exception&) {
      failed = true;
    }
  });
  return !failed;
}

void PointGridBase::SortGroupRange(const CellGroups& groups, int64_t first, int64_t end) {
  // Scratch no bigger than the grid: a small grid's build costs little.
  std::vector<int32_t> slot(static_cast<size_t>(std::min(groups.MaxCells, groups.CellCount)));
  // The items of one group in cell order: a buffer of this thread's own,
  // which stays in cache unless a few cells are very crowded.
  GridArray<int32_t> sorted;
  PointGridNode* nodes = Nodes.data();
  for (int64_t g = first; g < end; ++g) {
    const int32_t s = static_cast<int32_t>(groups.Start[static_cast<size_t>(g)]);
    const int32_t e = static_cast<int32_t>(groups.Start[static_cast<size_t>(g) + 1]);
    if (s == e) continue;
    if (sorted.size() < static_cast<size_t>(e - s)) {
      sorted.clear();
      // Grows at once to the usual group size, or to all remaining nodes if fewer, so that later
      // groups seldom allocate again.
      const int64_t most = std::min<int64_t>(CellGroups::kGroupEntries, groups.Start.back() - s);
      sorted.resize(std::max<size_t>(static_cast<size_t>(e - s), static_cast<size_t>(most)));  // written before read
    }
    const int32_t c0 = groups.FirstCell[static_cast<size_t>(g)];
    const int32_t cells = groups.FirstCell[static_cast<size_t>(g) + 1] - c0;
    std::fill(slot.begin(), slot.begin() + cells, 0);
    // Next still holds the cell number here. Take s = 100, c0 = 40 and entries (41, item 3), (40,
    // item 5), (41, item 7): the counts are 1 and 2, cell 40 gets node 100, cell 41 gets nodes 101
    // to 102, and the items end up as 5, 3, 7.
    for (int32_t k = s; k < e; ++k) ++slot[static_cast<size_t>(nodes[k].Next - c0)];
    int32_t next = 0;  // from here on positions in the group
    for (int32_t c = 0; c < cells; ++c) {
      const int32_t count = slot[static_cast<size_t>(c)];
      if (count) {
        PointGridCell& cell = Cells[static_cast<size_t>(c0 + c)];  // an empty one stays as allocated
        cell.Count = count;
        cell.First = s + next;
        cell.Last = s + next + count - 1;
      }
      slot[static_cast<size_t>(c)] = next;
      next += count;
    }
    for (int32_t k = s; k < e; ++k) sorted[static_cast<size_t>(slot[static_cast<size_t>(nodes[k].Next - c0)]++)] = nodes[k].Item;
    // Overwrites the cell numbers in Next, so it must wait until the pass above has read them all.
    // Each node first points at its neighbour; the loop below then ends each list at its cell's
    // Last.
    for (int32_t k = s; k < e; ++k) nodes[k] = PointGridNode{k + 1, sorted[static_cast<size_t>(k - s)]};
    for (int32_t c = 0; c < cells; ++c) {
      const int32_t last = Cells[static_cast<size_t>(c0 + c)].Last;
      if (last >= 0) nodes[last].Next = -1;
    }
  }
}

bool PointGrid3D::InsertPoints(const double* xyz, int32_t n) {
  if (n <= 0) return true;
  const int32_t cellCount = CellCount();
  if (cellCount <= 0 || !Nodes.empty() || !WideItems.empty()) return false;
  try {
    CellGroups groups(cellCount);
    const int shift = groups.FineShift;
    const int64_t fine = groups.Fine;
    const int64_t runs = mirvex::ChunkCount(n, 1 << 16);
    GridArray<int32_t> cellOf;
    cellOf.resize(static_cast<size_t>(n));  // all written
    std::vector<int64_t> count(static_cast<size_t>(runs * fine), 0);
    // Each run counts into its own row of the table, so threads share no counter. The dealing pass
    // below must use the same n and runs, because the slots from Place match these counts.
    mirvex::ParallelParts(n, runs, [&](int64_t t, int64_t begin, int64_t end) {
      int64_t* fineCount = count.data() + t * fine;
      for (int64_t i = begin; i < end; ++i) {
        const int32_t c = CellIndex(xyz + 3 * i);
        cellOf[static_cast<size_t>(i)] = c;
        ++fineCount[c >> shift];
      }
    });
    std::vector<int64_t> at;
    groups.Place(count, runs, at);
    const int64_t groupCount = groups.size();
    const int32_t* groupOf = groups.GroupOf.data();
    Nodes.resize(static_cast<size_t>(n));  // all written
    mirvex::ParallelParts(n, runs, [&](int64_t t, int64_t begin, int64_t end) {
      int64_t* slot = at.data() + t * groupCount;
      PointGridNode* nodes = Nodes.data();
      for (int64_t i = begin; i < end; ++i) {
        const int32_t c = cellOf[static_cast<size_t>(i)];
        // Next carries the cell number only until SortGroupRange replaces it with a real link.
        nodes[slot[groupOf[c >> shift]]++] = PointGridNode{c, static_cast<int32_t>(i)};
      }
    });
    GridArray<int32_t>().swap(cellOf);
    if (!SortGroups(groups)) {
      Clear();
      return false;
    }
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
  try {
    const size_t items = static_cast<size_t>(n);
    CellGroups groups(cellCount);
    const int shift = groups.FineShift;
    const int64_t fine = groups.Fine;
    const int64_t runs = mirvex::ChunkCount(n, 1 << 14);
    // Item i's cell range as its first and last cell: span[2i] = -1 for an
    // item left out, span[2i + 1] = ~last for a wide item.
    GridArray<int32_t> span;
    span.resize(items * 2);  // all written
    // Calls enter(cell) for each cell of the range, z outermost.
    auto forCells = [&](const int32_t r[6], auto&& enter) {
      for (int32_t iz = r[4]; iz <= r[5]; ++iz)
        for (int32_t iy = r[2]; iy <= r[3]; ++iy) {
          const int32_t row = (iz * NY + iy) * NX;
          for (int32_t ix = r[0]; ix <= r[1]; ++ix) enter(row + ix);
        }
    };
    std::vector<int64_t> count(static_cast<size_t>(runs * fine), 0);
    std::vector<int64_t> wideAt(static_cast<size_t>(runs), 0);  // run t's wide items, then its first
    mirvex::ParallelParts(n, runs, [&](int64_t t, int64_t begin, int64_t end) {
      int64_t* fineCount = count.data() + t * fine;
      int64_t wide = 0;
      for (int64_t i = begin; i < end; ++i) {
        int32_t* item = &span[static_cast<size_t>(i) * 2];
        double box[6];
        if (!boxOf(context, static_cast<int32_t>(i), box)) {
          item[0] = -1;
          continue;
        }
        int32_t r[6];
        const int64_t cells = BoxRange(box, r);
        // Two corner indices stand for six range values, and CornerRange recovers them. With NX =
        // 10 and NY = 5, the ranges x 2..4, y 1..1, z 0..3 give 12 and 164; 164 splits back into x
        // 4, y 1, z 3.
        item[0] = (r[4] * NY + r[2]) * NX + r[0];
        item[1] = (r[5] * NY + r[3]) * NX + r[1];
        if (cells > limit) {
          // The complement is negative even for cell 0, so the sign alone marks a wide item. Its
          // cells are not counted, as it gets no nodes.
          item[1] = ~item[1];
          ++wide;
        } else if (cells == 1) {
          ++fineCount[item[0] >> shift];
        } else {
          forCells(r, [&](int32_t c) { ++fineCount[c >> shift]; });
        }
      }
      wideAt[static_cast<size_t>(t)] = wide;
    });
    std::vector<int64_t> at;
    const int64_t total = groups.Place(count, runs, at);
    const int64_t groupCount = groups.size();
    const int32_t* groupOf = groups.GroupOf.data();
    // One item can take many nodes, so the total may pass int32_t even though n does not.
    if (total > std::numeric_limits<int32_t>::max()) {
      Clear();
      return false;
    }
    int64_t wide = 0;
    // Running sums give each run its first wide slot: counts 2, 0, 3 become 0, 2, 2 with 5 in all,
    // which keeps wide items in item order.
    for (int64_t& w : wideAt) {
      const int64_t k = w;
      w = wide;
      wide += k;
    }
    Nodes.resize(static_cast<size_t>(total));      // all written
    WideItems.resize(static_cast<size_t>(wide));  // all written
    mirvex::ParallelParts(n, runs, [&](int64_t t, int64_t begin, int64_t end) {
      int64_t* slot = at.data() + t * groupCount;
      PointGridNode* nodes = Nodes.data();
      PointGridWideItem* wideItem = WideItems.data() + wideAt[static_cast<size_t>(t)];
      for (int64_t i = begin; i < end; ++i) {
        const int32_t first = span[static_cast<size_t>(i) * 2], last = span[static_cast<size_t>(i) * 2 + 1];
        if (first < 0) continue;
        const int32_t item = static_cast<int32_t>(i);
        if (last < 0) {
          *wideItem++ = PointGridWideItem{item, first, ~last};
        } else if (first == last) {
          nodes[slot[groupOf[first >> shift]]++] = PointGridNode{first, item};
        } else {
          int32_t r[6];
          CornerRange(first, last, r);
          forCells(r, [&](int32_t c) { nodes[slot[groupOf[c >> shift]]++] = PointGridNode{c, item}; });
        }
      }
    });
    GridArray<int32_t>().swap(span);
    if (!SortGroups(groups)) {
      Clear();
      return false;
    }
  } catch (const std::exception&) {
    Clear();
    return false;
  }
  return true;
}

void PointGrid3D::WideRange(const PointGridWideItem& item, int32_t range[6]) const {
  CornerRange(item.FirstCell, item.LastCell, range);
}

void PointGrid3D::CornerRange(int32_t first, int32_t last, int32_t r[6]) const {
  r[0] = first % NX;
  r[1] = last % NX;
  r[2] = first / NX % NY;
  r[3] = last / NX % NY;
  r[4] = first / NX / NY;
  r[5] = last / NX / NY;
}

void PointGrid3D::CellItems(int32_t cell, std::vector<int32_t>& items) const {
  items.clear();
  if (cell < 0 || cell >= CellCount()) return;
  for (int32_t k = Cells[static_cast<size_t>(cell)].First; k >= 0; k = Nodes[static_cast<size_t>(k)].Next)
    items.push_back(Nodes[static_cast<size_t>(k)].Item);
  const int32_t ix = cell % NX, iy = cell / NX % NY, iz = cell / NX / NY;
  const size_t own = items.size();
  for (const PointGridWideItem& w : WideItems) {
    // A cheap first test that is not enough alone: with NX = 10, a range x 2..4, y 0..1 has
    // corners 2 and 14, and cell 7 lies between them but outside in x.
    if (cell < w.FirstCell || cell > w.LastCell) continue;  // the range lies between its corners
    int32_t r[6];
    WideRange(w, r);
    if (ix >= r[0] && ix <= r[1] && iy >= r[2] && iy <= r[3] && iz >= r[4] && iz <= r[5]) items.push_back(w.Item);
  }
  // Wide items were added behind the cell's own, so the two sequences must be merged; without any,
  // the list keeps its append order.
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

// Without cells CellIndex gives -1, which Append refuses.
bool PointGrid3D::Insert(int32_t item, const double point[3]) { return Append(CellIndex(point), item); }

bool PointGrid3D::InsertBox(int32_t item, const double box[6]) {
  if (CellCount() <= 0) return false;
  int32_t r[6];
  const int64_t cells = BoxRange(box, r);
  // A wide item is stored once and appears in no cell's list, so a reader that follows only the
  // links misses it; CellItems looks at both.
  if (MaxCellsPerItem > 0 && cells > MaxCellsPerItem) {
    try {
      WideItems.push_back(PointGridWideItem{item, (r[4] * NY + r[2]) * NX + r[0], (r[5] * NY + r[3]) * NX + r[1]});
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
