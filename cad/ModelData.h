#pragma once
// The numeric content of one entity of a geometry model: points, elements,
// normals, spatial grids, feature edges, value arrays and texture. Every
// entity holds one by value; drawing and exports read only this.
//
// Counts are signed 32-bit; an empty array means absent. Every node index of
// an element is meant to lie in [0, point count); the operations below check
// it and leave out (and report by a false result) elements that break it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "util/DataArray.h"
#include "util/FeatureEdgeSet.h"
#include "util/NormalArray.h"
#include "util/PointGrid3D.h"
#include "util/ImagePixelBuffer.h"

struct PointLabel {
  std::string Text;
  int32_t Size = 0;  // below 1 is drawn as 12
  double Color[3] = {0.0, 0.0, 0.0};
};

class PointTable {
 public:
  std::vector<double> Points;         // x, y, z per point
  std::vector<int64_t> PointNumbers;  // point identifiers, one per point or none
  double BoundingBox[6] = {0.0, 1.0, 0.0, 1.0, 0.0, 1.0};  // x min, x max, y min, ...
  std::vector<PointLabel> Labels;     // none or one per point

  int32_t Count() const { return static_cast<int32_t>(Points.size() / 3); }
  const double* Point(int32_t index) const { return &Points[static_cast<size_t>(index) * 3]; }
  // Clears the table, then n zeroed points; false (count 0) when memory fails.
  bool Allocate(int32_t n);
  // Frees the points, the point numbers and the labels; the box stays.
  void Clear();
};

class ModelData {
 public:
  ModelData() = default;
  ModelData(const ModelData&) = delete;
  ModelData& operator=(const ModelData&) = delete;
  ModelData(ModelData&&) = default;
  ModelData& operator=(ModelData&&) = default;

  PointTable Points;
  NormalArray PointNormals;  // none or one per point
  PointGrid3D PointGrid;
  std::vector<ElementRecord> Elements;
  NormalArray ElementNormals;  // none or one per element
  PointGrid3D ElementGrid;     // over the node boxes of the elements
  // 1 = left out of the simplified drawing of a large point set.
  std::vector<uint8_t> PointMarks;
  FeatureEdgeSet FeatureEdges;
  DataArrayTable DataArrays;
  int32_t CurrentDataArrayIndex = 0;
  std::vector<double> TextureCoords;            // (u, v) pairs
  std::vector<ElementRecord> TextureElements;   // nodes index the (u, v) pairs
  ImagePixelBuffer TextureImage;

  int32_t PointCount() const { return Points.Count(); }
  int32_t ElementCount() const { return static_cast<int32_t>(Elements.size()); }

  // Frees every array (the feature-line angle and the bounding box stay); the
  // current data-array index becomes 0. Harmless when repeated.
  void Release();
  // Frees every data array with its buffers and name, then the table; the
  // current index is left as it is.
  void ClearDataArrays();
  // Writes one point; an index outside the points is ignored.
  void SetPoint(int32_t index, double x, double y, double z);
  // The array at the current index, or none.
  DataArray* GetCurrentDataArray() { return DataArrays.GetAt(CurrentDataArrayIndex); }
  const DataArray* GetCurrentDataArray() const { return DataArrays.GetAt(CurrentDataArrayIndex); }

  // Point grid over the bounding box, then the element grid over the same box
  // (cells per axis from each axis's extent; an element whose node box covers
  // more than kMaxGridCellsPerElement cells is kept once as a wide item).
  bool BuildSpatialGrids();
  static constexpr int32_t kMaxGridCellsPerElement = 8;
  // Empties both grids and leaves them to their first reader: whoever reads
  // PointGrid or ElementGrid calls EnsureSpatialGrids first, which builds
  // them then, from the points, elements and box of that moment.
  void DeferSpatialGrids();
  bool SpatialGridsDeferred() const { return gridsDeferred_; }
  // Builds grids left by DeferSpatialGrids (as BuildSpatialGrids does, with
  // its result); true when none waited.
  bool EnsureSpatialGrids();
  // False when an element with nodes has one outside the points: the grids
  // and normals above leave such an element out and answer false.
  bool ElementNodesValid() const;
  // Unit normal of the first three nodes of every triangle and quadrilateral.
  bool ComputeElementNormals();
  // Unless normals are present already (read from a file): the mean of the
  // adjacent triangle normals per point, quadrilaterals split along their
  // shorter diagonal.
  bool ComputePointNormals();

 private:
  bool gridsDeferred_ = false;
};
