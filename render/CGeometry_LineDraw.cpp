/*
 * Turns the mapped points of one entity into OpenGL display lists, as line segments or as boxes.
 * BuildLists first decides whether the current settings and data allow a drawing at all, then
 * splits the points into ranges and hands each range to one of the two list builders. Both
 * builders find the base planes from the axis minimums and leave out points that lie outside the
 * graph box or have no colour. Sizes, widths and colours are read while a list is compiled, so a
 * later change to them shows only after a rebuild.
 */
#include "CGeometry_LineDraw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "CGeometry_Draw.h"
#include "ContourScale.h"
#include "EntityPoints.h"
#include "ScaleSetting.h"
#include "cad/CGeometry.h"

// Both grid counts must be positive, or X and Y fall back to 20 together. With an X range of 0 to
// 10 and nx = 5 the X size is 2; the same range on Z gives 0.5. A range of zero gives size 0, for
// which BuildBarList makes no list.
void CGeometry_LineDraw::SetDefaultBarSize(int nx, int ny, const ScaleSetting axes[3]) {
  const bool grid = nx > 0 && ny > 0;
  const double divisor[3] = {grid ? static_cast<double>(nx) : 20.0, grid ? static_cast<double>(ny) : 20.0, 20.0};
  for (int k = 0; k < 3; ++k) BarSize[k] = (axes[k].ScaleMax - axes[k].ScaleMin) / divisor[k];
}

namespace {

// Graph coordinate of each axis's base plane (a flat axis maps to its
// constant).
void BasePlanes(const GraphDrawState& state, double base[3]) {
  const GraphSpaceMapping mapping = state.Mapping();
  for (int k = 0; k < 3; ++k) base[k] = mapping.MapValue(k, state.Axes[k].ScaleMin);
}

// Colour of point i; false for a contour-coloured point without a value.
bool Colour(const CGeometry_LineDraw& d, const double fixed[3], const ModelData& model, const ContourScale* scale,
            size_t i, double out[3]) {
  if (d.ColorMode != 2) {
    std::copy(fixed, fixed + 3, out);
    return true;
  }
  // Without a scale this is false too, so in contour mode both builders then skip the point.
  return scale && PointContourColour(*scale, model, model.GetCurrentDataArray(), i, false, out);
}

}  // namespace

void CGeometry_LineDraw::BuildLists(const CGeometry& mesh, const PointMapping& mapping, const RenderContext& context,
                                    const GraphDrawState& state, const ContourScale* scale) {
  if (ColorMode != 1 && ColorMode != 2) return;
  const DataArray* current = mesh.Model.GetCurrentDataArray();
  if (current && current->Kind == kArrayElementValue && ColorMode == 2 && scale && scale->ScaleDataType > 2) return;
  // A flat axis rules out bars for the whole entity, while drop lines are still drawn.
  if (Shape == 2 && state.FlatAxisCount != 0) return;
  if (Shape != 1 && Shape != 2) return;
  // Asked for only after the early returns, so settings that draw nothing never request the mapped
  // points.
  const MappedPoints& points = mapping.Get();
  for (const auto& [first, last] : CGeometry_Draw::SplitIntoChunks(points.Count, kLineChunkLimit)) {
    if (Shape == 1)
      BuildDropLineList(first, last, mesh, points, context, state, scale);
    else
      BuildBarList(first, last, mesh, points, context, state, scale);
  }
}

void CGeometry_LineDraw::BuildDropLineList(size_t first, size_t last, const CGeometry& mesh,
                                           const MappedPoints& points, const RenderContext& context,
                                           const GraphDrawState& state, const ContourScale* scale) {
  const GLuint list = NewList();
  if (list == 0) return;
  double base[3];
  BasePlanes(state, base);
  const int axis = LineDirectionType >= 0 && LineDirectionType <= 2 ? LineDirectionType : 2;
  glNewList(list, GL_COMPILE);
  glLineWidth(static_cast<GLfloat>(LineWidth * context.DpiFactor));
  // One run of segments; the same picture as a strip per line.
  glBegin(GL_LINES);
  last = std::min(last, points.Count);
  for (size_t i = first; i < last; ++i) {
    if (!points.Inside[i]) continue;
    double colour[3];
    // Skipping has to happen before the first vertex: GL_LINES pairs vertices in order, and a lone
    // one would shift every later segment.
    if (!Colour(*this, LineColor, mesh.Model, scale, i, colour)) continue;
    const double* g = points.At(i);
    double foot[3] = {g[0], g[1], g[2]};
    // Only this coordinate differs from the point: with axis 2 and base -0.5, the point (0.2, 0.3,
    // 0.4) gets the foot (0.2, 0.3, -0.5).
    foot[axis] = base[axis];
    glColor3d(colour[0], colour[1], colour[2]);
    glVertex3dv(foot);
    glVertex3dv(g);
  }
  glEnd();
  glEndList();
}

void CGeometry_LineDraw::BuildBarList(size_t first, size_t last, const CGeometry& mesh, const MappedPoints& points,
                                      const RenderContext& context, const GraphDrawState& state,
                                      const ContourScale* scale) {
  // The negated test also catches NaN. It runs before NewList, so a refused size leaves no empty
  // list behind, and it keeps the argument of log10 below positive.
  for (double s : BarSize)
    if (!(s >= DBL_MIN)) return;
  const GLuint list = NewList();
  if (list == 0) return;
  double base[3], half[3];
  BasePlanes(state, base);
  for (int k = 0; k < 3; ++k)
    half[k] = 0.5 * (state.IsLogAxis(k) ? std::log10(BarSize[k]) : BarSize[k]) * state.Axes[k].MapScale;
  const int a = BarDirectionType >= 0 && BarDirectionType <= 2 ? BarDirectionType : 2;
  // The two axes across the bar, in cyclic order: a = 2 gives b = 0 and c = 1.
  const int b = (a + 1) % 3, c = (a + 2) % 3;
  glNewList(list, GL_COMPILE);
  glLineWidth(static_cast<GLfloat>(BarFrameWidth * context.DpiFactor));
  last = std::min(last, points.Count);
  // Corner (top, sb, sc) of the bar of point i: on the base plane or through
  // the point along the bar's axis, the point -+ the half extents across it.
  double corner[2][2][2][3];
  // Overwrites the shared corner array, so the corners hold only until the next call. On false
  // they are still those of an earlier bar and must not be drawn.
  auto bar = [&](size_t i, double colour[3]) {
    if (!points.Inside[i] || !Colour(*this, BarColor, mesh.Model, scale, i, colour)) return false;
    const double* g = points.At(i);
    for (int t = 0; t < 2; ++t)
      for (int sb = 0; sb < 2; ++sb)
        for (int sc = 0; sc < 2; ++sc) {
          double* p = corner[t][sb][sc];
          p[a] = t ? g[a] : base[a];
          p[b] = g[b] + (sb ? half[b] : -half[b]);
          p[c] = g[c] + (sc ? half[c] : -half[c]);
        }
    return true;
  };
  auto strip = [](GLenum mode, std::initializer_list<const double*> corners) {
    glBegin(mode);
    for (const double* p : corners) glVertex3dv(p);
    glEnd();
  };
  // All faces of the list, then all frames: the same picture as faces and
  // frame bar by bar.
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the faces slightly back in depth, so that frame lines on the same edges are not hidden
  // by them.
  glPolygonOffset(1, 1);
  double colour[3];
  for (size_t i = first; i < last; ++i) {
    if (!bar(i, colour)) continue;
    glColor3d(colour[0], colour[1], colour[2]);
    // Base, top, then the four sides.
    for (int t = 0; t < 2; ++t)
      strip(GL_TRIANGLE_STRIP, {corner[t][0][0], corner[t][1][0], corner[t][0][1], corner[t][1][1]});
    // s picks the low or high side: the first strip fixes it across axis b, the second across axis
    // c.
    for (int s = 0; s < 2; ++s) {
      strip(GL_TRIANGLE_STRIP, {corner[0][s][0], corner[1][s][0], corner[0][s][1], corner[1][s][1]});
      strip(GL_TRIANGLE_STRIP, {corner[0][0][s], corner[1][0][s], corner[0][1][s], corner[1][1][s]});
    }
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  if (BarFrameFlg) {
    glColor3d(BarFrameColor[0], BarFrameColor[1], BarFrameColor[2]);
    for (size_t i = first; i < last; ++i) {
      // The corners are computed again because the face loop kept only the last bar; the colour is
      // ignored here, but the same points are skipped.
      if (!bar(i, colour)) continue;
      // Base rectangle, the four upright edges, top rectangle.
      for (int t = 0; t < 2; ++t) {
        strip(GL_LINE_STRIP, {corner[t][0][0], corner[t][1][0], corner[t][1][1], corner[t][0][1], corner[t][0][0]});
        // Leaves after the top rectangle, so the upright edges are drawn once, between the two
        // rectangles.
        if (t == 1) break;
        for (int sb = 0; sb < 2; ++sb)
          for (int sc = 0; sc < 2; ++sc) strip(GL_LINE_STRIP, {corner[0][sb][sc], corner[1][sb][sc]});
      }
    }
  }
  glEndList();
}
