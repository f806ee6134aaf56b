/*
 * Sets up a NURBS curve from sizes, another NURBS curve, or a line, circle or ellipse, calling
 * Release before the new shape is written.
 */
#include "CGeometry.h"

bool CGeometry_NurbsCurve::Init(bool rational, int32_t degree, int32_t count) {
  Release();
  return NurbsCurveData::Init(rational, degree, count);
}

bool CGeometry_NurbsCurve::CopyFrom(const CGeometry_NurbsCurve& curve) {
  // Without this exit a self-copy would release the very data it is about to read.
  if (this == &curve) return true;
  CopyAttributes(curve);
  Release();
  return CopyCurveFrom(curve);
}

bool CGeometry_NurbsCurve::CreateFromCurve(const CGeometry& entity) {
  switch (entity.Type) {
    case GeometryLine: {
      const auto& line = static_cast<const CGeometry_Line&>(entity);
      Release();
      return SetLine(line.Start, line.End);
    }
    case GeometryCircle: {
      const auto& c = static_cast<const CGeometry_Circle&>(entity);
      Release();
      return SetArc(c.Frame.Origin, c.Frame.XAxis, c.Frame.YAxis, c.Radius, c.StartAngle, c.EndAngle);
    }
    case GeometryEllipse: {
      const auto& e = static_cast<const CGeometry_Ellipse&>(entity);
      Release();
      return SetFullEllipse(e.Frame.Origin, e.Frame.XAxis, e.Frame.YAxis, e.MajorRadius, e.MinorRadius);
    }
    case GeometryNurbsCurve:
      return CopyFrom(static_cast<const CGeometry_NurbsCurve&>(entity));
    default:
      // Reached without a call to Release, so an unsupported type leaves the curve as it was.
      return false;
  }
}
