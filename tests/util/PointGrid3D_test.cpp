#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "util/PointGrid2D.h"
#include "util/PointGrid3D.h"

namespace {

std::vector<int32_t> CellItems(const PointGridBase& grid, int32_t cell) {
  std::vector<int32_t> items;
  for (int32_t node = grid.Cells[cell].First; node >= 0; node = grid.Nodes[node].Next) items.push_back(grid.Nodes[node].Item);
  return items;
}

TEST(PointGrid3DTest, DefaultIsOneEmptyUnitCell) {
  PointGrid3D grid;
  EXPECT_EQ(grid.CellCount(), 0);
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
  const double itemBox[6] = {-5, 0.5, 0.5, 1.5, 0.2, 0.4};  // x 0..1, y 1..2, z 1
  ASSERT_TRUE(grid.InsertBox(7, itemBox));
  const double later[3] = {0.5, 0.5, 0.5};
  ASSERT_TRUE(grid.Insert(8, later));
  const auto at = [&](int ix, int iy, int iz) { return (iz * grid.NY + iy) * grid.NX + ix; };
  const int cells[] = {at(0, 1, 1), at(1, 1, 1), at(0, 2, 1), at(1, 2, 1)};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(grid.Nodes[i].Item, 7);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(grid.Cells[cells[i]].First, i);  // appended in z, y, x order
  EXPECT_EQ(CellItems(grid, at(1, 1, 1)), (std::vector<int32_t>{7, 8}));
  EXPECT_EQ(grid.Nodes.size(), 5u);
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

TEST(PointGrid2DTest, BuildUsesTheSameCubeRootAndClamps) {
  PointGrid2D grid;
  grid.PointsPerCell = 3;
  const double box[4] = {0, 1, 0, 1};
  ASSERT_TRUE(grid.Build(box, 24));  // 8^0.33333333 just below 2: k = 2
  EXPECT_EQ(grid.CellSizeX, 0.5);
  EXPECT_EQ(grid.CellSizeY, grid.CellSizeX);
  EXPECT_EQ(grid.NX, 4);
  EXPECT_EQ(grid.NY, 4);
  EXPECT_EQ(grid.CellCount(), 16);
  EXPECT_EQ(grid.CellIndex(0.0, 0.0), 1 * 4 + 1);
  EXPECT_EQ(grid.CellIndex(1.0, 1.0), 3 * 4 + 3);  // maximum corner: the border cell, still in the grid
  EXPECT_EQ(grid.CellIndex(-9, 9), 3 * 4 + 0);
  EXPECT_EQ(grid.CellIndex(std::nan(""), std::nan("")), 0);
  ASSERT_TRUE(grid.Append(6, 4));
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
  EXPECT_EQ(empty.CellIndex(0, 0), -1);
}

}  // namespace
