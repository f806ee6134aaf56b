/*
 * Turns IGES directory entries into the program's geometry (points, curves, surfaces, trimmed
 * faces and placed subfigures) and adds it to the list r_.Target. Convert picks a routine by
 * entity type; the routines read their numbers through IgesParameters strictly in file order,
 * compare counts with what is left, build the entity and apply the entry's own transformation.
 * Rails, axes and trim edges pass through the same ConvertCurveEntity, but into lists of their
 * own, so they don't appear as separate entities of the model. Many entities are added first and
 * filled afterwards, so a routine that fails takes the last one off the list again. Subfigure
 * instances call Convert for their members and then move what was added, with counters shared
 * across the nesting to bound the work.
 */
#include "IgesEntityConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "CGeometry.h"
#include "IgesReader.h"
#include "SurfaceCurveProjection.h"
#include "util/MatrixRoutines.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kLineSegments = 16;  // pieces of a straight edge carried onto a curved surface
constexpr double kSampleTolerance = 2e-4;  // chord error of sampled edges, of their size

// Matrices here are stored by columns: m[0..2], m[4..6] and m[8..10] are the images of the three
// axes and m[12..14] is the translation. The coordinates are copied first because p is overwritten
// row by row while they are still needed. A scale of 2 with translation (10, 0, 0) takes (1, 1, 1)
// to (12, 2, 2).
void MapPoint(const double m[16], double p[3]) {
  const double x = p[0], y = p[1], z = p[2];
  for (int r = 0; r < 3; ++r) p[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
}

// Length of the image of d, without the translation. It is a scale factor only when d has length
// 1, so the callers pass a frame axis, and they do so before the frame itself is transformed.
double DirectionScale(const double m[16], const double d[3]) {
  double out[3];
  for (int r = 0; r < 3; ++r) out[r] = m[r] * d[0] + m[4 + r] * d[1] + m[8 + r] * d[2];
  return std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
}

// Stored knots (file sequence without its ends) that never decrease over a
// non-empty domain, for degree p and n control points.
bool KnotsUsable(const std::vector<double>& stored, int p, int n) {
  // Equal neighbours pass, as repeated knots are normal; only a step down is refused.
  for (size_t i = 1; i < stored.size(); ++i)
    if (stored[i] < stored[i - 1]) return false;
  // With the first knot of the file left out, the domain runs from stored[p - 1] to stored[n - 1].
  // For p = 3 and n = 4 there are six stored knots and the domain is stored[2] to stored[3]. The
  // indexing needs n + p - 1 stored knots, which the readers ensure by their counts.
  return stored[static_cast<size_t>(n - 1)] > stored[static_cast<size_t>(p - 1)];
}

// A size of the curve for its sampling tolerance.
double CurveExtent(const CGeometry& curve) {
  // A circle or ellipse counts with its full diameter even when only a short arc is used. Kinds
  // without a case give 0, and AddTrimLoops then falls back on its smallest tolerance.
  switch (curve.Type) {
    case GeometryLine: {
      const auto& l = static_cast<const CGeometry_Line&>(curve);
      double d[3] = {l.End[0] - l.Start[0], l.End[1] - l.Start[1], l.End[2] - l.Start[2]};
      return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    case GeometryCircle: return 2.0 * static_cast<const CGeometry_Circle&>(curve).Radius;
    case GeometryEllipse: {
      const auto& e = static_cast<const CGeometry_Ellipse&>(curve);
      // MajorRadius belongs to the frame's x axis and need not be the larger one, hence the
      // maximum of the two.
      return 2.0 * std::max(std::fabs(e.MajorRadius), std::fabs(e.MinorRadius));
    }
    case GeometryNurbsCurve: {
      const auto& c = static_cast<const CGeometry_NurbsCurve&>(curve);
      double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
      for (int i = 0; i < c.ControlPointCount; ++i) {
        const double* cv = &c.ControlValues[static_cast<size_t>(i) * c.Stride];
        // Rational control values hold the coordinates already multiplied by the weight, so they
        // are divided again to get the real position. A zero weight is replaced by 1 to avoid
        // dividing by zero.
        const double w = c.Rational && cv[3] != 0.0 ? cv[3] : 1.0;
        for (int k = 0; k < 3; ++k) {
          lo[k] = std::min(lo[k], cv[k] / w);
          hi[k] = std::max(hi[k], cv[k] / w);
        }
      }
      double d2 = 0.0;
      for (int k = 0; k < 3; ++k) d2 += (hi[k] - lo[k]) * (hi[k] - lo[k]);
      return std::sqrt(d2);
    }
    default: return 0.0;
  }
}

// The NURBS form of a curve entity; an ellipse keeps its arc.
bool NurbsOfCurve(const CGeometry& entity, CGeometry_NurbsCurve& curve) {
  // Other kinds go through CreateFromCurve. The ellipse is made from an arc of the unit circle in
  // the xy plane, which an affine map turns into the ellipse: with radii 3 and 1 the arc point (0,
  // 1) lands one unit from the centre along the frame's y axis.
  if (entity.Type != GeometryEllipse) return curve.CreateFromCurve(entity);
  const auto& e = static_cast<const CGeometry_Ellipse&>(entity);
  const double zero[3] = {0.0, 0.0, 0.0}, x[3] = {1.0, 0.0, 0.0}, y[3] = {0.0, 1.0, 0.0};
  if (!curve.SetArc(zero, x, y, 1.0, e.StartAngle, e.EndAngle)) return false;
  // The unit arc scaled by the semi-axes into the ellipse's frame.
  const double* xa = e.Frame.XAxis;
  const double* ya = e.Frame.YAxis;
  double m[16] = {0};
  for (int r = 0; r < 3; ++r) {
    m[r] = e.MajorRadius * xa[r];
    m[4 + r] = e.MinorRadius * ya[r];
    m[12 + r] = e.Frame.Origin[r];
  }
  // The third column is the cross product of the frame's axes. The unit arc has z = 0, so this
  // column moves no point; it only keeps the matrix from being singular.
  m[8] = xa[1] * ya[2] - xa[2] * ya[1];
  m[9] = xa[2] * ya[0] - xa[0] * ya[2];
  m[10] = xa[0] * ya[1] - xa[1] * ya[0];
  m[15] = 1.0;
  curve.Transform(m);
  return true;
}

// Turns the last curve of the list around; circles and ellipses become NURBS
// arcs for that.
bool ReverseLastCurve(GeometryList& list) {
  CGeometry* last = list.Last();
  if (!last) return false;
  switch (last->Type) {
    case GeometryLine: {
      auto& l = static_cast<CGeometry_Line&>(*last);
      for (int i = 0; i < 3; ++i) std::swap(l.Start[i], l.End[i]);
      return true;
    }
    case GeometryNurbsCurve:
      static_cast<CGeometry_NurbsCurve&>(*last).Reverse();
      return true;
    case GeometryCircle:
    case GeometryEllipse: {
      // The replacement is built and given the attributes before the old curve leaves the list,
      // since both steps read from it. When the conversion fails the list is unchanged. After
      // success, earlier pointers to the last curve are stale, so callers must ask for list.Last()
      // again.
      auto curve = std::make_unique<CGeometry_NurbsCurve>();
      const bool ok = NurbsOfCurve(*last, *curve);
      if (!ok) return false;
      curve->CopyAttributes(*last);
      curve->Reverse();
      list.RemoveAt(list.Count() - 1);
      return list.Add(std::move(curve)) != nullptr;
    }
    default:
      return false;
  }
}

// The frame of the plane A x + B y + C z = D, with its origin at the plane's
// point nearest the model origin; false for a zero normal.
bool FrameOfPlane(double a, double b, double c, double d, PlacementFrame& frame) {
  const double n2 = a * a + b * b + c * c;
  // Written as a negated comparison so that a NaN normal is refused along with a zero one.
  if (!(n2 > 0.0) || !std::isfinite(n2)) return false;
  // The plane is passed with its constant on the left side, hence the minus sign. The origin is
  // then set explicitly to normal * d / n2: for 2z = 10, n2 is 4 and the origin becomes (0, 0, 5).
  frame.SetFromPlane(a, b, c, -d);
  frame.Origin[0] = d * a / n2;
  frame.Origin[1] = d * b / n2;
  frame.Origin[2] = d * c / n2;
  return true;
}

// Removes the inner points of (u, v) pairs that lie on the line through
// their kept neighbours: straight runs become one piece.
void DropStraightPoints(std::vector<double>& uv, double tolerance) {
  // Each inner point is tested against the last kept point and the next point of the input, and
  // the two end points are kept in any case. (0,0), (1,0), (2,0), (2,1) becomes (0,0), (2,0),
  // (2,1): the second point lies on its line, while the third is about 0.89 away from the line to
  // (2,1).
  const size_t n = uv.size() / 2;
  if (n < 3) return;
  std::vector<double> kept = {uv[0], uv[1]};
  for (size_t i = 1; i + 1 < n; ++i) {
    const double ax = kept[kept.size() - 2], ay = kept.back();
    const double bx = uv[i * 2], by = uv[i * 2 + 1], cx = uv[(i + 1) * 2], cy = uv[(i + 1) * 2 + 1];
    const double ex = cx - ax, ey = cy - ay, length = std::sqrt(ex * ex + ey * ey);
    // Distance of the point from the line through its neighbours. When those coincide there is no
    // line, and the value 1.0, far above the tolerance passed here, keeps the point.
    const double off = length > 0.0 ? std::fabs((bx - ax) * ey - (by - ay) * ex) / length : 1.0;
    // A point on the line must also lie between its neighbours. In (0,0), (2,0), (1,0) the path
    // doubles back, so the middle point stays although its distance is 0.
    const bool between = (bx - ax) * ex + (by - ay) * ey >= 0.0 && (cx - bx) * ex + (cy - by) * ey >= 0.0;
    if (off <= tolerance && between) continue;
    kept.push_back(bx);
    kept.push_back(by);
  }
  kept.push_back(uv[(n - 1) * 2]);
  kept.push_back(uv[(n - 1) * 2 + 1]);
  uv.swap(kept);
}

// Moves an entity's exact geometry by a matrix of a motion and a uniform
// scale; false for a kind that is not moved here.
bool PlaceEntity(CGeometry& e, const double m[16]) {
  switch (e.Type) {
    case GeometryPoint:
      for (int32_t i = 0; i < e.Model.PointCount(); ++i) MapPoint(m, &e.Model.Points.Points[static_cast<size_t>(i) * 3]);
      return true;
    case GeometryLine: {
      auto& line = static_cast<CGeometry_Line&>(e);
      MapPoint(m, line.Start);
      MapPoint(m, line.End);
      return true;
    }
    case GeometryCircle: {
      auto& circle = static_cast<CGeometry_Circle&>(e);
      // The scale is measured along the axis before the frame is transformed; in the other order
      // the axis would already be the moved one.
      circle.Radius *= DirectionScale(m, circle.Frame.XAxis);
      circle.Frame.Transform(m);
      return true;
    }
    case GeometryEllipse: {
      auto& ellipse = static_cast<CGeometry_Ellipse&>(e);
      // One factor serves both radii, as the matrix scales uniformly here. ConvertCurveEntity,
      // which gets the entity's own matrix, measures each axis separately.
      const double scale = DirectionScale(m, ellipse.Frame.XAxis);
      ellipse.MajorRadius *= scale;
      ellipse.MinorRadius *= scale;
      ellipse.Frame.Transform(m);
      return true;
    }
    case GeometryNurbsCurve:
      static_cast<CGeometry_NurbsCurve&>(e).Transform(m);
      return true;
    case GeometryNurbsSurface:
      static_cast<CGeometry_NurbsSurface&>(e).Transform(m);
      return true;
    case GeometryBrepFace: {
      // The surface and the loops' model-space curves are moved separately. The parameter curves
      // stay as they are, because they live in the surface's own parameters, which a motion of the
      // surface does not change.
      auto& face = static_cast<CGeometry_BrepFace&>(e);
      face.Transform(m);
      for (CGeometry* loop : face.Loops)
        for (CGeometry* curve : static_cast<CGeometry_BrepLoop*>(loop)->ModelCurves)
          if (!PlaceEntity(*curve, m)) return false;
      return true;
    }
    // ConvertSubfigureInstance removes an entity that is refused here, so a new kind that
    // subfigures should be able to place needs a case in this switch.
    default:
      return false;
  }
}

}  // namespace

bool IgesEntityConverter::ConvertSubfigureInstance(int32_t entry, bool& handled) {
  const IgesDirectoryEntry& e = r_.Directory[static_cast<size_t>(entry)];
  handled = e.EntityType == 408;
  // The depth limit also ends a definition that contains an instance of itself. The limit on the
  // amount is needed besides, since nesting multiplies: ten members per level over five levels are
  // already 100000 placements. In both cases handled stays true, so Convert tries nothing else for
  // the entry.
  if (!handled || instanceDepth_ >= kMaxSubfigureDepth || PlacementsTooLarge()) return false;
  IgesParameters p;
  int32_t pointer = 0, n = 0;
  double t[3] = {0.0, 0.0, 0.0}, scale = 1.0;
  if (!r_.Parameters(entry, p) || !p.Integer(pointer) || !p.Real(t[0]) || !p.Real(t[1]) || !p.Real(t[2])) return false;
  if (p.Left() > 0 && !p.Real(scale)) return false;
  if (scale == 0.0) scale = 1.0;  // a blank scale is the default 1
  const int32_t definition = r_.EntryOfPointer(pointer);
  if (definition < 0 || r_.Directory[static_cast<size_t>(definition)].EntityType != 308) return false;
  IgesParameters d;
  // The count of members is compared with the parameters left, so a wrong count is refused before
  // the loop starts.
  if (!r_.Parameters(definition, d) || !d.Skip(2) || !d.Integer(n) || n < 0 || n > d.Left()) return false;
  // The members' points are scaled and moved, then mapped by the instance's
  // own matrix.
  double place[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, t[0], t[1], t[2], 1};
  double m[16];
  // Without a matrix of its own the instance is placed by scale and translation alone. With one,
  // the product is formed in m and copied back, so that place holds the whole map in either case.
  if (Matrix(entry, m)) {
    Matrix4Multiply(m, place);
    Matrix4Copy(place, m);
  }
  GeometryList& target = *r_.Target;
  const int32_t first = target.Count();
  // The loop below leaves only by break or by its condition, which guarantees that the depth is
  // lowered again after it. A return from inside the loop would leave the count too high for the
  // rest of the conversion.
  ++instanceDepth_;
  for (int32_t k = 0; k < n && !PlacementsTooLarge(); ++k) {
    int32_t memberPointer = 0;
    if (!d.Integer(memberPointer)) break;
    const int32_t member = r_.EntryOfPointer(memberPointer);
    if (member < 0) continue;
    // Counted before the conversion, so members that produce nothing also add to the work done.
    ++visits_;
    // What a nested instance places it has counted itself.
    const bool nested = r_.Directory[static_cast<size_t>(member)].EntityType == 408;
    const int32_t before = target.Count();
    Convert(member);
    // Everything that the member appended is moved, not just one entity, because a nested instance
    // may add many. Those were already placed by the inner instance, so the maps are applied from
    // the innermost to the outermost. After a removal the index stays, as the next entity has
    // moved into its place.
    for (int32_t i = before; i < target.Count();) {
      CGeometry* made = target.At(i);
      if (!PlaceEntity(*made, place)) {
        target.RemoveAt(i);
        continue;
      }
      // Only entities without a source are marked, so one made by a nested instance keeps the
      // entry of its actual member.
      if (made->SourceForm == EntitySourceForm::None) {
        made->SourceForm = EntitySourceForm::IgesEntry;
        // Directory entries take two lines each in an IGES file and are named by the first, odd
        // one: index 0 is "1" and index 3 is "7".
        made->Source = std::to_string(2 * static_cast<int64_t>(member) + 1);
      }
      if (!nested) {
        const bool curve = made->Type == GeometryLine || made->Type == GeometryCircle ||
                           made->Type == GeometryEllipse || made->Type == GeometryNurbsCurve;
        // A point entity counts by its points, as one copious data entry may hold thousands, but
        // at least as 1. Everything else counts as 1.
        placed_ += made->Type == GeometryPoint ? std::max(made->Model.PointCount(), 1) : 1;
        if (!curve) ++placedListEntities_;
      }
      ++i;
    }
  }
  --instanceDepth_;
  return target.Count() > first;
}

bool IgesEntityConverter::Matrix(int32_t entry, double matrix[16]) {
  return r_.ReadTransformation(r_.Directory[static_cast<size_t>(entry)].TransformationPointer, matrix);
}

bool IgesEntityConverter::Convert(int32_t entry) {
  bool handled = false;
  // The routines are tried in turn, and handled tells a type that is not theirs from one that is
  // theirs but could not be converted: in the second case the search ends and the failure is
  // returned.
  bool ok = ConvertPointEntity(entry, handled);
  if (handled) return ok;
  const int32_t type = r_.Directory[static_cast<size_t>(entry)].EntityType;
  if (type == 100 || type == 110 || type == 104 || type == 126) {
    // The layer is set here and not in ConvertCurveEntity, which also makes the rails and trim
    // edges of surfaces.
    CGeometry* curve = ConvertCurveEntity(entry, *r_.Target);
    if (curve) curve->LayerNumber = r_.GetLayerNumber(r_.Directory[static_cast<size_t>(entry)].Level);
    return curve != nullptr;
  }
  // A trimmed or bounded surface reached as a member of a subfigure is the
  // face of the surface it trims.
  if (type == 143 || type == 144) {
    const int32_t base = r_.BaseSurfaceOf(entry);
    return base >= 0 && ConvertSurfaceEntity(base, handled) && handled;
  }
  ok = ConvertSurfaceEntity(entry, handled);
  if (handled) return ok;
  ok = ConvertShell(entry, handled);
  if (handled) return ok;
  ok = ConvertSubfigureInstance(entry, handled);
  if (handled) return ok;
  // This has to come after ConvertSurfaceEntity, which takes the type 108 planes that have trim
  // loops; only those without loops get this far.
  return ConvertBoundedPlane(entry, handled);
}

bool IgesEntityConverter::ReadCopiousData(int32_t entry, std::vector<double>& points) {
  points.clear();
  const IgesDirectoryEntry& e = r_.Directory[static_cast<size_t>(entry)];
  if (e.EntityType != 106 || (e.FormNumber != 1 && e.FormNumber != 2)) return false;
  IgesParameters p;
  int32_t ip = 0, n = 0;
  if (!r_.Parameters(entry, p) || !p.Integer(ip) || !p.Integer(n)) return false;
  // With ip = 1 the file gives one common z and then pairs; with ip = 2 it gives triples. Other
  // layouts are refused.
  if (ip != 1 && ip != 2) return false;
  double zt = 0.0;
  if (ip == 1 && !p.Real(zt)) return false;
  const int per = ip == 2 ? 3 : 2;
  // Checked in 64 bits and before the resize, so a wrong count can neither overflow nor lead to a
  // huge allocation. For ip = 1 and n = 3 six values must be left.
  if (n < 0 || static_cast<int64_t>(n) * per > p.Left()) return false;
  points.resize(static_cast<size_t>(n) * 3);
  for (int32_t i = 0; i < n; ++i) {
    double* q = &points[static_cast<size_t>(i) * 3];
    // A failure here leaves the list partly filled; the callers drop it when the result is false.
    if (!p.Real(q[0]) || !p.Real(q[1])) return false;
    q[2] = zt;
    if (ip == 2 && !p.Real(q[2])) return false;
  }
  double m[16];
  if (Matrix(entry, m))
    for (int32_t i = 0; i < n; ++i) MapPoint(m, &points[static_cast<size_t>(i) * 3]);
  return true;
}

bool IgesEntityConverter::ConvertPointEntity(int32_t entry, bool& handled) {
  const IgesDirectoryEntry& e = r_.Directory[static_cast<size_t>(entry)];
  // Every form of type 106 is claimed here, so the forms that ReadCopiousData refuses end as
  // failures and are not tried as something else.
  handled = e.EntityType == 106 || e.EntityType == 116;
  if (!handled) return false;
  std::vector<double> points;
  if (e.EntityType == 106) {
    if (!ReadCopiousData(entry, points) || points.empty()) return false;
  } else {
    IgesParameters p;
    double q[3];
    if (!r_.Parameters(entry, p) || !p.Real(q[0]) || !p.Real(q[1]) || !p.Real(q[2])) return false;
    double m[16];
    if (Matrix(entry, m)) MapPoint(m, q);
    points.assign(q, q + 3);
  }
  // All points of one entry go into a single point entity, which is added only once the numbers
  // have been read.
  CGeometry* point = r_.Target->AddNew(GeometryPoint);
  if (!point) return false;
  point->LayerNumber = r_.GetLayerNumber(e.Level);
  const int32_t n = static_cast<int32_t>(points.size() / 3);
  if (point->Model.Points.Allocate(n))
    for (int32_t i = 0; i < n; ++i)
      point->Model.SetPoint(i, points[static_cast<size_t>(i) * 3], points[static_cast<size_t>(i) * 3 + 1],
                            points[static_cast<size_t>(i) * 3 + 2]);
  return true;
}

bool IgesEntityConverter::ReadNurbsCurve(int32_t entry, CGeometry& entity) {
  auto& curve = static_cast<CGeometry_NurbsCurve&>(entity);
  IgesParameters p;
  int32_t k = 0, m = 0;
  // k is the highest control point index and m the degree. Four flags are skipped: the curve is
  // always built as a rational one, whatever they say.
  if (!r_.Parameters(entry, p) || !p.Integer(k) || !p.Integer(m) || !p.Skip(4)) return false;
  if (m < 1 || m > kNurbsMaxDegree || k < m) return false;
  const int64_t n = static_cast<int64_t>(k) + 1;
  const int64_t knots = static_cast<int64_t>(k) + m + 2;
  // Knots, then a weight and three coordinates per control point, then the two limits. For k = 3
  // and m = 3 that is 8 + 16 + 2 = 26 numbers. The check comes before the vectors are sized from
  // these counts.
  if (knots + 4 * n + 2 > p.Left()) return false;
  std::vector<double> sequence(static_cast<size_t>(knots));
  for (double& t : sequence)
    if (!p.Real(t)) return false;
  std::vector<double> weights(static_cast<size_t>(n));
  // Weights must be positive, and the negated test refuses NaN too. Later steps divide by them.
  for (double& w : weights)
    if (!p.Real(w) || !(w > 0.0)) return false;
  if (!curve.Init(true, m, static_cast<int32_t>(n))) return false;
  for (int32_t i = 0; i < n; ++i) {
    double q[3];
    if (!p.Real(q[0]) || !p.Real(q[1]) || !p.Real(q[2])) return false;
    const double w = weights[static_cast<size_t>(i)];
    // The file gives plain coordinates, while the curve stores them multiplied by the weight.
    const double weighted[3] = {w * q[0], w * q[1], w * q[2]};
    curve.SetControlPoint(i, weighted);
    curve.SetWeight(w, i);
  }
  double v0 = 0.0, v1 = 0.0;
  if (!p.Real(v0) || !p.Real(v1)) return false;
  // The file has k + m + 2 knots, the curve stores two fewer, without the first and the last.
  const std::vector<double> stored(sequence.begin() + 1, sequence.end() - 1);
  if (!KnotsUsable(stored, m, static_cast<int>(n))) return false;
  const double first = stored.front(), last = stored.back();
  // The stored knots run from V0 to V1; a range that is empty or backwards
  // keeps the knots as written.
  const bool map = v1 > v0 && last > first;
  for (size_t i = 0; i < stored.size(); ++i)
    curve.SetKnot(map ? (stored[i] - first) / (last - first) * (v1 - v0) + v0 : stored[i], static_cast<int>(i));
  if (!curve.IsEvaluable()) return false;
  double mat[16];
  if (Matrix(entry, mat)) curve.Transform(mat);
  return true;
}

CGeometry* IgesEntityConverter::ConvertCurveEntity(int32_t entry, GeometryList& list) {
  // Trim loops and rails pass entries taken from the file, so the range is checked here, before
  // the directory is read.
  if (entry < 0 || static_cast<size_t>(entry) >= r_.Directory.size()) return nullptr;
  const IgesDirectoryEntry& e = r_.Directory[static_cast<size_t>(entry)];
  int32_t kind = 0;
  switch (e.EntityType) {
    case 100: kind = GeometryCircle; break;
    case 110: kind = GeometryLine; break;
    // Of the conic arcs only form 1 is converted; the other forms give no curve.
    case 104: kind = e.FormNumber == 1 ? GeometryEllipse : 0; break;
    case 126: kind = GeometryNurbsCurve; break;
    default: break;
  }
  if (kind == 0) return nullptr;
  CGeometry* g = list.AddNew(kind);
  if (!g) return nullptr;
  bool ok = false;
  IgesParameters p;
  double m[16];
  if (kind == GeometryLine) {
    auto& line = static_cast<CGeometry_Line&>(*g);
    ok = r_.Parameters(entry, p) && p.Real(line.Start[0]) && p.Real(line.Start[1]) && p.Real(line.Start[2]) &&
         p.Real(line.End[0]) && p.Real(line.End[1]) && p.Real(line.End[2]);
    if (ok && Matrix(entry, m)) {
      MapPoint(m, line.Start);
      MapPoint(m, line.End);
    }
  } else if (kind == GeometryCircle) {
    auto& circle = static_cast<CGeometry_Circle&>(*g);
    double zt, x1, y1, x2, y2, x3, y3;
    ok = r_.Parameters(entry, p) && p.Real(zt) && p.Real(x1) && p.Real(y1) && p.Real(x2) && p.Real(y2) &&
         p.Real(x3) && p.Real(y3);
    if (ok) {
      // The frame's x axis points from the centre to the arc's start, so the arc starts at angle 0
      // and only the sweep is left to compute. NormalizeVector returns the length before scaling,
      // which is the radius.
      double x[3] = {x2 - x1, y2 - y1, 0.0};
      circle.Radius = NormalizeVector(x);
      const double y[3] = {-x[1], x[0], 0.0};
      const double o[3] = {x1, y1, zt};
      std::copy(o, o + 3, circle.Frame.Origin);
      std::copy(x, x + 3, circle.Frame.XAxis);
      std::copy(y, y + 3, circle.Frame.YAxis);
      // Arcs run counterclockwise. From a start at 90 degrees to an end at 0 the difference is
      // -90, which becomes 270. Equal directions mean a full circle, not an empty arc.
      double sweep = std::atan2(y3 - y1, x3 - x1) - std::atan2(y2 - y1, x2 - x1);
      if (std::fabs(sweep) < 1e-10) sweep = kTwoPi;
      else if (sweep < 0.0) sweep += kTwoPi;
      circle.StartAngle = 0.0;
      circle.EndAngle = sweep;
      if (Matrix(entry, m)) {
        // A scaling matrix scales the radius too.
        circle.Radius *= DirectionScale(m, circle.Frame.XAxis);
        circle.Frame.Transform(m);
      }
    }
  } else if (kind == GeometryEllipse) {
    auto& ellipse = static_cast<CGeometry_Ellipse&>(*g);
    double a, b, c, d, ee, f, zt, x1, y1, x2, y2;
    ok = r_.Parameters(entry, p) && p.Real(a) && p.Real(b) && p.Real(c) && p.Real(d) && p.Real(ee) && p.Real(f) &&
         p.Real(zt) && p.Real(x1) && p.Real(y1) && p.Real(x2) && p.Real(y2);
    // The radii come from a x² + c y² + f = 0. With a = 1, c = 4 and f = -4 they are 2 and 1. Zero
    // coefficients or wrong signs describe no ellipse and are refused before the square roots.
    ok = ok && a != 0.0 && c != 0.0 && -f / a > 0.0 && -f / c > 0.0;
    if (ok) {
      const double ra = std::sqrt(-f / a), rb = std::sqrt(-f / c);
      ellipse.MajorRadius = ra;
      ellipse.MinorRadius = rb;
      ellipse.Frame = PlacementFrame();
      ellipse.Frame.Origin[2] = zt;
      // Parametric angles of the two points: (a cos t, b sin t).
      const double t1 = std::atan2(y1 / rb, x1 / ra);
      double t2 = std::atan2(y2 / rb, x2 / ra);
      // Start and end in the same direction mean the whole ellipse.
      if (std::fabs(std::atan2(y2, x2) - std::atan2(y1, x1)) < 1e-10) {
        ellipse.StartAngle = 0.0;
        ellipse.EndAngle = kTwoPi;
      } else {
        // The end must lie after the start: from 90 degrees to 0 the arc runs on to 360.
        if (t2 <= t1) t2 += kTwoPi;
        ellipse.StartAngle = t1;
        ellipse.EndAngle = t2;
      }
      if (Matrix(entry, m)) {
        // Both factors are taken before the frame is transformed, and separately for each axis, so
        // unequal scaling along the axes changes the two radii differently.
        const double sx = DirectionScale(m, ellipse.Frame.XAxis), sy = DirectionScale(m, ellipse.Frame.YAxis);
        ellipse.MajorRadius *= sx;
        ellipse.MinorRadius *= sy;
        ellipse.Frame.Transform(m);
      }
    }
  } else {
    ok = ReadNurbsCurve(entry, *g);
  }
  if (!ok) {
    // The curve added above is still the last one, since nothing else was put into this list in
    // the meantime.
    list.RemoveAt(list.Count() - 1);
    return nullptr;
  }
  return g;
}

bool IgesEntityConverter::ReadNurbsSurface(int32_t entry, CGeometry_NurbsSurface& surface) {
  IgesParameters p;
  int32_t k1 = 0, k2 = 0, m1 = 0, m2 = 0;
  if (!r_.Parameters(entry, p) || !p.Integer(k1) || !p.Integer(k2) || !p.Integer(m1) || !p.Integer(m2) ||
      !p.Skip(5))
    return false;
  // The highest index in each direction must reach the degree, otherwise there are too few control
  // points for a single span.
  if (m1 < 1 || m2 < 1 || m1 > kNurbsMaxDegree || m2 > kNurbsMaxDegree || k1 < m1 || k2 < m2) return false;
  const int64_t nu = static_cast<int64_t>(k1) + 1, nv = static_cast<int64_t>(k2) + 1;
  const int64_t knotsU = static_cast<int64_t>(k1) + m1 + 2, knotsV = static_cast<int64_t>(k2) + m2 + 2;
  // Knots, then a weight and three coordinates per control point, then the
  // four parameter limits: in unsigned 64-bit, as 4 * nu * nv overflows
  // int64 for counts near 2^31.
  uint64_t cells = 0, needed = 0;
  // A bicubic patch with k1 = k2 = 3 needs 8 + 8 knots, 4 * 16 values and 4 limits, 84 numbers in
  // all. Once this has passed, nu * nv and the knot counts are bounded by the numbers left, so the
  // sizes computed below can't overflow.
  if (__builtin_mul_overflow(static_cast<uint64_t>(nu), static_cast<uint64_t>(nv), &cells) ||
      __builtin_mul_overflow(cells, uint64_t{4}, &cells) ||
      __builtin_add_overflow(cells, static_cast<uint64_t>(knotsU + knotsV + 4), &needed) ||
      needed > static_cast<uint64_t>(std::max<int64_t>(p.Left(), 0)))
    return false;
  std::vector<double> su(static_cast<size_t>(knotsU)), sv(static_cast<size_t>(knotsV));
  for (double& t : su)
    if (!p.Real(t)) return false;
  for (double& t : sv)
    if (!p.Real(t)) return false;
  const std::vector<double> storedU(su.begin() + 1, su.end() - 1), storedV(sv.begin() + 1, sv.end() - 1);
  if (!KnotsUsable(storedU, m1, static_cast<int>(nu)) || !KnotsUsable(storedV, m2, static_cast<int>(nv))) return false;
  std::vector<double> weights(static_cast<size_t>(nu * nv));
  for (double& w : weights)
    if (!p.Real(w) || !(w > 0.0)) return false;
  if (!surface.Init(true, m1, m2, static_cast<int32_t>(nu), static_cast<int32_t>(nv))) return false;
  // The first direction runs fastest in the file, for weights and points alike. With nu = 3 the
  // weight of point (1, 1) is at index 1 * 3 + 1 = 4. Swapping the two loops would assign the
  // coordinates to the wrong points.
  for (int64_t j = 0; j < nv; ++j)
    for (int64_t i = 0; i < nu; ++i) {
      double q[3];
      if (!p.Real(q[0]) || !p.Real(q[1]) || !p.Real(q[2])) return false;
      const double w = weights[static_cast<size_t>(j * nu + i)];
      const double weighted[3] = {w * q[0], w * q[1], w * q[2]};
      surface.SetControlPoint(static_cast<int>(i), static_cast<int>(j), weighted);
      surface.SetWeight(w, static_cast<int>(i), static_cast<int>(j));
    }
  if (!p.Skip(4)) return false;
  // The knots are kept exactly as written. AddTrimLoops depends on this: the parameter curves in
  // the file refer to these knots.
  for (size_t i = 0; i < storedU.size(); ++i) surface.SetKnotU(storedU[i], static_cast<int>(i));
  for (size_t i = 0; i < storedV.size(); ++i) surface.SetKnotV(storedV[i], static_cast<int>(i));
  return surface.IsEvaluable();
}

bool IgesEntityConverter::ReadRuledSurface(int32_t entry, CGeometry_NurbsSurface& surface) {
  IgesParameters p;
  int32_t a = 0, b = 0, direction = 0;
  if (!r_.Parameters(entry, p) || !p.Integer(a) || !p.Integer(b) || !p.Integer(direction)) return false;
  const int32_t ea = r_.EntryOfPointer(a), eb = r_.EntryOfPointer(b);
  if (ea < 0 || eb < 0) return false;
  // The rails live in a local list and end with it; the surface is built from them before the
  // method returns.
  GeometryList rails;
  CGeometry* first = ConvertCurveEntity(ea, rails);
  CGeometry* second = ConvertCurveEntity(eb, rails);
  if (!first || !second) return false;
  CGeometry_NurbsCurve other;
  if (!other.CreateFromCurve(*second)) return false;
  // A direction flag of 1 joins the start of the first rail to the end of the second. The second
  // rail is turned around for that, which is why it is made a NURBS curve first.
  if (direction == 1) other.Reverse();
  return surface.MakeRuled(*first, other);
}

bool IgesEntityConverter::ReadTabulatedCylinder(int32_t entry, CGeometry_NurbsSurface& surface) {
  IgesParameters p;
  int32_t d = 0;
  double l[3];
  if (!r_.Parameters(entry, p) || !p.Integer(d) || !p.Real(l[0]) || !p.Real(l[1]) || !p.Real(l[2])) return false;
  const int32_t ed = r_.EntryOfPointer(d);
  if (ed < 0) return false;
  GeometryList rails;
  CGeometry* directrix = ConvertCurveEntity(ed, rails);
  if (!directrix) return false;
  CGeometry_NurbsCurve moved;
  if (!moved.CreateFromCurve(*directrix)) return false;
  // The file gives the end point of the line that sweeps the directrix, not a vector. The
  // translation is that point minus the directrix's start: a start at (1, 0, 0) and an end at (1,
  // 0, 5) move the copy by (0, 0, 5).
  double s[3];
  moved.PointAt(moved.Knots.empty() ? 0.0 : moved.Knots.front(), s);
  double t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, l[0] - s[0], l[1] - s[1], l[2] - s[2], 1};
  moved.Transform(t);
  return surface.MakeRuled(*directrix, moved);
}

bool IgesEntityConverter::ReadRevolution(int32_t entry, CGeometry_NurbsSurface& surface) {
  IgesParameters p;
  int32_t axisPointer = 0, curvePointer = 0;
  double start = 0.0, end = 0.0;
  if (!r_.Parameters(entry, p) || !p.Integer(axisPointer) || !p.Integer(curvePointer) || !p.Real(start) ||
      !p.Real(end))
    return false;
  const int32_t axisEntry = r_.EntryOfPointer(axisPointer), curveEntry = r_.EntryOfPointer(curvePointer);
  // The axis must be a line entity, because its converted curve is cast to one below.
  if (axisEntry < 0 || curveEntry < 0 || r_.Directory[static_cast<size_t>(axisEntry)].EntityType != 110) return false;
  // The small allowance lets a full turn through that was rounded up slightly in the file.
  if (!(end > start) || end - start > kTwoPi + 1e-9) return false;
  GeometryList parts;
  CGeometry* axisLine = ConvertCurveEntity(axisEntry, parts);
  CGeometry* generatrix = ConvertCurveEntity(curveEntry, parts);
  if (!axisLine || !generatrix) return false;
  const auto& axis = static_cast<const CGeometry_Line&>(*axisLine);
  double dir[3] = {axis.End[0] - axis.Start[0], axis.End[1] - axis.Start[1], axis.End[2] - axis.Start[2]};
  if (NormalizeVector(dir) == 0.0) return false;
  CGeometry_NurbsCurve curve;
  // Making the curve rational ensures four values per control point, which the indexing by i * 4
  // below relies on.
  if (!curve.CreateFromCurve(*generatrix) || !curve.MakeRational()) return false;
  // The circular arc of each control point about the axis, all with the
  // same knots and weights: the generatrix runs in u, the turn in v.
  NurbsCurveData arc;
  const double zero[3] = {0.0, 0.0, 0.0}, ux[3] = {1.0, 0.0, 0.0}, uy[3] = {0.0, 1.0, 0.0};
  if (!arc.SetArc(zero, ux, uy, 1.0, start, end)) return false;
  const int nu = curve.ControlPointCount, nv = arc.ControlPointCount;
  if (!surface.Init(true, curve.Degree, arc.Degree, nu, nv)) return false;
  // A fixed perpendicular of the axis, so that every arc starts at angle 0 in
  // the same half plane.
  double ref[3] = {0.0, 0.0, 0.0};
  {
    // The coordinate axis least aligned with the direction is chosen, so that something is left
    // after its part along the axis is taken away. For dir = (0, 0, 1) this picks index 1, ref
    // becomes (0, 1, 0) and refY, the cross product of dir and ref, (-1, 0, 0).
    const int minor = std::fabs(dir[0]) < std::fabs(dir[1]) ? (std::fabs(dir[0]) < std::fabs(dir[2]) ? 0 : 2)
                                                            : (std::fabs(dir[1]) < std::fabs(dir[2]) ? 1 : 2);
    ref[minor] = 1.0;
    const double dot = ref[0] * dir[0] + ref[1] * dir[1] + ref[2] * dir[2];
    for (int k = 0; k < 3; ++k) ref[k] -= dot * dir[k];
    NormalizeVector(ref);
  }
  const double refY[3] = {dir[1] * ref[2] - dir[2] * ref[1], dir[2] * ref[0] - dir[0] * ref[2],
                          dir[0] * ref[1] - dir[1] * ref[0]};
  for (int i = 0; i < nu; ++i) {
    const double* cv = &curve.ControlValues[static_cast<size_t>(i) * 4];
    const double w = cv[3];
    const double q[3] = {cv[0] / w, cv[1] / w, cv[2] / w};
    // Foot on the axis and the point in the axis frame (radial a, b; height h).
    double rel[3] = {q[0] - axis.Start[0], q[1] - axis.Start[1], q[2] - axis.Start[2]};
    // h is the height along the axis, a and b are the distances along ref and refY. A generatrix
    // that does not lie in the half plane of ref simply has a b other than 0.
    const double h = rel[0] * dir[0] + rel[1] * dir[1] + rel[2] * dir[2];
    const double a = rel[0] * ref[0] + rel[1] * ref[1] + rel[2] * ref[2];
    const double b = rel[0] * refY[0] + rel[1] * refY[1] + rel[2] * refY[2];
    for (int j = 0; j < nv; ++j) {
      const double* ac = &arc.ControlValues[static_cast<size_t>(j) * 4];
      const double aw = ac[3];
      // The arc's control point (x, y) / w turns (a, b): cos/sin scaled.
      const double cx = ac[0] / aw, cy = ac[1] / aw;
      // This is the product of two complex numbers: (a, b) is turned and stretched by the arc's
      // control point. With a = 2, b = 0 and the corner (1, 1) of a quarter arc the result is (2,
      // 2), the corner of a quarter arc of radius 2.
      const double ra = a * cx - b * cy, rb = a * cy + b * cx;
      double point[3];
      for (int k = 0; k < 3; ++k) {
        const double foot = axis.Start[k] + h * dir[k];
        point[k] = foot + ra * ref[k] + rb * refY[k];
      }
      // The weight of a surface point is the product of the generatrix's and the arc's weights,
      // which makes each row an exact circular arc.
      const double weight = w * aw;
      const double weighted[3] = {weight * point[0], weight * point[1], weight * point[2]};
      surface.SetControlPoint(i, j, weighted);
      surface.SetWeight(weight, i, j);
    }
  }
  // Both directions store degree + count - 1 knots, without the outer two.
  const int knotsU = curve.Degree + nu - 1, knotsV = arc.Degree + nv - 1;
  for (int k = 0; k < knotsU; ++k) surface.SetKnotU(curve.Knots[static_cast<size_t>(k)], k);
  for (int k = 0; k < knotsV; ++k) surface.SetKnotV(arc.Knots[static_cast<size_t>(k)], k);
  return surface.IsEvaluable();
}

bool IgesEntityConverter::ReadSurface(int32_t entry, CGeometry_NurbsSurface& surface) {
  bool ok = false;
  switch (r_.Directory[static_cast<size_t>(entry)].EntityType) {
    case 118: ok = ReadRuledSurface(entry, surface); break;
    case 120: ok = ReadRevolution(entry, surface); break;
    case 122: ok = ReadTabulatedCylinder(entry, surface); break;
    case 128: ok = ReadNurbsSurface(entry, surface); break;
    default: break;
  }
  if (!ok) return false;
  // The surface's own matrix comes last. The curves it was built from have already been moved by
  // their own matrices in ConvertCurveEntity.
  double m[16];
  if (Matrix(entry, m)) surface.Transform(m);
  return true;
}

bool IgesEntityConverter::ReadPlaneFrame(int32_t entry, PlacementFrame& frame) {
  IgesParameters p;
  double a, b, c, d;
  if (!r_.Parameters(entry, p) || !p.Real(a) || !p.Real(b) || !p.Real(c) || !p.Real(d)) return false;
  if (!FrameOfPlane(a, b, c, d, frame)) return false;
  // The frame is moved into model space here, since AddTrimLoops measures model curves in it that
  // have already been transformed.
  double m[16];
  if (Matrix(entry, m)) frame.Transform(m);
  return true;
}

bool IgesEntityConverter::AddTrimLoops(int32_t entry, CGeometry_BrepFace& face, const PlacementFrame* plane) {
  // Works in two passes over the loops. The first converts and samples the model curves; a plane
  // then gets its patch, whose size depends on those samples; the second makes the parameter
  // curves and hands the loops to the face. Without a plane the face must already carry its
  // surface. On failure the caller removes the face.
  const IgesDirectoryEntry& e = r_.Directory[static_cast<size_t>(entry)];
  // Only type 128 keeps the file's own knots. The other surfaces get their parameters from the
  // construction in this code, so parameter curves written in the file are not used for them and
  // the model curves are projected instead.
  const bool fileCurves = e.EntityType == 128;
  // Indexed like e.Loops, then by curve; each innermost list holds x, y, z in turn. A loop that
  // uses the file's parameter curves leaves its entry empty.
  std::vector<std::vector<std::vector<double>>> polylines(e.Loops.size());
  // The loops are made aside: giving the face its surface empties its loops.
  std::vector<std::unique_ptr<CGeometry_BrepLoop>> loops;
  for (size_t l = 0; l < e.Loops.size(); ++l) {
    const IgesTrimLoop& source = e.Loops[l];
    loops.push_back(std::make_unique<CGeometry_BrepLoop>());
    CGeometry_BrepLoop* loop = loops.back().get();
    loop->LoopKind = source.Outer ? CGeometry_BrepLoop::Outer : CGeometry_BrepLoop::Inner;
    // Model curves are sampled where they give the parameter-space curves
    // or the extent of a plane.
    const bool sample = plane || !(fileCurves && source.ParameterComplete && !source.ParameterCurves.empty());
    for (size_t k = 0; k < source.ModelCurves.size(); ++k) {
      CGeometry* curve = ConvertCurveEntity(source.ModelCurves[k], loop->ModelCurves);
      if (!curve) return false;
      if (source.ModelReversed[k] && !ReverseLastCurve(loop->ModelCurves)) return false;
      if (!sample) continue;
      std::vector<double> points;
      // The tolerance follows the size of the curve: a circle of radius 50 has extent 100 and is
      // sampled to 0.02. The curve is fetched from the list again because ReverseLastCurve may
      // have replaced the one returned above.
      const double tolerance = std::max(kSampleTolerance * CurveExtent(*loop->ModelCurves.Last()), 1e-9);
      if (!SampleModelCurve(*loop->ModelCurves.Last(), tolerance, kLineSegments, points)) return false;
      polylines[l].push_back(std::move(points));
    }
  }
  double toPlane[16] = {0};
  if (plane) {
    // The patch spans the loops' model curves in the plane, with a margin.
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const auto& loop : polylines)
      for (const auto& curve : loop)
        for (size_t k = 0; k + 2 < curve.size(); k += 3) {
          const double rel[3] = {curve[k] - plane->Origin[0], curve[k + 1] - plane->Origin[1],
                                 curve[k + 2] - plane->Origin[2]};
          const double u = rel[0] * plane->XAxis[0] + rel[1] * plane->XAxis[1] + rel[2] * plane->XAxis[2];
          const double v = rel[0] * plane->YAxis[0] + rel[1] * plane->YAxis[1] + rel[2] * plane->YAxis[2];
          lo[0] = std::min(lo[0], u);
          hi[0] = std::max(hi[0], u);
          lo[1] = std::min(lo[1], v);
          hi[1] = std::max(hi[1], v);
        }
    // Loops without samples leave the bounds at their start values, so this also refuses a plane
    // for which nothing was sampled, not only one whose curves have no width or height.
    if (!(hi[0] > lo[0]) || !(hi[1] > lo[1])) return false;
    // Uneven margins keep the patch's middle lines off the middle of
    // symmetric loops.
    const double du = hi[0] - lo[0], dv = hi[1] - lo[1];
    // For an extent from 0 to 100 the patch runs from -1.17 to 102.93 in u, with its middle at
    // 50.88 and not at 50.
    const double us = lo[0] - 0.0117 * du, ue = hi[0] + 0.0293 * du;
    const double vs = lo[1] - 0.0123 * dv, ve = hi[1] + 0.0271 * dv;
    if (!face.MakePlanarPatch(vs, ve, *plane, us, ue)) return false;
    // Model space to the patch's unit parameter square.
    const double* x = plane->XAxis;
    const double* y = plane->YAxis;
    const double* o = plane->Origin;
    // Filled by columns: row 0 gives u and row 1 gives v, each divided by the patch's size. Row 2
    // stays zero, so the third coordinate of the mapped curves is 0. The translation subtracts the
    // origin's part and the lower limit, so that us maps to 0 and ue to 1.
    for (int c = 0; c < 3; ++c) {
      toPlane[4 * c] = x[c] / (ue - us);
      toPlane[4 * c + 1] = y[c] / (ve - vs);
    }
    toPlane[12] = -((x[0] * o[0] + x[1] * o[1] + x[2] * o[2]) + us) / (ue - us);
    toPlane[13] = -((y[0] * o[0] + y[1] * o[1] + y[2] * o[2]) + vs) / (ve - vs);
    toPlane[15] = 1.0;
  }
  std::unique_ptr<SurfaceInverter> inverter;  // made when a loop needs it
  for (size_t l = 0; l < e.Loops.size(); ++l) {
    const IgesTrimLoop& source = e.Loops[l];
    CGeometry_BrepLoop* loop = loops[l].get();
    // This condition must stay the counterpart of the one for sampling in the first pass. A loop
    // that is not sampled there but gets past this point has no polylines to project.
    if (fileCurves && source.ParameterComplete && !source.ParameterCurves.empty()) {
      for (size_t k = 0; k < source.ParameterCurves.size(); ++k) {
        if (!ConvertCurveEntity(source.ParameterCurves[k], loop->ParameterCurves)) return false;
        if (source.ParameterReversed[k] && !ReverseLastCurve(loop->ParameterCurves)) return false;
      }
      if (!face.Loops.Add(std::move(loops[l]))) return false;
      continue;
    }
    if (plane) {
      // In a plane the curves map exactly.
      for (CGeometry* model : loop->ModelCurves) {
        auto* c = static_cast<CGeometry_NurbsCurve*>(loop->ParameterCurves.AddNew(GeometryNurbsCurve));
        if (!c || !NurbsOfCurve(*model, *c)) return false;
        c->Transform(toPlane);
      }
      if (!face.Loops.Add(std::move(loops[l]))) return false;
      continue;
    }
    if (polylines[l].empty()) return false;
    std::vector<std::vector<double>> uv;
    // The inverter works on the surface the face carries by now, and the loops share one. Loops
    // handled above never need it.
    if (!inverter) inverter = std::make_unique<SurfaceInverter>(face);
    if (!ProjectLoopOntoSurface(*inverter, polylines[l], uv)) return false;
    // A loop along the surface's own edges trims nothing.
    if (LoopFollowsDomainEdge(*inverter, uv)) continue;
    for (std::vector<double>& curve : uv) {
      // The tolerance follows the surface's parameter range: for a unit square it is 2e-9, so only
      // points that are straight to within rounding go.
      DropStraightPoints(curve, 1e-9 * ((inverter->U1 - inverter->U0) + (inverter->V1 - inverter->V0)));
      const int32_t n = static_cast<int32_t>(curve.size() / 2);
      // A curve that shrank to a single point has no piece to add.
      if (n < 2) continue;
      // A polyline of straight pieces, so that every projected point is kept.
      auto* c = static_cast<CGeometry_PolyLine*>(loop->ParameterCurves.AddNew(GeometryPolyLine));
      if (!c) return false;
      for (int32_t i = 0; i + 1 < n; ++i) {
        auto* piece = static_cast<CGeometry_Line*>(c->Segments.AddNew(GeometryLine));
        if (!piece) return false;
        piece->Start[0] = curve[static_cast<size_t>(i) * 2];
        piece->Start[1] = curve[static_cast<size_t>(i) * 2 + 1];
        piece->End[0] = curve[static_cast<size_t>(i + 1) * 2];
        piece->End[1] = curve[static_cast<size_t>(i + 1) * 2 + 1];
      }
    }
    if (!face.Loops.Add(std::move(loops[l]))) return false;
  }
  return true;
}

bool IgesEntityConverter::ConvertSurfaceEntity(int32_t entry, bool& handled) {
  const IgesDirectoryEntry& e = r_.Directory[static_cast<size_t>(entry)];
  // A plane without loops is left to ConvertBoundedPlane, so handled stays false for it here.
  const bool plane = e.EntityType == 108 && !e.Loops.empty();
  handled = plane || e.EntityType == 118 || e.EntityType == 120 || e.EntityType == 122 || e.EntityType == 128;
  if (!handled) return false;
  const bool trimmed = !e.Loops.empty();
  CGeometry* g = r_.Target->AddNew(trimmed ? GeometryBrepFace : GeometryNurbsSurface);
  if (!g) return false;
  bool ok = false;
  if (plane) {
    PlacementFrame frame;
    ok = ReadPlaneFrame(entry, frame) && AddTrimLoops(entry, static_cast<CGeometry_BrepFace&>(*g), &frame);
  } else {
    ok = ReadSurface(entry, static_cast<CGeometry_NurbsSurface&>(*g));
    // The order matters: the surface has to be complete before the loops are projected onto it.
    if (ok && trimmed) ok = AddTrimLoops(entry, static_cast<CGeometry_BrepFace&>(*g), nullptr);
  }
  if (!ok) {
    // The helper curves went into other lists, so the last entity of the target is still the one
    // added above.
    r_.Target->RemoveAt(r_.Target->Count() - 1);
    return false;
  }
  g->LayerNumber = r_.GetLayerNumber(e.Level);
  return true;
}

bool IgesEntityConverter::ConvertShell(int32_t entry, bool& handled) {
  const IgesDirectoryEntry& e = r_.Directory[static_cast<size_t>(entry)];
  handled = e.EntityType == 514;
  if (!handled) return false;
  CGeometry* g = r_.Target->AddNew(GeometryBrep);
  if (!g) return false;
  g->LayerNumber = r_.GetLayerNumber(e.Level);
  return true;
}

bool IgesEntityConverter::ConvertBoundedPlane(int32_t entry, bool& handled) {
  const IgesDirectoryEntry& e = r_.Directory[static_cast<size_t>(entry)];
  handled = e.EntityType == 108 && e.FormNumber == 1;
  if (!handled) return false;
  CGeometry* g = r_.Target->AddNew(GeometryBrepFace);
  if (!g) return false;
  auto& face = static_cast<CGeometry_BrepFace&>(*g);
  // Used by the exits below once the face has been added, so that a boundary that can't be read
  // leaves no half-filled face behind.
  auto fail = [&]() {
    r_.Target->RemoveAt(r_.Target->Count() - 1);
    return false;
  };
  IgesParameters p;
  double a, b, c, d;
  int32_t boundaryPointer = 0;
  if (!r_.Parameters(entry, p) || !p.Real(a) || !p.Real(b) || !p.Real(c) || !p.Real(d) ||
      !p.Integer(boundaryPointer))
    return fail();
  const int32_t boundary = r_.EntryOfPointer(boundaryPointer);
  // The type is tested here, the form in ReadCopiousData, which accepts only forms 1 and 2.
  if (boundary < 0 || r_.Directory[static_cast<size_t>(boundary)].EntityType != 106) return fail();
  std::vector<double> points;
  if (!ReadCopiousData(boundary, points) || points.empty()) return fail();
  PlacementFrame frame;
  if (!FrameOfPlane(a, b, c, d, frame)) return fail();
  const double* x = frame.XAxis;
  const double* y = frame.YAxis;
  double normal[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
  const bool project = NormalizeVector(normal) != 0.0;
  const size_t n = points.size() / 3;
  std::vector<double> uv(n * 2);
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (size_t i = 0; i < n; ++i) {
    double rel[3] = {points[i * 3] - frame.Origin[0], points[i * 3 + 1] - frame.Origin[1],
                     points[i * 3 + 2] - frame.Origin[2]};
    if (project) {
      const double h = rel[0] * normal[0] + rel[1] * normal[1] + rel[2] * normal[2];
      for (int k = 0; k < 3; ++k) rel[k] -= h * normal[k];
    }
    const double u = rel[0] * x[0] + rel[1] * x[1] + rel[2] * x[2];
    const double v = rel[0] * y[0] + rel[1] * y[1] + rel[2] * y[2];
    uv[i * 2] = u;
    uv[i * 2 + 1] = v;
    lo[0] = std::min(lo[0], u);
    hi[0] = std::max(hi[0], u);
    lo[1] = std::min(lo[1], v);
    hi[1] = std::max(hi[1], v);
  }
  // A boundary with no extent in the plane bounds no face.
  if (!(hi[0] > lo[0]) || !(hi[1] > lo[1])) return fail();
  // MakePlanarPatch takes the v range before the frame and the u range after it. The patch spans
  // exactly the boundary's extent, without the margins that AddTrimLoops uses.
  if (!face.MakePlanarPatch(lo[1], hi[1], frame, lo[0], hi[0])) return fail();
  auto* loop = static_cast<CGeometry_BrepLoop*>(face.Loops.AddNew(GeometryBrepLoop));
  if (!loop) return fail();
  loop->LoopKind = CGeometry_BrepLoop::Outer;
  // n points give n - 1 pieces. Each is stored twice, in model space with the points as read and
  // in the patch's parameters, and both lists keep the same order.
  for (size_t i = 0; i + 1 < n; ++i) {
    auto* model = static_cast<CGeometry_Line*>(loop->ModelCurves.AddNew(GeometryLine));
    auto* param = static_cast<CGeometry_Line*>(loop->ParameterCurves.AddNew(GeometryLine));
    if (!model || !param) return fail();
    for (int k = 0; k < 3; ++k) {
      model->Start[k] = points[i * 3 + k];
      model->End[k] = points[(i + 1) * 3 + k];
    }
    // The patch's parameters run from 0 to 1: with u from 10 to 30, a point at u = 15 gets 0.25.
    // The test for extent above keeps the divisors from being zero.
    param->Start[0] = (uv[i * 2] - lo[0]) / (hi[0] - lo[0]);
    param->Start[1] = (uv[i * 2 + 1] - lo[1]) / (hi[1] - lo[1]);
    param->End[0] = (uv[(i + 1) * 2] - lo[0]) / (hi[0] - lo[0]);
    param->End[1] = (uv[(i + 1) * 2 + 1] - lo[1]) / (hi[1] - lo[1]);
  }
  double m[16];
  if (Matrix(entry, m)) face.Transform(m);
  face.LayerNumber = r_.GetLayerNumber(e.Level);
  return true;
}
