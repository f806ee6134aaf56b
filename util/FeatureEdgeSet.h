#pragma once
// Mesh topology shared by drawing, picking and exports: the feature and
// boundary edges of a mesh with a class per point.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ElementRecord.h"
#include "NormalArray.h"

struct FeatureEdgeSet {
  double FeatureLineAngle = 30.0;            // degrees
  std::vector<ElementRecord> FeatureEdges;   // {10, a, b, 0, 0}, a < b
  // One per point: 0 none, 2 end of a boundary edge, 1 end of a feature edge
  // (1 wins).
  std::vector<uint8_t> PointClasses;
  std::vector<ElementRecord> BoundaryEdges;  // {10, a, b, 0, 0}

  int32_t FeatureEdgeCount() const { return static_cast<int32_t>(FeatureEdges.size()); }
  int32_t BoundaryEdgeCount() const { return static_cast<int32_t>(BoundaryEdges.size()); }
  int32_t PointClassCount() const { return static_cast<int32_t>(PointClasses.size()); }

  // Frees the three arrays; the angle stays.
  void Clear();
  // Rebuilds the set from the triangles and quadrilaterals of a mesh of
  // pointCount points: an edge of one element is a boundary edge; an edge of
  // exactly two elements that both have a normal is a feature edge when
  // |e . f| < cos(angle). Edges come in ascending (smaller node, larger node)
  // order. Then withdraws doubtful point normals: every node of an element
  // without a normal, and every node whose normal points away from one of its
  // elements' normals.
  // False, with the set empty and the normals untouched, when the normal counts
  // do not match the element and point counts, when a triangle or
  // quadrilateral names a node outside the points, or when memory fails.
  bool Build(const std::vector<ElementRecord>& elements, const NormalArray& elementNormals, int32_t pointCount,
             NormalArray& pointNormals);
};
