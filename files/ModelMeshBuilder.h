#pragma once
// The 3-D model export's mesh builder: turns what the graph shows into
// single-material parts in graph space (the axes' logarithms and scaling
// apply, the camera does not). Surfaces become triangles in one colour or
// textured with the colour bar, every kind of line a chain of thin tubes,
// point markers, vector arrows and the axis triad solid glyphs
// (ModelExportGlyphs.cpp).
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "ModelMeshPart.h"
#include "import/SaveFailure.h"
#include "render/CGeometry_SimpleDraw.h"
#include "render/GraphSpaceMapping.h"

class CGeometry;
class CGeometry_Draw;
class ContourScale;
class ModelData;

// The builders' tolerance: lengths and value ranges below it count as none.
constexpr double kTiny = DBL_MIN;

// Thrown when the parts would pass what a glTF binary file can hold.
class ModelTooLargeError : public std::length_error {
 public:
  ModelTooLargeError() : std::length_error("model too large for a glTF binary file") {}
};

// What every builder of one data set reads.
struct ModelBuildContext {
  ModelBuildContext(const GraphDrawState& state, const ContourScale& scale) : State(state), Map(state.Axes), Scale(scale) {}
  GraphDrawState State;
  GraphSpaceMapping Map;
  const ContourScale& Scale;
  // The v texture coordinates' generator: the C runtime's 15-bit rand,
  // reseeded with 10 for every collection.
  SampleGenerator* Random = nullptr;
  // Bytes of vertex and index data so far, against the file's 32-bit lengths.
  uint64_t* Budget = nullptr;

  // Data point to graph point; true when it lies in the axis box.
  bool MapPoint(const double in[3], double out[3]) const { return Map.Map(in, out); }
  // (value - range minimum) / range width; 0 without a value.
  double NormalisedValue(int index, const ModelData& model) const;
};

// Builds the whole part list (emptied first): collection, tubes for the lines, then the
// axis triad when asked. False when the collection fails or yields nothing;
// `status`, when given, then says why.
bool ModelMeshBuilder(const ModelExportSettings& settings, const ModelExportScene& scene,
                      std::vector<ModelMeshPart>& parts, SaveStatus* status = nullptr);

inline bool IsFinitePoint(const double p[3]) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

namespace ModelMeshBuilderSteps {
// The walk over the shown data sets; true when the list is not empty.
// Throws ModelTooLargeError past the format's limits.
bool CollectParts(const ModelExportScene& scene, std::vector<ModelMeshPart>& parts);
// Whether a shown data set has an entity the collection builds from (a mesh,
// a curve drawn as a line), without building: false means the collection
// yields nothing.
bool MayHoldParts(const ModelExportScene& scene);
// Bounding box (x min, x max, y min, y max, z min, z max) of every position,
// from the first one; false without positions.
bool PartsBoundingBox(const std::vector<ModelMeshPart>& parts, double box[6]);
double AverageExtent(const double box[6]);
// Every line part becomes a tube part at the end of the list (the last line
// part first).
void ConvertLinesToTubes(const ModelExportSettings& settings, std::vector<ModelMeshPart>& parts, const double box[6]);
}  // namespace ModelMeshBuilderSteps

// Per-entity builders of a mesh entity of one data set.
void BuildSurfaceParts(std::vector<ModelMeshPart>& out, const CGeometry& mesh, const CGeometry_Draw& draw,
                       const ModelBuildContext& context);
void BuildLineElements(std::vector<ModelMeshPart>& out, const CGeometry& mesh, const ModelBuildContext& context,
                       const double color[3], bool contour, bool elementData, double width);
void BuildWireFrame(std::vector<ModelMeshPart>& out, const CGeometry& mesh, const CGeometry_Draw& draw,
                    const ModelBuildContext& context);
void BuildContourLines(std::vector<ModelMeshPart>& out, const CGeometry& mesh, const CGeometry_Draw& draw,
                       const ModelBuildContext& context);
// Whether the entity's lines and element faces take one value per element.
bool UsesElementData(const CGeometry& mesh, const ContourScale& scale);

// Colour slots: one part of the fixed colour, or with contour colouring
// ColorCount + 1 parts in the colour-table entries min(i, ColorCount - 1).
std::vector<ModelMeshPart> MakeColorParts(bool contour, const double color[3], const ContourScale& scale,
                                          double alpha);
// Appends every slot part holding a segment (or, for glyphs, a vertex).
void AppendFilledParts(std::vector<ModelMeshPart>& out, std::vector<ModelMeshPart>& slots, double width);
void AppendFilledGlyphParts(std::vector<ModelMeshPart>& out, std::vector<ModelMeshPart>& slots);
// The segment p0-p1 (data space, normalised values v0, v1), split at the
// colour band boundaries into the slots.
void AddColoredSegment(const double p0[3], const double p1[3], double v0, double v1, bool contour,
                       const ModelBuildContext& context, std::vector<ModelMeshPart>& slots);
// The contour lines through one triangle.
void AddIsoLines(const double p0[3], const double p1[3], const double p2[3], double v0, double v1, double v2,
                 bool contour, const ModelBuildContext& context, std::vector<ModelMeshPart>& slots);

// Glyphs (ModelExportGlyphs.cpp).
void BuildPointGlyphs(std::vector<ModelMeshPart>& out, const CGeometry& mesh, const CGeometry_Draw& draw,
                      const ModelBuildContext& context);
void BuildVectorArrows(std::vector<ModelMeshPart>& out, const CGeometry& mesh, const CGeometry_Draw& draw,
                       const ModelBuildContext& context);
void BuildAxisTriadParts(const ModelExportSettings& settings, const ModelExportScene& scene,
                         std::vector<ModelMeshPart>& out, const double box[6]);

// Appends a mesh (double vertices, absolute triangle indices) to a part,
// with its normals when given (one per vertex). Counts the bytes against
// the budget when one is given.
void AppendMeshToPart(ModelMeshPart& part, const std::vector<double>& vertices, const std::vector<int32_t>& triangles,
                      const std::vector<double>* normals, uint64_t* budget);
// The matrix that turns +z onto `direction` and moves the origin to `origin`.
void MakeDirectionFrame(double m[16], const double origin[3], const double direction[3]);
// The identity with the translation.
void MakeTranslation(double m[16], const double point[3]);
