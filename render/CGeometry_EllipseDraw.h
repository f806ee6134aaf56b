#pragma once
// Ellipsoid drawing of a data set ([GraphEllipse]): at every point of a mesh
// entity whose current data array holds six values per point (kind 4: radius
// along the axis, radius across it, axis direction, value) a lit ellipsoid in
// data units, mapped vertex by vertex into the graph box.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CBaseMultiDraw.h"
#include "GraphDrawState.h"
#include "RenderContext.h"

class CGeometry;
class ContourScale;

class CGeometry_EllipseDraw : public CBaseMultiDraw {
 public:
  // Most ellipsoids in one list.
  static constexpr size_t kEllipseChunkLimit = 250000;

  void SetMajorAxisSubdivisions(int n) { MajorAxisSubdivisions = n < 5 ? 5 : n; }
  void SetMinorAxisSubdivisions(int n) { MinorAxisSubdivisions = n < 5 ? 5 : n; }

  // Every list of one mesh entity by the calling rules (EllipseType not 0,
  // a kind-4 current array, no logarithmic axis), in chunks of at most
  // kEllipseChunkLimit points. Throws ListMemoryError when the ellipsoids
  // would not fit in memory.
  void BuildEntityLists(const CGeometry& mesh, const GraphDrawState& state, const ContourScale* scale);
  // One list of the ellipsoids of the points [first, last).
  void BuildLists(size_t first, size_t last, const CGeometry& mesh, const GraphDrawState& state,
                  const ContourScale* scale);
  // The ellipsoid mesh about `centre`: m rings from pole to pole (the first
  // and last one vertex each, in no triangle), k segments, then the two pole
  // vertices; normals are the normalised gradients. Vertices and normals are
  // x, y, z triples; triangles index triples, counter-clockwise from outside.
  static void BuildGlyphMesh(const double centre[3], int m, int k, std::vector<double>& vertices,
                             std::vector<double>& normals, std::vector<int32_t>& triangles, double rx, double ry,
                             double rz);

  int EllipseType = 2;  // 0 not drawn, 1 fixed colour, 2 contour colour
  double EllipseSize = 100.0;  // radii scale in percent
  double EllipseColor[3] = {0.0, 0.0, 0.0};
  int MajorAxisSubdivisions = 20;  // segments around the polar axis
  int MinorAxisSubdivisions = 10;  // rings from pole to pole
};
