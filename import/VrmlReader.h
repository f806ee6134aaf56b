#pragma once
// VRML97 scenes into the CAD entity model: every Transform or grouping node
// becomes a group with its local transform, every usable Shape a mesh in the
// group's items (points, line, triangle and quadrilateral elements, unit
// normals, colour, optionally a texture), every inlined file nested groups.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "VrmlNodeParser.h"
#include "util/ElementRecord.h"

struct LeftOutContent;

struct DataReadRequest;
struct DataReadResult;
struct DataSetContent;
class GeometryList;

// First-DEF lookup of one file: for each kind of definition, the first shape
// of the depth-first walk that defines the name.
class VrmlDefinitionScope {
 public:
  explicit VrmlDefinitionScope(const std::vector<VrmlTransformRecord>& records);

  const VrmlShapeRecord* Appearance(const std::string& name) const { return Find(appearances_, name); }
  const VrmlShapeRecord* Material(const std::string& name) const { return Find(materials_, name); }
  const VrmlShapeRecord* Texture(const std::string& name) const { return Find(textures_, name); }
  const VrmlShapeRecord* Coordinate(const std::string& name) const { return Find(coordinates_, name); }
  const VrmlShapeRecord* Normal(const std::string& name) const { return Find(normals_, name); }
  // The grouping node that DEFines the name.
  const VrmlTransformRecord* Group(const std::string& name) const {
    const auto it = groups_.find(name);
    return it == groups_.end() ? nullptr : it->second;
  }

 private:
  using Map = std::unordered_map<std::string, const VrmlShapeRecord*>;
  static const VrmlShapeRecord* Find(const Map& map, const std::string& name);
  void Add(const std::vector<VrmlTransformRecord>& records);

  Map appearances_, materials_, textures_, coordinates_, normals_;
  std::unordered_map<std::string, const VrmlTransformRecord*> groups_;
};

// The geometry of one shape after DEF/USE resolution and point compaction.
struct VrmlResolvedShape {
  std::vector<double> Points;
  std::vector<double> Normals;
  std::vector<VrmlFace> Faces;
  const std::vector<double>* TextureCoords = nullptr;  // the shape's own, or none
  const std::vector<VrmlFace>* TextureFaces = nullptr;
};

// Reusable marks for compacting shared point lists: a point is marked for the
// current shape when its stamp equals the shape's.
class VrmlPointCompactor {
 public:
  // Keeps the points (and normals at the same positions) that the faces use,
  // in their order in the list, and the faces renumbered to them. Every face
  // index must lie below the point count.
  void Compact(const std::vector<double>& points, const std::vector<double>* normals,
               const std::vector<VrmlFace>& faces, VrmlResolvedShape& out);

 private:
  std::vector<uint32_t> stamp_;
  std::vector<int32_t> number_;
  std::vector<int32_t> used_;
  uint32_t current_ = 0;
};

// The most points and faces the inlined files of one scene may bring
// together (about a hundred bytes each once read): the file count alone does
// not bound a small part inlined a thousand times.
constexpr int64_t kMaxVrmlInlinedItems = int64_t{1} << 21;
// The same for the meshes that USEs of grouping nodes instance; each group
// and mesh an instance makes counts kVrmlInstanceCost items more (what one
// holds besides its points and faces), so that instances of many small or
// empty groups are bounded too.
constexpr int64_t kMaxVrmlInstancedItems = kMaxVrmlInlinedItems;
constexpr int64_t kVrmlInstanceCost = 128;

// Reads the file into the list, applies the group transforms and answers
// whether at least one mesh was made. `reason` (when given) says why not.
// `leftOut`, when given, counts the content the scene holds and the reader
// does not draw (other geometry nodes, PROTO instances, geometry USEs).
bool ReadVrmlFile(const std::string& path, GeometryList& target, FailureReason* reason = nullptr,
                  std::vector<LeftOutContent>* leftOut = nullptr);

// The ".wrl" row of the import table: the scene into the content's entity
// list, surface drawing on and shaded; the dispatcher tessellates it. On
// failure the reason goes to the result's messages when they are wanted.
bool ReadVrmlData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result);

// Type 10, 20 or 30 per face of 2, 3 or 4 indices; quadrilaterals in Z order
// (a b c d becomes a b d c). False when memory fails.
bool VrmlFacesToElements(const std::vector<VrmlFace>& faces, std::vector<ElementRecord>& elements);

// The local transform T(translation + center) R SR S SR^-1 T(-center) of a
// record, column-major; the rotation axis is used as given (not normalised),
// the scale orientation's axis normalised.
void VrmlTransformMatrix(const VrmlTransformRecord& record, double matrix[16]);
