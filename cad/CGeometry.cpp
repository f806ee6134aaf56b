/*
 * Creates, owns and releases the CAD entities and holds the small setters that fill them.
 * CreateGeometry turns a type code into an object, and GeometryList takes it over through Add and
 * hands back a plain pointer for filling. Clear and RemoveAt call the virtual Release before they
 * destroy an entity; container entities clear their own lists there, so one call runs down the
 * whole tree. CreateGeometry and Add report exhausted memory as null and AddTextLine as false, so
 * their callers have to test the result.
 */
#include "CGeometry.h"

#include <cmath>
#include <cstring>
#include <new>

#include "CadCommon.h"
#include "util/MatrixRoutines.h"
#include "platform/TextEncoding.h"

// Empties the drawable form only. Kinds without an override, such as lines and circles, keep their
// exact geometry fields.
void CGeometry::Release() { Model.Release(); }

// Type and Model are left alone, so the target keeps its kind and its own drawable form.
void CGeometry::CopyAttributes(const CGeometry& other) {
  LayerNumber = other.LayerNumber;
  Color[0] = other.Color[0];
  Color[1] = other.Color[1];
  Color[2] = other.Color[2];
  SourceForm = other.SourceForm;
  Source = other.Source;
}

CGeometry_Mesh::CGeometry_Mesh() : CGeometry(GeometryMesh) { Color[1] = 0.8; }

CGeometry_NurbsSurface::CGeometry_NurbsSurface() : CGeometry_NurbsSurface(GeometryNurbsSurface) {}

// Type is const, so a derived kind has to pass its code up through here; a BrepFace gets the same
// default colour this way.
CGeometry_NurbsSurface::CGeometry_NurbsSurface(int32_t type) : CGeometry(type) { Color[1] = 0.8; }

CGeometry_BrepFace::CGeometry_BrepFace() : CGeometry_NurbsSurface(GeometryBrepFace) {}

CGeometry_Group::CGeometry_Group() : CGeometry(GeometryGroup) {
  // The header gives the two matrices no initial value, so without these calls they would hold
  // indeterminate numbers.
  Matrix4SetIdentity(WorldTransform);
  Matrix4SetIdentity(LocalTransform);
}

std::unique_ptr<CGeometry> CreateGeometry(int32_t typeCode) {
  try {
    // Each code yields the class whose constructor stores that same code in Type, which is what
    // lets callers test Type and then static_cast.
    switch (typeCode) {
      case GeometryBare: return std::make_unique<CGeometry>();
      case GeometryPoint: return std::make_unique<CGeometry_Point>();
      case GeometryMesh: return std::make_unique<CGeometry_Mesh>();
      case GeometryLine: return std::make_unique<CGeometry_Line>();
      case GeometryPolyLine: return std::make_unique<CGeometry_PolyLine>();
      case GeometryCircle: return std::make_unique<CGeometry_Circle>();
      case GeometryEllipse: return std::make_unique<CGeometry_Ellipse>();
      case GeometryNurbsCurve: return std::make_unique<CGeometry_NurbsCurve>();
      case GeometryNurbsSurface: return std::make_unique<CGeometry_NurbsSurface>();
      case GeometryBrepLoop: return std::make_unique<CGeometry_BrepLoop>();
      case GeometryBrepFace: return std::make_unique<CGeometry_BrepFace>();
      case GeometryBrep: return std::make_unique<CGeometry_Brep>();
      case GeometryText: return std::make_unique<CGeometry_Text>();
      case GeometryDimension: return std::make_unique<CGeometry_Dimension>();
      case GeometryDimensionLine: return std::make_unique<CGeometry_DimensionLine>();
      case GeometryDimensionCircle: return std::make_unique<CGeometry_DimensionCircle>();
      case GeometryGroup: return std::make_unique<CGeometry_Group>();
      default: return nullptr;
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// ---- GeometryList

CGeometry* GeometryList::AddNew(int32_t typeCode) { return Add(CreateGeometry(typeCode)); }

// Passing a null through lets AddNew hand over the result of CreateGeometry unchecked.
CGeometry* GeometryList::Add(std::unique_ptr<CGeometry> entity) {
  if (!entity) return nullptr;
  try {
    entities_.push_back(std::move(entity));
  } catch (const std::bad_alloc&) {
    return nullptr;  // the entity goes with the unique_ptr
  }
  // This points at the entity, not at its slot in the vector, so it stays valid while the list
  // grows and ends when the entity is removed.
  return entities_.back().get();
}

void GeometryList::Clear() {
  for (auto& e : entities_) {
    e->Release();
    e.reset();
  }
  // Swapping with an empty vector gives the storage back; clear() would keep the capacity.
  std::vector<std::unique_ptr<CGeometry>>().swap(entities_);
}

void GeometryList::RemoveAt(int32_t index) {
  if (entities_.empty()) return;
  size_t at = 0;
  if (index != 0) {
    // Clamped like GeometryModel::GetEntity: past the end (or negative) is the last.
    if (entities_.size() == 1) return;
    // With three entities, index 1 removes the second, while 3 and -1 both remove the last. Later
    // entities move down by one place, so indices held by a caller shift.
    at = index > 0 && static_cast<size_t>(index) < entities_.size() ? static_cast<size_t>(index) : entities_.size() - 1;
  }
  entities_[at]->Release();
  entities_.erase(entities_.begin() + static_cast<std::ptrdiff_t>(at));
}

// ---- Release of the containers and arrays

void CGeometry_PolyLine::Release() {
  Model.Release();
  Segments.Clear();
}

void CGeometry_NurbsCurve::Release() {
  Model.Release();
  ReleaseArrays();
}

void CGeometry_NurbsSurface::Release() {
  Model.Release();
  ReleaseArrays();
}

void CGeometry_BrepLoop::Release() {
  Model.Release();
  ParameterCurves.Clear();
  ModelCurves.Clear();
}

void CGeometry_BrepFace::Release() {
  // The qualified call runs the surface's version, which frees the model and the arrays; only the
  // loops remain to be cleared here.
  CGeometry_NurbsSurface::Release();
  Loops.Clear();
}

void CGeometry_Brep::Release() {
  Model.Release();
  Faces.Clear();
}

void CGeometry_Text::Release() {
  Model.Release();
  std::vector<TextLine>().swap(Lines);
}

void CGeometry_Dimension::Release() {
  Model.Release();
  Parts.Clear();
}

// Nested groups are released through Children.Clear(), one call level per nesting level. The two
// transforms keep their values.
void CGeometry_Group::Release() {
  Model.Release();
  Items.Clear();
  Children.Clear();
}

// ---- Small operations of the readers

void CGeometry_Line::CopyFrom(const CGeometry_Line& line) {
  CopyAttributes(line);
  for (int i = 0; i < 3; ++i) {
    Start[i] = line.Start[i];
    End[i] = line.End[i];
  }
}

void CGeometry_Circle::CopyFrom(const CGeometry_Circle& circle) {
  CopyAttributes(circle);
  Frame = circle.Frame;
  Radius = circle.Radius;
  StartAngle = circle.StartAngle;
  EndAngle = circle.EndAngle;
}

bool CGeometry_Circle::SetArcFromBulge(double x1, double y1, double z1, double x2, double y2, double z2,
                                       double bulge) {
  double d[3] = {x2 - x1, y2 - y1, 0.0};
  NormalizeVector(d);
  const double chord = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1) + (z2 - z1) * (z2 - z1));
  // A bulge is the sagitta divided by half the chord. From (0, 0) to (2, 0) with bulge 1 the
  // sagitta is 1, and the arc's middle lies to the right of the chord at (1, -1).
  const double sagitta = chord * bulge / 2.0;
  const double mx = (x1 + x2) / 2.0 + d[1] * sagitta, my = (y1 + y2) / 2.0 - d[0] * sagitta;

  // Perpendicular bisectors of (first point, middle) and (middle, second point).
  const double a0[3] = {(x1 + mx) / 2.0, (y1 + my) / 2.0, 0.0};
  const double a1[3] = {a0[0] - (my - y1), a0[1] + (mx - x1), 0.0};
  const double b0[3] = {(mx + x2) / 2.0, (my + y2) / 2.0, 0.0};
  const double b1[3] = {b0[0] - (y2 - my), b0[1] + (x2 - mx), 0.0};
  double s = 0.0, t = 0.0;
  // The centre is where the bisectors meet, (1, 0) in the example. With bulge 0 the middle lies on
  // the chord and the bisectors are parallel, so there is no centre.
  if (!ClosestPointsOfLines(a0, a1, b0, b1, s, t)) return false;
  const double cx = a0[0] + s * (a1[0] - a0[0]), cy = a0[1] + s * (a1[1] - a0[1]);
  // The members are written only after this last test, so a false return leaves the arc as it was.
  if (!IsFiniteValue(cx) || !IsFiniteValue(cy)) return false;

  Frame.Origin[0] = cx;
  Frame.Origin[1] = cy;
  Frame.Origin[2] = 0.0;
  Radius = std::sqrt((x1 - cx) * (x1 - cx) + (y1 - cy) * (y1 - cy) + z1 * z1);
  const double twoPi = 2.0 * 3.141592653589793;
  // Each angle is raised by a full turn on its own when negative, so EndAngle can be smaller than
  // StartAngle: the example gives pi and 0, and the arc passes (1, -1) at 3 pi / 2.
  StartAngle = std::atan2(y1 - cy, x1 - cx);
  if (StartAngle < 0.0) StartAngle += twoPi;
  EndAngle = std::atan2(y2 - cy, x2 - cx);
  if (EndAngle < 0.0) EndAngle += twoPi;
  return true;
}

bool CGeometry_Text::AddTextLine(const std::string& text, double x, double y, double xScale, double yScale) {
  try {
    TextLine line;
    // A fixed field of 256 characters: the text ends at a NUL, at most 255 characters stay.
    const std::string_view whole(text.c_str());
    line.Text = mirvex::Utf8Truncate(whole, 255);
    int32_t chars = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so skipping them counts characters: an "a"
    // followed by a two-byte letter gives 2, not 3.
    for (unsigned char ch : line.Text)
      if ((ch & 0xC0) != 0x80) ++chars;
    line.Length = chars;
    line.X = x;
    line.Y = y;
    // Zero and negative scales fail the comparison as well and become 1.
    line.XScale = xScale >= kSmallestNormal ? xScale : 1.0;  // NaN too
    line.YScale = yScale >= kSmallestNormal ? yScale : 1.0;
    // The line is appended only once complete, so a failure leaves Lines unchanged.
    Lines.push_back(std::move(line));
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void DimensionPointList::Add(double angle, const double point[3]) {
  // Count is public, so both bounds are tested before it indexes Points; a third point is dropped
  // silently.
  if (Count < 0 || Count >= 2) return;
  double* p = Points[Count];
  p[0] = point[0];
  p[1] = point[1];
  p[2] = point[2];
  // The angle goes last in the row, although it is the first argument.
  p[3] = angle;
  ++Count;
}
