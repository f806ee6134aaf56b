// Line lists of the entities of a data set: element edges (wire frames),
// two-point elements, feature and boundary edge sets, and iso-lines at the
// colour level boundaries. A contour-coloured segment is cut at the level
// boundaries into one piece per level; all cutting happens at build time and
// every list holds one run of GL_LINES.
#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "CGeometry_Draw.h"
#include "ContourScale.h"
#include "cad/CGeometry.h"
#include "util/LargeVector.h"

namespace {

// Everything needed to draw one model's lines: P gives a point in data space, where cuts are made,
// and G the same point already mapped for drawing. It keeps pointers to the model and the scale,
// so both must outlive it. PointT indexes T by point, so it suits preparations made with per-point
// values.
struct LinePrep {
  const ModelData* Model = nullptr;
  const ContourScale* Scale = nullptr;
  GraphSpaceMapping Mapping;
  std::vector<double> Mapped;  // graph space, per point
  std::vector<double> T;       // normalised values per point (or element); empty without a scale
  bool ElementMode = false;
  bool AnyLog = false;

  explicit LinePrep(const GraphDrawState& state) : Mapping(state.Mapping()) {}
  const double* P(int32_t i) const { return &Model->Points.Points[static_cast<size_t>(i) * 3]; }
  const double* G(int32_t i) const { return &Mapped[static_cast<size_t>(i) * 3]; }
  double PointT(int32_t i) const { return T.empty() ? 0.0 : T[static_cast<size_t>(i)]; }
};

LinePrep PrepareLines(const ModelData& model, const GraphDrawState& state, const ContourScale* scale,
                      bool elementValues) {
  LinePrep prep(state);
  prep.Model = &model;
  prep.Scale = scale;
  prep.AnyLog = state.AnyLogAxis();
  // A negative point count is treated as zero, so the size passed on can't wrap round to a huge
  // number.
  const size_t n = static_cast<size_t>(std::max(model.PointCount(), 0));
  mirvex::ResizeLarge(prep.Mapped, n * 3);
  if (n) prep.Mapping.MapInParallel(model.Points.Points.data(), prep.Mapped.data(), n);
  if (scale) {
    const DataArray* current = model.GetCurrentDataArray();
    // ElementMode is set only together with a scale; without one T stays empty and the value
    // readers return 0.
    prep.ElementMode = elementValues;
    scale->NormalisedValues(model, current, elementValues, prep.T);
  }
  return prep;
}

}  // namespace

// One preparation for each kind of values, so that wire frames coloured per element and lines
// coloured per point don't evict each other. Model and Scale hold the addresses each slot was
// filled for. The drawing state is not part of that key, so its mapping has to stay the same while
// a scope is open.
struct CGeometry_Draw::LineCache {
  std::unique_ptr<LinePrep> Slots[2];  // per-point and per-element values
  const ModelData* Model[2] = {nullptr, nullptr};
  const ContourScale* Scale[2] = {nullptr, nullptr};
};

// Scopes may nest: the outermost one creates the cache and drops it at its end, while an inner one
// finds it present and leaves it alone.
CGeometry_Draw::LineCacheScope::LineCacheScope(CGeometry_Draw& draw) : draw_(draw), owner_(!draw.lineCache_) {
  if (owner_) draw_.lineCache_ = std::make_shared<LineCache>();
}

CGeometry_Draw::LineCacheScope::~LineCacheScope() {
  if (owner_) draw_.lineCache_.reset();
}

namespace {

// The prepared lines of the model: from the cache when one is open (filled
// on first use), else made into `local`.
const LinePrep& Prepared(CGeometry_Draw::LineCache* cache, const ModelData& model, const GraphDrawState& state,
                         const ContourScale* scale, bool elementValues, std::unique_ptr<LinePrep>& local) {
  const int k = elementValues ? 1 : 0;
  // A hit needs the same model and the same scale; a change of either rebuilds the slot.
  if (cache && cache->Slots[k] && cache->Model[k] == &model && cache->Scale[k] == scale) return *cache->Slots[k];
  auto prep = std::make_unique<LinePrep>(PrepareLines(model, state, scale, elementValues));
  if (!cache) {
    // Without a cache the caller's pointer owns the result, so `local` must live as long as the
    // returned reference is used.
    local = std::move(prep);
    return *local;
  }
  // Filling the slot frees what it held, so a reference obtained earlier for another model or
  // scale is no longer valid.
  cache->Slots[k] = std::move(prep);
  cache->Model[k] = &model;
  cache->Scale[k] = scale;
  return *cache->Slots[k];
}

// Levels outside the table take the nearest end colour: with 8 colours, level -1 gives entry 0 and
// level 8 gives entry 7.
void LevelColour(const ContourScale& scale, int level, double out[3]) {
  const int c = std::clamp(level, 0, std::max(scale.ColorCount - 1, 0));
  for (int k = 0; k < 3; ++k) out[k] = scale.DetailColor[k][c];
}

// Written as a negated test so that a NaN value counts as outside. Exactly 1.0 is inside, as is a
// value a hair below zero.
bool OutsideRange(double t) { return !(t >= -DBL_MIN && t <= 1.0); }

// One piece in data space, inside an open GL_LINES run.
void EmitPiece(const LinePrep& prep, const double a[3], const double b[3], const double colour[3]) {
  // Cut points are computed in data space and mapped afterwards, because on a logarithmic axis
  // interpolating between mapped ends would put them elsewhere.
  double ga[3], gb[3];
  prep.Mapping.Map(a, ga);
  prep.Mapping.Map(b, gb);
  glColor3d(colour[0], colour[1], colour[2]);
  glVertex3dv(ga);
  glVertex3dv(gb);
}

bool Finite(const double p[3]) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// Segment p-q (point indices) with values tp, tq, cut into level pieces when
// the colours or the axes need it. A segment with an end that is not finite
// (a curve that could not be evaluated there) is left out.
void ColoredSegment(const LinePrep& prep, int32_t ip, int32_t iq, double tp, double tq, int lineType,
                    const double colour[3]) {
  if (lineType == 0 || !Finite(prep.G(ip)) || !Finite(prep.G(iq))) return;
  const ContourScale* scale = prep.Scale;
  // With no colours to look up, a contour-coloured line draws nothing and a fixed-colour line is
  // drawn whole.
  if (!scale || scale->ColorCount < 1) {
    if (lineType != 1) return;
    glColor3d(colour[0], colour[1], colour[2]);
    glVertex3dv(prep.G(ip));
    glVertex3dv(prep.G(iq));
    return;
  }
  const bool overCut = scale->ScaleOverCutFlg;
  // One colour on linear axes with no range to trim needs no cuts, so the ends mapped beforehand
  // are used directly.
  if (lineType == 1 && !prep.AnyLog && !overCut) {
    glColor3d(colour[0], colour[1], colour[2]);
    glVertex3dv(prep.G(ip));
    glVertex3dv(prep.G(iq));
    return;
  }
  const int N = scale->ColorCount;
  auto colourOf = [&](int level, double out[3]) {
    if (lineType == 1)
      std::copy(colour, colour + 3, out);
    else
      LevelColour(*scale, level, out);
  };
  const int lp = scale->ValueToColorIndex(tp), lq = scale->ValueToColorIndex(tq);
  double c[3];
  // Both ends in one level normally make a single piece. With over-cut on, level 0 and below are
  // the exception: one end may lie under 0 while the other is in range, so unless both values are
  // below DBL_MIN the segment goes on to be trimmed at 0.
  if (lp == lq && (lp > 0 || !overCut || (tp < DBL_MIN && tq < DBL_MIN))) {
    if (overCut && (OutsideRange(tp) || OutsideRange(tq))) return;
    colourOf(lp, c);
    EmitPiece(prep, prep.P(ip), prep.P(iq), c);
    return;
  }
  const double* sp = prep.P(ip);
  const double* ep = prep.P(iq);
  double ts = tp, te = tq;
  // Ordering the ends by rising value lets the loop below walk the levels upwards with growing
  // fractions.
  if (tq <= tp) {
    std::swap(sp, ep);
    std::swap(ts, te);
  }
  const int ls = scale->ValueToColorIndex(ts), le = scale->ValueToColorIndex(te);
  double s[3] = {sp[0], sp[1], sp[2]};
  const double* e = ep;
  if (overCut && OutsideRange(ts)) {
    // Moves the start to where the value reaches 0. For values -0.25 and 0.75, f is 0.25, so s
    // moves a quarter of the way and ts becomes 0. When both values lie on the same side of the
    // range, f falls outside the window and s stays; the range tests below then drop the pieces.
    const double f = (0.0 - ts) / (te - ts);
    if (std::isfinite(f) && f > 1e-6 && f < 0.999999) {
      for (int k = 0; k < 3; ++k) s[k] += (e[k] - s[k]) * f;
      ts = 0.0;
    }
  }
  // Pieces are measured along the whole segment s-e, so consecutive pieces
  // meet exactly at the level boundaries.
  double cur[3] = {s[0], s[1], s[2]};
  double lastF = 0.0;
  for (int i = ls; i <= le; ++i) {
    // D is the upper end of level i: 0 below the scale, 1 for the last level and above. With
    // boundaries 0.25, 0.5, 0.75 and values 0.1 to 0.6, f becomes 0.3, 0.8 and 1.3, giving pieces
    // 0 to 0.3, 0.3 to 0.8 and 0.8 to the end.
    const double D = i + 1 < 1 ? 0.0 : (i + 1 < N ? scale->UpperLevelBoundary(i) : 1.0);
    const double f = (D - ts) / (te - ts);
    lastF = f;
    // Equal end values make f infinite or NaN, and a boundary at or before the start leaves no
    // piece to draw. The second case also skips the levels under 0 after the start was moved,
    // since ls was taken before the move.
    if (!std::isfinite(f) || f < 1e-6) continue;
    double P[3];
    if (f > 1.000001) {
      std::copy(e, e + 3, P);
    } else {
      for (int k = 0; k < 3; ++k) P[k] = s[k] + (e[k] - s[k]) * f;
    }
    const double value = ts + (te - ts) * std::min(f, 1.0);
    if (!(overCut && OutsideRange(value)) && !(P[0] == cur[0] && P[1] == cur[1] && P[2] == cur[2])) {
      colourOf(i, c);
      EmitPiece(prep, cur, P, c);
    }
    // The position advances even when the piece was left out, so the next one starts at the right
    // boundary.
    std::copy(P, P + 3, cur);
    if (f > 1.000001) break;
  }
  // The part above 1 has no boundary of its own to end at, so it is drawn here in the last colour.
  // With 4 colours and values 0.5 to 1.5, where 1.5 has level 4, the loop stops at f = 0.5 and
  // this adds the other half, unless over-cut hides it.
  if (le == N && lastF < 1.000001 && !(overCut && OutsideRange(te)) &&
      !(cur[0] == e[0] && cur[1] == e[1] && cur[2] == e[2])) {
    colourOf(N - 1, c);
    EmitPiece(prep, cur, e, c);
  }
}

// Node indices of an element when all lie in the points; its node count, 0
// otherwise.
int ElementNodes(const ModelData& model, const ElementRecord& e, int32_t nodes[4]) {
  // One bad node rejects the whole element, and `nodes` may then be partly filled. The array has
  // room for four, the largest count the callers handle.
  const int count = ElementNodeCount(e.Type);
  const int32_t points = model.PointCount();
  for (int k = 0; k < count; ++k) {
    nodes[k] = e.Node[k];
    if (nodes[k] < 0 || nodes[k] >= points) return 0;
  }
  return count;
}

// In element mode both ends of an edge get the element's value, so the edge lies in one level and
// shows one colour.
double NodeValue(const LinePrep& prep, size_t element, int32_t node) {
  if (prep.T.empty()) return 0.0;
  return prep.ElementMode ? prep.T[element] : prep.T[static_cast<size_t>(node)];
}

// Iso-lines of one triangle (point indices a, b, c).
void IsoLines(const LinePrep& prep, const int32_t idx[3], const double t[3], int lineType,
              const double fixedColour[3]) {
  // The scale is dereferenced unchecked; BuildContourLineList returns early when there is none.
  const ContourScale& scale = *prep.Scale;
  const int N = scale.ColorCount;
  int level[3];
  for (int k = 0; k < 3; ++k) level[k] = scale.ValueToColorIndex(t[k]);
  if (level[0] == level[1] && level[1] == level[2]) return;
  // The range is widened by one level on each side so that a boundary passing exactly through a
  // corner is still tested.
  const int lo = std::min({level[0], level[1], level[2]}) - 1;
  const int hi = std::max({level[0], level[1], level[2]}) + 1;
  const double* p[3] = {prep.P(idx[0]), prep.P(idx[1]), prep.P(idx[2])};
  for (int i = std::max(lo, 1); i <= hi && i < N; ++i) {
    const double B = scale.UpperLevelBoundary(i - 1);  // where level i begins
    double pts[3][3];
    int count = 0;
    for (int k = 0; k < 3; ++k) {
      const int j = (k + 1) % 3;
      const double u = t[k], v = t[j];
      const double* start = p[k];
      const double* end = p[j];
      double f;
      const double* from;
      const double* to;
      // Interpolating from the lower value to the higher gives the same point whichever way round
      // the edge is walked, so iso-lines of neighbouring triangles meet. For corner values 0.1,
      // 0.4, 0.6 and B = 0.25, the first edge is cut at 0.5, the third at 0.3 from the 0.1 corner,
      // and the second not at all.
      if (u < v) {
        f = (B - u) / (v - u);
        from = start;
        to = end;
      } else {
        f = (B - v) / (u - v);
        from = end;
        to = start;
      }
      // An edge with equal end values divides by zero and is dropped here. The small tolerance
      // keeps a corner lying on the boundary.
      if (!std::isfinite(f) || f < -1e-6 || f > 1.000001) continue;
      for (int c = 0; c < 3; ++c) pts[count][c] = from[c] + (to[c] - from[c]) * f;
      ++count;
    }
    if (count < 2) continue;
    double colour[3];
    if (lineType == 1)
      std::copy(fixedColour, fixedColour + 3, colour);
    else
      LevelColour(scale, i, colour);
    double g[3][3];
    for (int k = 0; k < count; ++k) prep.Mapping.Map(pts[k], g[k]);
    glColor3d(colour[0], colour[1], colour[2]);
    // Three points arise when the boundary runs through a corner, which both its edges report; the
    // extra segment then has no length or repeats the first.
    for (int k = 0; k + 1 < count; ++k) {
      glVertex3dv(g[k]);
      glVertex3dv(g[k + 1]);
    }
  }
}

// The width is set before glBegin because OpenGL rejects glLineWidth inside a run. Lists can't be
// nested either, so no other list may be opened until EndLineList.
void BeginLineList(GLuint list, double width) {
  glNewList(list, GL_COMPILE);
  glLineWidth(static_cast<GLfloat>(width));
  glBegin(GL_LINES);
}

void EndLineList() {
  glEnd();
  glEndList();
}

}  // namespace

namespace {

// The element edges of [first, end) into the open GL_LINES run.
void WireSegments(const LinePrep& prep, const ModelData& model, size_t first, size_t end, int lineType,
                  const double color[3]) {
  end = std::min(end, model.Elements.size());
  for (size_t e = first; e < end; ++e) {
    int32_t nodes[4];
    const int n = ElementNodes(model, model.Elements[e], nodes);
    if (n < 2) continue;
    static const int kTriangle[6] = {0, 1, 1, 2, 2, 0};
    // Corners are stored 0, 1, 3, 2, so the outline runs 0-1, 1-3, 3-2, 2-0; taking them in index
    // order would draw the diagonals.
    static const int kQuad[8] = {0, 1, 1, 3, 3, 2, 2, 0};
    // A two-node element uses just the first pair of the triangle table, 0-1.
    const int* edges = n == 4 ? kQuad : kTriangle;
    const int edgeCount = n == 2 ? 1 : (n == 3 ? 3 : 4);
    for (int k = 0; k < edgeCount; ++k) {
      const int32_t a = nodes[edges[k * 2]], b = nodes[edges[k * 2 + 1]];
      ColoredSegment(prep, a, b, NodeValue(prep, e, a), NodeValue(prep, e, b), lineType, color);
    }
  }
}

}  // namespace

void CGeometry_Draw::BuildWireFrameList(size_t first, size_t end, const CGeometry& entity,
                                        const RenderContext& context, const GraphDrawState& state,
                                        const ContourScale* scale, int lineType, const double color[3],
                                        bool perElement, double width) {
  const ModelData& model = entity.Model;
  std::unique_ptr<LinePrep> local;
  const LinePrep& prep = Prepared(lineCache_.get(), model, state, scale, perElement, local);
  const GLuint list = NewList();
  if (list == 0) return;
  BeginLineList(list, width * context.DpiFactor);
  WireSegments(prep, model, first, end, lineType, color);
  EndLineList();
}

// Returns with the list still open, so EndSharedLines has to run before any other list is begun
// and after the last curve.
void CGeometry_Draw::AddCurveLines(const CGeometry& curve, const RenderContext& context, const GraphDrawState& state,
                                   const ContourScale* scale, int lineType, const double color[3], double width) {
  const ModelData& model = curve.Model;
  if (lineType == 0 || model.Elements.empty()) return;
  std::unique_ptr<LinePrep> local;
  const LinePrep& prep = Prepared(lineCache_.get(), model, state, scale, false, local);
  const double shownWidth = width * context.DpiFactor;
  // The limit is tested before a curve is added and a curve is not split: at 249,999 segments a
  // curve of 500 still goes in, and the next one starts a new list. Elements are counted, not the
  // pieces that colour cuts make of them.
  if (sharedLines_.List != 0 && sharedLines_.Segments >= kFaceChunkLimit) EndSharedLines();
  if (sharedLines_.List == 0) {
    const GLuint list = NewList();
    if (list == 0) return;
    BeginLineList(list, shownWidth);
    sharedLines_.List = list;
    sharedLines_.Width = shownWidth;
  } else if (sharedLines_.Width != shownWidth) {
    // A new width needs the run closed and reopened, but the same list goes on.
    glEnd();
    glLineWidth(static_cast<GLfloat>(shownWidth));
    glBegin(GL_LINES);
    sharedLines_.Width = shownWidth;
  }
  WireSegments(prep, model, 0, model.Elements.size(), lineType, color);
  sharedLines_.Segments += model.Elements.size();
}

// Does nothing when no list is open, so it can be called freely; the reset makes the next curve
// open a new one.
void CGeometry_Draw::EndSharedLines() {
  if (sharedLines_.List == 0) return;
  EndLineList();
  sharedLines_ = SharedLines();
}

void CGeometry_Draw::BuildLineElementList(size_t first, size_t end, const CGeometry& entity,
                                          const RenderContext& context, const GraphDrawState& state,
                                          const ContourScale* scale, int lineType, const double color[3],
                                          bool perElement, double width) {
  const ModelData& model = entity.Model;
  end = std::min(end, model.Elements.size());
  bool any = false;
  for (size_t e = first; e < end && !any; ++e) any = ElementNodeCount(model.Elements[e].Type) == 2;
  if (!any) return;  // no list is left behind
  std::unique_ptr<LinePrep> local;
  const LinePrep& prep = Prepared(lineCache_.get(), model, state, scale, perElement, local);
  // The name is generated directly and enters Lists only at the end, so that a list without a
  // usable element can be deleted again.
  const GLuint list = glGenLists(1);
  if (list == 0) return;
  BeginLineList(list, width * context.DpiFactor);
  size_t segments = 0;
  for (size_t e = first; e < end; ++e) {
    int32_t nodes[4];
    if (ElementNodes(model, model.Elements[e], nodes) != 2) continue;
    ColoredSegment(prep, nodes[0], nodes[1], NodeValue(prep, e, nodes[0]), NodeValue(prep, e, nodes[1]), lineType,
                   color);
    // Counts elements whose nodes are valid, even if ColoredSegment then drew nothing for them.
    ++segments;
  }
  EndLineList();
  if (segments == 0)
    glDeleteLists(list, 1);
  else
    Lists.push_back(list);
}

void CGeometry_Draw::BuildEdgeSetLists(const CGeometry& entity, const RenderContext& context,
                                       const std::vector<ElementRecord>& edges, const GraphDrawState& state,
                                       const ContourScale* scale, int lineType, const double color[3],
                                       double width) {
  if (lineType == 0 || edges.empty()) return;
  const ModelData& model = entity.Model;
  std::unique_ptr<LinePrep> local;
  const LinePrep& prep = Prepared(lineCache_.get(), model, state, scale, false, local);
  const int32_t points = model.PointCount();
  // Edges carry no hide flags of their own and name no element: every edge
  // is drawn.
  for (const auto& [first, end] : SplitIntoChunks(edges.size(), 200000)) {
    // Chunks are equal shares: 450,000 edges make three lists of 150,000, and exactly 200,000 make
    // two of 100,000. If a name can't be had, the lists already built remain.
    const GLuint list = NewList();
    if (list == 0) return;
    BeginLineList(list, width * context.DpiFactor);
    for (size_t k = first; k < end; ++k) {
      const int32_t a = edges[k].Node[0], b = edges[k].Node[1];
      if (a < 0 || b < 0 || a >= points || b >= points) continue;
      ColoredSegment(prep, a, b, prep.PointT(a), prep.PointT(b), lineType, color);
    }
    EndLineList();
  }
}

// Values are read per point, since a value constant over an element has no iso-lines within it;
// the mesh builders skip this call in element mode.
void CGeometry_Draw::BuildContourLineList(size_t first, size_t end, const CGeometry& entity,
                                          const RenderContext& context, const GraphDrawState& state,
                                          const ContourScale* scale) {
  if (!scale || scale->ColorCount < 1 || ContourLineType == 0) return;
  const ModelData& model = entity.Model;
  std::unique_ptr<LinePrep> local;
  const LinePrep& prep = Prepared(lineCache_.get(), model, state, scale, false, local);
  const GLuint list = NewList();
  if (list == 0) return;
  BeginLineList(list, ContourLineWidth * context.DpiFactor);
  end = std::min(end, model.Elements.size());
  for (size_t e = first; e < end; ++e) {
    int32_t nodes[4];
    const int n = ElementNodes(model, model.Elements[e], nodes);
    const int32_t type = model.Elements[e].Type;
    if (n == 3 && IsTriangleElement(type)) {
      const double t[3] = {prep.PointT(nodes[0]), prep.PointT(nodes[1]), prep.PointT(nodes[2])};
      IsoLines(prep, nodes, t, ContourLineType, ContourLineColor);
    } else if (n == 4) {
      const double* p[4];
      double t[4];
      for (int k = 0; k < 4; ++k) {
        p[k] = prep.P(nodes[k]);
        t[k] = prep.PointT(nodes[k]);
      }
      int tri[6];
      // The face builder splits with the same function on the same points, so with per-point
      // values the iso-lines lie on the very triangles that are drawn.
      SplitQuad(p, t, tri);
      for (int h = 0; h < 2; ++h) {
        // SplitQuad returns corner positions 0 to 3, which are turned into point indices here,
        // while the values are picked by position.
        const int32_t idx[3] = {nodes[tri[h * 3]], nodes[tri[h * 3 + 1]], nodes[tri[h * 3 + 2]]};
        const double tv[3] = {t[tri[h * 3]], t[tri[h * 3 + 1]], t[tri[h * 3 + 2]]};
        IsoLines(prep, idx, tv, ContourLineType, ContourLineColor);
      }
    }
  }
  EndLineList();
}
