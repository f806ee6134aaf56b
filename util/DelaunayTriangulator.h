#pragma once
// Incremental 2-D Delaunay triangulation of points by their x and y, inside a
// large super rectangle, in coordinates normalised per axis to the unit
// square. Orientation and in-circle tests are exact; points on a common
// circle are decided by a fixed symbolic perturbation (each point lifted by
// an infinitesimal that grows with its index), so the result is one sound
// triangulation whatever the input: grids, points on one circle, collinear
// runs, exact duplicates (only the first of them becomes a corner).
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class DelaunayTriangulator {
 public:
  using Point = std::array<double, 3>;  // x, y, z (z is ignored)

  // With more than 2 points, appends one list of three point indices per
  // triangle whose corners are all input points (clockwise in x, y with y up).
  void Triangulate(std::vector<std::vector<int32_t>>& out, const std::vector<Point>& points);
  // The triangles whose three nodes are input points, each clockwise in x, y
  // with y up, in no particular order. The triangulation is Delaunay in the
  // normalised coordinates for the input points plus the four super points
  // (centred on the ranges, 5 times the larger range from the centre), less
  // every triangle that touches a super point. Nothing with fewer than 3
  // usable points, when all points share one x or one y, when the ranges of x
  // and y differ by more than a factor of about 1e56, or when the work memory
  // cannot be had. Points with a NaN or infinite x or y are left out (never a
  // corner) and play no part in the ranges.
  std::vector<std::array<int32_t, 3>> Run(const std::vector<Point>& points);
  // The same for `count` points held as x, y, z triples from `xyz` on.
  std::vector<std::array<int32_t, 3>> Run(const double* xyz, size_t count);

  // Normalisation u = (x - XMin) * XScale, v = (y - YMin) * YScale, set by Run.
  double XMin = 0.0, YMin = 0.0;
  double XScale = 1.0, YScale = 1.0;
  // Passes of the insertion order are inserted in groups of 1, g - 1,
  // g^2 - g, ... passes, cell by cell within a group; 1 inserts pass by pass.
  // The triangulation is the same for every g, only the time differs.
  int32_t PassGroupGrowth = 8;

 private:
  struct Work;
  void InsertPoints(int32_t realCount, Work& work);
  bool InsertPoint(int32_t point, Work& work);
};
