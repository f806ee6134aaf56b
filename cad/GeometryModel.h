#pragma once
// The CAD content of one data set: the entity tree, the layer table, the
// tessellation settings and the mesh table, a flat index of the leaf entities
// with the tables that drawing, picking and the exports read.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CGeometry.h"
#include "FailureReason.h"
#include "util/PointGrid3D.h"
#include "util/StageTimes.h"

struct LayerRecord {
  std::string Name;
  int32_t Number = 0;
  double Color[3] = {0.0, 0.0, 0.0};
};

class LayerTable {
 public:
  std::vector<LayerRecord> Records;

  int32_t Count() const { return static_cast<int32_t>(Records.size()); }
  // Appends a record with colour (0, 0, 0).
  void Add(int32_t number, const std::string& name);
  // The number of the first record with that name, or -1.
  int32_t FindByName(const std::string& name) const;
  // A copy of the record at a position; false outside the table.
  bool GetAt(int32_t position, LayerRecord& record) const;
  void Clear() { std::vector<LayerRecord>().swap(Records); }
};

// The two ranges of the data arrays of one name.
struct DataRange {
  double ValueMin = 0.0;
  double ValueMax = 0.0;
  double MagnitudeMin = 0.0;
  double MagnitudeMax = 0.0;
};

// Ranges of the per-point vector blocks of the data arrays: x, y and z
// component and the scalar that goes with the vectors.
struct VectorRangeBlock {
  bool Present = false;
  double Min[4] = {0.0, 0.0, 0.0, 0.0};
  double Max[4] = {0.0, 0.0, 0.0, 0.0};
};

// Range of the second per-point scalars of the data arrays.
struct ExtraRangeBlock {
  bool Present = false;
  double Min = 0.0;
  double Max = 0.0;
};

// Running sums over the leaf entities before a position.
struct MeshOffsetRecord {
  int32_t Points = 0;
  int32_t PointCells = 0;
  int32_t Elements = 0;
  int32_t ElementCells = 0;
};

class MeshTable {
 public:
  // The leaf entities of the model in walk order; they stay owned by their lists.
  std::vector<CGeometry*> Entities;
  // Count + 1 records; record 0 is zero.
  std::vector<MeshOffsetRecord> Offsets;
  std::map<std::string, DataRange> DataRanges;
  int32_t TotalPointCount = 0;
  int32_t TotalElementCount = 0;
  PointGrid3D EntityGrid;  // over the leaves' boxes, item = position in Entities
  StageTimes Times;        // of the builds below since the importer cleared it
  double BoundingBox[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

  int32_t Count() const { return static_cast<int32_t>(Entities.size()); }

  // Each leaf's box from its points, and the union of them.
  void UpdateBoundingBoxes();
  // The offsets table and the totals; its cell counts read the leaves'
  // grids, so grids that wait are built.
  void BuildOffsets();
  // Boxes, per-leaf normals, then the entity grid. Each leaf's spatial grids
  // wait for their first reader (ModelData::EnsureSpatialGrids); its
  // elements' nodes are checked against the points now. With deferNormals
  // the normals are left out too: BuildDeferredData makes them when
  // something first needs them.
  bool BuildEntityData(bool deferNormals = false);
  // Elements of three or more nodes over all leaves.
  int32_t CountFaceElements() const;
  // Elements of two or more nodes over all leaves.
  int32_t CountMultiNodeElements() const;
  // Feature edges of every mesh leaf that has one normal per point; false when
  // any build fails (the others are still built). While the normals wait,
  // the build waits with them.
  bool BuildFeatureEdges();
  // Stores the feature-line angle (degrees) into every leaf; rebuilds nothing.
  // Waiting feature edges are built first, with the angle they were asked at.
  void SetFeatureLineAngle(double angle);
  // Empties the leaf and offsets tables and the entity grid.
  void ClearTables();

  // True while a deferred update's normals (and the feature edges asked for
  // since) wait for their first use.
  bool DataDeferred() const { return normalsDeferred_; }
  // Builds what a deferred update left: each leaf's normals as the update
  // makes them, then the feature edges when they were asked for. True when
  // nothing waited; false when a build failed.
  bool BuildDeferredData();

 private:
  // Element and point normals of one leaf, as the update makes them.
  bool BuildLeafNormals(CGeometry& entity, StageClock& clock);

  bool normalsDeferred_ = false;
  bool featureEdgesDue_ = false;
};

// How a kind of content a reader leaves out is named.
enum class LeftOutForm : uint8_t {
  DxfEntity,        // Kind: the entity type ("SPLINE")
  IgesEntity,       // Kind: the entity type and form ("106 (form 11)")
  VrmlNode,         // Kind: the node type ("IndexedLineSet")
  VrmlProto,        // Kind: the PROTO's name
  VrmlGeometryUse,  // Kind: the name the geometry field USEs
  VrmlUse,          // Kind: the name a USE of a grouping node names
  NastranCard,      // Kind: the element card's name ("CTETRA")
};

// Content of one kind that the reader met and does not draw.
struct LeftOutContent {
  LeftOutForm Form = LeftOutForm::DxfEntity;
  std::string Kind;  // empty: the kinds past kMaxLeftOutKinds together
  int64_t Count = 0;
};

// Counts one more of a kind of content left out in the list; past
// kMaxLeftOutKinds kinds the others are counted together, with no kind.
constexpr size_t kMaxLeftOutKinds = 32;
void CountLeftOut(std::vector<LeftOutContent>& list, LeftOutForm form, const std::string& kind);

class GeometryModel {
 public:
  GeometryList Entities;
  LayerTable Layers;
  double SurfaceChordTolerance = 0.01;
  double SurfaceMaxChordLength = 1000.0;
  double TrimCurveTolerance = 0.01;
  double CurveChordTolerance = 0.01;
  // Points the tessellations of this model may make at the given tolerances;
  // past them the later curves and surfaces are sampled coarsely. A surface
  // point costs about 160 bytes in the model and as much again in the
  // drawing's lists: the floor keeps a small file's drawing within about
  // 700 MB.
  int64_t TessellationPointBudget = kTessellationPointFloor;
  static constexpr int64_t kTessellationPointFloor = 2000000;
  static constexpr int64_t kTessellationPointsPerByte = 2;
  // The budget of a model read from a file of `fileBytes` bytes.
  static int64_t TessellationBudget(uint64_t fileBytes) {
    const uint64_t grown = std::min<uint64_t>(fileBytes, uint64_t{1} << 40) * kTessellationPointsPerByte;
    return std::max<int64_t>(kTessellationPointFloor, static_cast<int64_t>(grown));
  }
  MeshTable Meshes;
  // Positions in Meshes.Entities of the leaves the last tessellating update
  // could not tessellate; they are left empty and draw nothing.
  std::vector<int32_t> UntessellatedLeaves;
  // What the reader left out of the drawing, by kind in the order first met.
  std::vector<LeftOutContent> LeftOut;
  VectorRangeBlock VectorRanges;
  ExtraRangeBlock ExtraRange;

  // Counts one more of a kind of content left out.
  void CountLeftOut(LeftOutForm form, const std::string& kind) { ::CountLeftOut(LeftOut, form, kind); }
  // Frees every entity, the layers, the leaf and offsets tables and the entity
  // grid; the data ranges, totals and overall box stay until the next update.
  void Clear();
  // Exchanges the whole content of two models.
  void Swap(GeometryModel& other);
  // Rebuilds the leaf table and every derived table after a load; with
  // tessellate, curves and surfaces are tessellated first. When the top-level
  // list holds no mesh, *surfaceNormalShadeType (when given) becomes 1.
  // False when a curve or surface could not be tessellated or a table could
  // not be built. The leaves' spatial grids wait for their first reader
  // (ModelData::EnsureSpatialGrids). With deferNormals (no tessellation)
  // their normals wait for MeshTable::BuildDeferredData: a big table opened
  // for its picture needs none.
  bool Update(bool tessellate, int32_t* surfaceNormalShadeType, bool deferNormals = false);
  // Tessellation of every leaf, then offsets and entity data; false when
  // either failed.
  bool TessellateAll();
  // Update with tessellation that leaves out the leaves that can't be
  // tessellated (UntessellatedLeaves): true when the tables were built and
  // some leaf was tessellated, so the rest of a drawing can be shown.
  bool UpdateDrawable(int32_t* surfaceNormalShadeType);
  // Why the last UpdateDrawable failed: OutOfMemory when memory ran out on
  // the way, CadNothingDrawable (detail: the count) when no leaf could be
  // tessellated, else ModelUpdate.
  FailureReason DrawableFailure() const;
  // The entity at a position of the top-level list; past the end or negative:
  // the last one; none for an empty list.
  CGeometry* GetEntity(int32_t index) const;
  // One range per distinct data-array name ("Data" for unnamed arrays) over
  // all leaves; colour arrays and empty arrays are left out.
  void CollectDataRanges(std::map<std::string, DataRange>& ranges);

 private:
  bool tablesBuilt_ = false;
  bool outOfMemory_ = false;
};
