/*
 * Turns arcs and NURBS curves into flat coordinate lists: a sampler fills in the subdivision
 * settings, gives SubdivideCurve a function from parameter to point, and flattens the samples it
 * gathers.
 */
#include "CurvePolylines.h"

#include <cmath>

#include "AdaptiveSubdivision.h"
#include "CadCommon.h"
#include "NurbsCurveMath.h"

namespace {
struct CurvePoint {
  double point[3];
};

void Flatten(const std::vector<CurvePoint>& samples, std::vector<double>& points) {
  points.clear();
  points.reserve(samples.size() * 3);
  for (const CurvePoint& s : samples) points.insert(points.end(), s.point, s.point + 3);
}
}  // namespace

void NormalizeArcAngles(double& t0, double& t1) {
  // From 5 to 1 the direct span is 4 and the span to one turn later about 2.28, so the end becomes
  // 7.28; from 2 to 1 the spans are 1 and 5.28, so the end stays.
  if (t0 > t1 && std::fabs(t1 - t0) >= std::fabs(t1 + 2.0 * kPi - t0)) t1 += 2.0 * kPi;
}

bool SampleArcPolyline(const double origin[3], const double xAxis[3], const double yAxis[3], double rx, double ry,
                       double t0, double t1, double tolerance, std::vector<double>& points) {
  NormalizeArcAngles(t0, t1);
  SubdivisionSettings settings;
  settings.tolerance = tolerance;
  settings.cap = 1000;
  // Subdivision runs on the local points; placing them is rigid for unit axes.
  std::vector<CurvePoint> samples;
  const bool ok = SubdivideCurve(
      t0, t1, settings, [&](double t) { return CurvePoint{{rx * std::cos(t), ry * std::sin(t), 0.0}}; }, samples);
  for (CurvePoint& s : samples) {
    const double x = s.point[0], y = s.point[1];
    for (int c = 0; c < 3; ++c) s.point[c] = origin[c] + x * xAxis[c] + y * yAxis[c];
  }
  // Runs even when ok is false, so points then holds whatever samples were gathered.
  Flatten(samples, points);
  return ok;
}

// DomainTriangulator samples NURBS trim curves with these settings too, so a change here also
// alters trim loops.
SubdivisionSettings NurbsCurveSubdivision(const NurbsCurveData& curve, double tolerance) {
  SubdivisionSettings settings;
  settings.tolerance = tolerance;
  settings.levelPhase = true;
  settings.levelCount = curve.ControlPointCount;
  settings.parameterFloor = true;
  settings.cap = 2000;
  return settings;
}

bool SampleNurbsCurvePolyline(const NurbsCurveData& curve, double tolerance, std::vector<double>& points) {
  points.clear();
  // The array check stands before the knot test, which reads Knots through a raw pointer.
  if (curve.Degree > kNurbsMaxDegree && curve.HasConsistentArrays() &&
      NurbsKnotsValid(curve.Knots.data(), curve.Degree, curve.ControlPointCount)) {
    // Six zeros make two equal points, a start and an end.
    points.assign(6, 0.0);  // such a degree evaluates to the origin everywhere
    return true;
  }
  if (!curve.IsEvaluable()) return false;
  const SubdivisionSettings settings = NurbsCurveSubdivision(curve, tolerance);
  std::vector<CurvePoint> samples;
  const bool ok = SubdivideCurve(
      curve.DomainStart(), curve.DomainEnd(), settings,
      [&](double t) {
        CurvePoint p;
        curve.PointAt(t, p.point);
        return p;
      },
      samples);
  Flatten(samples, points);
  return ok;
}
