/*
 * Tests how FeatureEdgeSet::Build sorts mesh edges into boundary and feature edges, classes the
 * points and withdraws doubtful point normals. Small meshes have their results written out by
 * hand; for random and grid meshes FromEdgeMap works out the answer separately, and Build must
 * match it with different worker thread counts. Positions play no part, since a mesh here is only
 * node numbers and normals. Build changes the point normals it is given, so the thread loops build
 * a fresh copy each time.
 */
#include "util/FeatureEdgeSet.h"

#include <gtest/gtest.h>

#include "ScopedWorkerThreads.h"
#include "TestSupport.h"

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "util/WorkerThreads.h"

namespace {

ElementRecord Tri(int a, int b, int c) { return {20, {a, b, c, 0}}; }
ElementRecord Quad(int a, int b, int c, int d) { return {30, {a, b, c, d}}; }

// Strips edge records to node pairs. The checks are non-fatal, so a bad record is reported and its
// pair still compared.
std::vector<std::pair<int, int>> Pairs(const std::vector<ElementRecord>& edges) {
  std::vector<std::pair<int, int>> out;
  for (const ElementRecord& e : edges) {
    EXPECT_EQ(e.Type, 10);
    EXPECT_EQ(e.Node[2], 0);
    EXPECT_EQ(e.Node[3], 0);
    out.emplace_back(e.Node[0], e.Node[1]);
  }
  return out;
}

// Normals given per element (nullptr: none) and per point (all present).
struct Mesh {
  std::vector<ElementRecord> elements;
  NormalArray elementNormals;
  NormalArray pointNormals;
  int points = 0;

  Mesh(int pointCount, std::vector<ElementRecord> e, const std::vector<std::vector<double>>& normals)
      : elements(std::move(e)), points(pointCount) {
    elementNormals.Allocate(static_cast<int32_t>(elements.size()));
    // The list may be shorter than the elements: an element with no entry, or an empty one, is
    // left without a normal.
    for (size_t i = 0; i < normals.size(); ++i)
      if (!normals[i].empty()) elementNormals.Set(static_cast<int32_t>(i), normals[i].data());
    pointNormals.Allocate(pointCount);
    const double up[] = {0, 0, 1};
    for (int i = 0; i < pointCount; ++i) pointNormals.Set(i, up);
  }
  bool Build(FeatureEdgeSet& set) { return set.Build(elements, elementNormals, points, pointNormals); }
};

TEST(ElementTopologyTest, NodeCounts) {
  const std::pair<int, int> cases[] = {{0, 1},  {10, 2}, {11, 2}, {12, 2}, {20, 3}, {21, 3},
                                       {30, 4}, {1, 0},  {13, 0}, {22, 0}, {31, 0}, {-1, 0}};
  for (auto [code, nodes] : cases) EXPECT_EQ(ElementNodeCount(code), nodes) << code;
}

TEST(ElementTopologyTest, SetMeshElementChecksIndexAndCount) {
  std::vector<ElementRecord> table(2);
  const int32_t nodes[] = {4, 5, 6, 7};
  EXPECT_TRUE(SetMeshElement(table, 1, 20, 3, nodes));
  EXPECT_EQ(table[1].Type, 20);
  EXPECT_EQ(table[1].Node[2], 6);
  EXPECT_EQ(table[1].Node[3], 0);
  EXPECT_FALSE(SetMeshElement(table, 2, 20, 3, nodes));
  EXPECT_FALSE(SetMeshElement(table, -1, 20, 3, nodes));
  // A record holds four nodes, so a count of 5 is refused, and the record at index 0 keeps its
  // type 0.
  EXPECT_FALSE(SetMeshElement(table, 0, 30, 5, nodes));
  EXPECT_EQ(table[0].Type, 0);
}

// Two triangles folded along the edge 1-2 by a given angle between their normals.
struct FoldCase {
  double normalAngleDeg;  // angle between the two element normals
  double featureAngle;
  bool feature;
};
void PrintTo(const FoldCase& c, std::ostream* os) { *os << mirvex::test::Fields(c.normalAngleDeg, c.featureAngle); }

class FoldTest : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldTest, SharedEdgeIsFeatureByAbsoluteCosine) {
  const FoldCase& c = GetParam();
  const double t = c.normalAngleDeg * 3.141592653589793 / 180.0;
  // The dot product of the two normals is cos t, so no positions are needed. For 31 degrees
  // against a limit of 30, 0.857 is below 0.866 and edge 1-2 is a feature; for 29, 0.875 is not.
  Mesh m(4, {Tri(0, 1, 2), Tri(1, 3, 2)}, {{0, 0, 1}, {std::sin(t), 0, std::cos(t)}});
  FeatureEdgeSet set;
  set.FeatureLineAngle = c.featureAngle;
  ASSERT_TRUE(m.Build(set));
  if (c.feature)
    EXPECT_EQ(Pairs(set.FeatureEdges), (std::vector<std::pair<int, int>>{{1, 2}}));
  else
    EXPECT_TRUE(set.FeatureEdges.empty());
  EXPECT_EQ(Pairs(set.BoundaryEdges), (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 3}, {2, 3}}));
  // Classes are 0 for neither, 1 for a feature edge and 2 for a boundary edge. Points 1 and 2 also
  // end boundary edges, so they fall back to 2 when the fold is no feature.
  const uint8_t shared = c.feature ? 1 : 2;
  EXPECT_EQ(set.PointClasses, (std::vector<uint8_t>{2, shared, shared, 2}));
}

// The absolute value makes the limit symmetric about 90 degrees: with 45, |cos 134| = 0.695 is
// below 0.707 but |cos 136| = 0.719 is not.
INSTANTIATE_TEST_SUITE_P(Angles, FoldTest,
                         ::testing::Values(FoldCase{90, 30, true},     // |cos 90| = 0 < cos 30
                                           FoldCase{180, 30, false},   // flipped coplanar normal
                                           FoldCase{0, 30, false},     // coplanar
                                           FoldCase{29, 30, false},    // just below the limit
                                           FoldCase{31, 30, true},     // just above
                                           FoldCase{46, 45, true},     // above 45
                                           FoldCase{134, 45, true},    // below 135
                                           FoldCase{136, 45, false}));  // nearly folded back

TEST(FeatureEdgeSetTest, SingleTriangleAndQuadEdges) {
  Mesh tri(3, {Tri(2, 0, 1)}, {{0, 0, 1}});
  FeatureEdgeSet set;
  ASSERT_TRUE(tri.Build(set));
  EXPECT_EQ(Pairs(set.BoundaryEdges), (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 2}}));
  EXPECT_TRUE(set.FeatureEdges.empty());
  EXPECT_EQ(set.PointClasses, (std::vector<uint8_t>{2, 2, 2}));

  // Z order: corners 0 and 3 opposite, so 0-3 and 1-2 are no edges.
  Mesh quad(4, {Quad(0, 1, 2, 3)}, {{0, 0, 1}});
  // The same set is built again: the triangle's edge 1-2 must be gone, so a build replaces the
  // earlier results rather than adding to them.
  ASSERT_TRUE(quad.Build(set));
  EXPECT_EQ(Pairs(set.BoundaryEdges), (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 3}, {2, 3}}));
}

TEST(FeatureEdgeSetTest, ClosedFanHasNoBoundaryAtItsCentreAndBusyEdgesAreNeither) {
  // Centre 0 with a ring 1..4 closed around it.
  Mesh fan(5, {Tri(0, 1, 2), Tri(0, 2, 3), Tri(0, 3, 4), Tri(0, 4, 1)},
           {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
  FeatureEdgeSet set;
  ASSERT_TRUE(fan.Build(set));
  for (const ElementRecord& e : set.BoundaryEdges) EXPECT_NE(e.Node[0], 0);
  EXPECT_EQ(set.PointClasses[0], 0);

  // An edge of three elements is neither boundary nor feature.
  Mesh fin(5, {Tri(0, 1, 2), Tri(1, 0, 3), Tri(0, 1, 4)}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}});
  ASSERT_TRUE(fin.Build(set));
  // Edge 0-1 joins three elements with mutually perpendicular normals, so comparing any two would
  // call it a feature. The other edges have one user each.
  EXPECT_TRUE(set.FeatureEdges.empty());
  for (const ElementRecord& e : set.BoundaryEdges) EXPECT_FALSE(e.Node[0] == 0 && e.Node[1] == 1);
}

TEST(FeatureEdgeSetTest, EdgesComeInAscendingOrderAlsoAroundBusyNodes) {
  // An open fan of 40 triangles around node 0, listed backwards.
  std::vector<ElementRecord> tris;
  std::vector<std::vector<double>> normals;
  for (int i = 40; i >= 1; --i) {
    tris.push_back(Tri(0, i + 1, i));
    normals.push_back({0, 0, 1});
  }
  Mesh fan(42, tris, normals);
  FeatureEdgeSet set;
  ASSERT_TRUE(fan.Build(set));
  // Only the two end spokes have a single user; spokes 0-2 to 0-40 are shared by coplanar
  // neighbours. With the 40 rim edges that makes 42 boundary edges, expected in ascending order
  // although the triangles arrive in descending order.
  std::vector<std::pair<int, int>> want = {{0, 1}, {0, 41}};
  for (int i = 1; i <= 40; ++i) want.emplace_back(i, i + 1);
  EXPECT_EQ(Pairs(set.BoundaryEdges), want);
}

TEST(FeatureEdgeSetTest, FeatureWinsOverBoundaryAndElementsWithoutNormalsGiveNoFeature) {
  // Fold edge 1-2; point 1 and 2 are also on boundary edges.
  Mesh m(4, {Tri(0, 1, 2), Tri(1, 3, 2)}, {{0, 0, 1}, {1, 0, 0}});
  FeatureEdgeSet set;
  ASSERT_TRUE(m.Build(set));
  EXPECT_EQ(set.PointClasses[1], 1);
  EXPECT_EQ(set.PointClasses[2], 1);

  Mesh noNormal(4, {Tri(0, 1, 2), Tri(1, 3, 2)}, {{0, 0, 1}, {}});
  ASSERT_TRUE(noNormal.Build(set));
  EXPECT_TRUE(set.FeatureEdges.empty());
}

TEST(FeatureEdgeSetTest, WithdrawsDoubtfulPointNormals) {
  // Element 0 faces down against the up point normals; element 1 has no normal;
  // the line element (no normal) withdraws its nodes as well.
  Mesh m(7, {Tri(0, 1, 2), Tri(3, 4, 5), {10, {5, 6, 0, 0}}}, {{0, 0, -1}, {}, {}});
  FeatureEdgeSet set;
  ASSERT_TRUE(m.Build(set));
  double n[3];
  // Points 0 to 2 lose their normals to a dot product of -1, points 3 to 6 because an element that
  // uses them has no normal. Point 5 belongs to two such elements.
  for (int p = 0; p < 7; ++p) EXPECT_FALSE(m.pointNormals.Get(p, n)) << p;

  Mesh agree(3, {Tri(0, 1, 2)}, {{0, 0, 1}});
  ASSERT_TRUE(agree.Build(set));
  for (int p = 0; p < 3; ++p) EXPECT_TRUE(agree.pointNormals.Get(p, n)) << p;
}

TEST(FeatureEdgeSetTest, RefusesMismatchedCountsAndNodesOutsideThePoints) {
  FeatureEdgeSet set;
  set.FeatureLineAngle = 40.0;
  Mesh m(3, {Tri(0, 1, 2)}, {{0, 0, 1}});
  ASSERT_TRUE(m.Build(set));
  ASSERT_FALSE(set.BoundaryEdges.empty());

  NormalArray shortPoints;
  shortPoints.Allocate(2);
  // Two point normals for three points is a mismatch. The refusal empties the edges and classes
  // left by the build above but keeps the angle, which is a setting and not a result.
  EXPECT_FALSE(set.Build(m.elements, m.elementNormals, 3, shortPoints));
  EXPECT_TRUE(set.BoundaryEdges.empty());
  EXPECT_TRUE(set.PointClasses.empty());
  EXPECT_EQ(set.FeatureLineAngle, 40.0);

  NormalArray noElementNormals;
  EXPECT_FALSE(set.Build(m.elements, noElementNormals, 3, m.pointNormals));

  for (int bad : {3, -1, 1 << 30}) {
    Mesh broken(3, {Tri(0, 1, 2), Tri(0, bad, 2)}, {{0, 0, 1}, {0, 0, 1}});
    EXPECT_FALSE(broken.Build(set)) << bad;
    EXPECT_TRUE(set.BoundaryEdges.empty());
    double n[3];
    EXPECT_TRUE(broken.pointNormals.Get(0, n));  // untouched
  }
  // A line's bad node is never read as an edge; its in-range nodes lose their normals.
  Mesh line(3, {Tri(0, 1, 2), {10, {1, 99, 0, 0}}}, {{0, 0, 1}, {}});
  // Only elements of three or more nodes make edges, so node 99 on a line does not fail the build.
  EXPECT_TRUE(line.Build(set));
  double n[3];
  EXPECT_FALSE(line.pointNormals.Get(1, n));
  EXPECT_TRUE(line.pointNormals.Get(0, n));
}

// What a build should give, found edge by edge from a map of every edge to
// its elements.
struct Expected {
  std::vector<std::pair<int, int>> boundary, feature;
  std::vector<uint8_t> classes, pointFlags;
};

Expected FromEdgeMap(const Mesh& m, double angle) {
  // Keys are (lower node, higher node), so walking the map gives the ascending order that Build is
  // held to.
  std::map<std::pair<int, int>, std::vector<int>> users;
  const int tri[3][2] = {{0, 1}, {1, 2}, {2, 0}}, quad[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
  Expected x;
  x.pointFlags = m.pointNormals.Flags;
  for (int i = 0; i < static_cast<int>(m.elements.size()); ++i) {
    const ElementRecord& e = m.elements[static_cast<size_t>(i)];
    const int nodes = ElementNodeCount(e.Type);
    for (int k = 0; k < nodes && nodes >= 3; ++k) {
      const int* pair = nodes == 3 ? tri[k] : quad[k];
      const int a = e.Node[pair[0]], b = e.Node[pair[1]];
      // An element with a repeated node files its odd uses too, and they count: triangle 5, 5, 7
      // gives edge 5-5 one use and edge 5-7 two. The first is a boundary edge; the second compares
      // a unit normal with itself, gets 1 and is neither.
      users[{std::min(a, b), std::max(a, b)}].push_back(i);
    }
    double en[3], pn[3];
    const bool hasNormal = m.elementNormals.Get(i, en);
    for (int k = 0; k < nodes; ++k) {
      const int p = e.Node[k];
      if (p < 0 || p >= m.points) continue;
      // Judged against the mesh's own point normals, not the flags being cleared, so element order
      // does not matter. A dot product of exactly 0 keeps the normal.
      if (!hasNormal || (m.pointNormals.Get(p, pn) && en[0] * pn[0] + en[1] * pn[1] + en[2] * pn[2] < 0.0))
        x.pointFlags[static_cast<size_t>(p)] = 0;
    }
  }
  const double c = std::cos(angle * 3.141592653589793 / 180.0);
  for (const auto& [edge, list] : users) {
    double n0[3], n1[3];
    // One use makes a boundary edge. Two uses need both normals and an absolute cosine below the
    // limit; other shared edges, and those with three or more uses, go in neither list.
    if (list.size() == 1)
      x.boundary.push_back(edge);
    else if (list.size() == 2 && m.elementNormals.Get(list[0], n0) && m.elementNormals.Get(list[1], n1) &&
             std::fabs(n0[0] * n1[0] + n0[1] * n1[1] + n0[2] * n1[2]) < c)
      x.feature.push_back(edge);
  }
  x.classes.assign(static_cast<size_t>(m.points), 0);
  // Boundary classes go first so that the feature loop can overwrite them; in the other order,
  // points on both kinds of edge would end as 2.
  for (const auto& [a, b] : x.boundary) x.classes[static_cast<size_t>(a)] = x.classes[static_cast<size_t>(b)] = 2;
  for (const auto& [a, b] : x.feature) x.classes[static_cast<size_t>(a)] = x.classes[static_cast<size_t>(b)] = 1;
  return x;
}

// Mixed elements over nearby nodes (shared, repeated and duplicate edges),
// some through a busy hub node, with a few directions for the normals; in
// random order, or sorted by their nodes as a sheet's are.
Mesh RandomMesh(int points, int elements, int reach, unsigned seed, bool sorted) {
  std::mt19937 random(seed);
  // (0, 0, 1) and (0.6, 0, 0.8) have a cosine of 0.8, which makes a feature at 30 degrees (limit
  // 0.866) but not at 45 (0.707).
  const std::vector<std::vector<double>> directions = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0.6, 0, 0.8}, {0, 0.8, 0.6}};
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int types[] = {20, 20, 21, 30, 30, 10, 0};
  std::vector<ElementRecord> list;
  std::vector<std::vector<double>> normals;
  for (int i = 0; i < elements; ++i) {
    ElementRecord e{types[pick(7)], {0, 0, 0, 0}};
    // Both forms keep base + pick(reach) below points. The product needs 64 bits: 159999 * 119993
    // is about 1.9e10, more than a 32-bit int holds.
    const int base = sorted ? static_cast<int>(int64_t{i} * (points - reach) / elements) : pick(points - reach + 1);
    for (int k = 0; k < ElementNodeCount(e.Type); ++k) e.Node[k] = base + pick(reach);
    // Node 0 becomes the hub: 160000 elements give it at least 3200 users.
    if (i % 50 == 0) e.Node[0] = 0;
    list.push_back(e);
    normals.push_back(pick(8) == 0 ? std::vector<double>{} : directions[static_cast<size_t>(pick(5))]);
  }
  Mesh m(points, list, normals);
  for (int p = 0; p < points; ++p) {
    if (pick(10) == 0)
      m.pointNormals.Withdraw(p);
    else
      m.pointNormals.Set(p, directions[static_cast<size_t>(pick(5))].data());
  }
  return m;
}

TEST(FeatureEdgeSetTest, RandomMeshesMatchTheEdgeMapOnAnyNumberOfThreads) {
  struct Case {
    int points, elements, reach;
    double angle;
    bool sorted;
  };
  const Case cases[] = {{40, 60, 40, 30.0, false},
                        {120000, 160000, 7, 30.0, false},
                        {120000, 160000, 7, 45.0, true},
                        {5000, 50000, 40, 60.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sorted ? "sorted" : "random order");
    const Mesh mesh = RandomMesh(c.points, c.elements, c.reach, static_cast<unsigned>(c.points), c.sorted);
    const Expected want = FromEdgeMap(mesh, c.angle);
    ASSERT_FALSE(want.feature.empty());
    mirvex::test::ScopedWorkerThreads workers;
    for (int threads : {1, 3, 7}) {
      workers.Set(threads);
      // Build withdraws point normals, so each thread count needs the unchanged mesh.
      Mesh m = mesh;
      FeatureEdgeSet set;
      set.FeatureLineAngle = c.angle;
      ASSERT_TRUE(m.Build(set));
      EXPECT_EQ(Pairs(set.BoundaryEdges), want.boundary) << c.points << " points, threads " << threads;
      EXPECT_EQ(Pairs(set.FeatureEdges), want.feature) << c.points << " points, threads " << threads;
      EXPECT_EQ(set.PointClasses, want.classes) << c.points << " points, threads " << threads;
      EXPECT_EQ(m.pointNormals.Flags, want.pointFlags) << c.points << " points, threads " << threads;
      // Withdrawing clears flags only; the stored vectors stay as they were.
      EXPECT_EQ(m.pointNormals.Vectors, mesh.pointNormals.Vectors);
    }
  }
}

// A regular grid's quadrilaterals in the grid reader's order (column by
// column, each from the first row up) are built from their places; the
// same grid with one quad's nodes turned is built by filing edge uses. Both
// match the edge map.
TEST(FeatureEdgeSetTest, GridQuadsMatchTheEdgeMap) {
  struct Case {
    int columns, rows;
    bool turnOne;
  };
  const Case cases[] = {{2, 2, false}, {3, 2, false}, {2, 5, false}, {300, 260, false}, {300, 260, true}};
  const std::vector<std::vector<double>> directions = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0.6, 0, 0.8}};
  for (const Case& c : cases) {
    std::mt19937 random(static_cast<unsigned>(c.columns * 1000 + c.rows));
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<ElementRecord> quads;
    std::vector<std::vector<double>> normals;
    for (int i = 0; i + 1 < c.columns; ++i)
      for (int j = 0; j + 1 < c.rows; ++j) {
        // Points are numbered row by row while the quads run column by column. With 3 columns and
        // 2 rows the quads are 0, 1, 3, 4 and 1, 2, 4, 5.
        const int n = j * c.columns + i;
        quads.push_back(Quad(n, n + 1, n + c.columns, n + c.columns + 1));
        // Runs of equal normals, so that some shared edges are no feature.
        normals.push_back(pick(9) == 0 ? std::vector<double>{} : directions[static_cast<size_t>(pick(3) ? 0 : pick(4))]);
      }
    if (c.turnOne) {
      ElementRecord& q = quads[quads.size() / 2];
      // Turns the quad by a quarter without changing its edges: 0, 1, 3, 4 becomes 1, 4, 0, 3,
      // which still has edges 0-1, 1-4, 3-4 and 0-3. Only its place in the regular node pattern is
      // lost.
      q = Quad(q.Node[1], q.Node[3], q.Node[0], q.Node[2]);
    }
    Mesh mesh(c.columns * c.rows, quads, normals);
    for (int p = 0; p < mesh.points; ++p) {
      if (pick(10) == 0)
        mesh.pointNormals.Withdraw(p);
      else
        mesh.pointNormals.Set(p, directions[static_cast<size_t>(pick(4))].data());
    }
    // The sets below keep their default angle, so the 30.0 here has to select the same features as
    // that default.
    const Expected want = FromEdgeMap(mesh, 30.0);
    mirvex::test::ScopedWorkerThreads workers;
    for (int threads : {1, 8}) {
      workers.Set(threads);
      Mesh m = mesh;
      FeatureEdgeSet set;
      ASSERT_TRUE(m.Build(set));
      const std::string what = std::to_string(c.columns) + " x " + std::to_string(c.rows) +
                               (c.turnOne ? " turned" : "") + ", threads " + std::to_string(threads);
      EXPECT_EQ(Pairs(set.BoundaryEdges), want.boundary) << what;
      EXPECT_EQ(Pairs(set.FeatureEdges), want.feature) << what;
      EXPECT_EQ(set.PointClasses, want.classes) << what;
      EXPECT_EQ(m.pointNormals.Flags, want.pointFlags) << what;
    }
  }
}

TEST(FeatureEdgeSetTest, EmptyMesh) {
  FeatureEdgeSet set;
  NormalArray none;
  NormalArray points;
  points.Allocate(2);
  // No elements and no element normals agree as counts of zero, so the build succeeds and both
  // points get class 0.
  EXPECT_TRUE(set.Build({}, none, 2, points));
  EXPECT_EQ(set.PointClasses, (std::vector<uint8_t>{0, 0}));
}

}  // namespace
