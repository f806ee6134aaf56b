#pragma once
// What the 3-D model export works on: the export settings of the model
// export dialog, the graph it reads (filled by the graph core), and the
// single-material meshes it builds from that graph, one glTF mesh each.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/GraphDrawState.h"

class AxisTriad;
class CShapeData;
class ContourLegend;
class GroupList;

// One exported mesh in graph space: either line segments or triangles,
// indices relative to its own positions, a normal per position or none, a
// texture coordinate per position when it has a texture.
struct ModelMeshPart {
  float BaseColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float MetallicFactor = 0.2f;
  float RoughnessFactor = 0.4f;
  std::vector<uint32_t> LineIndices;      // two per segment
  std::vector<uint32_t> TriangleIndices;  // three per triangle
  std::vector<float> Positions;           // x, y, z per vertex
  std::vector<float> Normals;             // empty, or x, y, z per vertex
  std::vector<float> TexCoords;           // u, v per vertex; written only with a texture
  std::vector<uint8_t> Texture;           // PNG bytes of the colour-bar texture; empty: none
  // Accessor indices that the writer gives the part (-1: none yet).
  int32_t IndexAccessor = -1;
  int32_t PositionAccessor = -1;
  int32_t NormalAccessor = -1;
  int32_t TexCoordAccessor = -1;
  int32_t ImageAccessor = -1;
  double LineWidth = 1.0;

  size_t VertexCount() const { return Positions.size() / 3; }
  bool HasLines() const { return !LineIndices.empty(); }
  bool HasTriangles() const { return !TriangleIndices.empty(); }
};

// The values of the model export dialog.
struct ModelExportSettings {
  double LineThickness = 1.0;  // 1.0 = 100 %
  bool AxesOutput = false;
  double AxisSize = 1.0;  // 1.0 = 100 %
  double AxisPosition[3] = {-1.2, -1.2, -1.2};

  // [line thickness, axes output (> 0.5 on), axis size, position X, Y, Z];
  // a shorter list gives the defaults with the axes off.
  static ModelExportSettings FromList(const std::vector<double>& values);
  std::vector<double> ToList() const;
};

// The graph as the export reads it; every pointer is held, not owned.
struct ModelExportScene {
  std::vector<const CShapeData*> DataSets;  // chain order
  const GroupList* Groups = nullptr;
  const std::vector<ContourLegend>* Legends = nullptr;
  GraphDrawState State;  // axis scales, flat-axis count, SameDataScaleFlg
  const AxisTriad* Axis = nullptr;
};

// Triangle count and box (x min, y min, z min, x max, y max, z max) of the
// positions of every part, for reports; the box is all 0 without a position.
struct ModelPartSummary {
  size_t Parts = 0;
  size_t Triangles = 0;
  size_t Segments = 0;
  size_t Vertices = 0;
  double Box[6] = {0, 0, 0, 0, 0, 0};
};
ModelPartSummary SummariseModelParts(const std::vector<ModelMeshPart>& parts);
