/*
 * Compares LoopRing's point-in-ring answers with Boost.Geometry's on the same rings. Each ring is
 * a flat list of x, y pairs that repeats its first vertex at the end. One classifier is built per
 * ring, then both sides are asked about random points and about points on the ring's own vertices,
 * edges and vertex columns, where boundary and rounding rules matter most.
 */
#include "cad/LoopRing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

namespace {

using Point = boost::geometry::model::d2::point_xy<double>;

// The polygon is not corrected here, so the ring must arrive closed. A point on the boundary
// counts as not within.
bool BoostWithin(const std::vector<double>& ring, double x, double y) {
  boost::geometry::model::polygon<Point> polygon;
  for (std::size_t i = 0; i + 1 < ring.size(); i += 2) polygon.outer().push_back(Point(ring[i], ring[i + 1]));
  return boost::geometry::within(Point(x, y), polygon);
}

TEST(LoopRing, AnswersAsBoostWithin) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<std::vector<double>> rings = {
      {0, 0, 1, 0, 1, 1, 0, 1, 0, 0},             // square, counter-clockwise
      {0, 0, 0, 1, 1, 1, 1, 0, 0, 0},             // square, clockwise
      {0.1, 0.1, 0.9, 0.9, 0.9, 0.1, 0.1, 0.9, 0.1, 0.1},  // bow tie
      {0.2, 0.2, 0.8, 0.2, 0.2, 0.2},             // too small: never inside
  };
  std::vector<double> star;  // a star with many vertices and vertical edges
  for (int k = 0; k < 400; ++k) {
    const double a = 2 * 3.14159265358979 * k / 400, r = k % 2 ? 0.2 : 0.45;
    // Rounding x to 1/64 makes neighbouring vertices share an x, which gives the vertical edges.
    star.push_back(std::round((0.5 + r * std::cos(a)) * 64) / 64);
    star.push_back(0.5 + r * std::sin(a));
  }
  star.push_back(star[0]), star.push_back(star[1]);
  rings.push_back(star);
  for (const auto& ring : rings) {
    LoopRing classifier;
    classifier.Build(ring);
    std::vector<std::pair<double, double>> points;
    // Coordinates run from -0.1 to 1.1, so some samples miss the unit square.
    for (int i = 0; i < 3000; ++i) points.push_back({unit(rng) * 1.2 - 0.1, unit(rng) * 1.2 - 0.1});
    for (std::size_t i = 0; i + 3 < ring.size(); i += 2) {
      points.push_back({ring[i], ring[i + 1]});                                        // vertices
      points.push_back({(ring[i] + ring[i + 2]) / 2, (ring[i + 1] + ring[i + 3]) / 2});  // edge midpoints
      points.push_back({ring[i], unit(rng)});                                          // on a vertex's x
    }
    for (const auto& p : points)
      ASSERT_EQ(classifier.Within(p.first, p.second), BoostWithin(ring, p.first, p.second))
          << ring.size() << " " << p.first << " " << p.second;
  }
}

}  // namespace
