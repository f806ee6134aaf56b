/*
 * Samples exact curves and surfaces into the points and elements of their ModelData.
 * TessellateEntities picks the routine by the entity's type; curves are sampled into a flat list
 * of coordinates that StorePolyline turns into points and line elements, while surfaces go to a
 * triangulator made for that one entity. The points made so far are summed up along the way, so
 * the order of the entities decides which of them are sampled coarsely once the budget is passed.
 */
#include "EntityTessellation.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "CGeometry.h"
#include "CurvePolylines.h"
#include "SurfaceMeshes.h"

namespace {

// Replaces the entity's points and elements by the polyline.
bool StorePolyline(ModelData& model, const std::vector<double>& points) {
  // Three values make a point; an incomplete triple at the end is dropped, and the copy below
  // stops at the same place.
  const int32_t n = static_cast<int32_t>(points.size() / 3);
  model.Points.Clear();
  model.Elements.clear();
  // No points is a success that leaves the entity empty; whether the sampling failed is told by
  // the caller's own flag.
  if (n == 0) return true;
  if (!model.Points.Allocate(n)) return false;
  model.Points.Points.assign(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(n) * 3);
  try {
    // A polyline of n points has n - 1 lines, so a single point is stored without an element.
    model.Elements.resize(static_cast<size_t>(n - 1));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t i = 0; i + 1 < n; ++i) {
    ElementRecord& e = model.Elements[static_cast<size_t>(i)];
    e.Type = kElementLine;
    e.Node[0] = i;
    e.Node[1] = i + 1;
  }
  return true;
}

}  // namespace

bool TessellateLine(CGeometry_Line& line) {
  // A line drops its whole former model data first, unlike the curves below, which replace just
  // points and elements.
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
  // StorePolyline stands first in the && so that it runs even when sampling failed: the old
  // polyline is replaced in either case.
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

namespace {

// Diagonal of the box of control points (homogeneous ones divided by their
// weight); infinite when none is usable.
double ControlExtent(const std::vector<double>& values, int64_t count, int32_t stride, bool rational) {
  double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
  // Points are read as at least three values, and no more of them than the array holds, so a wrong
  // count or stride can't lead past its end.
  const size_t step = static_cast<size_t>(std::max(stride, 3));
  const size_t n = std::min(static_cast<size_t>(std::max<int64_t>(count, 0)), values.size() / step);
  for (size_t i = 0; i < n; ++i) {
    const double* p = &values[i * step];
    const double w = rational && step > 3 ? p[3] : 1.0;
    // Written as a negation so that a NaN weight is skipped along with zero and negative ones,
    // before the division.
    if (!(w > 0.0)) continue;
    for (int c = 0; c < 3; ++c) {
      const double v = p[c] / w;
      if (!std::isfinite(v)) continue;
      lo[c] = std::min(lo[c], v);
      hi[c] = std::max(hi[c], v);
    }
  }
  // An axis without a finite value still has lo at +infinity and hi at -infinity, so it fails this
  // test.
  if (!(lo[0] <= hi[0] && lo[1] <= hi[1] && lo[2] <= hi[2])) return INFINITY;
  return std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                   (hi[2] - lo[2]) * (hi[2] - lo[2]));
}

// The size coarse sampling is measured against (0 for lines).
double EntitySize(const CGeometry& e) {
  switch (e.Type) {
    case GeometryCircle:
    case GeometryDimensionCircle:
      return std::fabs(static_cast<const CGeometry_Circle&>(e).Radius);
    case GeometryEllipse:
      return std::fabs(static_cast<const CGeometry_Ellipse&>(e).MajorRadius);
    case GeometryNurbsCurve: {
      const auto& c = static_cast<const CGeometry_NurbsCurve&>(e);
      return ControlExtent(c.ControlValues, c.ControlPointCount, c.Stride, c.Rational != 0);
    }
    case GeometryNurbsSurface:
    case GeometryBrepFace: {
      const auto& s = static_cast<const CGeometry_NurbsSurface&>(e);
      return ControlExtent(s.ControlNet, static_cast<int64_t>(s.CountU) * s.CountV, s.Stride, s.Rational != 0);
    }
    default:
      return 0.0;
  }
}

}  // namespace

bool TessellateEntities(CGeometry* const* entities, int32_t count, double surfaceChordTolerance,
                        double surfaceMaxChordLength, double trimCurveTolerance, double curveChordTolerance,
                        int64_t pointBudget, std::vector<int32_t>* failed) {
  bool result = true;
  int64_t points = 0;
  for (int32_t i = 0; entities && i < count; ++i) {
    CGeometry* e = entities[i];
    if (!e) continue;
    double surfaceTolerance = surfaceChordTolerance, longestChord = surfaceMaxChordLength;
    double trimTolerance = trimCurveTolerance, curveTolerance = curveChordTolerance;
    // The budget is compared with the entities already done, so the one that passes it still had
    // the caller's tolerances.
    if (points > pointBudget) {
      const double size = EntitySize(*e);
      // A radius of 50 gives a tolerance of 0.5 and, below, a longest chord of at least 50. A size
      // of 0 changes nothing, as max keeps the caller's values; an unknown size lifts the limits
      // to infinity.
      const double coarse = std::isfinite(size) ? 0.01 * size : INFINITY;
      surfaceTolerance = std::max(surfaceTolerance, coarse);
      longestChord = std::max(longestChord, 100.0 * coarse);
      trimTolerance = std::max(trimTolerance, coarse);
      curveTolerance = std::max(curveTolerance, coarse);
    }
    // With a budget of 1000 and 900 points done, 100 are left and the floor of 256 applies.
    const int64_t left = std::max(pointBudget - points, kPastBudgetGridSamples);
    bool ok = true;
    switch (e->Type) {
      case GeometryLine:
      case GeometryDimensionLine:
        ok = TessellateLine(static_cast<CGeometry_Line&>(*e));
        break;
      case GeometryCircle:
      case GeometryDimensionCircle:
        ok = TessellateCircle(static_cast<CGeometry_Circle&>(*e), curveTolerance);
        break;
      case GeometryEllipse:
        ok = TessellateEllipse(static_cast<CGeometry_Ellipse&>(*e), curveTolerance);
        break;
      case GeometryNurbsCurve:
        ok = TessellateNurbsCurvePolyline(static_cast<CGeometry_NurbsCurve&>(*e), curveTolerance);
        break;
      case GeometryNurbsSurface: {
        DomainTriangulator triangulator;
        triangulator.gridSampleCap = static_cast<size_t>(left);
        ok = TessellateNurbsSurface(triangulator, static_cast<CGeometry_NurbsSurface&>(*e), surfaceTolerance,
                                    longestChord);
        break;
      }
      case GeometryBrepFace: {
        auto& face = static_cast<CGeometry_BrepFace&>(*e);
        DomainTriangulator triangulator;
        triangulator.gridSampleCap = static_cast<size_t>(left);
        // A face without loops has nothing to trim it and is meshed over the whole surface.
        ok = face.Loops.Empty()
                 ? TessellateNurbsSurface(triangulator, face, surfaceTolerance, longestChord)
                 : TessellateTrimmedSurface(triangulator, face, trimTolerance, surfaceTolerance, longestChord);
        break;
      }
      default:
        break;
    }
    // Counted after a failure too, since a failed entity may hold part of its points.
    points += e->Model.PointCount();
    if (!ok && failed) failed->push_back(i);
    result = result && ok;
  }
  return result;
}
