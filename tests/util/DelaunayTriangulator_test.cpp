#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include "util/DelaunayTriangulator.h"
#include "util/PointGrid2D.h"

namespace {

using Point = DelaunayTriangulator::Point;
using Triangle = DelaunayTriangulator::Triangle;
using Triples = std::vector<std::array<int32_t, 3>>;

// The triangulation as written: every insertion tests every triangle of the
// array, removes a hit by moving the last triangle into its slot, drops
// shared cavity edges by comparing all pairs and appends the new triangles.
// Takes the points by value: the four super points are appended to them.
Triples LiteralRun(std::vector<Point> points) {
  Triples result;
  const int32_t n = static_cast<int32_t>(points.size());
  if (n < 3) return result;
  DelaunayTriangulator tr;
  double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
  for (const Point& p : points) {
    if (!std::isfinite(p[0]) || !std::isfinite(p[1])) continue;
    xmin = std::min(xmin, p[0]);
    xmax = std::max(xmax, p[0]);
    ymin = std::min(ymin, p[1]);
    ymax = std::max(ymax, p[1]);
  }
  tr.XMin = xmin;
  tr.YMin = ymin;
  tr.XScale = 1.0 / (xmax - xmin);
  tr.YScale = 1.0 / (ymax - ymin);
  if (!std::isfinite(tr.XScale) || !std::isfinite(tr.YScale)) return result;
  const double d = 5.0 * std::max(xmax - xmin, ymax - ymin);
  const double cx = (xmin + xmax) / 2.0, cy = (ymin + ymax) / 2.0;
  points.push_back({cx - d, cy - d, 0});
  points.push_back({cx - d, cy + d, 0});
  points.push_back({cx + d, cy + d, 0});
  points.push_back({cx + d, cy - d, 0});

  std::vector<Triangle> tris;
  for (const auto& nodes : {std::array<int32_t, 3>{n, n + 1, n + 2}, std::array<int32_t, 3>{n + 3, n + 2, n}}) {
    Triangle t;
    std::copy(nodes.begin(), nodes.end(), t.Node);
    if (tr.MakeTriangle(points, t)) tris.push_back(t);
  }
  if (tris.empty()) return result;
  const std::array<double, 3> reference = tr.TriangleNormal(points, tris[0].Node[0], tris[0].Node[1], tris[0].Node[2]);

  PointGrid2D grid;
  grid.PointsPerCell = 3;
  const double box[4] = {0, 1, 0, 1};
  EXPECT_TRUE(grid.Build(box, n));
  for (int32_t i = 0; i < n; ++i)
    if (std::isfinite(points[i][0]) && std::isfinite(points[i][1]))
      grid.Append(grid.CellIndex((points[i][0] - tr.XMin) * tr.XScale, (points[i][1] - tr.YMin) * tr.YScale), i);
  for (PointGridCell& c : grid.Cells) c.Cursor = c.First;

  std::vector<std::array<int32_t, 2>> edges;
  const size_t limit = 4 * (static_cast<size_t>(n) + 4) + 16;  // a run past it is abandoned
  bool inserted = true;
  while (inserted) {
    inserted = false;
    for (PointGridCell& c : grid.Cells) {
      if (c.Cursor < 0) continue;
      const int32_t p = grid.Nodes[c.Cursor].Item;
      c.Cursor = grid.Nodes[c.Cursor].Next;
      inserted = true;
      const double pu = (points[p][0] - tr.XMin) * tr.XScale, pv = (points[p][1] - tr.YMin) * tr.YScale;
      edges.clear();
      for (size_t t = 0; t < tris.size();) {
        const double du = pu - tris[t].CenterU, dv = pv - tris[t].CenterV, r = tris[t].Radius;
        if (std::fabs(du) <= r && std::fabs(dv) <= r && std::sqrt(du * du + dv * dv) <= r) {
          edges.push_back({tris[t].Node[0], tris[t].Node[1]});
          edges.push_back({tris[t].Node[1], tris[t].Node[2]});
          edges.push_back({tris[t].Node[2], tris[t].Node[0]});
          tris[t] = tris.back();
          tris.pop_back();
        } else {
          ++t;
        }
      }
      std::vector<bool> removed(edges.size());
      for (size_t i = 0; i < edges.size(); ++i)
        for (size_t j = i + 1; j < edges.size(); ++j)
          if ((edges[i][0] == edges[j][1] && edges[i][1] == edges[j][0]) || edges[i] == edges[j])
            removed[i] = removed[j] = true;
      for (size_t i = 0; i < edges.size(); ++i) {
        if (removed[i]) continue;
        Triangle t;
        t.Node[0] = edges[i][0];
        t.Node[1] = edges[i][1];
        t.Node[2] = p;
        const std::array<double, 3> normal = tr.TriangleNormal(points, t.Node[0], t.Node[1], t.Node[2]);
        if (normal[0] * reference[0] + normal[1] * reference[1] + normal[2] * reference[2] < 0) {
          t.Node[1] = p;
          t.Node[2] = edges[i][1];
        }
        if (tr.MakeTriangle(points, t)) tris.push_back(t);
      }
      if (tris.size() > limit) return result;
    }
  }
  for (const Triangle& t : tris)
    if (t.Node[0] < n && t.Node[1] < n && t.Node[2] < n) result.push_back({t.Node[0], t.Node[1], t.Node[2]});
  return result;
}

double Cross(const std::vector<Point>& p, const std::array<int32_t, 3>& t) {
  return (p[t[1]][0] - p[t[0]][0]) * (p[t[2]][1] - p[t[0]][1]) - (p[t[1]][1] - p[t[0]][1]) * (p[t[2]][0] - p[t[0]][0]);
}

// Corners distinct and in range, clockwise in (x, y).
void ExpectSoundTriangles(const std::vector<Point>& points, const Triples& triangles) {
  for (const auto& t : triangles) {
    for (int32_t node : t) {
      ASSERT_GE(node, 0);
      ASSERT_LT(node, static_cast<int32_t>(points.size()));
      ASSERT_TRUE(std::isfinite(points[node][0]) && std::isfinite(points[node][1]));
    }
    EXPECT_TRUE(t[0] != t[1] && t[1] != t[2] && t[0] != t[2]);
    EXPECT_LE(Cross(points, t), 1e-12);  // slivers of co-circular points may round either way
  }
}

std::vector<Point> Uniform(unsigned seed, int n, double sx = 1.0, double sy = 1.0) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<Point> p;
  for (int i = 0; i < n; ++i) p.push_back({u(rng) * sx, u(rng) * sy, u(rng)});
  return p;
}

std::vector<Point> Clustered(unsigned seed, int n, bool duplicates) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::normal_distribution<double> g(0.0, 1.0);
  std::vector<Point> centres;
  for (int i = 0; i < 12; ++i) centres.push_back({u(rng), u(rng), std::pow(10.0, -1.0 - 6.0 * u(rng))});
  std::vector<Point> p;
  for (int i = 0; i < n; ++i) {
    const Point& c = centres[i % centres.size()];
    p.push_back({c[0] + g(rng) * c[2], c[1] + g(rng) * c[2], 0});
    if (duplicates && i % 97 == 0) p.push_back(p.back());
  }
  return p;
}

std::vector<Point> Gridded(int side, double jitter, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Point> p;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) p.push_back({i + jitter * u(rng), j * 0.5 + jitter * u(rng), 1});
  return p;
}

std::vector<Point> CoCircular(int n, double jitter, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Point> p;
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * M_PI * i / n, r = 1.0 + jitter * u(rng);
    p.push_back({r * std::cos(a), r * std::sin(a), 0});
    if (i % 5 == 0) p.push_back({0.5 * std::cos(a + 1.0 / n), 0.5 * std::sin(a + 1.0 / n), 0});  // an inner circle
  }
  return p;
}

TEST(DelaunayTriangulatorTest, FastRunEqualsTheLiteralMethod) {
  struct Set {
    const char* name;
    std::vector<Point> points;
  };
  std::vector<Set> sets = {
      {"uniform 20000", Uniform(1, 20000)},
      {"uniform 3000 stretched", Uniform(2, 3000, 1000.0, 1.0)},
      {"clustered 8000", Clustered(3, 8000, false)},
      {"clustered 2000 with exact duplicates", Clustered(3, 2000, true)},
      {"exact grid 100 x 100", Gridded(100, 0.0, 0)},
      {"grid jittered by 1e-12", Gridded(60, 1e-12, 4)},
      {"grid jittered by 0.3", Gridded(60, 0.3, 5)},
      {"near co-circular", CoCircular(1500, 1e-13, 6)},
      {"exact co-circular", CoCircular(150, 0.0, 7)},
  };
  for (const Set& s : sets) {
    SCOPED_TRACE(s.name);
    DelaunayTriangulator fast;
    const Triples got = fast.Run(s.points);
    const Triples expected = LiteralRun(s.points);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
    EXPECT_GT(got.size(), s.points.size() / 2);
    ExpectSoundTriangles(s.points, got);
  }
}

// Delaunay in the coordinates normalised to the unit square, also when the
// ranges differ (x 0 to 1000, y 0 to 1).
TEST(DelaunayTriangulatorTest, CircumcirclesAreEmptyInNormalisedCoordinates) {
  for (double sx : {1.0, 1000.0}) {
    const std::vector<Point> points = Uniform(11, 2000, sx, 1.0);
    DelaunayTriangulator tr;
    const Triples triangles = tr.Run(points);
    ASSERT_GT(triangles.size(), 3850u);  // about 2n less the hull
    EXPECT_NEAR(tr.XScale * sx, 1.0, 0.01);
    for (const auto& t : triangles) {
      Triangle circle;
      std::copy(t.begin(), t.end(), circle.Node);
      ASSERT_TRUE(tr.MakeTriangle(points, circle));
      for (const Point& p : points) {
        const double du = (p[0] - tr.XMin) * tr.XScale - circle.CenterU;
        const double dv = (p[1] - tr.YMin) * tr.YScale - circle.CenterV;
        ASSERT_GE(std::sqrt(du * du + dv * dv), circle.Radius * (1 - 1e-9));
      }
    }
  }
}

TEST(DelaunayTriangulatorTest, SmallCases) {
  DelaunayTriangulator tr;
  EXPECT_EQ(tr.Run({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), (Triples{{1, 0, 2}}));  // clockwise
  const Triples square = tr.Run({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  EXPECT_EQ(square.size(), 2u);
  EXPECT_EQ(square, LiteralRun({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));

  std::vector<std::vector<int32_t>> out{{7, 7, 7}};
  DelaunayTriangulator().Triangulate(out, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_EQ(out, (std::vector<std::vector<int32_t>>{{7, 7, 7}, {1, 0, 2}}));  // appended
}

TEST(DelaunayTriangulatorTest, BadInputGivesNothingOrAPartialResult) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const std::vector<std::vector<Point>> none = {
      {},
      {{0, 0, 0}, {1, 1, 0}},
      {{2, 0, 0}, {2, 1, 0}, {2, 5, 0}, {2, 3, 0}},  // one vertical line
      {{0, 4, 0}, {1, 4, 0}, {3, 4, 0}},             // one horizontal line
      {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}},
      {{nan, 0, 0}, {0, nan, 0}, {inf, inf, 0}, {1, 1, 0}},
      {{0, 0, 0}, {1e-310, 1, 0}, {0, 2, 0}},  // the x scale overflows
  };
  for (const auto& points : none) {
    DelaunayTriangulator tr;
    EXPECT_TRUE(tr.Run(points).empty()) << points.size();
    std::vector<std::vector<int32_t>> out;
    tr.Triangulate(out, points);
    EXPECT_TRUE(out.empty());
  }

  // Points all on one circle: rounding makes the cavities overlap and the
  // array explode; the run is abandoned instead of running for hours.
  std::vector<Point> circle;
  for (int i = 0; i < 3000; ++i) circle.push_back({std::cos(2.0 * M_PI * i / 3000), std::sin(2.0 * M_PI * i / 3000), 0});
  EXPECT_TRUE(DelaunayTriangulator().Run(circle).empty());

  // Collinear points beside others, duplicates and non-finite coordinates:
  // no crash, every triangle made of real, finite, distinct points.
  std::vector<Point> mixed = Uniform(31, 500);
  for (int i = 0; i < 50; ++i) mixed.push_back({0.5, i / 49.0, 0});
  for (int i = 0; i < 30; ++i) mixed.push_back(mixed[i * 7]);
  mixed.push_back({nan, 0.5, 0});
  mixed.push_back({0.5, -inf, 0});
  mixed.push_back({inf, nan, 0});
  DelaunayTriangulator tr;
  const Triples triangles = tr.Run(mixed);
  EXPECT_GT(triangles.size(), 900u);
  ExpectSoundTriangles(mixed, triangles);
  EXPECT_EQ(triangles, LiteralRun(mixed));
}

TEST(DelaunayTriangulatorTest, CircumcircleAndNormal) {
  DelaunayTriangulator tr;  // identity normalisation
  const std::vector<Point> p = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 0, 0}, {4, 0, 0}, {0, 0, 9}};
  Triangle t;
  t.Node[0] = 0, t.Node[1] = 1, t.Node[2] = 2;  // first side horizontal
  ASSERT_TRUE(tr.MakeTriangle(p, t));
  EXPECT_DOUBLE_EQ(t.CenterU, 1.0);
  EXPECT_DOUBLE_EQ(t.CenterV, 1.0);
  EXPECT_DOUBLE_EQ(t.Radius, std::sqrt(2.0));
  t.Node[0] = 2, t.Node[1] = 0, t.Node[2] = 1;  // third side horizontal
  ASSERT_TRUE(tr.MakeTriangle(p, t));
  EXPECT_DOUBLE_EQ(t.CenterU, 1.0);
  EXPECT_DOUBLE_EQ(t.CenterV, 1.0);
  EXPECT_EQ(tr.TriangleNormal(p, 0, 1, 2), (std::array<double, 3>{0, 0, -4}));
  EXPECT_EQ(tr.TriangleNormal(p, 0, 2, 1), (std::array<double, 3>{0, 0, 4}));

  const int32_t degenerate[][3] = {{0, 3, 1}, {0, 1, 4}, {0, 0, 1}, {0, 5, 1}};  // collinear, repeated, same x and y
  for (const auto& nodes : degenerate) {
    std::copy(nodes, nodes + 3, t.Node);
    EXPECT_FALSE(tr.MakeTriangle(p, t));
  }
  t.Node[0] = 0, t.Node[1] = 1, t.Node[2] = 6;
  EXPECT_THROW(tr.MakeTriangle(p, t), std::out_of_range);
  EXPECT_THROW(tr.TriangleNormal(p, -1, 0, 1), std::out_of_range);
}

}  // namespace
