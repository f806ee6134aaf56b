#pragma once
// Incremental (Bowyer-Watson) 2-D Delaunay triangulation of points by their x
// and y, inside a large super rectangle, with every test in coordinates
// normalised per axis to the unit square. The triangle array evolves exactly
// as in the plain method that tests every triangle at every insertion (same
// removals, same swaps, same appends); a grid over the circumcircles' bounding
// squares only finds the affected triangles without scanning them all.
#include <array>
#include <cstdint>
#include <vector>

class DelaunayTriangulator {
 public:
  using Point = std::array<double, 3>;  // x, y, z (z is ignored)

  struct Triangle {
    int32_t Node[3] = {0, 0, 0};
    double CenterU = 0.0, CenterV = 0.0;  // circumcentre, normalised units
    double Radius = -1.0;                 // -1 before it is computed
  };

  // With more than 2 points, appends one list of three point indices per
  // triangle whose corners are all input points (clockwise in x, y with y up).
  void Triangulate(std::vector<std::vector<int32_t>>& out, const std::vector<Point>& points);
  // The triangles whose three nodes are input points, in the order of the
  // triangle array. Nothing with fewer than 3 points, when all points share
  // one x or one y, when the work memory cannot be had, or when the triangle
  // array grows past 4 (n + 4) + 16 records (overlapping cavities from
  // rounding, as on points that all lie on one circle). Points with a NaN
  // or infinite x or y are left out (never a corner) and play no part in the
  // ranges.
  std::vector<std::array<int32_t, 3>> Run(const std::vector<Point>& points);

  // Circumcircle of the triangle's nodes in normalised coordinates; false for
  // a degenerate triangle (a side below DBL_MIN, collinear corners, a radius
  // that is not finite). Throws std::out_of_range for a node outside points.
  bool MakeTriangle(const std::vector<Point>& points, Triangle& triangle) const;
  // (0, 0, -((B - A) x (C - A)).z) in normalised coordinates.
  std::array<double, 3> TriangleNormal(const std::vector<Point>& points, int32_t node0, int32_t node1,
                                       int32_t node2) const;

  // Normalisation u = (x - XMin) * XScale, v = (y - YMin) * YScale, set by Run.
  double XMin = 0.0, YMin = 0.0;
  double XScale = 1.0, YScale = 1.0;

 private:
  struct Work;
  void InsertPoints(int32_t realCount, Work& work);
  void InsertPoint(int32_t point, Work& work);
};
