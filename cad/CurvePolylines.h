#pragma once
// Polylines of arcs and NURBS curves within a chord tolerance (points as
// x, y, z triples, in parameter order).
#include <vector>

class NurbsCurveData;

// Start and end angle of an arc as drawn: when the end lies below the start
// by a half turn or more it counts one turn later; otherwise a smaller end
// runs backwards.
void NormalizeArcAngles(double& startAngle, double& endAngle);
// The arc (rx cos t, ry sin t) of a frame, at most 1001 points.
bool SampleArcPolyline(const double origin[3], const double xAxis[3], const double yAxis[3], double rx, double ry,
                       double startAngle, double endAngle, double tolerance, std::vector<double>& points);
struct SubdivisionSettings;
// Subdivision of a NURBS curve: level phase over its control points, the
// parameter floor, at most 2001 samples.
SubdivisionSettings NurbsCurveSubdivision(const NurbsCurveData& curve, double tolerance);
// The curve over its domain, at most 2001 points. False (no points) for a
// curve that cannot be evaluated.
bool SampleNurbsCurvePolyline(const NurbsCurveData& curve, double tolerance, std::vector<double>& points);
