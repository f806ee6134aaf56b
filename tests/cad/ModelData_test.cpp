/*
 * Exercises the data ModelData derives from its points and elements: element normals, point
 * normals and two spatial grids. Tests fill in a small mesh, run ComputeElementNormals before
 * ComputePointNormals, because triangles hand their stored normal on to their nodes, and compare
 * flags, vectors and cell contents. In an element record, type 0 uses one node, 10 two, 20 and 21
 * three and 30 four; the remaining node slots are filler. An element that names a nonexistent
 * point makes these calls return false, but the other elements are still processed, so several
 * tests expect false and then check the results.
 */
#include "cad/ModelData.h"

#include <gtest/gtest.h>

#include "ScopedWorkerThreads.h"
#include "TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "util/WorkerThreads.h"

namespace {

// A failed ASSERT leaves only this helper, not the test that called it. Tests that depend on a
// particular bounding box set it themselves afterwards.
void SetPoints(ModelData& m, const std::vector<std::vector<double>>& points) {
  ASSERT_TRUE(m.Points.Allocate(static_cast<int32_t>(points.size())));
  for (size_t i = 0; i < points.size(); ++i)
    m.SetPoint(static_cast<int32_t>(i), points[i][0], points[i][1], points[i][2]);
}

// Point normal of a point, or an empty vector when it has none.
std::vector<double> Normal(const ModelData& m, int32_t i) {
  // Get reports the flag, not the length: a vector whose flag is clear comes back as the empty
  // result.
  double n[3];
  if (!m.PointNormals.Get(i, n)) return {};
  return {n[0], n[1], n[2]};
}

// The stated new model: "every array empty and every count 0; bounding box
// 0..1 on each axis; both grids empty with box 0..1 on each axis, cell size
// 1.0 on each axis, one cell per axis and one point per cell; feature-line
// angle 30.0; current data-array index 0; texture image empty".
TEST(ModelDataTest, Defaults) {
  ModelData m;
  EXPECT_EQ(m.PointCount(), 0);
  EXPECT_TRUE(m.Points.PointNumbers.empty() && m.Points.Labels.empty());
  EXPECT_EQ(m.PointNormals.Count(), 0);
  EXPECT_EQ(m.ElementCount(), 0);
  EXPECT_EQ(m.ElementNormals.Count(), 0);
  EXPECT_TRUE(m.PointMarks.empty());
  EXPECT_TRUE(m.FeatureEdges.FeatureEdges.empty() && m.FeatureEdges.BoundaryEdges.empty() &&
              m.FeatureEdges.PointClasses.empty());
  EXPECT_EQ(m.DataArrays.Count(), 0);
  EXPECT_TRUE(m.TextureCoords.empty() && m.TextureElements.empty());
  EXPECT_TRUE(m.TextureImage.Pixels.empty() && m.TextureImage.FileName.empty());
  EXPECT_EQ(m.TextureImage.Width, 0);
  EXPECT_EQ(m.TextureImage.Height, 0);
  const double box[] = {0, 1, 0, 1, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m.Points.BoundingBox[i], box[i]);
  for (const PointGrid3D* grid : {&m.PointGrid, &m.ElementGrid}) {
    EXPECT_EQ(grid->CellCount(), 0);
    // Gathered as minimum and maximum per axis, the order of Points.BoundingBox, so one expected
    // array serves both.
    const double gridBox[] = {grid->XMin, grid->XMax, grid->YMin, grid->YMax, grid->ZMin, grid->ZMax};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(gridBox[i], box[i]);
    EXPECT_TRUE(grid->CellSizeX == 1.0 && grid->CellSizeY == 1.0 && grid->CellSizeZ == 1.0);
    EXPECT_TRUE(grid->NX == 1 && grid->NY == 1 && grid->NZ == 1);
    EXPECT_EQ(grid->PointsPerCell, 1);
  }
  EXPECT_EQ(m.FeatureEdges.FeatureLineAngle, 30.0);
  EXPECT_EQ(m.CurrentDataArrayIndex, 0);
}

// Corners are in stored order, where node 3 lies opposite node 0 in a regular cell. An empty
// expected normal means that the two halves cancel at that corner.
struct QuadCase {
  const char* name;
  std::vector<std::vector<double>> corners;  // stored node 0..3
  std::vector<std::vector<double>> normals;  // expected per corner, {} for none
};
// GoogleTest finds this overload by argument-dependent lookup and prints the name in place of the
// object's raw bytes.
void PrintTo(const QuadCase& c, std::ostream* os) { *os << c.name; }

class QuadNormalTest : public ::testing::TestWithParam<QuadCase> {};

TEST_P(QuadNormalTest, PointNormalsSplitOnTheShorterDiagonal) {
  const QuadCase& c = GetParam();
  ModelData m;
  SetPoints(m, c.corners);
  m.Elements.push_back({30, {0, 1, 2, 3}});
  ASSERT_TRUE(m.ComputeElementNormals());
  ASSERT_TRUE(m.ComputePointNormals());
  for (int i = 0; i < 4; ++i) {
    std::vector<double> n = Normal(m, i);
    // Compares 0 with 3 entries, so it checks whether the corner has a normal at all and also
    // keeps the index below within range.
    ASSERT_EQ(n.size(), c.normals[i].size()) << c.name << " corner " << i;
    for (size_t k = 0; k < n.size(); ++k) EXPECT_NEAR(n[k], c.normals[i][k], 1e-12) << c.name << " corner " << i;
  }
}

const double kS = 0.4082482904638631;  // 1 / sqrt(6)
// Sum of the fold's two unit normals, (0, 0, 1) and (kS, -kS, 2 * kS), scaled to length 1: (0.408,
// -0.408, 1.816) has length 1.906, which gives 0.214 and 0.953.
const double kA = 0.2141864952980661, kB = 0.9530206138714225;
// In the boundary-order case the squared lengths of 1-2 and 0-3 are both 1, and the tie goes to
// 1-2. Half 0, 1, 2 then faces +z and half 2, 1, 3 faces -z, so nodes 1 and 2 get both and cancel,
// while nodes 0 and 3 keep one each. A split along 0-3 would cancel at 0 and 3 instead.
INSTANTIATE_TEST_SUITE_P(
    Quads, QuadNormalTest,
    ::testing::Values(
        QuadCase{"z order", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
        // Boundary order makes a self-crossing quadrilateral (tie: split along 1-2).
        QuadCase{"boundary order", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0, 1}, {}, {}, {0, 0, -1}}},
        // Folded: 0-3 is shorter than 1-2, so the split runs along 0-3; node 1
        // sees only the first half, node 2 only the second.
        QuadCase{"fold on 0-3",
                 {{0, 0, 0}, {1, 0, 0}, {0, 2, 1}, {1, 1, 0}},
                 {{kA, -kA, kB}, {0, 0, 1}, {kS, -kS, 2 * kS}, {kA, -kA, kB}}}));

TEST(ModelDataTest, TriangleNormalsAndDegenerateCases) {
  ModelData m;
  // Triangle 0: counter-clockwise in z = 0; triangle 1: collinear; point 6 unused.
  SetPoints(m, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 5}, {1, 0, 5}, {2, 0, 5}, {9, 9, 9}});
  m.Elements = {{20, {0, 1, 2, 0}}, {21, {3, 4, 5, 0}}, {10, {0, 1, 0, 0}}};
  ASSERT_TRUE(m.ComputeElementNormals());
  double n[3];
  ASSERT_TRUE(m.ElementNormals.Get(0, n));
  EXPECT_EQ(n[2], 1.0);
  ASSERT_TRUE(m.ElementNormals.Get(1, n));  // zero normal, flag set
  EXPECT_EQ(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 0.0);
  EXPECT_FALSE(m.ElementNormals.Get(2, n));  // lines have none
  ASSERT_TRUE(m.ComputePointNormals());
  for (int i : {0, 1, 2}) EXPECT_EQ(Normal(m, i), (std::vector<double>{0, 0, 1})) << i;
  // Points 3 to 5 receive only the collinear triangle's zero vector, so their sum has no
  // direction; point 6 belongs to no element.
  for (int i : {3, 4, 5, 6}) EXPECT_TRUE(Normal(m, i).empty()) << i;
}

// The normal arrays are sized without a fill: every vector without a normal
// must still be written as zero, also over memory that held normals before.
TEST(ModelDataTest, VectorsWithoutANormalAreZero) {
  ModelData m;
  SetPoints(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}});
  for (int round = 0; round < 2; ++round) {
    // Round 0 fills all five element slots with (0, -1, 0) and gives points 0, 1 and 3 a normal,
    // so that round 1 has nonzero values to overwrite.
    if (round == 0)
      m.Elements.assign(5, ElementRecord{20, {0, 1, 3, 0}});
    else
      m.Elements = {{10, {0, 1, 0, 0}}, {20, {0, 1, 2, 0}}, {0, {3, 0, 0, 0}}, {30, {0, 1, 2, 9}}, {11, {3, 4, 0, 0}}};
    m.ElementNormals.Clear();
    // Without this, round 1 would keep round 0's point normals, because ComputePointNormals leaves
    // an array that is already there alone.
    m.PointNormals.Clear();
    // Round 1 fails because its quadrilateral names node 9 of five points.
    EXPECT_EQ(m.ComputeElementNormals(), round == 0);
    EXPECT_EQ(m.ComputePointNormals(), round == 0);
    if (round == 0) continue;
    EXPECT_EQ(m.ElementNormals.Flags, (std::vector<uint8_t>{0, 1, 0, 0, 0}));
    EXPECT_EQ(std::vector<double>(m.ElementNormals.Vectors.begin(), m.ElementNormals.Vectors.end()),
              (std::vector<double>{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Point 3 had a normal in round 0 but now belongs only to elements that contribute none, so
    // both its flag and its vector must be reset.
    EXPECT_EQ(m.PointNormals.Flags, (std::vector<uint8_t>{1, 1, 1, 0, 0}));
    EXPECT_EQ(std::vector<double>(m.PointNormals.Vectors.begin(), m.PointNormals.Vectors.end()),
              (std::vector<double>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
  }
}

// Element normals read with a mesh are replaced in their own block: the
// result is a fresh computation's, bit for bit, flags and zero vectors too.
TEST(ModelDataTest, ElementNormalsReadWithTheMeshAreReplacedWhole) {
  ModelData fresh, read;
  for (ModelData* m : {&fresh, &read}) {
    SetPoints(*m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}});
    m->Elements = {{10, {0, 1, 0, 0}}, {20, {0, 1, 2, 0}}, {0, {3, 0, 0, 0}}, {30, {0, 2, 1, 3}}, {21, {3, 4, 0, 0}}};
  }
  ASSERT_TRUE(read.ElementNormals.Allocate(5));
  const double stored[3] = {7, -7, 7};
  // Sets the flag on every element, including the line and the point element, whose flags must be
  // cleared again by the computation.
  for (int32_t i = 0; i < 5; ++i) read.ElementNormals.Set(i, stored);
  const double* block = read.ElementNormals.Vectors.data();
  ASSERT_TRUE(fresh.ComputeElementNormals());
  ASSERT_TRUE(read.ComputeElementNormals());
  // The same address shows that the array was overwritten in place and not allocated anew.
  EXPECT_EQ(read.ElementNormals.Vectors.data(), block);
  EXPECT_EQ(read.ElementNormals.Flags, fresh.ElementNormals.Flags);
  EXPECT_EQ(std::vector<double>(read.ElementNormals.Vectors.begin(), read.ElementNormals.Vectors.end()),
            std::vector<double>(fresh.ElementNormals.Vectors.begin(), fresh.ElementNormals.Vectors.end()));
}

// Point normals that exist beforehand win over computed ones as a whole. Point 1 keeps (1, 0, 0)
// although the triangle faces +z, and point 0, which was given none, is not filled in.
TEST(ModelDataTest, NormalsFromTheFileAreKept) {
  ModelData m;
  SetPoints(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  m.Elements = {{20, {0, 1, 2, 0}}};
  ASSERT_TRUE(m.PointNormals.Allocate(3));
  const double given[] = {1, 0, 0};
  m.PointNormals.Set(1, given);
  ASSERT_TRUE(m.ComputeElementNormals());
  ASSERT_TRUE(m.ComputePointNormals());
  EXPECT_EQ(Normal(m, 1), (std::vector<double>{1, 0, 0}));
  EXPECT_TRUE(Normal(m, 0).empty());
}

TEST(ModelDataTest, ElementsOffThePointsAreLeftOutAndReported) {
  ModelData m;
  SetPoints(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  m.Points.BoundingBox[1] = m.Points.BoundingBox[3] = 1.0;
  // The three bad elements cover the first index past the end (3 of three points), a negative
  // node, and a point element far outside.
  m.Elements = {{20, {0, 1, 2, 0}}, {20, {0, 1, 3, 0}}, {30, {0, 1, 2, -1}}, {0, {7, 0, 0, 0}}};
  EXPECT_FALSE(m.ComputeElementNormals());
  double n[3];
  EXPECT_TRUE(m.ElementNormals.Get(0, n));
  EXPECT_FALSE(m.ElementNormals.Get(1, n));
  EXPECT_FALSE(m.ElementNormals.Get(2, n));
  EXPECT_FALSE(m.ComputePointNormals());
  EXPECT_EQ(Normal(m, 0), (std::vector<double>{0, 0, 1}));
  EXPECT_FALSE(m.BuildSpatialGrids());
  // The good triangle is in (in the cells or, spanning many, as a wide item)
  // and nothing else is.
  std::vector<int32_t> items;
  // CellItems starts the list afresh on each call, so one vector can be reused for all cells.
  m.ElementGrid.CellItems(m.ElementGrid.CellIndex(m.Points.Point(0)), items);
  EXPECT_EQ(items, (std::vector<int32_t>{0}));
  for (int32_t c = 0; c < m.ElementGrid.CellCount(); ++c) {
    m.ElementGrid.CellItems(c, items);
    for (int32_t item : items) EXPECT_EQ(item, 0);
  }
}

// A wavy sheet of side x side points, its cells quadrilaterals or triangle
// pairs, with degenerate elements, lines, point elements and one triangle off
// the points; in sheet order or shuffled.
void MakeSheet(ModelData& m, int side, bool shuffled) {
  ASSERT_TRUE(m.Points.Allocate(side * side));
  std::mt19937 random(5);
  std::uniform_real_distribution<double> jitter(-0.3, 0.3);
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i)
      m.SetPoint(j * side + i, i + jitter(random), j + jitter(random), std::sin(i * 0.05) * 20 + jitter(random));
  for (int j = 0; j + 1 < side; ++j)
    for (int i = 0; i + 1 < side; ++i) {
      // Corners a, b, c, d are in the stored quadrilateral order, with d opposite a. The triangle
      // pair splits the cell along a-d, and both triangles turn the same way.
      const int a = j * side + i, b = a + 1, c = a + side, d = c + 1;
      if ((i + 2 * j) % 3 == 0) {
        m.Elements.push_back({30, {a, b, c, d}});
      } else {
        m.Elements.push_back({20, {a, b, d, 0}});
        m.Elements.push_back({21, {a, d, c, 0}});
      }
      // The repeated node collapses an edge of this quadrilateral; the triangle below it collapses
      // to a single point and has a zero normal.
      if ((i * j) % 101 == 3) m.Elements.push_back({30, {a, a, c, d}});
      if ((i * j) % 103 == 4) m.Elements.push_back({20, {b, b, b, 0}});
      if ((i + j) % 97 == 5) m.Elements.push_back({10, {a, d, 0, 0}});
      if ((i + j) % 89 == 6) m.Elements.push_back({0, {c, 0, 0, 0}});
    }
  // side * side is the first index past the points, so computing normals on a sheet returns false.
  m.Elements.push_back({20, {0, 1, side * side, 0}});
  // Shuffling scatters the elements around a point over the whole list, so they no longer sit
  // close together as they do in sheet order.
  if (shuffled) std::shuffle(m.Elements.begin(), m.Elements.end(), std::mt19937(9));
}

// The point normals of a mesh summed the plain way: element by element on
// one thread.
void PlainPointNormals(const ModelData& m, std::vector<double>& sums, std::vector<uint8_t>& flags) {
  // Needs the element normals computed first, since triangles read theirs from the model.
  // Quadrilaterals are split and their halves' normals worked out here from the points.
  const int count = m.PointCount();
  sums.assign(static_cast<size_t>(count) * 3, 0.0);
  flags.assign(static_cast<size_t>(count), 0);
  auto add = [&](int node, const double n[3]) {
    for (int k = 0; k < 3; ++k) sums[static_cast<size_t>(node) * 3 + k] += n[k];
  };
  for (int i = 0; i < m.ElementCount(); ++i) {
    const ElementRecord& e = m.Elements[static_cast<size_t>(i)];
    const int nodes = e.Type == 30 ? 4 : (e.Type == 20 || e.Type == 21) ? 3 : 0;
    // One bad node drops the whole element, so its valid nodes get nothing from it either.
    if (nodes == 0 || std::any_of(e.Node, e.Node + nodes, [&](int p) { return p < 0 || p >= count; })) continue;
    if (nodes == 3) {
      double n[3];
      if (m.ElementNormals.Get(i, n))
        for (int k = 0; k < 3; ++k) add(e.Node[k], n);
      continue;
    }
    const double* p[4];
    for (int k = 0; k < 4; ++k) p[k] = m.Points.Point(e.Node[k]);
    auto d2 = [](const double* x, const double* y) {
      return (x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) + (x[2] - y[2]) * (x[2] - y[2]);
    };
    const int along03[2][3] = {{0, 1, 3}, {0, 3, 2}}, along12[2][3] = {{0, 1, 2}, {2, 1, 3}};
    // Strictly greater, so equal diagonals split along 1-2. Both tables keep the element's turning
    // direction.
    const auto& halves = d2(p[1], p[2]) > d2(p[0], p[3]) ? along03 : along12;
    for (const auto& h : halves) {
      const double *a = p[h[0]], *b = p[h[1]], *c = p[h[2]];
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      // A collapsed half has length 0 and is added as a zero vector; dividing would spread NaN to
      // its nodes.
      if (length != 0.0)
        for (double& x : n) x /= length;
      for (int k = 0; k < 3; ++k) add(e.Node[h[k]], n);
    }
  }
  for (int i = 0; i < count; ++i) {
    double* n = &sums[static_cast<size_t>(i) * 3];
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Covers unused points as well as those whose contributions cancel. They end as zero with the
    // flag left clear.
    if (length == 0.0) {
      n[0] = n[1] = n[2] = 0.0;
      continue;
    }
    for (int k = 0; k < 3; ++k) n[k] /= length;
    flags[static_cast<size_t>(i)] = 1;
  }
}

// Floating-point addition depends on order, so sums gathered per thread and then merged could
// differ in the last bits. Each thread count must reproduce the single-threaded element-order sums
// exactly.
TEST(ModelDataTest, PointNormalsAreSummedInElementOrderOnAnyNumberOfThreads) {
  mirvex::test::ScopedWorkerThreads workers;
  for (bool shuffled : {false, true}) {
    ModelData m;
    MakeSheet(m, 380, shuffled);
    // 380 * 380 is 144,400 points, against 7 * 16,384 = 114,688.
    ASSERT_GT(m.PointCount(), 7 << 14);  // a run of points for each thread
    EXPECT_FALSE(m.ComputeElementNormals());
    std::vector<double> sums;
    std::vector<uint8_t> flags;
    PlainPointNormals(m, sums, flags);
    for (int threads : {1, 2, 7}) {
      workers.Set(threads);
      // Existing point normals would be kept, and the later thread counts would then only compare
      // the first result again.
      m.PointNormals.Clear();
      EXPECT_FALSE(m.ComputePointNormals());  // the triangle off the points
      ASSERT_EQ(m.PointNormals.Vectors.size(), sums.size());
      // Compares bytes, so even a zero of the other sign would count as a difference.
      EXPECT_EQ(std::memcmp(m.PointNormals.Vectors.data(), sums.data(), sums.size() * sizeof(double)), 0)
          << "shuffled " << shuffled << ", threads " << threads;
      EXPECT_EQ(m.PointNormals.Flags, flags) << "shuffled " << shuffled << ", threads " << threads;
    }
  }
}

TEST(ModelDataTest, SpatialGrids) {
  ModelData m;
  SetPoints(m, {{0, 0, 0}, {1, 1, 1}, {0.5, 0.5, 0.5}});
  // Type 99 is unknown to the grid: it is skipped without making the build fail.
  m.Elements = {{0, {2, 0, 0, 0}}, {10, {0, 1, 0, 0}}, {99, {0, 0, 0, 0}}};
  ASSERT_TRUE(m.BuildSpatialGrids());
  int64_t points = 0, elements = 0;
  for (const PointGridCell& c : m.PointGrid.Cells) points += c.Count;
  for (const PointGridCell& c : m.ElementGrid.Cells) elements += c.Count;
  EXPECT_EQ(points, 3);
  EXPECT_GE(elements, 2);  // the line spans several cells; type 99 is not entered
  // The cell around point 2 must hold at least the point element placed there.
  EXPECT_EQ(m.ElementGrid.Cells[static_cast<size_t>(m.ElementGrid.CellIndex(m.Points.Point(2)))].Count >= 1, true);

  ModelData empty;  // no points and no elements: grids stay usable
  EXPECT_TRUE(empty.BuildSpatialGrids());
}

struct GridCase {
  int points;
  double box[6];
  int nx, ny, nz;
};
void PrintTo(const GridCase& c, std::ostream* os) { *os << mirvex::test::Fields(c.points, c.box); }

class GridCountTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridCountTest, PointGridCellsFollowTheBoxAndCount) {
  const GridCase& c = GetParam();
  ModelData m;
  ASSERT_TRUE(m.Points.Allocate(c.points));
  for (int i = 0; i < 6; ++i) m.Points.BoundingBox[i] = c.box[i];
  // As many point elements as points, all on point 0. With no points there are no elements either,
  // so nothing refers to a missing point.
  m.Elements.assign(static_cast<size_t>(c.points), ElementRecord{0, {0, 0, 0, 0}});
  ASSERT_TRUE(m.BuildSpatialGrids());
  EXPECT_EQ(m.PointGrid.NX, c.nx);
  EXPECT_EQ(m.PointGrid.NY, c.ny);
  EXPECT_EQ(m.PointGrid.NZ, c.nz);
  // Same box and count, cells per axis from each extent; without elements
  // there is no element grid.
  EXPECT_EQ(m.ElementGrid.CellCount() > 0, c.points > 0);
  EXPECT_LE(m.ElementGrid.CellCount(), PointGridBase::CellLimit(static_cast<size_t>(c.points)));
  int64_t entered = 0;
  // The counts must add up to the number of points, so none is dropped, even though this test
  // never sets their coordinates.
  for (const PointGridCell& cell : m.PointGrid.Cells) entered += cell.Count;
  EXPECT_EQ(entered, c.points);
}

// The first two cases differ by one point, which is enough to raise the cell count on each axis by
// one. A box without extent falls back to one cell per axis, as does a model without points.
INSTANTIATE_TEST_SUITE_P(Boxes, GridCountTest,
                         ::testing::Values(GridCase{1000, {0, 10, 0, 1, 0, 1}, 12, 3, 3},
                                           GridCase{1001, {0, 10, 0, 1, 0, 1}, 13, 4, 4},
                                           GridCase{1, {0, 1, 0, 1, 0, 1}, 3, 3, 3},
                                           GridCase{5, {2, 2, 3, 3, 4, 4}, 1, 1, 1},  // flat box
                                           GridCase{0, {0, 1, 0, 1, 0, 1}, 1, 1, 1}));

// Fills the tables first, so that Release has something to empty, then runs it twice to show that
// it also works on a model already released.
TEST(ModelDataTest, ReleaseTwiceAndCurrentDataArray) {
  ModelData m;
  SetPoints(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  m.Points.PointNumbers = {1, 2, 3};
  m.Points.Labels.resize(3);
  m.Elements = {{20, {0, 1, 2, 0}}};
  m.PointMarks.assign(3, 1);
  m.TextureCoords = {0, 0, 1, 0};
  m.TextureElements = {{20, {0, 1, 0, 0}}};
  m.TextureImage.Pixels.assign(4, 255);
  m.TextureImage.Width = m.TextureImage.Height = 1;
  m.TextureImage.SetFileName("t.png");
  m.DataArrays.Items.resize(2);
  m.DataArrays.Items[0].Name = "Depth";
  ASSERT_TRUE(m.DataArrays.Items[0].Allocate(3, 1, kArrayValue));
  m.CurrentDataArrayIndex = 1;
  EXPECT_EQ(m.GetCurrentDataArray(), &m.DataArrays.Items[1]);
  // Equal to the number of arrays, so one past the last: the lookup yields null and does not
  // clamp.
  m.CurrentDataArrayIndex = 2;
  EXPECT_EQ(m.GetCurrentDataArray(), nullptr);
  ASSERT_TRUE(m.ComputeElementNormals());
  ASSERT_TRUE(m.ComputePointNormals());
  ASSERT_TRUE(m.BuildSpatialGrids());
  // Set after the grids are built, and unlike the defaults of 1 and 30, so the checks below can
  // tell a kept value from a reset one.
  m.Points.BoundingBox[1] = 5.0;
  m.FeatureEdges.FeatureLineAngle = 45.0;

  for (int pass = 0; pass < 2; ++pass) {
    m.Release();
    EXPECT_EQ(m.PointCount(), 0);
    EXPECT_TRUE(m.Points.PointNumbers.empty());
    EXPECT_TRUE(m.Points.Labels.empty());
    EXPECT_EQ(m.PointNormals.Count(), 0);
    EXPECT_EQ(m.ElementCount(), 0);
    EXPECT_EQ(m.ElementNormals.Count(), 0);
    EXPECT_EQ(m.PointGrid.CellCount(), 0);
    EXPECT_EQ(m.ElementGrid.CellCount(), 0);
    EXPECT_TRUE(m.PointMarks.empty());
    EXPECT_TRUE(m.TextureCoords.empty());
    EXPECT_TRUE(m.TextureElements.empty());
    EXPECT_TRUE(m.TextureImage.Pixels.empty());
    EXPECT_EQ(m.TextureImage.Width, 0);
    EXPECT_TRUE(m.TextureImage.FileName.empty());
    EXPECT_EQ(m.DataArrays.Count(), 0);
    // The index returns to 0 together with the emptied arrays, while the bounding box and
    // feature-line angle survive the release.
    EXPECT_EQ(m.CurrentDataArrayIndex, 0);
    EXPECT_EQ(m.Points.BoundingBox[1], 5.0);
    EXPECT_EQ(m.FeatureEdges.FeatureLineAngle, 45.0);
  }
  m.SetPoint(0, 1, 2, 3);  // outside an empty table: ignored
}

}  // namespace

namespace {

TEST(ModelDataTest, ManyElementsAcrossTheWholeModelEnterTheGridOnce) {
  // 10,000 copies of one triangle that spans the model: each covers every
  // cell, so the grid keeps each once with its range, not in every cell.
  ModelData m;
  SetPoints(m, {{0, 0, 0}, {10, 0, 5}, {0, 10, 10}});
  for (int a = 0; a < 3; ++a) {
    m.Points.BoundingBox[2 * a] = 0;
    m.Points.BoundingBox[2 * a + 1] = 10;
  }
  m.Elements.assign(10000, ElementRecord{20, {0, 1, 2, 0}});
  m.Elements.push_back({0, {1, 0, 0, 0}});
  ASSERT_TRUE(m.BuildSpatialGrids());
  // Entering each triangle in each of more than 1,000 cells would take over 10 million entries;
  // the wide list needs 10,000.
  EXPECT_EQ(m.ElementGrid.WideItems.size(), 10000u);
  EXPECT_EQ(m.ElementGrid.Nodes.size(), 1u);  // the point element
  EXPECT_GT(m.ElementGrid.CellCount(), 1000);
  std::vector<int32_t> items;
  // (10, 10, 10) does not lie on the triangle, only in its bounding box, yet its cell must still
  // return every copy: entry goes by the box.
  const double corners[][3] = {{0, 0, 0}, {5, 5, 5}, {10, 10, 10}};
  for (const auto& p : corners) {
    m.ElementGrid.CellItems(m.ElementGrid.CellIndex(p), items);
    ASSERT_GE(items.size(), 10000u);
    // Wide items come in element order, so position 9,999 holds element 9,999.
    EXPECT_EQ(items[9999], 9999);
  }
  m.ElementGrid.CellItems(m.ElementGrid.CellIndex(m.Points.Point(1)), items);
  // The cell of point 1 returns the 10,000 wide items followed by its own entry, the point element
  // with index 10,000.
  EXPECT_EQ(items.size(), 10001u);
  EXPECT_EQ(items.back(), 10000);
}

}  // namespace
