#pragma once
// Uniform grids of item numbers (point or element indices) over a box. Every
// cell keeps its items in the order they were appended. The per-cell lists are
// index links into one flat node array, so an item costs no heap allocation.
// The callers keep the coordinates.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "LargeVector.h"

struct PointGridCell {
  int32_t Count = 0;
  int32_t First = -1;   // node index, -1 when the cell is empty
  int32_t Last = -1;
  int32_t Cursor = -1;  // free for the caller's walks
};

struct PointGridNode {
  int32_t Next = -1;  // -1 ends the list
  int32_t Item = 0;
};

// An item whose box covers more cells than a grid lets one item enter: kept
// once with the cells of two corners of its cell range, the lowest and the
// highest index (PointGrid3D::WideRange gives the range per axis).
struct PointGridWideItem {
  int32_t Item = 0;
  int32_t FirstCell = 0;
  int32_t LastCell = 0;
};

// The grid arrays: big ones on huge pages; resize() leaves the new items
// unset, and the passes that grow an array that way write every item.
template <class T>
using GridArray = std::vector<T, mirvex::NoFillAllocator<T>>;

// The cells and their lists, shared by both grids.
class PointGridBase {
 public:
  // Frees every list and the cell array; the cell count becomes 0.
  void Clear();
  // Appends the item to the end of the cell's list; false when the cell is
  // out of range or the node cannot be had.
  bool Append(int32_t cell, int32_t item);

  // The cells fit int32 (AllocateCells refuses more).
  int32_t CellCount() const { return static_cast<int32_t>(Cells.size()); }

  GridArray<PointGridCell> Cells;  // cells numbered x fastest
  GridArray<PointGridNode> Nodes;  // list nodes of all cells
  // Items of InsertBox whose box covers more than MaxCellsPerItem cells, in
  // insertion order; they are in no cell's list.
  GridArray<PointGridWideItem> WideItems;
  int32_t MaxCellsPerItem = 0;  // 0: no limit, every box enters all its cells

  // Most cells a grid for n items may have: a small multiple of n, far above
  // what a sane box needs, so a box of huge or non-finite sides can't ask for
  // gigabytes.
  static double CellLimit(std::size_t n) { return 64.0 + 8.0 * static_cast<double>(n); }

 protected:
  // Cell edge for n items over the largest extent: extent / ceil((n / items
  // per cell) ^ 0.33333333), the exponent being that constant also in 2-D.
  static double CellSizeFor(double extent, std::size_t n, int32_t pointsPerCell);
  // Grows min..max by one cell each side and returns the cell count of the
  // axis (at least 1). A cell size that is 0, negative or not finite (no
  // items, a flat or invalid box) leaves the axis as one cell, box unchanged.
  static int32_t SetUpAxis(double& min, double& max, double size);
  // Lowers the largest of the axis cell counts until their product is within
  // the limit; every count stays at least 1.
  static void FitCellCounts(int32_t* counts, int axes, double limit);
  // Allocates `count` empty cells and room for about `items` nodes; false,
  // nothing allocated, when the cells cannot be had or count exceeds int32.
  bool AllocateCells(double count, std::size_t items);
  // Cell coordinate of v on an axis of n cells, clamped to 0..n-1; a NaN
  // quotient (flat box, NaN coordinate) counts as 0.
  static int32_t AxisCell(double v, double min, double size, int32_t n) {
    // floor() is left out: q >= 0 exactly when floor(q) >= 0, q >= n exactly
    // when floor(q) >= n, and truncation is floor on 0 <= q < n.
    const double q = (v - min) / size;
    if (!(q >= 0.0)) return 0;
    if (q >= static_cast<double>(n)) return n - 1;
    return static_cast<int32_t>(q);
  }
  // The bulk builds sort (cell, item) entries by cell in two steps: a pass
  // over the items deals the entries to groups of consecutive cells, then
  // each group is sorted on its own. The groups are cut from per-run counts
  // of fine buckets (2^FineShift cells each) so that each holds about
  // kGroupEntries entries (more only where a few cells hold that many) and a
  // bounded number of cells: either step writes to few places at once and
  // stays in cache, also when most cells are empty. Both steps keep item
  // order, whatever the number of runs or threads.
  struct CellGroups {
    static constexpr int64_t kGroupEntries = 1 << 14;
    static constexpr int32_t kGroupCells = 1 << 12;
    explicit CellGroups(int32_t cellCount);
    // From run t's entry count of fine bucket f at count[t * Fine + f]: the
    // groups, and at[t * size() + g] = run t's first node in group g.
    // Answers the node count.
    int64_t Place(const std::vector<int64_t>& count, int64_t runs, std::vector<int64_t>& at);
    int64_t size() const { return static_cast<int64_t>(FirstCell.size()) - 1; }

    int FineShift = 0;
    int64_t Fine = 1;  // fine buckets
    int32_t CellCount = 0;
    int32_t MaxCells = 0;  // most cells in a group
    std::vector<int32_t> GroupOf;    // per fine bucket
    std::vector<int32_t> FirstCell;  // per group, then the cell count
    std::vector<int64_t> Start;      // first node per group, then the node count
  };
  // Turns the entries a pass dealt into Nodes (Next = cell, Item = item; the
  // entries of each group together, in item order) into the cell lists, on
  // the threads; false when memory fails.
  bool SortGroups(const CellGroups& groups);
  // SortGroups for groups first .. end-1; throws std::bad_alloc.
  void SortGroupRange(const CellGroups& groups, int64_t first, int64_t end);
};

class PointGrid3D : public PointGridBase {
 public:
  // Clears, then sets up cubic cells for n items in box (x min, x max, y min,
  // y max, z min, z max); false, with an empty grid, when the cells cannot be
  // allocated.
  bool Build(const double box[6], std::size_t n);
  // Appends the item to the cell that holds the point (clamped into the grid).
  bool Insert(int32_t item, const double point[3]);
  // Appends the item to every cell the box overlaps, z outermost, x innermost;
  // on failure the nodes appended so far stay.
  bool InsertBox(int32_t item, const double box[6]);
  // Index of the cell that holds the point, or -1 when there are no cells.
  int32_t CellIndex(const double point[3]) const;

  // The element-grid form of Build: cells per axis from each axis's own
  // extent, about n / points per cell cells in all, grown by one cell on
  // every side like Build; a box may enter at most `maxCellsPerItem` cells
  // (more go to the wide items).
  bool BuildForBoxes(const double box[6], std::size_t n, int32_t maxCellsPerItem);
  // Appends items 0 .. n-1 at the points xyz[3i .. 3i+2] to an empty grid:
  // the lists equal n calls of Insert in item order, built by a counting
  // sort. False (grid cleared) when memory fails or the lists are not empty.
  bool InsertPoints(const double* xyz, int32_t n);
  // Appends items 0 .. n-1 with their boxes to an empty grid: boxOf(context,
  // item, box) fills the box and answers false for an item that is left out;
  // it is called from several threads. The result equals InsertBox in item
  // order, built by the counting sort of InsertPoints over the cells of each
  // box. False (grid cleared) when memory fails.
  using BoxFunction = bool (*)(const void* context, int32_t item, double box[6]);
  bool InsertBoxes(int32_t n, BoxFunction boxOf, const void* context);
  // The cell range of a wide item: x first, x last, y first, y last, z first,
  // z last.
  void WideRange(const PointGridWideItem& item, int32_t range[6]) const;
  // Every item InsertBox entered into the cell, wide items included, in
  // ascending order: the list an unlimited grid of the same cells holds.
  void CellItems(int32_t cell, std::vector<int32_t>& items) const;

  double XMin = 0.0, XMax = 1.0, YMin = 0.0, YMax = 1.0, ZMin = 0.0, ZMax = 1.0;
  double CellSizeX = 1.0, CellSizeY = 1.0, CellSizeZ = 1.0;
  int32_t NX = 1, NY = 1, NZ = 1;
  int32_t PointsPerCell = 1;

 private:
  // Cell range of a box per axis; the number of cells it covers.
  int64_t BoxRange(const double box[6], int32_t range[6]) const;
  // The cell range per axis between the cells of its lowest and highest corner.
  void CornerRange(int32_t first, int32_t last, int32_t range[6]) const;
};
