/*
 * Finds the point or element under a pick position by comparing projected geometry with a small
 * square. Setup must run first, since the tests read its axis box, section matrix and model-view
 * matrix; ProjectBoundingBox must then run for the data set before the element test, whose ray
 * spans that depth range. Points go from data coordinates through the axis mapping to graph
 * coordinates and then to screen space, while the cuts are tested in data coordinates. Both tests
 * share one running hit, which a candidate replaces only with a greater depth.
 */
#include "PickedShape.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "cad/CGeometry.h"
#include "render/ContourScale.h"
#include "render/GraphSpaceMapping.h"
#include "util/ElementRecord.h"
#include "util/MatrixRoutines.h"
#include "util/VectorProducts.h"
#include "CGraphDrawCore.h"

namespace {

// Points mapped per batch of the point test: the mapping kernel runs on a
// stack block, so a pick allocates nothing.
constexpr size_t kBatch = 1024;

// Column-major product with the translation in elements 12 to 14. The fourth row is left out and
// nothing is divided by w, so it suits affine matrices only.
void Project(const double m[16], const double g[3], double out[3]) {
  out[0] = m[0] * g[0] + m[4] * g[1] + m[8] * g[2] + m[12];
  out[1] = m[1] * g[0] + m[5] * g[1] + m[9] * g[2] + m[13];
  out[2] = m[2] * g[0] + m[6] * g[1] + m[10] * g[2] + m[14];
}

void Sub(const double a[3], const double b[3], double out[3]) {
  out[0] = a[0] - b[0];
  out[1] = a[1] - b[1];
  out[2] = a[2] - b[2];
}

// Grows a box stored as low, high pairs per axis; the caller must start it from a point or from an
// inverted range.
void Extend(double box[6], const double p[3]) {
  for (int a = 0; a < 3; ++a) {
    box[2 * a] = std::min(box[2 * a], p[a]);
    box[2 * a + 1] = std::max(box[2 * a + 1], p[a]);
  }
}

// The contour scale hides point j of the entity (only mesh entities carry
// scale values).
bool IsHidden(const ContourScale* scale, const CGeometry& entity, int32_t j) {
  // The type test also guards the cast below.
  if (!scale || entity.Type != GeometryMesh) return false;
  return scale->IsPointCut(j, static_cast<const CGeometry_Mesh&>(entity));
}

// Graph coordinates back to data coordinates, axis by axis.
void GraphToData(const CGraphDrawCore& core, const double g[3], double out[3]) {
  // Inverts the forward axis mapping. With Offset 1 and Scale 2, a graph value of 5 gives v = 2,
  // which is 2 on a linear axis and 100 on a logarithmic one.
  const GraphSpaceMapping mapping(core.AxisScales);
  for (int a = 0; a < 3; ++a) {
    const GraphSpaceMapping::Axis& axis = mapping.GetAxis(a);
    // A flat axis has no extent to invert, so its minimum stands for every graph value and the
    // division is skipped.
    if (axis.Kind == GraphSpaceMapping::kFlatAxis) {
      out[a] = axis.Min;
      continue;
    }
    const double v = (g[a] - axis.Offset) / axis.Scale;
    out[a] = axis.Kind == GraphSpaceMapping::kLogarithmicAxis ? std::pow(10.0, v) : v;
  }
}

}  // namespace

void PickedShape::Setup(const CGraphDrawCore& core) {
  for (int a = 0; a < 3; ++a) {
    // DBL_MIN only widens a limit at or very near zero; elsewhere rounding absorbs it. Points
    // exactly on a limit pass anyway, because InAxisBox compares inclusively.
    AxisBox[2 * a] = core.AxisScales[a].ScaleMin - DBL_MIN;
    AxisBox[2 * a + 1] = core.AxisScales[a].ScaleMax + DBL_MIN;
  }
  // Cleared each time so that a plane from an earlier Setup no longer applies; SectionPlane may
  // keep old values, which are not read while the flag is off.
  SectionFlg = false;
  const ViewSectionSetting& section = core.ViewSection;
  if (section.OnFlg) {
    const int type = section.SectionType;
    // Types 0 to 2 are cuts across x, y and z and simply move one limit of the axis box. With x
    // from 0 to 10 and a position of 4, side 0 leaves 0 to 4 and any other side leaves 4 to 10.
    if (type >= 0 && type <= 2) {
      const double position = section.GetSectionRange(type).Position;
      if (section.Side == 0)
        AxisBox[2 * type + 1] = position + DBL_MIN;
      else
        AxisBox[2 * type] = position - DBL_MIN;
    } else if (type >= 4 && type <= 7 && section.CustomPlaneFlg) {
      // The plane and cylinder cuts clip through the same matrix the
      // drawing uses, so a point cut away there cannot be picked either.
      std::copy(section.ClipMatrix, section.ClipMatrix + 16, SectionPlane);
      SectionFlg = true;
      KeptSide = section.Side == 1;
    }
  }
  core.View.GetModelViewMatrix(core.Render.DpiFactor, ModelView);
  EffectivePickSize = PickSize;
}

bool PickedShape::InAxisBox(const double p[3]) const {
  for (int a = 0; a < 3; ++a)
    if (p[a] < AxisBox[2 * a] || p[a] > AxisBox[2 * a + 1]) return false;
  return true;
}

bool PickedShape::PassesSection(const double p[3]) const {
  if (!SectionFlg) return true;
  // The third row of the column-major matrix applied to the data point, giving a signed value
  // whose sign tells the side. A point exactly on the plane passes for either side.
  const double d = p[0] * SectionPlane[2] + p[1] * SectionPlane[6] + p[2] * SectionPlane[10] + SectionPlane[14];
  return KeptSide ? d >= 0.0 : d <= 0.0;
}

void PickedShape::ProjectBoundingBox(const CShapeData& data, const CGraphDrawCore& core) {
  const std::array<double, 6> box = data.GetBoundingBox();
  double b[6];
  for (int a = 0; a < 3; ++a) {
    // Only the part inside the axis box counts, so the depth range stays as tight as what can be
    // picked.
    b[2 * a] = std::max(box[2 * a], AxisBox[2 * a]);
    b[2 * a + 1] = std::min(box[2 * a + 1], AxisBox[2 * a + 1]);
  }
  // Inverted start, so the first corner sets both ends of each range.
  for (int i = 0; i < 3; ++i) {
    ProjectedBox[2 * i] = DBL_MAX;
    ProjectedBox[2 * i + 1] = -DBL_MAX;
  }
  // The view may be rotated, so any corner can be an extreme and all eight are projected. Bits 0,
  // 1 and 2 of the number choose low or high for x, y and z: corner 5 is high x, low y, high z.
  for (int corner = 0; corner < 8; ++corner) {
    const double p[3] = {b[corner & 1], b[2 + ((corner >> 1) & 1)], b[4 + ((corner >> 2) & 1)]};
    double g[3], s[3];
    core.MapToGraphSpace(p, g);
    Project(ModelView, g, s);
    Extend(ProjectedBox, s);
  }
}

bool PickedShape::HitTestPoints(const CShapeData& data, const CGraphDrawCore& core, const ContourScale* scale,
                                double px, double py) {
  const GraphSpaceMapping mapping(core.AxisScales);
  const double R = EffectivePickSize;
  const double* m = ModelView;
  double mapped[kBatch * 3];
  const std::vector<CGeometry*>& entities = data.Model.Meshes.Entities;
  for (size_t e = 0; e < entities.size(); ++e) {
    const CGeometry* entity = entities[e];
    if (!entity) continue;
    const PointTable& table = entity->Model.Points;
    const size_t count = static_cast<size_t>(table.Count());
    for (size_t first = 0; first < count; first += kBatch) {
      const size_t n = std::min(kBatch, count - first);
      const double* points = table.Points.data() + first * 3;
      mapping.Map(points, mapped, n);
      for (size_t i = 0; i < n; ++i) {
        const double* g = mapped + 3 * i;
        const double sx = m[0] * g[0] + m[4] * g[1] + m[8] * g[2] + m[12];
        // Written as a negated range so that a NaN coordinate is rejected too. The cheap screen
        // tests come first, and the cut and scale checks run only for the few points that remain.
        if (!(px - R <= sx && sx <= px + R)) continue;
        const double sy = m[1] * g[0] + m[5] * g[1] + m[9] * g[2] + m[13];
        if (!(py - R <= sy && sy <= py + R)) continue;
        const double depth = m[2] * g[0] + m[6] * g[1] + m[10] * g[2] + m[14];
        // On equal depth the earlier point stays.
        if (HitPoint != -1 && !(depth > HitDepth)) continue;
        const double* p = points + 3 * i;
        // The index counts within the entity, not within the batch, so the batch start is added.
        const int32_t j = static_cast<int32_t>(first + i);
        if (!InAxisBox(p) || !PassesSection(p)) continue;
        if (ExcludeHidden && IsHidden(scale, *entity, j)) continue;
        HitPoint = j;
        HitEntity = static_cast<int32_t>(e);
        HitDepth = depth;
        std::copy(p, p + 3, HitCoordinates);
      }
    }
  }
  return HitPoint != -1 || HitElement != -1;
}

// Fills three doubles per point of the scratch, which the caller must already have made large
// enough.
void PickedShape::ProjectPoints(const ModelData& model, const CGraphDrawCore& core) {
  const GraphSpaceMapping mapping(core.AxisScales);
  const size_t count = static_cast<size_t>(model.Points.Count());
  double mapped[kBatch * 3];
  for (size_t first = 0; first < count; first += kBatch) {
    const size_t n = std::min(kBatch, count - first);
    mapping.Map(model.Points.Points.data() + first * 3, mapped, n);
    for (size_t i = 0; i < n; ++i) Project(ModelView, mapped + 3 * i, &screen_[(first + i) * 3]);
  }
}

// Needs at least one node, and node numbers already checked against the point table.
void PickedShape::ElementDataBox(const ModelData& model, const int32_t* nodes, int count, double box[6]) {
  const double* p0 = model.Points.Point(nodes[0]);
  for (int a = 0; a < 3; ++a) box[2 * a] = box[2 * a + 1] = p0[a];
  for (int k = 1; k < count; ++k) Extend(box, model.Points.Point(nodes[k]));
}

bool PickedShape::IntersectTriangle(const double a[3], const double b[3], const double c[3], double px, double py,
                                    double e, double& depth) const {
  // The ray starts below the lowest projected depth and ends above the highest, padded by e at
  // both ends so that a flat data set still gives it a length.
  const double S[3] = {px, py, ProjectedBox[4] - e};
  const double D[3] = {0.0, 0.0, (ProjectedBox[5] + e) - (ProjectedBox[4] - e)};
  const double length = std::fabs(D[2]);
  if (!(length > 0.0)) return false;
  double ab[3], ac[3], N[3];
  Sub(b, a, ab);
  Sub(c, a, ac);
  Cross(ab, ac, N);
  const double nd = Dot(N, D);
  // nd / length is, up to sign, the normal's depth component, twice the triangle's area on screen.
  // Edge-on and tiny triangles are dropped here, before the division by nd: legs of 0.0005 give
  // 2.5e-7 and are rejected.
  if (!(std::fabs(nd / length) >= 1e-6)) return false;
  // Solves N · (S + t D) = N · a for the crossing with the triangle's plane.
  const double t = (Dot(N, a) - Dot(N, S)) / nd;
  if (!(t > -1e-6 && t < 1.000001)) return false;
  const double H[3] = {S[0], S[1], S[2] + t * D[2]};
  auto side = [&](const double* p, const double* q) {
    double pq[3], ph[3], x[3];
    Sub(q, p, pq);
    Sub(H, p, ph);
    Cross(pq, ph, x);
    return Dot(N, x);
  };
  // The three signs agree only inside, whichever way the triangle winds. For corners (0,0), (1,0),
  // (0,1) and the position (0.25, 0.25) they come to 0.25, 0.5 and 0.25; a zero on an edge fails
  // both groups.
  const double s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
  const bool inside = (s0 < 0 && s1 < 0 && s2 < 0) || (s0 > 0 && s1 > 0 && s2 > 0);
  if (inside) depth = H[2];
  return inside;
}

bool PickedShape::HitTestElements(const CShapeData& data, const CGraphDrawCore& core, const ContourScale* scale,
                                  double px, double py) {
  // Takes a face hit from screen space back to graph coordinates.
  double inverse[16];
  std::copy(ModelView, ModelView + 16, inverse);
  Matrix4Invert(inverse);
  const double R = EffectivePickSize;
  const double e2 = R * R;
  const std::vector<CGeometry*>& entities = data.Model.Meshes.Entities;
  for (size_t ei = 0; ei < entities.size(); ++ei) {
    const CGeometry* entity = entities[ei];
    if (!entity) continue;
    const ModelData& model = entity->Model;
    const int32_t pointCount = model.Points.Count();
    if (pointCount <= 0) continue;
    try {
      // The scratch only grows, so a smaller entity reuses it and leaves old values past its own
      // points.
      if (screen_.size() < static_cast<size_t>(pointCount) * 3) screen_.resize(static_cast<size_t>(pointCount) * 3);
    } catch (const std::bad_alloc&) {
      // Without memory the test ends early, and hits found so far still count.
      Clear();
      return HitPoint != -1 || HitElement != -1;
    }
    // Every element's screen box needs its nodes, so the points are
    // projected once, in batches, before the elements.
    ProjectPoints(model, core);
    const int32_t elementCount = model.ElementCount();
    for (int32_t L = 0; L < elementCount; ++L) {
      const ElementRecord& element = model.Elements[static_cast<size_t>(L)];
      // A node outside the points makes the element unusable.
      const int count = ValidElementNodeCount(element, pointCount);
      if (count <= 0) continue;
      // Most elements lie away from the pick square: their screen box goes
      // first, from the nodes' screen x and y alone.
      const double* s0 = Screen(element.Node[0]);
      double lowX = s0[0], highX = s0[0], lowY = s0[1], highY = s0[1];
      for (int k = 1; k < count; ++k) {
        const double* sk = Screen(element.Node[k]);
        lowX = std::min(lowX, sk[0]);
        highX = std::max(highX, sk[0]);
        lowY = std::min(lowY, sk[1]);
        highY = std::max(highY, sk[1]);
      }
      // Overlap of two rectangles, touching included. An element larger than the pick square
      // passes even with no node in it.
      if (!(highX >= px - R && lowX <= px + R && highY >= py - R && lowY <= py + R)) continue;
      double box[6];
      ElementDataBox(model, element.Node, count, box);
      bool outside = false;
      // Dropped only when wholly beyond one limit; an element that straddles a limit goes on, and
      // its hit position is checked later.
      for (int a = 0; a < 3 && !outside; ++a) outside = box[2 * a + 1] < AxisBox[2 * a] || box[2 * a] > AxisBox[2 * a + 1];
      if (outside) continue;

      // Nodes first: one under the pick square and nearest so far is the hit.
      bool hidden = false;
      bool done = false;
      for (int k = 0; k < count && !done; ++k) {
        const int32_t node = element.Node[k];
        // A hidden node cannot be hit and also rules out the face below, but the remaining nodes
        // are still tried.
        if (ExcludeHidden && IsHidden(scale, *entity, node)) {
          hidden = true;
          continue;
        }
        const double* s = Screen(node);
        if (!(px - R <= s[0] && s[0] <= px + R && py - R <= s[1] && s[1] <= py + R)) continue;
        if ((HitPoint != -1 || HitElement != -1) && !(s[2] > HitDepth)) {
          // Ending here also skips the face, so an element whose node lies under the square behind
          // the current hit adds nothing.
          done = true;
          break;
        }
        const double* p = model.Points.Point(node);
        // A node cut away by the axis box or the section is passed over.
        if (!InAxisBox(p) || !PassesSection(p)) continue;
        HitPoint = node;
        // Point and element hits exclude each other; the face branch below does the reverse.
        HitElement = -1;
        HitEntity = static_cast<int32_t>(ei);
        HitDepth = s[2];
        std::copy(p, p + 3, HitCoordinates);
        done = true;
      }
      if (done || hidden) continue;

      // Then the face in screen space.
      bool faceHit = false;
      double depth = 0.0;
      const int32_t* n = element.Node;
      if (count == 2) {
        const double* A = Screen(n[0]);
        const double* B = Screen(n[1]);
        const double abx = B[0] - A[0], aby = B[1] - A[1];
        const double apx = px - A[0], apy = py - A[1];
        const double len2 = abx * abx + aby * aby;
        const double dot = apx * abx + apy * aby;
        double t = 0.0;
        // Parameter of the nearest point on the segment, clamped to its ends; a segment of no
        // length on screen keeps t = 0, its first node.
        if (len2 != 0.0 && !(len2 < 0.001 * std::fabs(dot))) t = std::clamp(dot / len2, 0.0, 1.0);
        const double qx = A[0] + t * abx - px, qy = A[1] + t * aby - py;
        // With A (0, 0), B (4, 0) and the position (1, 0.02), t is 0.25 and the squared distance
        // 0.0004. That is within 0.000625 for a pick size of 0.025, and the depth is taken a
        // quarter of the way from A to B.
        if (qx * qx + qy * qy <= e2) {
          faceHit = true;
          depth = A[2] + t * (B[2] - A[2]);
        }
      } else if (count == 3) {
        faceHit = IntersectTriangle(Screen(n[0]), Screen(n[1]), Screen(n[2]), px, py, e2, depth);
      } else if (count == 4) {
        double d12[3], d03[3];
        Sub(model.Points.Point(n[1]), model.Points.Point(n[2]), d12);
        Sub(model.Points.Point(n[0]), model.Points.Point(n[3]), d03);
        const int32_t(*tri)[3];
        static const int32_t kShort12[2][3] = {{0, 1, 2}, {2, 1, 3}};
        static const int32_t kShort03[2][3] = {{0, 1, 3}, {0, 3, 2}};
        // Node 3 lies opposite node 0, so the diagonals are 1-2 and 0-3. The quad is split along
        // the shorter one, measured in data coordinates, with a tie going to 1-2. For (0,0),
        // (1,0), (0,1), (2,2) the squares are 2 and 8, so 1-2 is used.
        tri = Dot(d12, d12) <= Dot(d03, d03) ? kShort12 : kShort03;
        for (int k = 0; k < 2 && !faceHit; ++k)
          faceHit = IntersectTriangle(Screen(n[tri[k][0]]), Screen(n[tri[k][1]]), Screen(n[tri[k][2]]), px, py, e2,
                                      depth);
      }
      if (!faceHit) continue;
      if ((HitPoint != -1 || HitElement != -1) && !(depth > HitDepth)) continue;
      const double screen[3] = {px, py, depth};
      double g[3], p[3];
      Project(inverse, screen, g);
      GraphToData(core, g, p);
      // The crossing itself must survive the cuts, so a partly cut element can be picked only
      // where it remains.
      if (!InAxisBox(p) || !PassesSection(p)) continue;
      HitPoint = -1;
      HitElement = L;
      HitEntity = static_cast<int32_t>(ei);
      HitDepth = depth;
      std::copy(p, p + 3, HitCoordinates);
    }
  }
  return HitPoint != -1 || HitElement != -1;
}

// Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
void PickedShape::Clear() { std::vector<double>().swap(screen_); }
