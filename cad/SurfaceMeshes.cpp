/*
 * Fills entity models with triangle meshes of surfaces and closed polylines of trim loops. The
 * triangulator builds a grid over the domain, the loops of a face then cut it one after another,
 * and the surviving triangles are stored as points, normals and elements. Old model data is
 * cleared before new data is written, so a failed tessellation leaves no earlier mesh behind.
 */
#include "SurfaceMeshes.h"

#include <new>

#include "CGeometry.h"
#include "NurbsSurfaceMath.h"

namespace {

void ClearMesh(ModelData& model) {
  model.Points.Clear();
  model.PointNormals.Clear();
  model.Elements.clear();
}

}  // namespace

bool SampleTrimCircle(const CGeometry_Circle& circle, const NurbsSurfaceData& surface,
                      std::vector<SurfaceSample>& samples, double tolerance) {
  const PlacementFrame& f = circle.Frame;
  // A circle goes through the elliptic arc code with the same radius for both axes.
  return SampleTrimArc(f.Origin, f.XAxis, f.YAxis, circle.Radius, circle.Radius, circle.StartAngle, circle.EndAngle,
                       surface, samples, tolerance);
}

bool SampleTrimEllipse(const CGeometry_Ellipse& ellipse, const NurbsSurfaceData& surface,
                       std::vector<SurfaceSample>& samples, double tolerance) {
  const PlacementFrame& f = ellipse.Frame;
  return SampleTrimArc(f.Origin, f.XAxis, f.YAxis, ellipse.MajorRadius, ellipse.MinorRadius, ellipse.StartAngle,
                       ellipse.EndAngle, surface, samples, tolerance);
}

bool StoreSurfaceMesh(CGeometry& entity, const std::vector<DomainTriangle>& triangles, int activeCount,
                      const std::vector<SurfaceSample>& samples) {
  std::vector<double> points, normals;
  std::vector<int32_t> corners;
  ModelData& model = entity.Model;
  // Cleared before collecting, so a failure there leaves the model empty.
  ClearMesh(model);
  if (!CollectSurfaceMesh(triangles, activeCount, samples, points, normals, corners)) return false;
  const int32_t n = static_cast<int32_t>(points.size() / 3);
  if (n > 0) {
    if (!model.Points.Allocate(n) || !model.PointNormals.Allocate(n)) return false;
    // The swap hands over the collected coordinates without copying them; Allocate has set the
    // model up for n points beforehand.
    model.Points.Points.swap(points);
    for (int32_t i = 0; i < n; ++i) model.PointNormals.Set(i, &normals[static_cast<size_t>(i) * 3]);
  }
  try {
    // Three corners make one element. Running out of memory is reported as false, like the other
    // failures, and doesn't reach the caller as an exception.
    model.Elements.resize(corners.size() / 3);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (size_t t = 0; t < model.Elements.size(); ++t) {
    ElementRecord& e = model.Elements[t];
    e.Type = kElementTriangle;
    for (int k = 0; k < 3; ++k) e.Node[k] = corners[t * 3 + k];
    e.Node[3] = 0;
  }
  return true;
}

bool StoreTrimLoopPolyline(CGeometry_BrepLoop& loop, const std::vector<SurfaceSample>& boundary) {
  ModelData& model = loop.Model;
  model.Points.Clear();
  model.Elements.clear();
  const int32_t n = static_cast<int32_t>(boundary.size());
  // An empty boundary is a success: the old polyline is gone and nothing replaces it.
  if (n == 0) return true;
  if (!model.Points.Allocate(n)) return false;
  for (int32_t i = 0; i < n; ++i) model.SetPoint(i, boundary[i].point[0], boundary[i].point[1], boundary[i].point[2]);
  try {
    model.Elements.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t k = 0; k < n; ++k) {
    ElementRecord& e = model.Elements[static_cast<size_t>(k)];
    e.Type = kElementLine;
    e.Node[0] = k;
    // The last segment returns to point 0, so n points give n segments. Four points give 0-1, 1-2,
    // 2-3 and 3-0.
    e.Node[1] = k + 1 < n ? k + 1 : 0;
  }
  return true;
}

bool TessellateNurbsSurface(DomainTriangulator& triangulator, CGeometry_NurbsSurface& surface,
                            double surfaceChordTolerance, double surfaceMaxChordLength) {
  std::vector<DomainTriangle> triangles;
  std::vector<SurfaceSample> uLine, vLine, samples;
  if (!triangulator.BuildGrid(surface, triangles, uLine, vLine, samples, surfaceChordTolerance,
                             surfaceMaxChordLength)) {
    ClearMesh(surface.Model);
    return false;
  }
  // Nothing is trimmed here, so the whole list counts as active.
  return StoreSurfaceMesh(surface, triangles, static_cast<int>(triangles.size()), samples);
}

bool TessellateTrimmedSurface(DomainTriangulator& triangulator, CGeometry_BrepFace& face, double trimCurveTolerance,
                              double surfaceChordTolerance, double surfaceMaxChordLength) {
  std::vector<DomainTriangle> triangles;
  std::vector<SurfaceSample> uLine, vLine, samples, loopSamples;
  if (!triangulator.BuildGrid(face, triangles, uLine, vLine, samples, surfaceChordTolerance, surfaceMaxChordLength)) {
    ClearMesh(face.Model);
    return false;
  }
  // The first `active` triangles make up the current mesh; entries beyond that count are dropped
  // before storing.
  int active = static_cast<int>(triangles.size());
  for (CGeometry* e : face.Loops) {
    // Empty slots and entities that are not loops are passed over.
    if (!e || e->Type != GeometryBrepLoop) continue;
    auto& loop = static_cast<CGeometry_BrepLoop&>(*e);
    triangulator.SampleTrimLoop(loop.ParameterCurves, face, loopSamples, trimCurveTolerance);
    // A loop without samples has no boundary to insert or trim with.
    if (loopSamples.empty()) {
      // Storing the empty list removes a polyline left from an earlier run.
      StoreTrimLoopPolyline(loop, loopSamples);
      continue;
    }
    // The boundary is inserted before trimming, so triangles are removed along the loop and not
    // along grid cells. Each later loop works on what the earlier ones left.
    triangulator.InsertTrimLoop(face, active, triangles, samples, loopSamples);
    // A failed trim gives up the whole face mesh and skips the remaining loops; loops already
    // handled keep their polylines.
    if (!triangulator.TrimTriangles(loop.LoopKind, active, triangles, samples, loopSamples)) {
      ClearMesh(face.Model);
      return false;
    }
    StoreTrimLoopPolyline(loop, loopSamples);
  }
  triangles.resize(static_cast<size_t>(active));
  return StoreSurfaceMesh(face, triangles, active, samples);
}
