/*
 * Derives the flat tables used for drawing from a tree of entities. Update collects pointers to
 * the leaves, tessellates them if asked, and then builds offsets, bounding boxes, normals and the
 * entity grid. The tables don't own the leaves, so a change to the tree calls for another Update.
 * Normals and feature edges can be put off: two flags in MeshTable remember what is due until
 * BuildDeferredData makes it. UpdateDrawable runs a tessellating Update and keeps the outcome in
 * members that DrawableFailure turns into a reason.
 */
#include "GeometryModel.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "EntityTessellation.h"
#include "util/BoundingBox.h"
#include "util/LargeVector.h"

namespace {

// Depth-first, list-order walk over the leaves: polylines, B-reps and
// dimensions are walked through, groups through their items and then their
// children; every other entity (B-rep faces included) is a leaf.
template <typename Visit>
void WalkLeaves(const GeometryList& top, Visit visit) {
  struct Position {
    const GeometryList* list;
    int32_t next;
  };
  std::vector<Position> stack{{&top, 0}};
  while (!stack.empty()) {
    Position& at = stack.back();
    // A null entity marks the end of the list, and the walk goes on in the list one level up.
    CGeometry* e = at.list->At(at.next);
    if (!e) {
      stack.pop_back();
      continue;
    }
    // The step forward has to come before the switch: a push_back there may move the stack's
    // memory and leave `at` dangling.
    ++at.next;
    switch (e->Type) {
      case GeometryPolyLine: stack.push_back({&static_cast<CGeometry_PolyLine*>(e)->Segments, 0}); break;
      case GeometryBrep: stack.push_back({&static_cast<CGeometry_Brep*>(e)->Faces, 0}); break;
      case GeometryDimension: stack.push_back({&static_cast<CGeometry_Dimension*>(e)->Parts, 0}); break;
      case GeometryGroup: {
        auto* g = static_cast<CGeometry_Group*>(e);
        // The stack is last in, first out, so the children are pushed first to be walked after the
        // items.
        stack.push_back({&g->Children, 0});
        stack.push_back({&g->Items, 0});
        break;
      }
      default: visit(e);
    }
  }
}

// Caps the upper side only, which is enough for counts: 3,000,000,000 becomes 2,147,483,647 and
// not a negative number.
int32_t Saturate(int64_t v) {
  return v > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(v);
}

}  // namespace

// ---- LayerTable

void LayerTable::Add(int32_t number, const std::string& name) {
  LayerRecord r;
  r.Name = name;
  r.Number = number;
  Records.push_back(std::move(r));
}

// Gives the layer's number, not its position in the table; of several layers with the same name
// the first wins, and -1 means none.
int32_t LayerTable::FindByName(const std::string& name) const {
  for (const LayerRecord& r : Records)
    if (r.Name == name) return r.Number;
  return -1;
}

bool LayerTable::GetAt(int32_t position, LayerRecord& record) const {
  if (position < 0 || position >= Count()) return false;
  record = Records[static_cast<size_t>(position)];
  return true;
}

// ---- MeshTable

void MeshTable::ClearTables() {
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  std::vector<CGeometry*>().swap(Entities);
  std::vector<MeshOffsetRecord>().swap(Offsets);
  EntityGrid.Clear();
  normalsDeferred_ = featureEdgesDue_ = false;
}

namespace {

// The corners of a text's lines as drawn: from a line's start, one em of its
// size per character wide, from a quarter em below the base line to one em
// above it, placed by the text's frame. False without a line that is drawn.
bool AddTextCorners(const CGeometry_Text& text, mirvex::FiniteBox& box) {
  double m[16];
  text.Frame.GetMatrix(m);
  bool any = false;
  for (const TextLine& line : text.Lines) {
    const double em = line.XScale;
    size_t characters = 0;
    // Counts UTF-8 characters by leaving out continuation bytes (10xxxxxx): "Aé" has three bytes
    // but two characters.
    for (const char c : line.Text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // With XScale 2, YScale 0.5 and four characters the line is 4 wide and reaches from 0.5 below
    // Y to 2 above it.
    const double width = em * line.YScale * static_cast<double>(characters);
    // The negated comparison also turns away a NaN size. One unusable line is skipped without
    // losing the others.
    if (line.Text.empty() || !(em > 0.0) || !std::isfinite(width) || !std::isfinite(line.X) ||
        !std::isfinite(line.Y))
      continue;
    for (const double x : {line.X, line.X + width})
      for (const double y : {line.Y - 0.25 * em, line.Y + em})
        box.Add(m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13], m[2] * x + m[6] * y + m[14]);
    any = true;
  }
  return any;
}

}  // namespace

// Stores a box per entity and merges them into the table's box. An entity without points or drawn
// text is passed over, so its own box keeps its former value and adds nothing to the total.
void MeshTable::UpdateBoundingBoxes() {
  mirvex::FiniteBox all;
  bool any = false;
  for (CGeometry* e : Entities) {
    PointTable& t = e->Model.Points;
    const int32_t n = t.Count();
    // A text has no points; it counts by the place its lines take.
    if (e->Type == GeometryText && n == 0) {
      mirvex::FiniteBox box;
      if (!AddTextCorners(static_cast<const CGeometry_Text&>(*e), box)) continue;
      any = true;
      box.Store(t.BoundingBox);
      all.Merge(box);
      continue;
    }
    if (n == 0) continue;
    any = true;
    const mirvex::FiniteBox box = mirvex::PointsFiniteBox(t.Points.data(), static_cast<size_t>(n));
    box.Store(t.BoundingBox);
    all.Merge(box);
  }
  if (any) all.Store(BoundingBox);  // without points the box stays as it was
}

// Record i + 1 holds the running totals up to and including entity i: entities of 4 and 6 points
// end at 4 and 10. The one extra record makes the last entry the grand total. When memory fails,
// the table is left empty.
void MeshTable::BuildOffsets() {
  std::vector<MeshOffsetRecord>().swap(Offsets);
  try {
    Offsets.resize(Entities.size() + 1);
  } catch (const std::exception&) {
    std::vector<MeshOffsetRecord>().swap(Offsets);
    return;
  }
  // Summed in 64 bits and capped only when stored, so the offsets never go down, however large the
  // model is.
  int64_t sums[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < Entities.size(); ++i) {
    ModelData& m = Entities[i]->Model;
    m.EnsureSpatialGrids();  // the cell counts read them
    sums[0] += m.PointCount();
    sums[1] += m.PointGrid.CellCount();
    sums[2] += m.ElementCount();
    sums[3] += m.ElementGrid.CellCount();
    Offsets[i + 1] = {Saturate(sums[0]), Saturate(sums[1]), Saturate(sums[2]), Saturate(sums[3])};
  }
  TotalPointCount = Offsets.back().Points;
  TotalElementCount = Offsets.back().Elements;
}

bool MeshTable::BuildLeafNormals(CGeometry& entity, StageClock& clock) {
  const int type = entity.Type;
  // Curves, texts and other kinds need no normals and count as done.
  if (type != GeometryMesh && type != GeometryNurbsSurface && type != GeometryBrepFace) return true;
  ModelData& m = entity.Model;
  const bool elementNormals = m.ComputeElementNormals();
  // The lap is taken before the result is looked at, so that a failed build is timed too.
  Times.Add("element_normals", clock.Lap());
  if (!elementNormals) return false;
  // Surfaces and faces get no point normals computed here, just those of their elements.
  if (type != GeometryMesh) return true;
  const bool pointNormals = m.ComputePointNormals();
  Times.Add("point_normals", clock.Lap());
  return pointNormals;
}

// Runs the builds in the order they depend on each other: boxes before the entity grid, normals
// before the feature edges. A failure in one entity is noted and the others are still built.
bool MeshTable::BuildEntityData(bool deferNormals) {
  // Feature edges asked for while the normals waited come with the normals.
  const bool edgesDue = featureEdgesDue_;
  // Must be cleared before the builds: while normalsDeferred_ is set, BuildFeatureEdges only notes
  // the request and returns.
  normalsDeferred_ = featureEdgesDue_ = false;
  StageClock clock;
  UpdateBoundingBoxes();
  Times.Add("bounding_boxes", clock.Lap());
  bool result = true;
  for (CGeometry* e : Entities) {
    ModelData& m = e->Model;
    // The grids wait for their first reader; the builds leave out and report
    // an element off the points, which the update reports now.
    m.DeferSpatialGrids();
    const bool nodesValid = m.ElementNodesValid();
    Times.Add("element_check", clock.Lap());
    if (!nodesValid) result = false;
    if (!deferNormals && !BuildLeafNormals(*e, clock)) result = false;
  }
  // Throws away the time since the last lap, so that "entity_grid" measures the grid alone.
  clock.Lap();
  bool gridBuilt = EntityGrid.Build(BoundingBox, Entities.size());
  // Overlapping boxes (many entities across the whole model) would each fill
  // every cell; past a few cells an entity is kept once as a wide item.
  EntityGrid.MaxCellsPerItem = ModelData::kMaxGridCellsPerElement;
  for (int32_t i = 0; gridBuilt && i < Count(); ++i) {
    if (!EntityGrid.InsertBox(i, Entities[static_cast<size_t>(i)]->Model.Points.BoundingBox)) {
      // The grid is all or nothing: when one insert fails it is emptied, so that no reader finds
      // it with entities left out.
      EntityGrid.Clear();
      gridBuilt = false;
    }
  }
  Times.Add("entity_grid", clock.Lap());
  if (deferNormals) {
    normalsDeferred_ = true;
    // Hands an earlier request for feature edges on to BuildDeferredData, since the flag was
    // cleared above.
    featureEdgesDue_ = edgesDue;
  } else if (edgesDue) {
    BuildFeatureEdges();
  }
  return gridBuilt && result;
}

bool MeshTable::BuildDeferredData() {
  if (!normalsDeferred_) return true;
  // Cleared first so that BuildFeatureEdges below really builds. A further call then returns true
  // at once, even if this one failed.
  normalsDeferred_ = false;
  StageClock clock;
  bool result = true;
  for (CGeometry* e : Entities)
    if (!BuildLeafNormals(*e, clock)) result = false;
  if (featureEdgesDue_) {
    featureEdgesDue_ = false;
    if (!BuildFeatureEdges()) result = false;
  }
  return result;
}

int32_t MeshTable::CountFaceElements() const {
  int64_t n = 0;
  for (const CGeometry* e : Entities)
    for (const ElementRecord& r : e->Model.Elements)
      if (ElementNodeCount(r.Type) >= 3) ++n;
  return Saturate(n);
}

int32_t MeshTable::CountMultiNodeElements() const {
  int64_t n = 0;
  for (const CGeometry* e : Entities)
    for (const ElementRecord& r : e->Model.Elements)
      if (ElementNodeCount(r.Type) >= 2) ++n;
  return Saturate(n);
}

bool MeshTable::BuildFeatureEdges() {
  // True here means that the request was accepted; the edges come with BuildDeferredData.
  if (normalsDeferred_) {
    featureEdgesDue_ = true;
    return true;
  }
  StageClock clock;
  bool result = true;
  for (CGeometry* e : Entities) {
    if (e->Type != GeometryMesh) continue;
    ModelData& m = e->Model;
    // A mesh without one normal per point is left out, which doesn't count as a failure.
    if (m.PointCount() != m.PointNormals.Count()) continue;
    if (!m.FeatureEdges.Build(m.Elements, m.ElementNormals, m.PointCount(), m.PointNormals)) result = false;
  }
  Times.Add("feature_edges", clock.Lap());
  return result;
}

void MeshTable::SetFeatureLineAngle(double angle) {
  // A waiting build is carried out before the angle changes. The loop below just stores the angle
  // and builds no edges itself.
  if (featureEdgesDue_) BuildDeferredData();
  for (CGeometry* e : Entities) e->Model.FeatureEdges.FeatureLineAngle = angle;
}

// ---- GeometryModel

void CountLeftOut(std::vector<LeftOutContent>& list, LeftOutForm form, const std::string& kind) {
  // A file may name any number of kinds: past the named ones, one last
  // record without a kind counts the rest.
  for (LeftOutContent& c : list)
    if (c.Form == form && c.Kind == kind) {
      ++c.Count;
      return;
    }
  if (list.size() < kMaxLeftOutKinds) {
    list.push_back(LeftOutContent{form, kind, 1});
    return;
  }
  // Made once, when the first kind beyond the limit arrives, and carries that kind's form. The
  // list thus never exceeds kMaxLeftOutKinds + 1 records.
  if (list.size() == kMaxLeftOutKinds) list.push_back(LeftOutContent{form, std::string(), 0});
  ++list.back().Count;
}

// Empties the content but leaves the tolerances and the point budget as set. The mesh tables have
// to go along, as they hold plain pointers to the entities.
void GeometryModel::Clear() {
  Entities.Clear();
  Layers.Clear();
  LeftOut.clear();
  Meshes.ClearTables();
}

void GeometryModel::Swap(GeometryModel& other) {
  Entities.Swap(other.Entities);
  std::swap(Layers, other.Layers);
  std::swap(SurfaceChordTolerance, other.SurfaceChordTolerance);
  std::swap(SurfaceMaxChordLength, other.SurfaceMaxChordLength);
  std::swap(TrimCurveTolerance, other.TrimCurveTolerance);
  std::swap(CurveChordTolerance, other.CurveChordTolerance);
  std::swap(TessellationPointBudget, other.TessellationPointBudget);
  std::swap(UntessellatedLeaves, other.UntessellatedLeaves);
  std::swap(LeftOut, other.LeftOut);
  std::swap(Meshes, other.Meshes);
}

bool GeometryModel::Update(bool tessellate, int32_t* surfaceNormalShadeType, bool deferNormals) {
  // Counting first allows one exact reservation, and shows whether the positions fit into int32_t.
  // With too many leaves, or too little memory, the table stays empty and the steps below run on
  // no leaves.
  size_t leaves = 0;
  WalkLeaves(Entities, [&](CGeometry*) { ++leaves; });
  std::vector<CGeometry*>().swap(Meshes.Entities);
  if (leaves != 0 && leaves <= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    try {
      Meshes.Entities.reserve(leaves);
      WalkLeaves(Entities, [&](CGeometry* e) { Meshes.Entities.push_back(e); });
    } catch (const std::exception&) {
      std::vector<CGeometry*>().swap(Meshes.Entities);
    }
  }

  bool result;
  if (tessellate) {
    // TessellateAll takes no deferral, so deferNormals matters only in the other branch.
    result = TessellateAll();
  } else {
    Meshes.BuildOffsets();
    result = Meshes.BuildEntityData(deferNormals);
  }

  // Looks at the top-level list only: a mesh inside a group doesn't count, and the caller's shade
  // type is then set to 1.
  bool topLevelMesh = false;
  for (const CGeometry* e : Entities)
    if (e->Type == GeometryMesh) topLevelMesh = true;
  if (!topLevelMesh && surfaceNormalShadeType) *surfaceNormalShadeType = 1;
  return result;
}

bool GeometryModel::TessellateAll() {
  UntessellatedLeaves.clear();
  const bool result = TessellateEntities(Meshes.Entities.data(), Meshes.Count(), SurfaceChordTolerance,
                                         SurfaceMaxChordLength, TrimCurveTolerance, CurveChordTolerance,
                                         TessellationPointBudget, &UntessellatedLeaves);
  // A part of a tessellation that failed is no picture of the entity.
  for (int32_t leaf : UntessellatedLeaves) Meshes.Entities[static_cast<size_t>(leaf)]->Model.Release();
  // Comes after the release of the failed leaves, so that the offsets count just the points and
  // elements that remain.
  Meshes.BuildOffsets();
  tablesBuilt_ = Meshes.BuildEntityData();
  return result && tablesBuilt_;
}

bool GeometryModel::UpdateDrawable(int32_t* surfaceNormalShadeType) {
  // Update sets this through TessellateAll; the reset keeps an earlier result from being taken for
  // this one.
  tablesBuilt_ = false;
  // Has to exist before Update starts, as it is asked afterwards whether memory ran out in
  // between.
  const mirvex::OutOfMemoryWatch watch;
  const bool updated = Update(true, surfaceNormalShadeType);
  // A leaf whose tessellation ran out of memory is no leaf that can't be
  // tessellated: the drawing fails for want of memory.
  outOfMemory_ = watch.Seen();
  if (outOfMemory_) return false;
  if (updated) return true;
  // A partial drawing is accepted when the tables were built: with 3 of 10 leaves failed the
  // result is true, with all 10 failed it is false.
  return tablesBuilt_ && !UntessellatedLeaves.empty() &&
         UntessellatedLeaves.size() < static_cast<size_t>(Meshes.Count());
}

// Meant for after UpdateDrawable returned false: it reads what that call left behind and has no
// answer for success. Lack of memory is tested first, because it can also be what made the leaves
// fail.
FailureReason GeometryModel::DrawableFailure() const {
  if (outOfMemory_) return FailureReason(FailureCode::OutOfMemory);
  if (!UntessellatedLeaves.empty() && UntessellatedLeaves.size() == static_cast<size_t>(Meshes.Count()))
    return FailureReason(FailureCode::CadNothingDrawable, std::to_string(UntessellatedLeaves.size()));
  return FailureReason(FailureCode::ModelUpdate);
}

// An index out of range, such as -1, gives the last entity; null comes back for an empty list.
CGeometry* GeometryModel::GetEntity(int32_t index) const {
  if (Entities.Empty()) return nullptr;
  if (index < 0 || index >= Entities.Count()) return Entities.Last();
  return Entities.At(index);
}

void GeometryModel::CollectDataRanges(std::map<std::string, DataRange>& ranges) {
  ranges.clear();
  for (CGeometry* e : Meshes.Entities) {
    for (DataArray& a : e->Model.DataArrays.Items) {
      if (a.ValueCount == 0 || a.Kind == kArrayColour) continue;
      // Brings the array's own minimum and maximum up to date before they are merged.
      a.UpdateRange();
      // Arrays of the same name share one range across all leaves: values 0 to 5 in one and 3 to 9
      // in another give 0 to 9. Unnamed arrays are merged with those called "Data".
      const std::string key = a.Name.empty() ? "Data" : a.Name;
      auto found = ranges.find(key);
      if (found == ranges.end()) {
        ranges.emplace(key, DataRange{a.ValueMin, a.ValueMax, a.MagnitudeMin, a.MagnitudeMax});
      } else {
        DataRange& r = found->second;
        r.ValueMin = std::min(r.ValueMin, a.ValueMin);
        r.ValueMax = std::max(r.ValueMax, a.ValueMax);
        r.MagnitudeMin = std::min(r.MagnitudeMin, a.MagnitudeMin);
        r.MagnitudeMax = std::max(r.MagnitudeMax, a.MagnitudeMax);
      }
    }
  }
}
