// The JWW document into flat CAD entities: the drawing's records at their
// layer groups' scales, and each insert's block contents placed by it.
// Dimensions become dimension entities of their line, extension lines and
// text; solids are the faces of one mesh after everything else.
#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>
#include <utility>

#include "CadCommon.h"
#include "JwwReader.h"
#include "platform/TextEncoding.h"

namespace {

// A plane affine map: x' = m0 x + m2 y + m4, y' = m1 x + m3 y + m5.
struct Affine2 {
  double m[6] = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};

  static Affine2 Scale(double s) {
    Affine2 a;
    a.m[0] = a.m[3] = s;
    return a;
  }
  // Translation to (x, y) after a rotation by angle after scaling by (sx, sy).
  static Affine2 Placement(double x, double y, double angle, double sx, double sy) {
    const double c = std::cos(angle), s = std::sin(angle);
    Affine2 a;
    a.m[0] = c * sx;
    a.m[1] = s * sx;
    a.m[2] = -s * sy;
    a.m[3] = c * sy;
    a.m[4] = x;
    a.m[5] = y;
    return a;
  }
  // This map after `inner`.
  Affine2 After(const Affine2& inner) const {
    Affine2 r;
    const double* b = inner.m;
    r.m[0] = m[0] * b[0] + m[2] * b[1];
    r.m[1] = m[1] * b[0] + m[3] * b[1];
    r.m[2] = m[0] * b[2] + m[2] * b[3];
    r.m[3] = m[1] * b[2] + m[3] * b[3];
    r.m[4] = m[0] * b[4] + m[2] * b[5] + m[4];
    r.m[5] = m[1] * b[4] + m[3] * b[5] + m[5];
    return r;
  }
  void Point(double x, double y, double out[3]) const {
    out[0] = m[0] * x + m[2] * y + m[4];
    out[1] = m[1] * x + m[3] * y + m[5];
    out[2] = 0.0;
  }
  void Vector(double x, double y, double out[3]) const {
    out[0] = m[0] * x + m[2] * y;
    out[1] = m[1] * x + m[3] * y;
    out[2] = 0.0;
  }
};

double Length2(const double v[3]) { return std::hypot(v[0], v[1]); }

// Sets a frame's axes to the unit vectors of x and y; the default axes stay
// for a vanishing x.
void SetAxes(PlacementFrame& frame, const double x[3], const double y[3]) {
  const double lx = Length2(x), ly = Length2(y);
  if (!(lx > 0.0) || !std::isfinite(lx)) return;
  for (int i = 0; i < 3; ++i) frame.XAxis[i] = x[i] / lx;
  if (ly > 0.0 && std::isfinite(ly)) {
    for (int i = 0; i < 3; ++i) frame.YAxis[i] = y[i] / ly;
  } else {
    frame.YAxis[0] = -frame.XAxis[1];
    frame.YAxis[1] = frame.XAxis[0];
    frame.YAxis[2] = 0.0;
  }
}

class DrawingConverter {
 public:
  DrawingConverter(const JwwDocument& document, GeometryList& target) : doc_(document), target_(target) {
    for (size_t i = 0; i < document.BlockDefs.size(); ++i) blockByNumber_.emplace(document.BlockDefs[i].Number, i);
    onStack_.assign(document.BlockDefs.size(), 0);
  }

  // A record set: at the layer groups' scales when placement is null, else
  // every record by the placement of the insert that reached it.
  bool Records(const JwwRecordSet& records, const Affine2* placement, int depth);
  bool Text(const JwwText& text, const Affine2& map) { return Text(text, map, target_); }
  // Appends the mesh of the solids met so far, when there are any.
  bool FinishSolids();

  FailureCode Error = FailureCode::None;
  uint64_t ErrorValue = 0;

 private:
  bool Fail(FailureCode code, uint64_t value = 0) {
    Error = code;
    ErrorValue = value;
    return false;
  }
  Affine2 MapOf(const JwwEntityHeader& header, const Affine2* placement) const {
    return placement ? *placement : Affine2::Scale(JwwReader::GetLayerGroup(doc_, header.LayerGroup).Scale);
  }
  bool Line(const JwwLine& line, const Affine2& map, GeometryList& into, GeometryType type = GeometryLine);
  bool Text(const JwwText& text, const Affine2& map, GeometryList& into);
  bool Arc(const JwwArc& arc, const Affine2& map);
  bool Point(const JwwPoint& point, const Affine2& map);
  bool Dimension(const JwwDimension& dimension, const Affine2& map);
  void Solid(const JwwSolid& solid, const Affine2& map);
  bool Insert(const JwwBlockInsert& insert, const Affine2* placement, int depth);

  const JwwDocument& doc_;
  GeometryList& target_;
  std::unordered_map<uint32_t, size_t> blockByNumber_;  // the first definition of each number
  std::vector<char> onStack_;
  int64_t placed_ = 0;
  std::vector<double> solidPoints_;  // x, y, z of the solids' corners
  std::vector<ElementRecord> solidFaces_;
};

bool DrawingConverter::Line(const JwwLine& line, const Affine2& map, GeometryList& into, GeometryType type) {
  auto* e = static_cast<CGeometry_Line*>(into.AddNew(type));
  if (!e) return Fail(FailureCode::OutOfMemory);
  map.Point(line.StartX, line.StartY, e->Start);
  map.Point(line.EndX, line.EndY, e->End);
  return true;
}

// The arc is centre + A (cos t, sin t) with A = map . rotation(tilt) .
// diag(r, f r): a circle when A keeps angles and f is 1, else an ellipse
// whose axes come from the singular values of A.
bool DrawingConverter::Arc(const JwwArc& arc, const Affine2& map) {
  // Angles of any size: the start within one turn (reduced exactly by the
  // sine and cosine), at most one turn swept.
  double start = std::atan2(std::sin(arc.StartAngle), std::cos(arc.StartAngle));
  double end = start + std::clamp(arc.SweepAngle, -2.0 * kPi, 2.0 * kPi);
  if (end < start) std::swap(start, end);
  const double ct = std::cos(arc.TiltAngle), st = std::sin(arc.TiltAngle);
  const double r = arc.Radius, fr = arc.Flattening * arc.Radius;
  double cx[3], cy[3], centre[3];
  map.Vector(ct * r, st * r, cx);    // A (1, 0)
  map.Vector(-st * fr, ct * fr, cy);  // A (0, 1)
  map.Point(arc.CenterX, arc.CenterY, centre);
  const double xx = cx[0] * cx[0] + cx[1] * cx[1], yy = cy[0] * cy[0] + cy[1] * cy[1];
  const double xy = cx[0] * cy[0] + cx[1] * cy[1];
  const double tol = 1e-12 * (xx + yy);
  if (arc.Flattening == 1.0 && std::fabs(xx - yy) <= tol && std::fabs(xy) <= tol) {
    auto* e = static_cast<CGeometry_Circle*>(target_.AddNew(GeometryCircle));
    if (!e) return Fail(FailureCode::OutOfMemory);
    for (int i = 0; i < 3; ++i) e->Frame.Origin[i] = centre[i];
    SetAxes(e->Frame, cx, cy);
    e->Radius = std::sqrt(xx);
    e->StartAngle = start;
    e->EndAngle = end;
    return true;
  }
  // A = rotation(phi) diag(q + h, q - h) rotation(gamma).
  const double a = cx[0], b = cy[0], c = cx[1], d = cy[1];
  const double E = (a + d) / 2, F = (a - d) / 2, G = (c + b) / 2, H = (c - b) / 2;
  const double q = std::hypot(E, H), h = std::hypot(F, G);
  const double a1 = std::atan2(G, F), a2 = std::atan2(H, E);
  const double phi = (a2 + a1) / 2, gamma = (a2 - a1) / 2;
  const double minor = q - h;
  auto* e = static_cast<CGeometry_Ellipse*>(target_.AddNew(GeometryEllipse));
  if (!e) return Fail(FailureCode::OutOfMemory);
  for (int i = 0; i < 3; ++i) e->Frame.Origin[i] = centre[i];
  const double sign = minor < 0.0 ? -1.0 : 1.0;  // a mirroring map turns the y axis
  e->Frame.XAxis[0] = std::cos(phi);
  e->Frame.XAxis[1] = std::sin(phi);
  e->Frame.YAxis[0] = -sign * std::sin(phi);
  e->Frame.YAxis[1] = sign * std::cos(phi);
  e->MajorRadius = q + h;
  e->MinorRadius = std::fabs(minor);
  e->StartAngle = start + gamma;
  e->EndAngle = end + gamma;
  return true;
}

bool DrawingConverter::Point(const JwwPoint& point, const Affine2& map) {
  CGeometry* e = target_.AddNew(GeometryPoint);
  if (!e) return Fail(FailureCode::OutOfMemory);
  e->Model.Points.Clear();
  if (!e->Model.Points.Allocate(1)) return Fail(FailureCode::OutOfMemory);
  double p[3];
  map.Point(point.X, point.Y, p);
  e->Model.SetPoint(0, p[0], p[1], p[2]);
  return true;
}

// A text line at the origin of a frame at the text's start, its x axis along
// the text's direction; the height is size y along the mapped up direction.
bool DrawingConverter::Text(const JwwText& text, const Affine2& map, GeometryList& into) {
  auto* e = static_cast<CGeometry_Text*>(into.AddNew(GeometryText));
  if (!e) return Fail(FailureCode::OutOfMemory);
  const double angle = text.Angle / 180.0 * kPi;
  double along[3], up[3];
  map.Vector(std::cos(angle), std::sin(angle), along);
  map.Vector(-std::sin(angle), std::cos(angle), up);
  const double upLength = Length2(up);
  const double width = upLength > 0.0 ? Length2(along) / upLength : 1.0;
  const std::string utf8 = text.TextIsUtf8 ? text.Text : mirvex::DecodeCp932ToUtf8(text.Text);
  if (!e->AddTextLineAtOrigin(text.SizeY * upLength, width, utf8)) return Fail(FailureCode::OutOfMemory);
  SetAxes(e->Frame, along, up);
  map.Point(text.StartX, text.StartY, e->Frame.Origin);
  return true;
}

// The dimension line, the extension lines that have a length and the
// measurement text (when it says something), as the parts of one dimension.
bool DrawingConverter::Dimension(const JwwDimension& dimension, const Affine2& map) {
  auto* e = static_cast<CGeometry_Dimension*>(target_.AddNew(GeometryDimension));
  if (!e) return Fail(FailureCode::OutOfMemory);
  if (!Line(dimension.Line, map, e->Parts, GeometryDimensionLine)) return false;
  for (const JwwLine& l : dimension.AuxLines)
    if ((l.StartX != l.EndX || l.StartY != l.EndY) && !Line(l, map, e->Parts)) return false;
  if (!dimension.Text.Text.empty() && !Text(dimension.Text, map, e->Parts)) return false;
  return true;
}

// A solid's corners run round it: four make a quadrilateral (stored 0, 1,
// 3, 2), three (the last repeated) a triangle. Corners that are not finite
// leave the solid out.
void DrawingConverter::Solid(const JwwSolid& solid, const Affine2& map) {
  double p[4][3];
  for (int k = 0; k < 4; ++k) {
    map.Point(solid.Corners[2 * k], solid.Corners[2 * k + 1], p[k]);
    if (!std::isfinite(p[k][0]) || !std::isfinite(p[k][1])) return;
  }
  const bool triangle = p[3][0] == p[2][0] && p[3][1] == p[2][1];
  const int corners = triangle ? 3 : 4;
  if (solidPoints_.size() / 3 + 4 > static_cast<size_t>(INT32_MAX)) return;
  const int32_t first = static_cast<int32_t>(solidPoints_.size() / 3);
  for (int k = 0; k < corners; ++k) solidPoints_.insert(solidPoints_.end(), p[k], p[k] + 3);
  ElementRecord face;
  face.Type = triangle ? kElementTriangle : kElementQuad;
  face.Node[0] = first;
  face.Node[1] = first + 1;
  face.Node[2] = triangle ? first + 2 : first + 3;
  if (!triangle) face.Node[3] = first + 2;
  solidFaces_.push_back(face);
}

bool DrawingConverter::FinishSolids() {
  if (solidFaces_.empty()) return true;
  CGeometry* mesh = target_.AddNew(GeometryMesh);
  if (!mesh) return Fail(FailureCode::OutOfMemory);
  ModelData& m = mesh->Model;
  if (!m.Points.Allocate(static_cast<int32_t>(solidPoints_.size() / 3))) return Fail(FailureCode::OutOfMemory);
  m.Points.Points.swap(solidPoints_);
  m.Elements.swap(solidFaces_);
  solidPoints_.clear();
  solidFaces_.clear();
  return true;
}

bool DrawingConverter::Insert(const JwwBlockInsert& insert, const Affine2* placement, int depth) {
  const auto found = blockByNumber_.find(insert.BlockNumber);
  if (found == blockByNumber_.end()) return true;  // nothing to place
  const size_t block = found->second;
  if (onStack_[block]) return Fail(FailureCode::JwwInsertCycle, insert.BlockNumber);
  if (depth >= JwwReader::kMaxInsertDepth) return Fail(FailureCode::JwwInsertsTooDeep, insert.BlockNumber);
  const Affine2 inner = Affine2::Placement(insert.X, insert.Y, insert.Angle, insert.ScaleX, insert.ScaleY);
  const Affine2 map = MapOf(insert.Header, placement).After(inner);
  onStack_[block] = 1;
  const bool ok = Records(doc_.BlockDefs[block].Records, &map, depth + 1);
  onStack_[block] = 0;
  return ok;
}

bool DrawingConverter::Records(const JwwRecordSet& records, const Affine2* placement, int depth) {
  // Inserts can multiply a small file into any number of records; the
  // drawing's own records are bounded by the file.
  if (placement) {
    placed_ += static_cast<int64_t>(records.Count());
    const int64_t budget = std::min(JwwReader::kMaxPlacedRecords, JwwReader::RecordBudget(doc_.FileBytes));
    if (placed_ + static_cast<int64_t>(doc_.Records.Count()) > budget)
      return Fail(FailureCode::JwwTooManyRecords, static_cast<uint64_t>(budget));
  }
  for (const JwwLine& r : records.Lines)
    if (!Line(r, MapOf(r.Header, placement), target_)) return false;
  for (const JwwArc& r : records.Arcs)
    if (!Arc(r, MapOf(r.Header, placement))) return false;
  for (const JwwPoint& r : records.Points)
    if (!Point(r, MapOf(r.Header, placement))) return false;
  for (const JwwText& r : records.Texts)
    if (!Text(r, MapOf(r.Header, placement))) return false;
  for (const JwwDimension& r : records.Dimensions)
    if (!Dimension(r, MapOf(r.Header, placement))) return false;
  for (const JwwSolid& r : records.Solids) Solid(r, MapOf(r.Header, placement));
  for (const JwwBlockInsert& r : records.Inserts)
    if (!Insert(r, placement, depth)) return false;
  return true;
}

}  // namespace

bool JwwReader::ConvertBlock(const JwwDocument& document, const JwwRecordSet& records, GeometryList& target) {
  try {
    DrawingConverter converter(document, target);
    if (converter.Records(records, nullptr, 0) && converter.FinishSolids()) return true;
    return Fail(converter.Error, -1, converter.ErrorValue);
  } catch (const std::bad_alloc&) {
    return Fail(FailureCode::OutOfMemory);
  }
}

bool JwwReader::ConvertText(const JwwDocument& document, const JwwText& text, GeometryList& target) {
  try {
    DrawingConverter converter(document, target);
    const Affine2 map = Affine2::Scale(GetLayerGroup(document, text.Header.LayerGroup).Scale);
    if (converter.Text(text, map)) return true;
    return Fail(converter.Error, -1, converter.ErrorValue);
  } catch (const std::bad_alloc&) {
    return Fail(FailureCode::OutOfMemory);
  }
}

bool JwwReader::Read(JwwDocument& document, GeometryList& target, const std::string& path) {
  if (!ReadFile(document, path)) return false;
  // Block definitions are drawn only where inserts place them.
  return ConvertBlock(document, document.Records, target);
}
