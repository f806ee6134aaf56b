#include "util/DelaunayTriangulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ExactSign.h"
#include "util/WorkerThreads.h"
#include "ScopedWorkerThreads.h"
#include "TestSupport.h"

namespace {

using Point = DelaunayTriangulator::Point;
using Triples = std::vector<std::array<int32_t, 3>>;
using UV = std::array<double, 2>;

struct Shape {
  size_t loops = 0;  // boundary loops
  size_t boundaryEdges = 0;
};

// The normalised coordinates the triangulation works in, and the four super
// points.
struct Normalised {
  std::vector<UV> uv;
  UV super[4];
};

Normalised Normalise(const DelaunayTriangulator& tr, const std::vector<Point>& points) {
  Normalised n;
  double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
  for (const Point& p : points) {
    n.uv.push_back({(p[0] - tr.XMin) * tr.XScale, (p[1] - tr.YMin) * tr.YScale});
    if (!std::isfinite(p[0]) || !std::isfinite(p[1])) continue;
    xmin = std::min(xmin, p[0]), xmax = std::max(xmax, p[0]), ymin = std::min(ymin, p[1]), ymax = std::max(ymax, p[1]);
  }
  const double d = 5.0 * std::max(xmax - xmin, ymax - ymin), cx = (xmin + xmax) / 2, cy = (ymin + ymax) / 2;
  const double s[4][2] = {{cx - d, cy - d}, {cx - d, cy + d}, {cx + d, cy + d}, {cx + d, cy - d}};
  for (int i = 0; i < 4; ++i) n.super[i] = {(s[i][0] - tr.XMin) * tr.XScale, (s[i][1] - tr.YMin) * tr.YScale};
  return n;
}

// Checks, independently of the code under test, that the triangles form one
// sound triangulation of a region of the plane: corners valid and distinct,
// every triangle strictly clockwise (exactly), every directed edge used once
// (so an edge has at most two triangles, on opposite sides), boundary loops
// that are simple polygons and never touch each other, the covered area equal
// to the area they enclose, and no point or super point strictly inside any
// triangle's circumcircle (exactly). Duplicated points: only the first of
// each becomes a corner.
Shape ExpectSound(const DelaunayTriangulator& tr, const std::vector<Point>& points, const Triples& triangles) {
  Shape shape;
  const Normalised norm = Normalise(tr, points);
  const std::vector<UV>& uv = norm.uv;
  const int32_t n = static_cast<int32_t>(points.size());
  std::vector<std::array<int32_t, 2>> edges;
  long double area = 0;
  for (const auto& t : triangles) {
    for (int32_t v : t) {
      EXPECT_TRUE(v >= 0 && v < n);
      if (v < 0 || v >= n) return shape;
      EXPECT_TRUE(std::isfinite(points[v][0]) && std::isfinite(points[v][1]));
    }
    EXPECT_LT(exact_sign::Orient(uv[t[0]].data(), uv[t[1]].data(), uv[t[2]].data()), 0);
    for (int k = 0; k < 3; ++k) edges.push_back({t[k], t[(k + 1) % 3]});
    const UV &a = uv[t[0]], &b = uv[t[1]], &c = uv[t[2]];
    area += -((static_cast<long double>(b[0]) - a[0]) * (c[1] - a[1]) - (static_cast<long double>(b[1]) - a[1]) * (c[0] - a[0])) / 2;
  }
  std::sort(edges.begin(), edges.end());
  EXPECT_TRUE(std::adjacent_find(edges.begin(), edges.end()) == edges.end()) << "a directed edge used twice";

  // Boundary: directed edges without their reverse; each boundary corner
  // starts exactly one of them.
  std::map<int32_t, int32_t> next;
  for (const auto& e : edges)
    if (!std::binary_search(edges.begin(), edges.end(), std::array<int32_t, 2>{e[1], e[0]})) {
      EXPECT_TRUE(next.emplace(e[0], e[1]).second) << "two boundary loops meet at point " << e[0];
      ++shape.boundaryEdges;
    }
  std::set<int32_t> seen;
  long double enclosed = 0;
  std::vector<std::array<int32_t, 2>> rim;
  for (const auto& start : next) {
    if (seen.count(start.first)) continue;
    ++shape.loops;
    for (int32_t v = start.first; seen.insert(v).second;) {
      const auto it = next.find(v);
      EXPECT_TRUE(it != next.end()) << "an open boundary";
      if (it == next.end()) return shape;
      const UV &a = uv[v], &b = uv[it->second];
      enclosed += (static_cast<long double>(a[0]) * b[1] - static_cast<long double>(b[0]) * a[1]) / 2;
      rim.push_back({v, it->second});
      v = it->second;
    }
  }
  EXPECT_NEAR(static_cast<double>(-enclosed), static_cast<double>(area), 1e-9 * static_cast<double>(area) + 1e-300);
  // Boundary edges meet only at shared ends.
  for (size_t i = 0; i < rim.size(); ++i) {
    const UV &a = uv[rim[i][0]], &b = uv[rim[i][1]];
    for (size_t j = i + 1; j < rim.size(); ++j) {
      const UV &c = uv[rim[j][0]], &d = uv[rim[j][1]];
      if (std::max(c[0], d[0]) < std::min(a[0], b[0]) || std::max(a[0], b[0]) < std::min(c[0], d[0]) ||
          std::max(c[1], d[1]) < std::min(a[1], b[1]) || std::max(a[1], b[1]) < std::min(c[1], d[1]))
        continue;
      const int shared = (rim[i][0] == rim[j][0]) + (rim[i][0] == rim[j][1]) + (rim[i][1] == rim[j][0]) +
                         (rim[i][1] == rim[j][1]);
      const int o1 = exact_sign::Orient(a.data(), b.data(), c.data()), o2 = exact_sign::Orient(a.data(), b.data(), d.data());
      const int o3 = exact_sign::Orient(c.data(), d.data(), a.data()), o4 = exact_sign::Orient(c.data(), d.data(), b.data());
      const bool collinear = o1 == 0 && o2 == 0;
      const int axis = a[0] != b[0] ? 0 : 1;
      const bool apart = std::max(c[axis], d[axis]) <= std::min(a[axis], b[axis]) ||
                         std::max(a[axis], b[axis]) <= std::min(c[axis], d[axis]);
      if (shared == 1)
        EXPECT_TRUE(!collinear || apart) << "boundary folds back on itself";
      else
        EXPECT_TRUE(collinear ? apart : !(o1 * o2 <= 0 && o3 * o4 <= 0)) << "boundary crosses itself";
    }
  }

  // Exact duplicates: one corner per position, the lowest index.
  std::map<UV, int32_t> first;
  for (int32_t i = 0; i < n; ++i)
    if (std::isfinite(points[i][0]) && std::isfinite(points[i][1])) first.emplace(uv[i], i);
  for (const auto& t : triangles)
    for (int32_t v : t) EXPECT_EQ(first.at(uv[v]), v) << "a later duplicate became a corner";

  // Empty circles: candidates from buckets around each approximate circle.
  const int side = std::max(1, static_cast<int>(std::sqrt(n / 2.0)));
  std::vector<std::vector<int32_t>> buckets(static_cast<size_t>(side) * side);
  const auto cell = [side](double v) {
    const double f = std::floor(v * side);
    return !(f >= 0.0) ? 0 : f >= side ? side - 1 : static_cast<int>(f);
  };
  for (const auto& f : first) buckets[cell(f.first[1]) * side + cell(f.first[0])].push_back(f.second);
  for (const auto& t : triangles) {
    const UV &a = uv[t[0]], &b = uv[t[2]], &c = uv[t[1]];  // counter-clockwise
    using L = long double;
    const L bx = L(b[0]) - a[0], by = L(b[1]) - a[1], cx = L(c[0]) - a[0], cy = L(c[1]) - a[1];
    const L dd = 2 * (bx * cy - by * cx);
    const L ux = (cy * (bx * bx + by * by) - by * (cx * cx + cy * cy)) / dd;
    const L uy = (bx * (cx * cx + cy * cy) - cx * (bx * bx + by * by)) / dd;
    const double r = static_cast<double>(std::sqrt(ux * ux + uy * uy)) * (1 + 1e-9) + 1e-12;
    const double mx = static_cast<double>(a[0] + ux), my = static_cast<double>(a[1] + uy);
    for (int iy = cell(my - r); iy <= cell(my + r); ++iy)
      for (int ix = cell(mx - r); ix <= cell(mx + r); ++ix)
        for (int32_t q : buckets[iy * side + ix])
          if (exact_sign::InCircle(a.data(), b.data(), c.data(), uv[q].data()) > 0) {
            ADD_FAILURE() << "point " << q << " inside the circle of " << t[0] << ", " << t[1] << ", " << t[2];
            return shape;
          }
    for (const UV& s : norm.super) EXPECT_LE(exact_sign::InCircle(a.data(), b.data(), c.data(), s.data()), 0);
  }
  return shape;
}

std::vector<Point> Uniform(unsigned seed, int n, double sx = 1.0, double sy = 1.0) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<Point> p;
  for (int i = 0; i < n; ++i) p.push_back({u(rng) * sx, u(rng) * sy, u(rng)});
  return p;
}

std::vector<Point> Clustered(unsigned seed, int n) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::normal_distribution<double> g(0.0, 1.0);
  std::vector<Point> centres;
  for (int i = 0; i < 12; ++i) centres.push_back({u(rng), u(rng), std::pow(10.0, -1.0 - 6.0 * u(rng))});
  std::vector<Point> p;
  for (int i = 0; i < n; ++i) {
    const Point& c = centres[i % centres.size()];
    p.push_back({c[0] + g(rng) * c[2], c[1] + g(rng) * c[2], 0});
    if (i % 7 == 0) p.push_back(p.back());  // exact duplicates
    if (i % 11 == 0) p.push_back(p[p.size() / 2]);
  }
  return p;
}

// side x side points, spacing 1 in x and 0.5 in y, each moved by up to
// `jitter` spacings; `ulps` moves each coordinate by up to that many units in
// the last place instead.
std::vector<Point> Gridded(int side, double jitter, unsigned seed, int ulps = 0) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::uniform_int_distribution<int> k(-ulps, ulps);
  const auto nudge = [&](double v) {
    for (int m = k(rng); m != 0; m += m > 0 ? -1 : 1) v = std::nextafter(v, m > 0 ? INFINITY : -INFINITY);
    return v;
  };
  std::vector<Point> p;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i)
      p.push_back({nudge(i + jitter * u(rng)), nudge(j * 0.5 + 0.5 * jitter * u(rng)), 1});
  return p;
}

std::vector<Point> OnCircle(int n) {
  std::vector<Point> p;
  for (int i = 0; i < n; ++i) p.push_back({std::cos(2.0 * M_PI * i / n), std::sin(2.0 * M_PI * i / n), 0});
  return p;
}

TEST(DelaunayTriangulatorTest, SoundOnHardInput) {
  struct Set {
    const char* name;
    std::vector<Point> points;
    size_t triangles;  // 0: not checked
    size_t loops;      // 0: not checked
  };
  std::vector<Point> pythagorean;  // exactly on the circle of radius 5, and exactly after normalising
  for (int sx : {-1, 1})
    for (int sy : {-1, 1}) {
      pythagorean.push_back({3.0 * sx, 4.0 * sy, 0});
      pythagorean.push_back({4.0 * sx, 3.0 * sy, 0});
    }
  std::vector<Point> collinear;
  for (int i = 0; i < 300; ++i) collinear.push_back({static_cast<double>(i), 0.5 * i, 0});
  collinear.push_back({100, 80, 0});
  std::vector<Point> power;  // range 32: normalising is exact, so every cell is exactly co-circular
  for (int j = 0; j <= 32; ++j)
    for (int i = 0; i <= 32; ++i) power.push_back({static_cast<double>(i), static_cast<double>(j), 0});
  std::vector<Point> spread = Uniform(9, 25000);  // numbered in three parts
  for (size_t k = 0; k < 300; ++k) {
    spread[10 + k] = spread[20000 + k];
    spread.push_back(spread[37 * k]);
  }
  std::vector<Set> sets = {
      {"exact grid 10 x 10", Gridded(10, 0, 0), 162, 1},
      {"exact grid 100 x 100", Gridded(100, 0, 0), 19602, 1},
      {"exact grid 33 x 33 on a power-of-two range", power, 2048, 1},
      {"grid jittered by 1e-12", Gridded(70, 1e-12, 1), 9522, 1},
      {"grid jittered by 1e-9", Gridded(60, 1e-9, 2), 0, 1},
      {"grid jittered by 1e-6", Gridded(60, 1e-6, 3), 0, 1},
      {"grid jittered by 0.3", Gridded(60, 0.3, 4), 0, 1},
      {"grid in the last bits", Gridded(60, 0, 5, 2), 0, 1},
      {"points on one circle", OnCircle(150), 148, 1},
      {"eight points exactly on one circle", pythagorean, 6, 1},
      {"collinear points plus one", collinear, 299, 1},
      {"clusters with exact duplicates", Clustered(6, 2500), 0, 0},
      {"uniform random with exact duplicates far apart in the input", spread, 0, 1},
      {"uniform random", Uniform(7, 4000), 0, 1},
      {"uniform random, x range 1000 times y range", Uniform(8, 3000, 1000.0, 1.0), 0, 1},
  };
  mirvex::test::ScopedWorkerThreads workers(4);  // big sets are numbered in parts
  for (const Set& s : sets) {
    SCOPED_TRACE(s.name);
    DelaunayTriangulator tr;
    const Triples triangles = tr.Run(s.points);
    if (s.triangles) {
      EXPECT_EQ(triangles.size(), s.triangles);
    }
    EXPECT_GT(triangles.size(), s.points.size() / 4);
    const Shape shape = ExpectSound(tr, s.points, triangles);
    if (s.loops) {
      EXPECT_EQ(shape.loops, s.loops);
    }
  }
}

// Inserting pass by pass (the plain order) or in groups of passes gives the
// same triangles, whatever ties there are.
TEST(DelaunayTriangulatorTest, PassGroupsDoNotChangeTheResult) {
  for (const std::vector<Point>& points : {Gridded(40, 0, 0), Gridded(40, 1e-12, 9), Clustered(3, 3000), OnCircle(200)}) {
    std::set<std::array<int32_t, 3>> sets[2];
    for (int g : {1, 8}) {
      DelaunayTriangulator tr;
      tr.PassGroupGrowth = g;
      for (std::array<int32_t, 3> t : tr.Run(points)) {
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        sets[g == 8].insert(t);
      }
    }
    EXPECT_FALSE(sets[0].empty());
    EXPECT_EQ(sets[0], sets[1]);
  }
}

// Random points in general position: the triangles are those Qhull finds for
// the same normalised points plus super points (fixture script).
TEST(DelaunayTriangulatorTest, SameTrianglesAsQhull) {
  std::ifstream in(mirvex::test::DataPath("delaunay/random_3000.csv"));
  std::vector<Point> points;
  std::string line;
  while (std::getline(in, line)) {
    char* end = nullptr;
    const double x = std::strtod(line.c_str(), &end);
    points.push_back({x, std::strtod(end + 1, nullptr), 0});
  }
  ASSERT_EQ(points.size(), 3000u);
  std::ifstream tin(mirvex::test::DataPath("delaunay/random_3000_triangles.csv"));
  std::set<std::array<int32_t, 3>> expected;
  std::array<int32_t, 3> t{};
  char comma;
  while (tin >> t[0] >> comma >> t[1] >> comma >> t[2]) expected.insert(t);
  ASSERT_GT(expected.size(), 5900u);

  DelaunayTriangulator tr;
  std::set<std::array<int32_t, 3>> got;
  for (std::array<int32_t, 3> g : tr.Run(points)) {
    std::sort(g.begin(), g.end());
    got.insert(g);
  }
  std::vector<std::array<int32_t, 3>> missing, extra;
  std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(), std::back_inserter(missing));
  std::set_difference(got.begin(), got.end(), expected.begin(), expected.end(), std::back_inserter(extra));
  EXPECT_TRUE(missing.empty() && extra.empty()) << missing.size() << " missing, " << extra.size() << " extra"
                                                << (missing.empty() ? "" : ", first missing " + std::to_string(missing[0][0]) + " " + std::to_string(missing[0][1]) + " " + std::to_string(missing[0][2]))
                                                << (extra.empty() ? "" : ", first extra " + std::to_string(extra[0][0]) + " " + std::to_string(extra[0][1]) + " " + std::to_string(extra[0][2]));
}

TEST(DelaunayTriangulatorTest, SmallCases) {
  DelaunayTriangulator tr;
  const Triples one = tr.Run({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  ASSERT_EQ(one.size(), 1u);
  std::array<int32_t, 3> t = one[0];
  std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
  EXPECT_EQ(t, (std::array<int32_t, 3>{0, 2, 1}));  // clockwise
  EXPECT_EQ(tr.Run({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}).size(), 2u);  // four points on a circle
  // x from 0 to 1000, y from 0 to 1: Delaunay after scaling to the unit
  // square. In x, y the diagonal would be 0-2; in the square it is 1-3.
  const std::vector<Point> wide = {{0, 0, 0}, {1000, 0.45, 0}, {1000, 1, 0}, {0, 0.55, 0}};
  std::set<std::array<int32_t, 3>> got;
  for (std::array<int32_t, 3> w : tr.Run(wide)) {
    std::sort(w.begin(), w.end());
    got.insert(w);
  }
  EXPECT_EQ(got, (std::set<std::array<int32_t, 3>>{{0, 1, 3}, {1, 2, 3}}));

  std::vector<std::vector<int32_t>> out{{7, 7, 7}};
  DelaunayTriangulator().Triangulate(out, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  ASSERT_EQ(out.size(), 2u);  // appended
  EXPECT_EQ(out[0], (std::vector<int32_t>{7, 7, 7}));
  EXPECT_EQ(out[1].size(), 3u);
}

TEST(DelaunayTriangulatorTest, BadInputGivesNothingOrASoundResult) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const std::vector<std::vector<Point>> none = {
      {},
      {{0, 0, 0}, {1, 1, 0}},
      {{2, 0, 0}, {2, 1, 0}, {2, 5, 0}, {2, 3, 0}},  // one vertical line
      {{0, 4, 0}, {1, 4, 0}, {3, 4, 0}},             // one horizontal line
      {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}},
      {{nan, 0, 0}, {0, nan, 0}, {inf, inf, 0}, {1, 1, 0}},
      {{0, 0, 0}, {1e-310, 1, 0}, {0, 2, 0}},   // the x scale overflows
      {{0, 0, 0}, {1e300, 1e-300, 0}, {5e299, 2e-300, 0}},  // ranges 1e600 apart
  };
  for (const auto& points : none) {
    DelaunayTriangulator tr;
    EXPECT_TRUE(tr.Run(points).empty()) << points.size();
    std::vector<std::vector<int32_t>> out;
    tr.Triangulate(out, points);
    EXPECT_TRUE(out.empty());
  }

  // Collinear points beside others, duplicates and non-finite coordinates:
  // every triangle made of real, finite, distinct points, soundly.
  std::vector<Point> mixed = Uniform(31, 500);
  for (int i = 0; i < 50; ++i) mixed.push_back({0.5, i / 49.0, 0});
  for (int i = 0; i < 30; ++i) mixed.push_back(mixed[i * 7]);
  mixed.push_back({nan, 0.5, 0});
  mixed.push_back({0.5, -inf, 0});
  mixed.push_back({inf, nan, 0});
  DelaunayTriangulator tr;
  const Triples triangles = tr.Run(mixed);
  EXPECT_GT(triangles.size(), 900u);
  ExpectSound(tr, mixed, triangles);
}

}  // namespace
