#include "TessellateGeometry.h"

#include <new>
#include <vector>

#include "CGeometry.h"
#include "CurvePolylines.h"
#include "SurfaceTessellation.h"

namespace {

// Replaces the entity's points and elements by the polyline.
bool StorePolyline(ModelData& model, const std::vector<double>& points) {
  const int32_t n = static_cast<int32_t>(points.size() / 3);
  model.Points.Clear();
  model.Elements.clear();
  if (n == 0) return true;
  if (!model.Points.Allocate(n)) return false;
  model.Points.Points.assign(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(n) * 3);
  try {
    model.Elements.resize(static_cast<size_t>(n - 1));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t i = 0; i + 1 < n; ++i) {
    ElementRecord& e = model.Elements[static_cast<size_t>(i)];
    e.Type = 10;
    e.Node[0] = i;
    e.Node[1] = i + 1;
  }
  return true;
}

}  // namespace

bool TessellateLine(CGeometry_Line& line) {
  line.Model.Release();
  line.Model.Points.Clear();
  const std::vector<double> points = {line.Start[0], line.Start[1], line.Start[2],
                                      line.End[0],   line.End[1],   line.End[2]};
  return StorePolyline(line.Model, points);
}

bool TessellateCircle(CGeometry_Circle& circle, double tolerance) {
  std::vector<double> points;
  const PlacementFrame& f = circle.Frame;
  const bool ok = SampleArcPolyline(f.Origin, f.XAxis, f.YAxis, circle.Radius, circle.Radius, circle.StartAngle,
                                    circle.EndAngle, tolerance, points);
  return StorePolyline(circle.Model, points) && ok;
}

bool TessellateEllipse(CGeometry_Ellipse& ellipse, double tolerance) {
  std::vector<double> points;
  const PlacementFrame& f = ellipse.Frame;
  const bool ok = SampleArcPolyline(f.Origin, f.XAxis, f.YAxis, ellipse.MajorRadius, ellipse.MinorRadius,
                                    ellipse.StartAngle, ellipse.EndAngle, tolerance, points);
  return StorePolyline(ellipse.Model, points) && ok;
}

bool TessellateNurbsCurvePolyline(CGeometry_NurbsCurve& curve, double tolerance) {
  std::vector<double> points;
  const bool ok = SampleNurbsCurvePolyline(curve, tolerance, points);
  return StorePolyline(curve.Model, points) && ok;
}

bool TessellateGeometry(CGeometry* const* entities, int32_t count, double surfaceChordTolerance,
                        double surfaceMaxChordLength, double trimCurveTolerance, double curveChordTolerance) {
  bool result = true;
  for (int32_t i = 0; entities && i < count; ++i) {
    CGeometry* e = entities[i];
    if (!e) continue;
    bool ok = true;
    switch (e->Type) {
      case GeometryLine:
      case GeometryDimensionLine:
        ok = TessellateLine(static_cast<CGeometry_Line&>(*e));
        break;
      case GeometryCircle:
      case GeometryDimensionCircle:
        ok = TessellateCircle(static_cast<CGeometry_Circle&>(*e), curveChordTolerance);
        break;
      case GeometryEllipse:
        ok = TessellateEllipse(static_cast<CGeometry_Ellipse&>(*e), curveChordTolerance);
        break;
      case GeometryNurbsCurve:
        ok = TessellateNurbsCurvePolyline(static_cast<CGeometry_NurbsCurve&>(*e), curveChordTolerance);
        break;
      case GeometryNurbsSurface: {
        SurfaceTessellator tessellator;
        ok = TessellateNurbsSurface(tessellator, static_cast<CGeometry_NurbsSurface&>(*e), surfaceChordTolerance,
                                    surfaceMaxChordLength);
        break;
      }
      case GeometryBrepFace: {
        auto& face = static_cast<CGeometry_BrepFace&>(*e);
        SurfaceTessellator tessellator;
        ok = face.Loops.Empty()
                 ? TessellateNurbsSurface(tessellator, face, surfaceChordTolerance, surfaceMaxChordLength)
                 : TessellateTrimmedSurface(tessellator, face, trimCurveTolerance, surfaceChordTolerance,
                                            surfaceMaxChordLength);
        break;
      }
      default:
        break;
    }
    result = result && ok;
  }
  return result;
}
