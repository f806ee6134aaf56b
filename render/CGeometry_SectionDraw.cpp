// Section cuts. Every triangle is cut at the positions of every active
// record; the plane function is evaluated once per vertex and record (per
// item for turning planes), and a triangle visits only the positions that
// lie within the range of its three values (positions kept sorted).
#include "CGeometry_SectionDraw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "CGeometry_Draw.h"
#include "ContourScale.h"
#include "GraphDrawState.h"
#include "ListMemory.h"
#include "cad/CGeometry.h"
#include "cad/PlacementFrame.h"
#include "util/MatrixRoutines.h"

namespace {

constexpr double kPi = 3.141592653589793;
// A crossing is accepted within this much of an edge's ends (edge parameter).
constexpr double kLowS = -1e-6;
constexpr double kHighS = 1.000001;
// A crossing this close to an edge's end is at the vertex.
constexpr double kVertexS = 1e-6;

bool IsPlaneType(int type) { return type >= 0 && type <= 4; }
bool IsCylinderType(int type) { return type >= 5 && type <= 7; }

// Only the third row of the column-major matrix is applied; for a matrix made by
// CylinderPlaneMatrix that is the signed distance of p from the turning plane.
double RowTwo(const double m[16], const double p[3]) { return m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]; }

void Lerp(const double a[3], const double b[3], double s, double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] + (b[i] - a[i]) * s;
}

// Cuts one triangle (points p, values t, plane function f) at level c and
// appends the segment with its pieces to the item.
void CutAtLevel(const SectionCutRecord& record, SectionCutItem& item, const double* const p[3], const double t[3],
                const double f[3], double c, const ContourScale* scale, bool anyLog) {
  static const int kEdges[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  double points[2][3];
  double values[2];
  int found = 0;
  int firstVertex = -1;
  for (const auto& edge : kEdges) {
    int a = edge[0], b = edge[1];
    // Measured from the lower end, so both triangles of an edge find the
    // same point.
    if (!(f[b] > f[a])) std::swap(a, b);
    // An edge with equal values at both ends divides by zero and is skipped as not finite. With f
    // = 0, 2, 4 and c = 1 the three edges give s = 0.5, -0.5 (rejected) and 0.25, so the segment
    // joins the first and the third edge.
    const double s = (c - f[a]) / (f[b] - f[a]);
    if (!std::isfinite(s) || s < kLowS || s > kHighS) continue;
    // A vertex on the cut (within the tolerance) is reached through both of
    // its edges; it counts once, so that the line goes on to the opposite
    // edge.
    const int vertex = s < kVertexS ? a : (s > 1.0 - kVertexS ? b : -1);
    // With f = 0, 1, 2 and c = 1, edge 0-1 ends at vertex 1 (s = 1) and edge 1-2 starts there (s =
    // 0). Skipping the second hit leaves room for edge 2-0 at s = 0.5; taking it would give a
    // segment without length.
    if (found == 1 && vertex >= 0 && vertex == firstVertex) continue;
    if (found == 0) firstVertex = vertex;
    Lerp(p[a], p[b], s, points[found]);
    values[found] = t[a] + (t[b] - t[a]) * s;
    if (++found == 2) break;
  }
  // A level that only touches one corner finds a single point and leaves no segment.
  if (found < 2) return;
  SectionSegment segment;
  for (int i = 0; i < 3; ++i) {
    segment.Start[i] = points[0][i];
    segment.End[i] = points[1][i];
  }
  segment.StartValue = values[0];
  segment.EndValue = values[1];
  const double dx = points[1][0] - points[0][0], dy = points[1][1] - points[0][1], dz = points[1][2] - points[0][2];
  segment.Length = std::sqrt(dx * dx + dy * dy + dz * dz);
  // The negated test drops a length that is not a number as well as coinciding ends. Nothing has
  // been appended to the item up to here.
  if (!(segment.Length >= DBL_MIN)) return;
  // Pieces are referred to by index and count because the vector may reallocate as it grows. The
  // split may add none (a segment outside the scale); the segment is kept all the same and counts
  // for the budget and the label.
  segment.FirstPiece = static_cast<uint32_t>(item.Pieces.size());
  SplitSegmentByColor(record, segment, scale, anyLog, item.Pieces);
  segment.PieceCount = static_cast<uint32_t>(item.Pieces.size() - segment.FirstPiece);
  item.Segments.push_back(segment);
}

// What the cut of one entity shares across its records.
struct EntityCut {
  // Model, SegmentsCut and OverBudget point at data that must outlive the cut. Through the last
  // two the const method Cut can still advance the count and set the flag.
  const ModelData* Model = nullptr;
  size_t* SegmentsCut = nullptr;  // of every record since ClearRecords
  size_t MaxSegments = 0;
  bool* OverBudget = nullptr;     // set when a cut found the budget spent
  const ContourScale* Scale = nullptr;
  bool AnyLog = false;
  bool ElementMode = false;
  bool DataFlg = false;
  std::vector<double> T;     // normalised values per point, or per element
  std::vector<double> Data;  // data values per point (data flag only)

  // Calls fn(element, a, b, c) for every triangle, quadrilaterals split along
  // their shorter diagonal as the face builder splits them.
  template <class Fn>
  void ForEachTriangle(Fn&& fn) const {
    const int32_t n = Model->PointCount();
    const std::vector<ElementRecord>& elements = Model->Elements;
    for (size_t e = 0; e < elements.size(); ++e) {
      const ElementRecord& r = elements[e];
      // Elements whose valid node count is neither 3 nor 4 are passed over.
      const int32_t count = ValidElementNodeCount(r, n);
      if (count == 3) {
        fn(e, r.Node[0], r.Node[1], r.Node[2]);
      } else if (count == 4) {
        const double* p[4];
        double t[4];
        for (int k = 0; k < 4; ++k) {
          p[k] = Model->Points.Point(r.Node[k]);
          t[k] = ValueAt(e, r.Node[k]);
        }
        int order[6];
        CGeometry_Draw::SplitQuad(p, t, order);
        fn(e, r.Node[order[0]], r.Node[order[1]], r.Node[order[2]]);
        fn(e, r.Node[order[3]], r.Node[order[4]], r.Node[order[5]]);
      }
    }
  }
  double ValueAt(size_t element, int32_t point) const {
    // T is empty when there is no scale, and every vertex then has value 0. In element mode the
    // corners share the element's value, so a segment has the same value at both ends.
    if (T.empty()) return 0.0;
    return ElementMode ? T[element] : T[static_cast<size_t>(point)];
  }
  bool Spent() const { return *SegmentsCut >= MaxSegments; }
  // Cuts triangle v of `element`, with plane values f, at level c of the item.
  void Cut(const SectionCutRecord& record, SectionCutItem& item, size_t element, const int32_t v[3],
           const double f[3], double c) const {
    // Tested before cutting: one cut adds at most one segment, so the count cannot pass
    // MaxSegments. Reaching the limit exactly leaves the flag clear until another cut is tried.
    if (Spent()) {
      *OverBudget = true;
      return;
    }
    const size_t before = item.Segments.size();
    const double* p[3];
    double t[3];
    for (int k = 0; k < 3; ++k) {
      p[k] = Model->Points.Point(v[k]);
      t[k] = ValueAt(element, v[k]);
    }
    CutAtLevel(record, item, p, t, f, c, Scale, AnyLog);
    *SegmentsCut += item.Segments.size() - before;
  }
};

// Plane values per vertex of a record of types 0 to 4; false when the
// record cuts nothing of this entity (a data section without data).
bool PlaneValues(const SectionCutRecord& record, const EntityCut& cut, std::vector<double>& f) {
  const ModelData& model = *cut.Model;
  const size_t n = static_cast<size_t>(model.PointCount());
  // f is scratch space reused from record to record, so a case that returns true has to overwrite
  // all n values.
  f.resize(n);
  switch (record.SectionType) {
    case 0:
    case 1:
    case 2:
      // Coordinates lie as x, y, z per point, so section type 0, 1 or 2 is also the offset of the
      // axis that the plane is normal to.
      for (size_t i = 0; i < n; ++i) f[i] = model.Points.Points[i * 3 + static_cast<size_t>(record.SectionType)];
      return true;
    case 3:
      if (!cut.DataFlg) return false;
      // The data values as they are, not the normalised ones in T, because the item positions are
      // compared with them directly.
      f = cut.Data;
      return true;
    case 4:
      for (size_t i = 0; i < n; ++i) f[i] = record.Plane.Distance(model.Points.Point(static_cast<int32_t>(i)));
      return true;
    default:
      return false;
  }
}

// The items share one plane function and differ only in level, so the function is evaluated once
// and each triangle looks up its levels among the sorted positions. Pointers are sorted, not the
// items, which keep the record's order for the lists and labels. No item may be added or removed
// while the pointers are in use.
void CutPlaneRecord(SectionCutRecord& record, const EntityCut& cut, std::vector<double>& f) {
  if (!PlaneValues(record, cut, f)) return;
  // Items with a usable position, sorted by it.
  std::vector<SectionCutItem*> items;
  items.reserve(record.Items.size());
  // A position that is not a number would break the ordering that the sort and the binary search
  // rely on.
  for (SectionCutItem& item : record.Items)
    if (std::isfinite(item.Position)) items.push_back(&item);
  std::stable_sort(items.begin(), items.end(),
                   [](const SectionCutItem* a, const SectionCutItem* b) { return a->Position < b->Position; });
  // Runs parallel to items, so an index found in one serves for the other.
  std::vector<double> positions(items.size());
  for (size_t i = 0; i < items.size(); ++i) positions[i] = items[i]->Position;
  if (items.empty()) return;
  cut.ForEachTriangle([&](size_t e, int32_t a, int32_t b, int32_t c) {
    if (*cut.OverBudget) return;
    const int32_t v[3] = {a, b, c};
    const double fv[3] = {f[static_cast<size_t>(a)], f[static_cast<size_t>(b)], f[static_cast<size_t>(c)]};
    const double lo = std::min({fv[0], fv[1], fv[2]}), hi = std::max({fv[0], fv[1], fv[2]});
    if (!(hi > lo)) return;  // flat (no edge crosses) or not a number
    // A crossing is taken slightly beyond an edge's ends; the window holds
    // every level that can give one.
    const double margin = 2e-6 * (hi - lo);
    // For values 0 to 10 and positions 2, 5 and 12 the search starts at -0.00002, cuts at 2 and 5
    // and stops at 12. The margin is twice the edge tolerance, and no edge spans more than hi -
    // lo, so no accepted crossing falls outside the window.
    auto it = std::lower_bound(positions.begin(), positions.end(), lo - margin);
    for (; it != positions.end() && *it <= hi + margin && !*cut.OverBudget; ++it)
      cut.Cut(record, *items[static_cast<size_t>(it - positions.begin())], e, v, fv, *it);
  });
}

void CutCylinderRecord(SectionCutRecord& record, const EntityCut& cut, std::vector<double>& f) {
  const ModelData& model = *cut.Model;
  const size_t n = static_cast<size_t>(model.PointCount());
  f.resize(n);
  // Each item has a plane of its own, so f is refilled per item and the level is 0 throughout;
  // Position has already gone into the matrix.
  for (SectionCutItem& item : record.Items) {
    if (*cut.OverBudget) return;
    for (size_t i = 0; i < n; ++i) f[i] = RowTwo(item.CylinderMatrix, model.Points.Point(static_cast<int32_t>(i)));
    cut.ForEachTriangle([&](size_t e, int32_t a, int32_t b, int32_t c) {
      if (*cut.OverBudget) return;
      const int32_t v[3] = {a, b, c};
      const double fv[3] = {f[static_cast<size_t>(a)], f[static_cast<size_t>(b)], f[static_cast<size_t>(c)]};
      const double lo = std::min({fv[0], fv[1], fv[2]}), hi = std::max({fv[0], fv[1], fv[2]});
      // Keeps the triangles whose range, widened by the same margin as for planes, holds 0: values
      // 1 to 3 lie on one side and are skipped, -1 to 3 are cut.
      if (!(hi > lo) || lo > 0.0 + 2e-6 * (hi - lo) || hi < -2e-6 * (hi - lo)) return;
      cut.Cut(record, item, e, v, fv, 0.0);
    });
  }
}

void PieceVertex(const GraphSpaceMapping& mapping, const double p[3]) {
  double g[3];
  mapping.Map(p, g);  // the box clip planes confine what lies outside
  glVertex3d(g[0], g[1], g[2]);
}

}  // namespace

// The frame's X axis is the turning axis and its Y axis the direction at the given angle, so the
// cutting plane is z = 0 in the frame. The frame's matrix is inverted to lead from data
// coordinates into the frame. Type 7 at 0 degrees spans Z and X, cutting where y equals the
// origin's y; at 90 degrees it spans Z and Y.
void CylinderPlaneMatrix(int type, double degrees, const double origin[3], double matrix[16]) {
  const double a = degrees * kPi / 180.0;
  const double ca = std::cos(a), sa = std::sin(a);
  PlacementFrame frame;
  for (int i = 0; i < 3; ++i) frame.Origin[i] = origin[i];
  const double axes[3][2][3] = {{{1, 0, 0}, {0, ca, sa}}, {{0, 1, 0}, {sa, 0, ca}}, {{0, 0, 1}, {ca, sa, 0}}};
  // A type outside 5 to 7 takes the nearest axis instead of reading outside the table.
  const int k = std::clamp(type - 5, 0, 2);
  for (int i = 0; i < 3; ++i) {
    frame.XAxis[i] = axes[k][0][i];
    frame.YAxis[i] = axes[k][1][i];
  }
  frame.GetMatrix(matrix);
  Matrix4Invert(matrix);
}

SectionCutRecord& CGeometry_SectionDraw::AddRecord() {
  Records.emplace_back();
  return Records.back();
}

void CGeometry_SectionDraw::ClearRecords() {
  for (SectionCutRecord& record : Records) record.ClearItems();
  Records.clear();
  segmentsCut_ = 0;
  OverBudgetFlg = false;
}

void CGeometry_SectionDraw::DropOverBudget() {
  if (!OverBudgetFlg) return;
  ClearRecords();
  // ClearRecords has just reset the flag. Set again, it tells the caller what happened and makes
  // CutEntity return early until the next ClearRecords.
  OverBudgetFlg = true;
}

void CGeometry_SectionDraw::AddLineRecords(const std::vector<SectionLineData>& lines) {
  for (const SectionLineData& line : lines) {
    if (!line.PositionsValidFlg) continue;
    SectionCutRecord& record = AddRecord();
    record.SectionType = line.SectionType;
    record.ColorMode = line.LineType;
    record.LineWidth = line.DrawLineWidth;
    for (int i = 0; i < 3; ++i) {
      record.LineColor[i] = line.LineColor[i];
      record.CylinderOrigin[i] = line.CylindricalOrigin[i];
    }
    record.PositionTextFlg = line.DrawPositionTextFlg;
    // Set for every line, though only records of type 4 are cut with this plane.
    record.Plane.SetPoints(line.PlanePoint3_Point0, line.PlanePoint3_Point1, line.PlanePoint3_Point2);
    for (double position : line.Positions) record.AddItem().Position = position;
  }
}

// Has to run after the items are added and before any cut, because the cuts skip records without
// ActiveFlg and read the matrices made here. A type outside 0 to 7 leaves the flag as it was.
void CGeometry_SectionDraw::Prepare(const GraphDrawState& state) {
  const bool anyLog = state.AnyLogAxis();
  for (SectionCutRecord& record : Records) {
    const int type = record.SectionType;
    if (type >= 0 && type <= 3) {
      record.ActiveFlg = true;
    } else if (type == 4) {
      record.ActiveFlg = !anyLog && (record.Plane.ValidFlg || record.Plane.UpdateFromPoints());
    } else if (IsCylinderType(type)) {
      // For turning sections Position is an angle in degrees; it becomes the item's matrix here.
      record.ActiveFlg = !anyLog;
      if (record.ActiveFlg)
        for (SectionCutItem& item : record.Items)
          CylinderPlaneMatrix(type, item.Position, record.CylinderOrigin, item.CylinderMatrix);
    }
  }
}

// Segments of successive meshes gather in the same items, and the budget runs on across them, so
// once it is overrun the remaining meshes return at once.
void CGeometry_SectionDraw::CutEntity(const CGeometry& entity, const GraphDrawState& state,
                                      const ContourScale* scale) {
  if (Records.empty()) return;
  const ModelData& model = entity.Model;
  const int32_t n = model.PointCount();
  if (n <= 0 || model.Elements.empty()) return;
  if (OverBudgetFlg) return;
  EntityCut cut;
  cut.Model = &model;
  cut.SegmentsCut = &segmentsCut_;
  cut.MaxSegments = MaxSegments;
  cut.OverBudget = &OverBudgetFlg;
  cut.Scale = scale;
  cut.AnyLog = state.AnyLogAxis();
  const DataArray* current = model.GetCurrentDataArray();
  cut.DataFlg = current && current->Kind == kArrayValue;
  if (scale) {
    // With scale data types 0 to 2 the values are taken per point, even when the current array
    // holds one value per element.
    const bool coordinate = scale->ScaleDataType >= 0 && scale->ScaleDataType <= 2;
    cut.ElementMode = current && current->Kind == kArrayElementValue && !coordinate;
    scale->NormalisedValues(model, current, cut.ElementMode, cut.T);
  }
  // Filled only for an array of kind kArrayValue; with another kind a data section cuts nothing of
  // this mesh.
  if (cut.DataFlg) {
    cut.Data.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) cut.Data[static_cast<size_t>(i)] = current->GetValue(i);
  }
  std::vector<double> f;
  for (SectionCutRecord& record : Records) {
    if (!record.ActiveFlg) continue;
    if (IsPlaneType(record.SectionType))
      CutPlaneRecord(record, cut, f);
    else if (IsCylinderType(record.SectionType))
      CutCylinderRecord(record, cut, f);
  }
}

// Uses the same plane functions as CutEntity, but tries every item without a search, since
// CutAtLevel itself rejects a level that misses the triangle. Prepare must have run.
void CGeometry_SectionDraw::CutTriangle(const double* const p[3], const double t[3], bool dataFlg,
                                        const double data[3], const ContourScale* scale,
                                        const GraphDrawState& state) {
  const bool anyLog = state.AnyLogAxis();
  for (SectionCutRecord& record : Records) {
    if (!record.ActiveFlg) continue;
    const int type = record.SectionType;
    double f[3];
    for (SectionCutItem& item : record.Items) {
      double c = item.Position;
      if (type >= 0 && type <= 2) {
        for (int k = 0; k < 3; ++k) f[k] = p[k][type];
      } else if (type == 3) {
        // The type is the same for all items of the record, so the whole item loop can be left.
        if (!dataFlg) break;
        for (int k = 0; k < 3; ++k) f[k] = data[k];
      } else if (type == 4) {
        for (int k = 0; k < 3; ++k) f[k] = record.Plane.Distance(p[k]);
      } else if (IsCylinderType(type)) {
        for (int k = 0; k < 3; ++k) f[k] = RowTwo(item.CylinderMatrix, p[k]);
        c = 0.0;
      } else {
        break;
      }
      CutAtLevel(record, item, p, t, f, c, scale, anyLog);
    }
  }
}

// The value is taken as linear along the segment, so the colour changes where it passes a band
// boundary. Simple cases give one piece or none; otherwise the segment is walked from boundary to
// boundary, one piece per band.
void SplitSegmentByColor(const SectionCutRecord& record, const SectionSegment& segment, const ContourScale* scale,
                         bool anyLogAxis, std::vector<SectionPiece>& pieces) {
  const bool overCut = scale && scale->ScaleOverCutFlg;
  const bool contour = scale && record.ColorMode == 2;
  auto add = [&pieces](const double a[3], const double b[3], const float color[3]) {
    SectionPiece piece;
    for (int i = 0; i < 3; ++i) {
      piece.Start[i] = a[i];
      piece.End[i] = b[i];
      piece.Color[i] = color[i];
    }
    pieces.push_back(piece);
  };
  float color[3];
  for (int i = 0; i < 3; ++i) color[i] = static_cast<float>(record.LineColor[i]);
  // A fixed colour on linear axes without ScaleOverCutFlg needs no split. Without a scale, contour
  // mode falls back to the line colour too.
  if (!scale || (!contour && !anyLogAxis && !overCut)) {
    add(segment.Start, segment.End, color);
    return;
  }
  const int N = scale->ColorCount;
  auto band = [&](int k) {
    // Outside contour mode the line colour stays, though the segment is still split at the
    // boundaries. The clamp gives values below or above the scale the first or last colour.
    if (!contour) return;
    k = std::clamp(k, 0, std::max(N - 1, 0));
    for (int i = 0; i < 3; ++i) color[i] = static_cast<float>(scale->DetailColor[i][k]);
  };
  auto outside = [](double t) { return t < -DBL_MIN || t > 1.0; };
  const double t0 = segment.StartValue, t1 = segment.EndValue;
  const int i0 = scale->ValueToColorIndex(t0), i1 = scale->ValueToColorIndex(t1);
  // Both ends in one band give one piece, or none when ScaleOverCutFlg is set and an end lies
  // outside. Under that flag an index of 0 or less takes the walk below instead, unless both
  // values are under DBL_MIN.
  if (i0 == i1 && (i0 > 0 || !overCut || (t0 < DBL_MIN && t1 < DBL_MIN))) {
    band(i0);
    if (overCut && (outside(t0) || outside(t1))) return;
    add(segment.Start, segment.End, color);
    return;
  }
  // Walked from the lower-valued end to the higher one.
  const bool rising = t1 > t0;
  double A[3], B[3];
  for (int i = 0; i < 3; ++i) {
    A[i] = rising ? segment.Start[i] : segment.End[i];
    B[i] = rising ? segment.End[i] : segment.Start[i];
  }
  double tA = rising ? t0 : t1;
  const double tB = rising ? t1 : t0;
  const int iLow = rising ? i0 : i1, iHigh = rising ? i1 : i0;
  // Moves the start up to value 0, which leaves out the part below the scale. From -0.5 to 0.5, s
  // is 0.5, so A becomes the midpoint and tA becomes 0.
  if (overCut && outside(tA)) {
    const double s = (0.0 - tA) / (tB - tA);
    if (std::isfinite(s) && s > 1e-6 && s < 0.999999) {
      double moved[3];
      Lerp(A, B, s, moved);
      std::copy(moved, moved + 3, A);
      tA = 0.0;
    }
  }
  // C is where the next piece starts. A and B stay fixed, since every s is measured along the
  // whole of A to B.
  double C[3] = {A[0], A[1], A[2]};
  double lastS = HUGE_VAL;
  const int kEnd = std::min(iHigh, N - 1);
  // With boundaries at 0.25, 0.5, 0.75 and 1, a segment from 0.1 to 0.6 visits bands 0, 1 and 2
  // with s = 0.3, 0.8 and 1.3. The last is past the end and stops at B, giving three pieces: 0 to
  // 0.3, 0.3 to 0.8 and 0.8 to 1.
  for (int k = iLow; k <= kEnd; ++k) {
    band(k);
    const double f = k + 1 <= 0 ? 0.0 : scale->UpperLevelBoundary(k);
    const double s = (f - tA) / (tB - tA);
    lastS = s;
    double P[3] = {C[0], C[1], C[2]};
    if (std::isfinite(s) && s >= kLowS && s <= kHighS)
      Lerp(A, B, s, P);
    else if (s > kHighS)
      std::copy(B, B + 3, P);
    // A boundary at or before A yields no piece, and C stays where it is.
    if (s < 1e-6 || std::isnan(s)) continue;
    if (!(overCut && outside(tA + (tB - tA) * s))) add(C, P, color);
    std::copy(P, P + 3, C);
  }
  // The part beyond the last boundary has no band of its own and takes the last colour. From 0.5
  // to 1.5 with the last boundary at 1, lastS is 0.5 and the second half is added here.
  if (iHigh == N && lastS < kHighS && !overCut) {
    band(N - 1);
    add(C, B, color);
  }
}

void CGeometry_SectionDraw::BuildLists(const GraphDrawState& state) {
  const GraphSpaceMapping mapping = state.Mapping();
  uint64_t pieces = 0;
  for (const SectionCutRecord& record : Records)
    for (const SectionCutItem& item : record.Items) pieces += item.Pieces.size();
  // Two vertices per piece. Reserved before the first glNewList, so that a ListMemoryError cannot
  // leave a list open.
  ReserveListMemory(SaturatingProduct(pieces, 2));
  for (const SectionCutRecord& record : Records) {
    bool open = false;
    size_t inList = 0;
    for (const SectionCutItem& item : record.Items) {
      for (const SectionPiece& piece : item.Pieces) {
        // A record of 600000 pieces fills lists of 250001, 250001 and 99998. A record without
        // pieces opens no list.
        if (!open || inList == kPiecesPerList) {
          if (open) glEndList();
          open = false;
          const GLuint list = glGenLists(1);
          if (list == 0) return;  // out of list names: what was compiled stays
          glNewList(list, GL_COMPILE);
          // The width is compiled into every list, since the line width left by another record's
          // list would otherwise carry over.
          glLineWidth(record.LineWidth);
          Lists.push_back(list);
          open = true;
          inList = 0;
        }
        glColor3d(piece.Color[0], piece.Color[1], piece.Color[2]);
        glBegin(GL_LINE_STRIP);
        PieceVertex(mapping, piece.Start);
        PieceVertex(mapping, piece.End);
        glEnd();
        ++inList;
      }
    }
    if (open) glEndList();
  }
}

void CGeometry_SectionDraw::BuildLabels(const RenderContext& context, const TextRasterContext& text) {
  LabelsFlg = false;
  for (SectionCutRecord& record : Records) {
    if (!record.PositionTextFlg || !record.ActiveFlg) continue;
    for (SectionCutItem& item : record.Items) {
      // Needs the segments of the cut, so it has to follow CutEntity; a position that met no
      // triangle gets no label.
      if (item.Segments.empty()) continue;
      TextLabelTexture& label = item.ValueLabel;
      label.CopyStyle(record.LabelTemplate);
      label.SetNumberText(item.Position);
      label.RenderText(context.DpiFactor, text);
      label.BuildList();
      label.PixelImage.Release();  // uploaded; the frames copy the label
      if (label.List >= 0) LabelsFlg = true;
    }
  }
}

void CGeometry_SectionDraw::DrawLabels(const RenderContext& context, const GraphDrawState& state) const {
  if (!LabelsFlg || !state.View) return;
  const ViewTransform& v = *state.View;
  const double* R = v.RotationMatrix;
  auto turn = [R](const double a[3], double out[3]) {
    // Column-major product, including the translation in elements 12 to 14.
    for (int r = 0; r < 3; ++r) out[r] = R[r] * a[0] + R[4 + r] * a[1] + R[8 + r] * a[2] + R[12 + r];
  };
  const double f = context.DpiFactor;
  const double denominator = v.Scale * 0.01 * f;
  if (!(denominator != 0.0)) return;
  // Size factor of the labels: 0.5 at Scale 1 and DpiFactor 1, but 0.25 at Scale 2, so labels
  // shrink in drawing units as the scale grows.
  const double k = 0.005 / denominator;
  const GraphSpaceMapping mapping = state.Mapping();
  double t[3];
  // The rotation is applied to the translation and the label positions here, not put on the matrix
  // stack by this method, so that it moves the labels without turning their text.
  turn(v.Translation, t);
  glPushMatrix();
  glMultMatrixd(v.ViewMatrix);
  glScaled(f, f, f);
  glTranslated(t[0], t[1], t[2]);
  for (const SectionCutRecord& record : Records) {
    if (!record.PositionTextFlg) continue;
    for (const SectionCutItem& item : record.Items) {
      if (item.Segments.empty() || item.ValueLabel.List < 0) continue;
      // The first segment found carries the label.
      const SectionSegment& segment = item.Segments.front();
      double gs[3], ge[3], s[3], e[3];
      mapping.Map(segment.Start, gs);
      mapping.Map(segment.End, ge);
      turn(gs, s);
      turn(ge, e);
      // The label is drawn from a copy: the stored labels stay as built.
      TextLabelTexture label = item.ValueLabel;
      for (int i = 0; i < 3; ++i) label.Anchor[i] = label.DrawPosition[i] = (s[i] + e[i]) * 0.5;
      label.Anchor[2] = label.DrawPosition[2] = (s[2] + e[2]) * 0.5 + 0.15;
      double d[3] = {e[0] - s[0], e[1] - s[1], e[2] - s[2]};
      NormalizeVector(d);
      Matrix4SetIdentity(label.PlacementMatrix);
      // A line seen almost end on has no usable direction on the screen, so its label keeps the
      // identity placement.
      if (std::fabs(d[2]) < 0.99) {
        double flat[3] = {d[0], d[1], 0.0};
        NormalizeVector(flat);
        // Lines steeper than 60 degrees get a label turned by a quarter: at 45 degrees flat[0] is
        // about 0.71 and the text stays level, at 80 degrees it is about 0.17 and the text is
        // turned.
        if (!(std::fabs(flat[0]) > 0.5)) Matrix4RotateZ(label.PlacementMatrix, kPi / 2.0);
      }
      // Only DrawPosition is shifted by the alignment, the anchor stays at the line. With k = 0.5
      // and HalfWidth 40, alignment 0 moves the label 20 to the right and 2 moves it 20 to the
      // left; other values leave it centred.
      if (label.HorizontalAlignment == 0) label.DrawPosition[0] += k * label.HalfWidth;
      if (label.HorizontalAlignment == 2) label.DrawPosition[0] -= k * label.HalfWidth;
      if (label.VerticalAlignment == 0) label.DrawPosition[1] -= k * label.HalfHeight;
      if (label.VerticalAlignment == 2) label.DrawPosition[1] += k * label.HalfHeight;
      label.Draw(k);
    }
  }
  glPopMatrix();
}

// Must come before ClearRecords, which makes no OpenGL call: once the items are gone, the names of
// their lists and textures are lost. A List of -1 marks a label with nothing to free.
void CGeometry_SectionDraw::DeleteLists() {
  CBaseMultiDraw::DeleteLists();
  for (SectionCutRecord& record : Records)
    for (SectionCutItem& item : record.Items) {
      TextLabelTexture& label = item.ValueLabel;
      if (label.List == -1) continue;
      glDeleteLists(static_cast<GLuint>(label.List), 1);
      glDeleteTextures(1, &label.Texture);
      label.List = -1;
      label.Texture = 0;
    }
  LabelsFlg = false;
}
