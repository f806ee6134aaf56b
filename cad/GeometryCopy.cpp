/*
 * Copies entity trees by recursion. CopyGeometry creates an entity of the same type, then fills in
 * its attributes, model data and kind fields; CopyKindFields goes through CopyList back to
 * CopyGeometry for the children. A failure at any depth comes back as null or false and drops the
 * unfinished copy on the way up. CopyGeometryModel copies the top-level list this way and then
 * builds the mesh tables anew, because those point at the entities of their own model.
 */
#include "GeometryCopy.h"

#include <new>

namespace {

// The numeric content; grids, normals and edges are built again by the
// model's update, which keeps normals that are present.
void CopyModelData(const ModelData& from, ModelData& to) {
  to.Points = from.Points;
  to.PointNormals = from.PointNormals;
  to.Elements = from.Elements;
  to.ElementNormals = from.ElementNormals;
  to.PointMarks = from.PointMarks;
  to.FeatureEdges = from.FeatureEdges;
  to.DataArrays = from.DataArrays;
  to.CurrentDataArrayIndex = from.CurrentDataArrayIndex;
  to.TextureCoords = from.TextureCoords;
  to.TextureElements = from.TextureElements;
  to.TextureImage = from.TextureImage;
}

// Appends to `to`, which has to be empty at the start for a true copy. After a failure it keeps
// the children copied so far, and the caller discards their owner.
bool CopyList(const GeometryList& from, GeometryList& to) {
  for (const CGeometry* e : from) {
    std::unique_ptr<CGeometry> copy = CopyGeometry(*e);
    if (!copy || !to.Add(std::move(copy))) return false;
  }
  return true;
}

// An unchecked cast: the entity's Type must have been tested first. The target can be cast alike
// because CopyGeometry created it from the source's Type.
template <class T>
const T& As(const CGeometry& e) {
  return static_cast<const T&>(e);
}

template <class T>
T& As(CGeometry& e) {
  return static_cast<T&>(e);
}

void CopyDimensionArrows(const DimensionPointList& from, DimensionPointList& to) { to = from; }

// The fields of the entity's kind (its base kinds included).
bool CopyKindFields(const CGeometry& from, CGeometry& to) {
  switch (from.Type) {
    case GeometryLine:
    case GeometryDimensionLine: {
      const auto& f = As<CGeometry_Line>(from);
      auto& t = As<CGeometry_Line>(to);
      for (int i = 0; i < 3; ++i) {
        t.Start[i] = f.Start[i];
        t.End[i] = f.End[i];
      }
      // Plain lines share this case but have no arrows, so the cast to the dimension kind waits
      // for the type test.
      if (from.Type == GeometryDimensionLine)
        CopyDimensionArrows(As<CGeometry_DimensionLine>(from).Arrows, As<CGeometry_DimensionLine>(to).Arrows);
      return true;
    }
    case GeometryPolyLine:
      return CopyList(As<CGeometry_PolyLine>(from).Segments, As<CGeometry_PolyLine>(to).Segments);
    case GeometryCircle:
    case GeometryDimensionCircle: {
      const auto& f = As<CGeometry_Circle>(from);
      auto& t = As<CGeometry_Circle>(to);
      t.Frame = f.Frame;
      t.Radius = f.Radius;
      t.StartAngle = f.StartAngle;
      t.EndAngle = f.EndAngle;
      if (from.Type == GeometryDimensionCircle)
        CopyDimensionArrows(As<CGeometry_DimensionCircle>(from).Arrows, As<CGeometry_DimensionCircle>(to).Arrows);
      return true;
    }
    case GeometryEllipse: {
      const auto& f = As<CGeometry_Ellipse>(from);
      auto& t = As<CGeometry_Ellipse>(to);
      t.Frame = f.Frame;
      t.MajorRadius = f.MajorRadius;
      t.MinorRadius = f.MinorRadius;
      t.StartAngle = f.StartAngle;
      t.EndAngle = f.EndAngle;
      return true;
    }
    case GeometryNurbsCurve:
      // Assigns just the curve data base class. The attributes and model data of the target were
      // filled in by CopyGeometry and must not be touched here.
      static_cast<NurbsCurveData&>(As<CGeometry_NurbsCurve>(to)) =
          static_cast<const NurbsCurveData&>(As<CGeometry_NurbsCurve>(from));
      return true;
    case GeometryNurbsSurface:
    case GeometryBrepFace:
      static_cast<NurbsSurfaceData&>(As<CGeometry_NurbsSurface>(to)) =
          static_cast<const NurbsSurfaceData&>(As<CGeometry_NurbsSurface>(from));
      // A face is a surface with loops: the surface data is copied for both kinds, and a plain
      // surface is done at this point.
      return from.Type != GeometryBrepFace ||
             CopyList(As<CGeometry_BrepFace>(from).Loops, As<CGeometry_BrepFace>(to).Loops);
    case GeometryBrepLoop: {
      const auto& f = As<CGeometry_BrepLoop>(from);
      auto& t = As<CGeometry_BrepLoop>(to);
      t.LoopKind = f.LoopKind;
      return CopyList(f.ParameterCurves, t.ParameterCurves) && CopyList(f.ModelCurves, t.ModelCurves);
    }
    case GeometryBrep:
      return CopyList(As<CGeometry_Brep>(from).Faces, As<CGeometry_Brep>(to).Faces);
    case GeometryText: {
      const auto& f = As<CGeometry_Text>(from);
      auto& t = As<CGeometry_Text>(to);
      t.Frame = f.Frame;
      t.Lines = f.Lines;
      return true;
    }
    case GeometryDimension: {
      const auto& f = As<CGeometry_Dimension>(from);
      auto& t = As<CGeometry_Dimension>(to);
      t.DimensionKind = f.DimensionKind;
      // Points marked as not present are copied too, which keeps the positions of the seven the
      // same.
      for (int i = 0; i < 7; ++i) {
        t.PointPresent[i] = f.PointPresent[i];
        for (int j = 0; j < 3; ++j) t.DefinitionPoints[i][j] = f.DefinitionPoints[i][j];
      }
      return CopyList(f.Parts, t.Parts);
    }
    case GeometryGroup: {
      const auto& f = As<CGeometry_Group>(from);
      auto& t = As<CGeometry_Group>(to);
      for (int i = 0; i < 16; ++i) {
        t.WorldTransform[i] = f.WorldTransform[i];
        t.LocalTransform[i] = f.LocalTransform[i];
      }
      return CopyList(f.Items, t.Items) && CopyList(f.Children, t.Children);
    }
    default:  // points, meshes and bare entities have no fields of their own
      return true;
  }
}

}  // namespace

// Catches std::bad_alloc at each level of the recursion, so a child that runs out of memory
// reaches its parent as a null and not as an exception.
std::unique_ptr<CGeometry> CopyGeometry(const CGeometry& entity) {
  try {
    std::unique_ptr<CGeometry> copy = CreateGeometry(entity.Type);
    if (!copy) return nullptr;
    copy->CopyAttributes(entity);
    CopyModelData(entity.Model, copy->Model);
    if (!CopyKindFields(entity, *copy)) return nullptr;
    return copy;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool CopyGeometryModel(const GeometryModel& from, GeometryModel& to) {
  // The target is emptied before anything is read, so `from` and `to` must be different models.
  to.Clear();
  try {
    if (!CopyList(from.Entities, to.Entities)) {
      to.Clear();
      return false;
    }
    to.Layers = from.Layers;
    to.SurfaceChordTolerance = from.SurfaceChordTolerance;
    to.SurfaceMaxChordLength = from.SurfaceMaxChordLength;
    to.TrimCurveTolerance = from.TrimCurveTolerance;
    to.CurveChordTolerance = from.CurveChordTolerance;
    to.TessellationPointBudget = from.TessellationPointBudget;
    // These are positions in the leaf table. They stay right because the copy has the same tree,
    // and Update walks it in the same order.
    to.UntessellatedLeaves = from.UntessellatedLeaves;
    to.LeftOut = from.LeftOut;
    to.VectorRanges = from.VectorRanges;
    to.ExtraRange = from.ExtraRange;
  } catch (const std::bad_alloc&) {
    to.Clear();
    return false;
  }
  // The meshes are copied as they are (a drawing's tessellation included).
  const bool deferred = from.Meshes.DataDeferred();
  // Updating without tessellation keeps the copied points and elements. It also leaves
  // UntessellatedLeaves alone, which a tessellating update would clear.
  if (!to.Update(false, nullptr, deferred)) {
    to.Clear();
    return false;
  }
  to.Meshes.DataRanges = from.Meshes.DataRanges;
  // The edges are built from the normals, which a deferred update leaves waiting.
  if (!deferred) to.Meshes.BuildFeatureEdges();
  return true;
}
