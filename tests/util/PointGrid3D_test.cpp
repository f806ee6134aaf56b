/*
 * Tests the grids that sort points and boxes into cells: the build from a box and an item count,
 * single inserts and bulk inserts. A cell heads a chain of nodes, which the helper CellItems
 * walks, so grids can be compared even where their node numbers differ. The larger tests fill a
 * reference grid by single inserts, run the bulk insert on a grid built from the same box and
 * count, and compare the two cell by cell.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "util/PointGrid2D.h"
#include "util/PointGrid3D.h"
#include "util/WorkerThreads.h"
#include "ScopedWorkerThreads.h"

namespace {

// Follows the links from First through Next until a negative index, so the result is in chain
// order and an empty cell gives an empty list. Wide items are not in these chains; the grid's own
// CellItems method adds them.
std::vector<int32_t> CellItems(const PointGridBase& grid, int32_t cell) {
  std::vector<int32_t> items;
  for (int32_t node = grid.Cells[cell].First; node >= 0; node = grid.Nodes[node].Next) items.push_back(grid.Nodes[node].Item);
  return items;
}

TEST(PointGrid3DTest, DefaultIsOneEmptyUnitCell) {
  PointGrid3D grid;
  EXPECT_EQ(grid.CellCount(), 0);
  // The axis counts multiply to 1 while CellCount is 0, so before a build the number of cells
  // can't be taken from NX, NY and NZ.
  EXPECT_EQ(grid.NX * grid.NY * grid.NZ, 1);
  EXPECT_EQ(grid.XMax, 1.0);
  EXPECT_EQ(grid.CellSizeZ, 1.0);
  EXPECT_EQ(grid.PointsPerCell, 1);
  const double p[3] = {0.5, 0.5, 0.5};
  EXPECT_FALSE(grid.Insert(0, p));  // nothing built: no cell to append to
}

struct BuildCase {
  double box[6];
  std::size_t n;
  double cellSize;
  int32_t nx, ny, nz;
};

// The expected sizes follow from k, the cube root of the item count rounded up, and a cell of the
// largest extent divided by k. For 1000 items the power is just below 10, so k = 10 and the cell
// is 10 / 10 = 1. An axis gets the cells of its extent plus a border cell at both ends: 10 + 2 =
// 12 in x, 1 + 2 = 3 in y and z.
TEST(PointGrid3DTest, BuildSizesCellsFromTheLargestExtent) {
  const double inf = std::numeric_limits<double>::infinity();
  const BuildCase cases[] = {
      {{0, 10, 0, 1, 0, 1}, 1000, 1.0, 12, 3, 3},   // 1000^0.33333333 just below 10
      {{0, 11, 0, 1, 0, 1}, 1001, 1.0, 13, 3, 3},   // k = 11
      {{0, 1, 0, 1, 0, 1}, 1, 1.0, 3, 3, 3},        // k = 1: one cell plus the borders
      {{0, 2, 0, 1, 0, 0}, 8, 1.0, 4, 3, 2},        // flat in z
      {{0, 1, 0, 1, 0, 1}, 0, inf, 1, 1, 1},        // no items: one cell per axis
      {{3, 3, 4, 4, 5, 5}, 10, 0.0, 1, 1, 1},       // flat box: cell size 0
  };
  for (const BuildCase& c : cases) {
    PointGrid3D grid;
    ASSERT_TRUE(grid.Build(c.box, c.n));
    EXPECT_EQ(grid.CellSizeX, c.cellSize) << c.n;
    EXPECT_EQ(grid.CellSizeY, grid.CellSizeX);
    EXPECT_EQ(grid.CellSizeZ, grid.CellSizeX);
    EXPECT_EQ(grid.NX, c.nx) << c.n;
    EXPECT_EQ(grid.NY, c.ny) << c.n;
    EXPECT_EQ(grid.NZ, c.nz) << c.n;
    EXPECT_EQ(grid.CellCount(), c.nx * c.ny * c.nz);
    EXPECT_EQ(static_cast<int32_t>(grid.Cells.size()), grid.CellCount());
    if (std::isfinite(c.cellSize) && c.cellSize > 0) {
      EXPECT_EQ(grid.XMin, c.box[0] - c.cellSize);
      EXPECT_EQ(grid.ZMax, c.box[5] + c.cellSize);
    } else {
      EXPECT_EQ(grid.XMin, c.box[0]);  // no widening by an infinite or zero cell
      EXPECT_EQ(grid.ZMax, c.box[5]);
    }
  }
}

TEST(PointGrid3DTest, ItemsCountsAndPointsPerCell) {
  PointGrid3D grid;
  grid.PointsPerCell = 8;
  const double box[6] = {0, 4, 0, 4, 0, 4};
  // The cell is 4 / 2 = 2, and 2 cells plus 2 borders make 4. PointsPerCell has to be set before
  // Build to take effect.
  ASSERT_TRUE(grid.Build(box, 64));  // (64 / 8)^0.33333333 -> k = 2
  EXPECT_EQ(grid.CellSizeX, 2.0);
  EXPECT_EQ(grid.NX, 4);
}

TEST(PointGrid3DTest, InsertKeepsOrderAndClampsIntoTheGrid) {
  PointGrid3D grid;
  const double box[6] = {0, 10, 0, 1, 0, 1};
  ASSERT_TRUE(grid.Build(box, 1000));  // 12 x 3 x 3 cells of 1, from -1
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double points[][3] = {
      {0.5, 0.5, 0.5},    // cell (1, 1, 1)
      {10, 1, 1},         // on the maximum faces: (11, 2, 2), the last cell
      {0.7, 0.2, 0.9},    // (1, 1, 1) again
      {-50, -50, -50},    // clamped to (0, 0, 0)
      {nan, 0.5, inf},    // x NaN -> 0, z inf -> last
      {1e300, -inf, 0.5},
  };
  for (int32_t i = 0; i < 6; ++i) ASSERT_TRUE(grid.Insert(i, points[i]));
  // Cell numbers run fastest in x, then y, then z: (1, 1, 1) is (1 * 3 + 1) * 12 + 1 = 49.
  const auto at = [&](int ix, int iy, int iz) { return (iz * grid.NY + iy) * grid.NX + ix; };
  EXPECT_EQ(CellItems(grid, at(1, 1, 1)), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(CellItems(grid, at(11, 2, 2)), (std::vector<int32_t>{1}));
  EXPECT_EQ(CellItems(grid, at(0, 0, 0)), (std::vector<int32_t>{3}));
  EXPECT_EQ(CellItems(grid, at(0, 1, 2)), (std::vector<int32_t>{4}));
  EXPECT_EQ(CellItems(grid, at(11, 0, 1)), (std::vector<int32_t>{5}));
  EXPECT_EQ(grid.Cells[at(1, 1, 1)].Count, 2);
  EXPECT_EQ(grid.Nodes.size(), 6u);
}

TEST(PointGrid3DTest, InsertBoxVisitsZOuterXInnerAndClamps) {
  PointGrid3D grid;
  const double box[6] = {0, 10, 0, 1, 0, 1};
  ASSERT_TRUE(grid.Build(box, 1000));
  // A box is stored as minimum and maximum per axis. In x, -5 clamps to cell 0 and 0.5 gives 1; in
  // y, 0.5 and 1.5 give 1 and 2; in z both ends give 1. That makes 2 * 2 * 1 = 4 nodes.
  const double itemBox[6] = {-5, 0.5, 0.5, 1.5, 0.2, 0.4};  // x 0..1, y 1..2, z 1
  ASSERT_TRUE(grid.InsertBox(7, itemBox));
  const double later[3] = {0.5, 0.5, 0.5};
  ASSERT_TRUE(grid.Insert(8, later));
  const auto at = [&](int ix, int iy, int iz) { return (iz * grid.NY + iy) * grid.NX + ix; };
  const int cells[] = {at(0, 1, 1), at(1, 1, 1), at(0, 2, 1), at(1, 2, 1)};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(grid.Nodes[i].Item, 7);
  // The grid was empty, so node numbers show the visiting order: cells 48, 49, 60 and 61 start
  // with nodes 0 to 3.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(grid.Cells[cells[i]].First, i);  // appended in z, y, x order
  EXPECT_EQ(CellItems(grid, at(1, 1, 1)), (std::vector<int32_t>{7, 8}));
  EXPECT_EQ(grid.Nodes.size(), 5u);
  // x runs from 5 down to 1, from cell 6 to cell 2, so the range is empty. That counts as success,
  // not as a failure.
  const double inverted[6] = {5, 1, 0, 1, 0, 1};
  EXPECT_TRUE(grid.InsertBox(9, inverted));  // covers no cell
  EXPECT_EQ(grid.Nodes.size(), 5u);
}

TEST(PointGrid3DTest, FlatBoxAndNoItemsStillPlaceEveryPoint) {
  for (std::size_t n : {std::size_t{0}, std::size_t{5}}) {
    PointGrid3D grid;
    const double flat[6] = {2, 2, 2, 2, 2, 2};
    ASSERT_TRUE(grid.Build(flat, n));
    const double points[][3] = {{2, 2, 2}, {3, 1, 2}, {1e9, -1e9, 0}};
    for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(grid.Insert(i, points[i]));
    const double itemBox[6] = {0, 5, 0, 5, 0, 5};
    ASSERT_TRUE(grid.InsertBox(3, itemBox));
    EXPECT_EQ(CellItems(grid, 0), (std::vector<int32_t>{0, 1, 2, 3}));
  }
}

TEST(PointGrid3DTest, ClearAndRebuild) {
  PointGrid3D grid;
  const double box[6] = {0, 1, 0, 1, 0, 1};
  ASSERT_TRUE(grid.Build(box, 27));
  const double p[3] = {0.5, 0.5, 0.5};
  ASSERT_TRUE(grid.Insert(0, p));
  // This build also shrinks the grid, from 5 * 5 * 5 = 125 cells for 27 items to 3 * 3 * 3 = 27
  // for one, so the old nodes and counts must go.
  ASSERT_TRUE(grid.Build(box, 1));  // a build starts from an empty grid
  EXPECT_TRUE(grid.Nodes.empty());
  for (const PointGridCell& c : grid.Cells) EXPECT_EQ(c.Count, 0);
  grid.Clear();
  EXPECT_EQ(grid.CellCount(), 0);
  EXPECT_TRUE(grid.Cells.empty());
  EXPECT_FALSE(grid.Insert(0, p));
  EXPECT_FALSE(grid.Append(0, 0));
}

TEST(PointGrid3DTest, TooManyCellsFailsWithAnEmptyGrid) {
  PointGrid3D grid;
  const double box[6] = {0, 1, 0, 1, 0, 1};
  EXPECT_FALSE(grid.Build(box, std::size_t{1} << 40));  // about 10^10 cells
  EXPECT_EQ(grid.CellCount(), 0);
  EXPECT_TRUE(grid.Cells.empty());
}

// Random points, a fifth of them outside the box, some NaN or infinite.
std::vector<double> ScatteredPoints(int n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> u(-0.25, 1.25);
  std::vector<double> xyz(static_cast<size_t>(n) * 3);
  for (double& v : xyz) v = u(random) * 3.0;
  // Entry 3 is x of point 1, entry 7 is y of point 2 and entry 11 is z of point 3, so each axis
  // meets a non-finite value. n must be at least 4 for these writes to stay inside the vector.
  xyz[3] = std::numeric_limits<double>::quiet_NaN();
  xyz[7] = std::numeric_limits<double>::infinity();
  xyz[11] = -std::numeric_limits<double>::infinity();
  return xyz;
}

TEST(PointGrid3DTest, InsertPointsEqualsInsertInItemOrderWithAnyThreadCount) {
  const int n = 200000;
  const std::vector<double> xyz = ScatteredPoints(n, 3);
  const double box[6] = {0, 3, 0, 1.5, 0, 0.2};
  PointGrid3D literal;
  ASSERT_TRUE(literal.Build(box, n));
  for (int32_t i = 0; i < n; ++i) ASSERT_TRUE(literal.Insert(i, &xyz[3 * static_cast<size_t>(i)]));
  mirvex::test::ScopedWorkerThreads workers;
  for (int threads : {1, 4}) {
    workers.Set(threads);
    PointGrid3D bulk;
    ASSERT_TRUE(bulk.Build(box, n));
    ASSERT_TRUE(bulk.InsertPoints(xyz.data(), n));
    ASSERT_EQ(bulk.CellCount(), literal.CellCount());
    for (int32_t c = 0; c < literal.CellCount(); ++c) {
      ASSERT_EQ(CellItems(bulk, c), CellItems(literal, c)) << threads << " threads, cell " << c;
      ASSERT_EQ(bulk.Cells[c].Count, literal.Cells[c].Count);
      if (bulk.Cells[c].Count) {
        ASSERT_EQ(bulk.Nodes[bulk.Cells[c].Last].Item, literal.Nodes[literal.Cells[c].Last].Item);
      }
    }
    EXPECT_FALSE(bulk.InsertPoints(xyz.data(), n));  // only into an empty grid
  }
}

TEST(PointGrid3DTest, CellIndexIsTheClampedFloorOfTheOffset) {
  const double box[6] = {-1, 2, 0, 1, 0.5, 0.75};
  PointGrid3D grid;
  ASSERT_TRUE(grid.Build(box, 5000));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Computes the cell index the slow way. The test i >= 0.0 fails for NaN as well as for negative
  // values, and both give 0. The bound is checked before the cast, so infinity gives n - 1 and is
  // never converted to an integer.
  auto reference = [](double v, double min, double size, int32_t n) {
    const double i = std::floor((v - min) / size);
    return i >= 0.0 ? (i < n ? static_cast<int64_t>(i) : n - 1) : 0;
  };
  std::vector<double> values = {nan, inf, -inf, -0.0, 0.0, 1e-300, -1e-300, 1.7e308, -1.7e308};
  std::mt19937 random(4);
  std::uniform_real_distribution<double> u(-1.5, 2.5);
  for (int k = 0; k < 3000; ++k) values.push_back(u(random));
  // Cell borders and their neighbours, where a rounded quotient could fall
  // either way.
  for (int32_t c = 0; c <= grid.NX; ++c) {
    const double border = grid.XMin + c * grid.CellSizeX;
    values.insert(values.end(), {border, std::nextafter(border, -inf), std::nextafter(border, inf)});
  }
  const size_t count = values.size();
  for (size_t k = 0; k < count; ++k) {
    const double p[3] = {values[k], values[(7 * k + 1) % count], values[(13 * k + 2) % count]};
    const int64_t ix = reference(p[0], grid.XMin, grid.CellSizeX, grid.NX);
    const int64_t iy = reference(p[1], grid.YMin, grid.CellSizeY, grid.NY);
    const int64_t iz = reference(p[2], grid.ZMin, grid.CellSizeZ, grid.NZ);
    ASSERT_EQ(grid.CellIndex(p), (iz * grid.NY + iy) * grid.NX + ix) << p[0] << " " << p[1] << " " << p[2];
  }
}

TEST(PointGrid3DTest, InsertPointsKeepsItemOrderForCrowdedCellsAndManyCells) {
  const int n = 150000;
  std::mt19937 random(12);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  struct Cloud {
    double box[6];
    std::vector<double> xyz;
  };
  std::vector<Cloud> clouds(2);
  // Most points in one corner cell, the rest spread: the buckets are far
  // from even.
  clouds[0] = {{0, 1, 0, 1, 0, 1}, std::vector<double>(static_cast<size_t>(n) * 3)};
  // Nine points in ten lie within 1e-6 of the corner. With one point per cell k is 54 and a cell
  // about 0.0185 wide, so these 135000 points share a single cell.
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < 3; ++a) clouds[0].xyz[3 * static_cast<size_t>(i) + a] = i % 10 == 0 ? u(random) : 1e-6 * u(random);
  // A slanted sheet, as scans and matrices are: most cells stay empty, long
  // runs of empty cells lie between full ones, and one cell holds a crowd.
  clouds[1] = {{0, 10, 0, 2, 0, 1.01}, std::vector<double>(static_cast<size_t>(n) * 3)};
  for (int i = 0; i < n; ++i) {
    double* p = &clouds[1].xyz[3 * static_cast<size_t>(i)];
    const bool crowd = i % 4 == 1;
    // A quarter of the points, 37500, are exactly (7, 1, 0.5). The others lie at most 0.01 above
    // the plane z = y / 2, which keeps z within the box maximum of 1.01.
    p[0] = crowd ? 7.0 : 10.0 * u(random);
    p[1] = crowd ? 1.0 : 2.0 * u(random);
    p[2] = 0.5 * p[1] + (crowd ? 0.0 : 0.01 * u(random));
  }
  mirvex::test::ScopedWorkerThreads workers;
  for (const Cloud& cloud : clouds)
    for (int32_t perCell : {1, 40}) {
      PointGrid3D literal;
      literal.PointsPerCell = perCell;
      ASSERT_TRUE(literal.Build(cloud.box, n));
      for (int32_t i = 0; i < n; ++i) ASSERT_TRUE(literal.Insert(i, &cloud.xyz[3 * static_cast<size_t>(i)]));
      for (int threads : {1, 3, 8}) {
        workers.Set(threads);
        PointGrid3D bulk;
        bulk.PointsPerCell = perCell;
        ASSERT_TRUE(bulk.Build(cloud.box, n));
        ASSERT_TRUE(bulk.InsertPoints(cloud.xyz.data(), n));
        ASSERT_EQ(bulk.Nodes.size(), literal.Nodes.size());
        for (int32_t c = 0; c < literal.CellCount(); ++c) {
          ASSERT_EQ(CellItems(bulk, c), CellItems(literal, c)) << threads << " threads, cell " << c;
          ASSERT_EQ(bulk.Cells[c].Count, literal.Cells[c].Count);
          // The bulk insert numbers the nodes of a cell consecutively, which single inserts can't
          // do when they alternate between cells. First 10 with Count 3 means Last 12; an empty
          // cell has Last -1.
          ASSERT_EQ(bulk.Cells[c].Last, literal.Cells[c].Count ? bulk.Cells[c].First + bulk.Cells[c].Count - 1 : -1);
        }
      }
    }
}

// Random boxes, from points to boxes wider than the grid (shrink 1), some
// inverted.
std::vector<double> RandomBoxes(int n, unsigned seed, double shrink = 1.0) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> at(-0.3, 1.3), size(0.0, 1.0);
  std::vector<double> boxes(static_cast<size_t>(n) * 6);
  for (int i = 0; i < n; ++i) {
    double* b = &boxes[static_cast<size_t>(i) * 6];
    // The order of the tests matters: box 30 is a multiple of both 10 and 3 and gets 1.5. The
    // factor a + 1 below fits the boxes to the 1 by 2 by 3 grid box of the tests.
    const double scale = (i % 10 == 0 ? 1.5 : i % 3 == 0 ? 0.3 : 0.02) * shrink;
    for (int a = 0; a < 3; ++a) {
      b[2 * a] = at(random) * (a + 1);
      // Every 17th box, starting with box 0, has its maximum 0.1 below its minimum on all three
      // axes.
      b[2 * a + 1] = b[2 * a] + (i % 17 == 0 ? -0.1 : size(random) * scale * (a + 1));
    }
  }
  return boxes;
}

// Callback for InsertBoxes; context points to the boxes, six doubles per item. Returning false
// leaves an item out, here 5, 18, 31 and so on. The single-insert loops call it too, so both grids
// skip the same items.
bool BoxOf(const void* context, int32_t item, double box[6]) {
  if (item % 13 == 5) return false;  // left out
  const double* b = static_cast<const double*>(context) + static_cast<size_t>(item) * 6;
  std::copy(b, b + 6, box);
  return true;
}

TEST(PointGrid3DTest, LimitedBoxesAreFoundInEveryCellTheyOverlap) {
  const int n = 9000;
  const std::vector<double> boxes = RandomBoxes(n, 8);
  mirvex::test::ScopedWorkerThreads workers(3);  // the bulk build in three runs of cells
  const double box[6] = {0, 1, 0, 2, 0, 3};
  // The unlimited grid on the same cells is the reference.
  PointGrid3D literal, limited, bulk;
  // A limit of 0 means none: a box enters the chain of each cell it overlaps. With 8, a box over
  // more cells goes to WideItems instead. The limit must not change the cell layout, because cell
  // numbers are compared across the three grids.
  ASSERT_TRUE(literal.BuildForBoxes(box, n, 0));
  ASSERT_TRUE(limited.BuildForBoxes(box, n, 8));
  ASSERT_TRUE(bulk.BuildForBoxes(box, n, 8));
  for (int32_t i = 0; i < n; ++i) {
    double b[6];
    if (!BoxOf(boxes.data(), i, b)) continue;
    ASSERT_TRUE(literal.InsertBox(i, b));
    ASSERT_TRUE(limited.InsertBox(i, b));
  }
  ASSERT_TRUE(bulk.InsertBoxes(n, BoxOf, boxes.data()));
  EXPECT_TRUE(literal.WideItems.empty());
  EXPECT_FALSE(limited.WideItems.empty());
  EXPECT_EQ(bulk.WideItems.size(), limited.WideItems.size());
  EXPECT_LT(limited.Nodes.size(), literal.Nodes.size() / 2);
  EXPECT_EQ(bulk.Nodes.size(), limited.Nodes.size());
  std::vector<int32_t> expected, got;
  for (int32_t c = 0; c < literal.CellCount(); ++c) {
    // The method CellItems joins chain and wide items in item order and replaces what the vector
    // held; the free function of the same name reads the chain alone. The limited grids must match
    // the unlimited one through the method, and each other in their chains.
    literal.CellItems(c, expected);
    ASSERT_EQ(expected, CellItems(literal, c));  // in item order already
    limited.CellItems(c, got);
    ASSERT_EQ(got, expected) << "cell " << c;
    bulk.CellItems(c, got);
    ASSERT_EQ(got, expected) << "cell " << c;
    ASSERT_EQ(CellItems(bulk, c), CellItems(limited, c));
  }
}

TEST(PointGrid3DTest, WideItemRangesAreTheCellsAnUnlimitedGridEnters) {
  const int n = 4000;
  const std::vector<double> boxes = RandomBoxes(n, 5);
  const double box[6] = {0, 1, 0, 2, 0, 3};
  PointGrid3D literal, bulk;
  ASSERT_TRUE(literal.BuildForBoxes(box, n, 0));
  ASSERT_TRUE(bulk.BuildForBoxes(box, n, 8));
  for (int32_t i = 0; i < n; ++i) {
    double b[6];
    if (BoxOf(boxes.data(), i, b)) {
      ASSERT_TRUE(literal.InsertBox(i, b));
    }
  }
  ASSERT_TRUE(bulk.InsertBoxes(n, BoxOf, boxes.data()));
  ASSERT_GT(bulk.WideItems.size(), 100u);
  // Cells of each item in the unlimited grid.
  std::vector<std::vector<int32_t>> cellsOf(static_cast<size_t>(n));
  // Cells are scanned in ascending order, so an item's list is ascending. The loops below, z outer
  // and x inner, also produce ascending cell numbers, so the lists compare without sorting.
  for (int32_t c = 0; c < literal.CellCount(); ++c)
    for (int32_t item : CellItems(literal, c)) cellsOf[static_cast<size_t>(item)].push_back(c);
  for (const PointGridWideItem& w : bulk.WideItems) {
    int32_t r[6];
    bulk.WideRange(w, r);
    std::vector<int32_t> expected;
    for (int32_t iz = r[4]; iz <= r[5]; ++iz)
      for (int32_t iy = r[2]; iy <= r[3]; ++iy)
        for (int32_t ix = r[0]; ix <= r[1]; ++ix) expected.push_back((iz * bulk.NY + iy) * bulk.NX + ix);
    ASSERT_EQ(expected, cellsOf[static_cast<size_t>(w.Item)]) << "item " << w.Item;
    // A wide item covers more than 8 cells; one that covers exactly 8 stays in the chains.
    EXPECT_GT(expected.size(), 8u);
  }
}

TEST(PointGrid3DTest, InsertBoxesEqualsInsertBoxWithAnyThreadCount) {
  const int n = 70000;
  // The shrink of 0.1 keeps the boxes small and so the unlimited grid's node count down. The
  // largest must still cover more than 8 cells, or the WideItems check below fails for the limit
  // of 8.
  const std::vector<double> boxes = RandomBoxes(n, 21, 0.1);
  const double box[6] = {0, 1, 0, 2, 0, 3};
  mirvex::test::ScopedWorkerThreads workers;
  for (int32_t limit : {0, 8}) {
    PointGrid3D literal;
    ASSERT_TRUE(literal.BuildForBoxes(box, n, limit));
    for (int32_t i = 0; i < n; ++i) {
      double b[6];
      if (BoxOf(boxes.data(), i, b)) {
        ASSERT_TRUE(literal.InsertBox(i, b));
      }
    }
    EXPECT_EQ(literal.WideItems.empty(), limit == 0);
    for (int threads : {1, 5}) {
      workers.Set(threads);
      PointGrid3D bulk;
      ASSERT_TRUE(bulk.BuildForBoxes(box, n, limit));
      ASSERT_TRUE(bulk.InsertBoxes(n, BoxOf, boxes.data()));
      ASSERT_EQ(bulk.Nodes.size(), literal.Nodes.size());
      for (int32_t c = 0; c < literal.CellCount(); ++c) {
        ASSERT_EQ(CellItems(bulk, c), CellItems(literal, c)) << limit << ", " << threads << " threads, cell " << c;
        ASSERT_EQ(bulk.Cells[c].Count, literal.Cells[c].Count);
      }
      ASSERT_EQ(bulk.WideItems.size(), literal.WideItems.size());
      // Wide items must agree by position and cell range, so their order may not depend on the
      // thread count.
      for (size_t w = 0; w < literal.WideItems.size(); ++w) {
        ASSERT_EQ(bulk.WideItems[w].Item, literal.WideItems[w].Item);
        ASSERT_EQ(bulk.WideItems[w].FirstCell, literal.WideItems[w].FirstCell);
        ASSERT_EQ(bulk.WideItems[w].LastCell, literal.WideItems[w].LastCell);
      }
    }
  }
}

// BuildForBoxes sizes its cells from all usable extents, not just the largest. A box of 1000 by 1
// by 1 with 1000000 items gives cells of side 0.1, hence 10000 + 2 in x and 10 + 2 in y and z. An
// axis without usable extent gets one cell and no borders: 100 by 10 by 0 with 1000 items has side
// 1, so 102, 12 and 1.
TEST(PointGrid3DTest, BoxGridCellsFollowEachAxisAndStayNearTheItemCount) {
  struct Case {
    double box[6];
    std::size_t n;
    int32_t nx, ny, nz;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {{0, 1, 0, 1, 0, 1}, 1000, 12, 12, 12},        // 10 per axis plus the borders
      {{0, 1000, 0, 1, 0, 1}, 1000000, 10002, 12, 12},  // a long box gets long rows
      {{0, 100, 0, 10, 0, 0}, 1000, 102, 12, 1},     // flat: no cells across z
      {{0, 1e-9, 0, 1, 0, 1}, 100, 1, 12, 12},       // a sliver axis drops out
      {{0, 1, 0, 1, 0, 1}, 0, 1, 1, 1},
      {{0, 1.7e308, nan, nan, 0, inf}, 2, 4, 1, 1},  // only x has a usable extent
  };
  for (const Case& c : cases) {
    PointGrid3D grid;
    ASSERT_TRUE(grid.BuildForBoxes(c.box, c.n, 64)) << c.n;
    EXPECT_EQ(grid.NX, c.nx) << c.n;
    EXPECT_EQ(grid.NY, c.ny) << c.n;
    EXPECT_EQ(grid.NZ, c.nz) << c.n;
    EXPECT_LE(grid.CellCount(), PointGridBase::CellLimit(c.n));
  }
}

TEST(PointGrid3DTest, HugeOrNonFiniteBoxesGetFewCells) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // These extents reach the edge of double: 1.7e308 minus -1.7e308 overflows to infinity, and the
  // first maximum is the largest finite value, which leaves no room for a border cell. The build
  // must still succeed and place NaN and infinite points.
  const double boxes[][6] = {
      {0, 1.7976931348623157e308, nan, nan, nan, nan},
      {-1.7e308, 1.7e308, 0, 1, 0, 1},
      {0, 1.7e308, 0, inf, 0, 1},
  };
  for (const auto& box : boxes) {
    PointGrid3D grid;
    ASSERT_TRUE(grid.Build(box, 2));
    EXPECT_LE(grid.CellCount(), PointGridBase::CellLimit(2));
    const double points[][3] = {{0, nan, nan}, {1.7e308, 0, 0}, {nan, inf, -inf}};
    for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(grid.Insert(i, points[i]));
    EXPECT_EQ(grid.Nodes.size(), 3u);
  }
}

TEST(PointGrid2DTest, BuildUsesTheSameCubeRootAndClamps) {
  PointGrid2D grid;
  grid.PointsPerCell = 3;
  const double box[4] = {0, 1, 0, 1};
  // The cube root is used in two dimensions too; a square root of 8 would round up to k = 3. With
  // k = 2 the cell is 0.5, the grid starts at -0.5 and has 2 + 2 = 4 cells per axis.
  ASSERT_TRUE(grid.Build(box, 24));  // 8^0.33333333 just below 2: k = 2
  EXPECT_EQ(grid.CellSizeX, 0.5);
  EXPECT_EQ(grid.CellSizeY, grid.CellSizeX);
  EXPECT_EQ(grid.NX, 4);
  EXPECT_EQ(grid.NY, 4);
  EXPECT_EQ(grid.CellCount(), 16);
  // The offset 0.5 / 0.5 gives cell 1 on both axes, and rows of 4 make that number 5.
  EXPECT_EQ(grid.CellIndex(0.0, 0.0), 1 * 4 + 1);
  EXPECT_EQ(grid.CellIndex(1.0, 1.0), 3 * 4 + 3);  // maximum corner: the border cell, still in the grid
  EXPECT_EQ(grid.CellIndex(-9, 9), 3 * 4 + 0);
  EXPECT_EQ(grid.CellIndex(std::nan(""), std::nan("")), 0);
  ASSERT_TRUE(grid.Append(6, 4));
  // Append takes a cell number and keeps the order of the calls, 4 before 2. Valid numbers are 0
  // to 15 here, so 16 and -1 are refused.
  ASSERT_TRUE(grid.Append(6, 2));
  EXPECT_EQ(CellItems(grid, 6), (std::vector<int32_t>{4, 2}));
  EXPECT_FALSE(grid.Append(16, 1));
  EXPECT_FALSE(grid.Append(-1, 1));

  PointGrid2D empty;
  const double flat[4] = {1, 1, 1, 1};
  ASSERT_TRUE(empty.Build(flat, 0));
  EXPECT_EQ(empty.CellCount(), 1);
  EXPECT_EQ(empty.CellIndex(5, -5), 0);
  empty.Clear();
  // A cleared grid answers -1, unlike the one-cell grid above, which puts a far point in cell 0.
  // Callers can tell no cell from the first cell.
  EXPECT_EQ(empty.CellIndex(0, 0), -1);
}

}  // namespace
