#pragma once
// CGAL's Delaunay_triangulation_2 (its spatial sort) as the reference of the
// triangulation and load benchmarks, where CGAL is installed.
#ifdef MIRVEX_HAVE_CGAL
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include "util/DelaunayTriangulator.h"

namespace bench {

// The same work as DelaunayTriangulator::Run: points in, index triples of
// the finite triangles out; the triangle count.
inline size_t CgalDelaunay(const std::vector<DelaunayTriangulator::Point>& points) {
  using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
  using Vertex = CGAL::Triangulation_vertex_base_with_info_2<int32_t, Kernel>;
  using Face = CGAL::Triangulation_face_base_2<Kernel>;
  using Delaunay = CGAL::Delaunay_triangulation_2<Kernel, CGAL::Triangulation_data_structure_2<Vertex, Face>>;
  std::vector<std::pair<Kernel::Point_2, int32_t>> input;
  input.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i)
    input.emplace_back(Kernel::Point_2(points[i][0], points[i][1]), static_cast<int32_t>(i));
  Delaunay dt;
  dt.insert(input.begin(), input.end());  // spatially sorted inside
  std::vector<std::array<int32_t, 3>> triangles;
  triangles.reserve(2 * points.size());
  for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f)
    triangles.push_back({f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()});
  return triangles.size();
}

}  // namespace bench
#endif
