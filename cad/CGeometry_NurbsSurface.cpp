/*
 * Builds a NURBS surface from sizes, from two curves joined by a ruling, or from u and v ranges in
 * a placement frame.
 */
#include "CGeometry.h"

bool CGeometry_NurbsSurface::Init(bool rational, int32_t degreeU, int32_t degreeV, int32_t countU, int32_t countV) {
  Release();
  return NurbsSurfaceData::Init(rational, degreeU, degreeV, countU, countV);
}

bool CGeometry_NurbsSurface::MakeRuled(const CGeometry& a, const CGeometry& b) {
  // Both inputs are converted into local copies, so making them compatible leaves a and b
  // unchanged.
  CGeometry_NurbsCurve first, second;
  if (!first.CreateFromCurve(a) || !second.CreateFromCurve(b)) return false;
  if (!MakeNurbsCurvesCompatible(first, second)) return false;
  if (first.ControlPointCount != second.ControlPointCount || first.Degree != second.Degree) return false;
  if (first.Rational != second.Rational && !(first.MakeRational() && second.MakeRational())) return false;
  // Released only after the last check, so a return above keeps the old surface.
  Release();
  return SetRuled(first, second);
}

bool CGeometry_NurbsSurface::MakePlanarPatch(double vStart, double vEnd, const PlacementFrame& frame, double uStart,
                                             double uEnd) {
  Release();
  return SetPlanarPatch(vStart, vEnd, frame.Origin, frame.XAxis, frame.YAxis, uStart, uEnd);
}
