/*
 * Builds and draws the display lists of a whole entity tree: meshes, CAD curves and faces,
 * dimensions, groups and text. BuildLists walks the tree, sending each entity by its type to this
 * class's own list builders or to member objects such as PointDraw and SectionDraw, and finishes
 * the section drawing once all entities have been cut. DrawGraph then draws the first pass and
 * DrawTranslucent the sub-lists of the second, both under the same camera transform. Building
 * appends to the existing lists, so a rebuild needs DeleteLists and its companions first.
 */
#include "CGeometry_Draw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

#include "EntityPoints.h"
#include "GraphSpaceMapping.h"
#include "cad/CGeometry.h"
#include "platform/FontLayer.h"
#include "platform/TextEncoding.h"

void CGeometry_Draw::DeleteDisplayLists() { TextGlyphs.Release(); }

// Besides the lists, this drops the section records and point labels, which are built from the
// same entities and would otherwise outlive them on screen. The text glyphs are released
// separately, by DeleteDisplayLists.
void CGeometry_Draw::DeleteLists() {
  CBaseMultiDraw::DeleteLists();
  for (CBaseMultiDraw* draw : SubDraws()) draw->DeleteLists();
  SectionDraw.ClearRecords();
  PointLabels.DeleteAll();
}

void CGeometry_Draw::DeleteSubLists() {
  CBaseMultiDraw::DeleteSubLists();
  for (CBaseMultiDraw* draw : SubDraws()) draw->DeleteSubLists();
}

void CGeometry_Draw::DeleteTextureArray() {
  CBaseMultiDraw::DeleteTextureArray();
  for (CBaseMultiDraw* draw : SubDraws()) draw->DeleteTextureArray();
}

void CGeometry_Draw::DeleteTextures() {
  CBaseMultiDraw::DeleteTextures();
  for (CBaseMultiDraw* draw : SubDraws()) draw->DeleteTextures();
}

void CGeometry_Draw::SetSurfaceTranslucentAlpha(double alpha) {
  // Written as a negated comparison because every comparison with NaN is false. The result is
  // always from 0.00001 to 1: 0 becomes 0.00001 and 2 becomes 1.
  if (!(alpha >= 0.00001)) alpha = 0.00001;  // NaN too
  if (alpha > 1.0) alpha = 1.0;
  SurfaceTranslucentAlpha = alpha;
}

// Cuts the range 0 to n into half-open pieces of nearly equal size, none longer than the limit.
// With n = 10 and limit = 4 there are k = 3 pieces of about 3.33, giving 0-3, 3-6 and 6-10. An
// empty range gives no pieces.
std::vector<std::pair<size_t, size_t>> CGeometry_Draw::SplitIntoChunks(size_t n, size_t limit) {
  std::vector<std::pair<size_t, size_t>> chunks;
  // A limit of 0 would divide by zero on the next line.
  if (limit == 0) limit = 1;
  const size_t k = n / limit + 1;
  const double c = static_cast<double>(n) / static_cast<double>(k);
  for (size_t i = 0; i < k; ++i) {
    const size_t first = static_cast<size_t>(static_cast<double>(i) * c);
    size_t end = static_cast<size_t>(static_cast<double>(i + 1) * c);
    // The last piece ends at n itself, so rounding in the double arithmetic cannot drop the final
    // items.
    if (i + 1 == k) end = n;
    // When c is below 1 a piece can be empty: n = 3 with limit 1 gives k = 4 and c = 0.75, so
    // piece 0 runs from 0 to 0 and is left out.
    if (first >= n || end <= first) continue;
    chunks.emplace_back(first, end);
  }
  return chunks;
}

// Splits a quad into two triangles along its shorter diagonal, 0-3 or 1-2. The corners are in grid
// order, with 3 opposite 0, not in order around the edge. Both splits wind their triangles the
// same way, so the choice does not flip a face.
void CGeometry_Draw::SplitQuad(const double* p[4], const double* t, int out[6]) {
  auto dist2 = [](const double* a, const double* b) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
  };
  const double d03 = dist2(p[0], p[3]);
  const double d12 = dist2(p[1], p[2]);
  bool first;
  if (std::fabs(d03 - d12) < DBL_MIN) {
    // For equal diagonals the one with the closer end values wins: values 5, 1, 9, 6 give 1
    // against 64 and choose 0-3. Without values, or when these tie as well, the split is along
    // 1-2.
    first = t && (t[0] - t[3]) * (t[0] - t[3]) < (t[1] - t[2]) * (t[1] - t[2]);
  } else {
    first = d03 < d12;
  }
  static const int kFirst[6] = {0, 1, 3, 0, 3, 2};
  static const int kSecond[6] = {0, 1, 2, 2, 1, 3};
  std::copy(first ? kFirst : kSecond, (first ? kFirst : kSecond) + 6, out);
}

// The order matters: section records are cleared and the section prepared before the walk, which
// cuts meshes into it, and its lists are built only after the walk has supplied every cut and the
// budget has been applied.
void CGeometry_Draw::BuildLists(const GeometryList& entities, const RenderContext& context,
                                const GraphDrawState& state, const ContourScale* scale) {
  DeleteDisplayLists();  // the glyphs of the previous build
  SectionDraw.ClearRecords();
  if (state.SectionLines) SectionDraw.AddLineRecords(*state.SectionLines);
  SectionDraw.Prepare(state);
  try {
    WalkEntityList(entities, context, state, scale);
  } catch (...) {
    EndSharedLines();  // no list is left open for the caller's clean-up
    throw;
  }
  EndSharedLines();
  SectionDraw.DropOverBudget();
  SectionDraw.BuildLists(state);
  if (state.Text) SectionDraw.BuildLabels(context, *state.Text);
}

// Calls itself for the parts of compound entities, so a solid reaches its faces and each face its
// loops. A list of shared lines may still be open on return; BuildLists closes it after the
// outermost walk.
void CGeometry_Draw::WalkEntityList(const GeometryList& entities, const RenderContext& context,
                                    const GraphDrawState& state, const ContourScale* scale) {
  for (const CGeometry* entity : entities) {
    // A null entry ends this list; it is not skipped.
    if (!entity) break;
    const int32_t type = entity->Type;
    // Neighbouring curves can go into one shared line list. Other entities close it first, since
    // they open lists of their own and OpenGL lists cannot nest. A polyline counts as a curve so
    // that its segments can carry on the shared list.
    const bool curve = type == GeometryLine || type == GeometryCircle || type == GeometryEllipse ||
                       type == GeometryNurbsCurve || type == GeometryPolyLine;
    if (!curve) EndSharedLines();
    switch (type) {
      case GeometryMesh: {
        const LineCacheScope lines(*this);  // one mapping for all line lists of the mesh
        BuildMeshLists(*entity, context, state, scale, SurfaceType, SurfaceColor, WireFrameType, WireFrameColor,
                       WireFrameWidth);
        BuildEntityDrawings(*entity, context, state, scale);
        SectionDraw.CutEntity(*entity, state, scale);
        break;
      }
      case GeometryPoint:
        PointDraw.BuildLists(*entity, context, state, scale);
        break;
      case GeometryLine:
      case GeometryCircle:
      case GeometryEllipse:
      case GeometryNurbsCurve:
        AddCurveLines(*entity, context, state, scale, CadCurveLineType, state.ShownCadColor(entity->Color),
                      CadCurveWidth);
        break;
      case GeometryNurbsSurface:
        // The two calls divide the work: this one draws the faces with no lines, the next draws
        // only the mesh wires, with 0 as the surface type.
        BuildCadEntityLists(*entity, context, state, scale, CadFaceType, SurfaceColor, 0, CadLineColor,
                            CadLineWidth);
        BuildMeshLists(*entity, context, state, scale, 0, SurfaceColor, CadSurfaceWireType, CadSurfaceWireColor,
                       CadSurfaceWireWidth);
        break;
      case GeometryBrepLoop:
        BuildCadEntityLists(*entity, context, state, scale, 0, SurfaceColor, CadLoopLineType, CadLineColor,
                            CadLineWidth);
        break;
      case GeometryBrepFace: {
        BuildCadEntityLists(*entity, context, state, scale, CadFaceType, SurfaceColor, 0, CadLineColor,
                            CadLineWidth);
        BuildMeshLists(*entity, context, state, scale, 0, SurfaceColor, CadSurfaceWireType, CadSurfaceWireColor,
                       CadSurfaceWireWidth);
        // The switch trusts Type only as a number; the cast makes sure the object really has the
        // members used, and a mismatch is passed over.
        if (const auto* face = dynamic_cast<const CGeometry_BrepFace*>(entity))
          WalkEntityList(face->Loops, context, state, scale);
        break;
      }
      case GeometryPolyLine:
        if (const auto* e = dynamic_cast<const CGeometry_PolyLine*>(entity))
          WalkEntityList(e->Segments, context, state, scale);
        break;
      case GeometryBrep:
        if (const auto* e = dynamic_cast<const CGeometry_Brep*>(entity))
          WalkEntityList(e->Faces, context, state, scale);
        break;
      case GeometryDimension:
        if (const auto* e = dynamic_cast<const CGeometry_Dimension*>(entity))
          WalkEntityList(e->Parts, context, state, scale);
        break;
      case GeometryDimensionLine:
      case GeometryDimensionCircle: {
        BuildCadEntityLists(*entity, context, state, scale, 0, SurfaceColor, CadCurveLineType,
                            state.ShownCadColor(entity->Color), CadCurveWidth);
        if (const auto* line = dynamic_cast<const CGeometry_DimensionLine*>(entity))
          BuildDimensionArrowList(line->Arrows, state, state.ShownCadColor(entity->Color));
        else if (const auto* circle = dynamic_cast<const CGeometry_DimensionCircle*>(entity))
          BuildDimensionArrowList(circle->Arrows, state, state.ShownCadColor(entity->Color));
        break;
      }
      case GeometryGroup:
        if (const auto* group = dynamic_cast<const CGeometry_Group*>(entity)) {
          // Meshes held in Items take their own colour in place of SurfaceColor and get only
          // surface and wire lists, not the entity drawings or section cut of a mesh met in the
          // walk. Null items are skipped here.
          for (const CGeometry* item : group->Items)
            if (item && item->Type == GeometryMesh)
              BuildMeshLists(*item, context, state, scale, SurfaceType, item->Color, WireFrameType, WireFrameColor,
                             WireFrameWidth);
          WalkEntityList(group->Children, context, state, scale);
        }
        break;
      case GeometryText:
        if (const auto* text = dynamic_cast<const CGeometry_Text*>(entity)) BuildTextEntityList(*text, context, state);
        break;
      default:  // unknown kinds
        break;
    }
  }
}

// Compiles a text entity into one list that calls a glyph list per character. The characters of
// all lines go into one flat array, and each line later takes its own stretch of it.
void CGeometry_Draw::BuildTextEntityList(const CGeometry_Text& text, const RenderContext& context,
                                         const GraphDrawState& state) {
  std::vector<std::u32string> lines;
  size_t count = 0;
  for (const TextLine& line : text.Lines) {
    std::u32string shown;
    // Control characters, such as a tab or DEL, have no shape to draw and are left out.
    for (const char32_t c : mirvex::Utf8ToCodePoints(line.Text))
      if (c >= 0x20 && c != 0x7f && !(c >= 0x80 && c < 0xa0)) shown.push_back(c);
    // A line without a finite, positive size shows nothing.
    if (!(line.XScale > 0.0 && std::isfinite(line.XScale * line.YScale) && std::isfinite(line.X) &&
          std::isfinite(line.Y)))
      shown.clear();
    count += shown.size();
    // Empty lines are kept as well, because the drawing loop pairs lines[i] with text.Lines[i] by
    // index.
    lines.push_back(std::move(shown));
  }
  // The upper bound keeps each line's length within GLsizei, the signed type glCallLists takes.
  if (count == 0 || count > static_cast<size_t>(INT32_MAX)) return;
  if (!TextGlyphs.Get()) TextGlyphs.Acquire(context.Context, TextFontName, 0.0, true);
  // Every glyph is ready before the text's own list is compiled.
  std::vector<GLuint> glyphs;
  glyphs.reserve(count);
  for (const std::u32string& line : lines)
    for (const char32_t c : line) {
      const GLuint glyph = GlyphList(*TextGlyphs.Get(), c);
      // One glyph that cannot be made drops the whole text; no list has been created yet, so there
      // is nothing to undo.
      if (glyph == 0) return;
      glyphs.push_back(glyph);
    }
  const GLuint list = NewList();
  if (list == 0) return;
  double frame[16];
  text.Frame.GetMatrix(frame);
  glNewList(list, GL_COMPILE);
  glPushMatrix();
  const double* color = state.ShownCadColor(text.Color);
  glColor3d(color[0], color[1], color[2]);
  // Matrices apply to the vertices in reverse order: the text's frame places them in data space
  // first, then the axis scale and offset carry them into graph space.
  glTranslated(state.Axes[0].MapOffset, state.Axes[1].MapOffset, state.Axes[2].MapOffset);
  glScaled(state.Axes[0].MapScale, state.Axes[1].MapScale, state.Axes[2].MapScale);
  glMultMatrixd(frame);
  // glCallLists adds the list base to every name. It is set to 0 so that the names are used as
  // they are, and the attribute push restores the former base for whatever is drawn later.
  glPushAttrib(GL_LIST_BIT);
  glListBase(0);
  size_t first = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TextLine& line = text.Lines[i];
    glPushMatrix();
    glTranslated(line.X, line.Y, 0.0);
    // XScale sets the height and multiplies the width, while YScale changes the width alone: with
    // XScale 2 and YScale 0.5 a glyph is scaled by 1 across and 2 up.
    glScaled(line.XScale * line.YScale, line.XScale, 1.0);
    if (!lines[i].empty()) glCallLists(static_cast<GLsizei>(lines[i].size()), GL_UNSIGNED_INT, glyphs.data() + first);
    first += lines[i].size();
    glPopMatrix();
  }
  glPopAttrib();
  glPopMatrix();
  glEndList();
}

void CGeometry_Draw::BuildDimensionArrowList(const DimensionPointList& arrows, const GraphDrawState& state,
                                             const double color[3]) {
  // The count is held to 0 to 2 before it indexes Points, so -1 draws nothing and 5 draws two
  // arrows.
  const int count = std::min(std::max(arrows.Count, 0), 2);
  if (count == 0) return;
  const GLuint list = NewList();
  if (list == 0) return;
  const GraphSpaceMapping mapping = state.Mapping();
  glNewList(list, GL_COMPILE);
  glColor3d(color[0], color[1], color[2]);
  for (int i = 0; i < count; ++i) {
    const double* tip = arrows.Points[i];
    double mapped[3];
    mapping.Map(tip, mapped);
    // One value that is not finite would spoil the whole matrix, so that arrow is skipped and the
    // other still drawn.
    if (!std::isfinite(mapped[0]) || !std::isfinite(mapped[1]) || !std::isfinite(mapped[2]) ||
        !std::isfinite(tip[3]))
      continue;
    glPushMatrix();
    glTranslated(mapped[0], mapped[1], mapped[2]);
    // The fourth value is the direction in radians, so pi / 2 turns the head by 90 degrees.
    // Unturned, the head points along +x with its tip at the origin. Its size is fixed in graph
    // space, as only the tip goes through the data mapping.
    glRotated(tip[3] * 180.0 / 3.141592653589793, 0.0, 0.0, 1.0);
    glBegin(GL_LINE_STRIP);
    glVertex3d(-0.003464, 0.001, 0.0);
    glVertex3d(0.0, 0.0, 0.0);
    glVertex3d(-0.003464, -0.001, 0.0);
    glEnd();
    glPopMatrix();
  }
  glEndList();
}

// Adds what a mesh shows besides its surface and wires: edge sets, points, vectors, lines, labels
// and ellipses. The point, vector and line builders share one PointMapping, so the points need not
// be mapped again for each.
void CGeometry_Draw::BuildEntityDrawings(const CGeometry& mesh, const RenderContext& context,
                                         const GraphDrawState& state, const ContourScale* scale) {
  const LineCacheScope lines(*this);
  const FeatureEdgeSet& edges = mesh.Model.FeatureEdges;
  BuildEdgeSetLists(mesh, context, edges.FeatureEdges, state, scale, FeatureLineType, FeatureLineColor,
                    FeatureLineWidth);
  BuildEdgeSetLists(mesh, context, edges.BoundaryEdges, state, scale, OutSideLineType, OutSideLineColor,
                    OutSideLineWidth);
  // The points mapped once, when a point-wise drawing first needs them all.
  const PointMapping points(mesh.Model, state.Mapping());
  PointDraw.BuildLists(mesh, context, state, scale, &points);
  VectorDraw.BuildLists(mesh, points, context, state, scale);
  LineDraw.BuildLists(mesh, points, context, state, scale);
  SimpleDraw.BuildList(mesh, state);
  PointLabels.Build(mesh, context, state);
  EllipseDraw.BuildEntityLists(mesh, state, scale);
}

void CGeometry_Draw::DrawGraph(const RenderContext& context, const GraphDrawState& state) const {
  // Leaves a matrix pushed, which the glPopMatrix below takes off again; a return added in between
  // would unbalance the stack.
  PushCameraTransform(state, context.DpiFactor);
  if (!state.ViewSectionOn()) {
    EnableBoxClipPlanes(state);
    DrawLists();
    SectionDraw.DrawLists();
    // The box planes cut only the surfaces and section lists. They are off before vectors, points,
    // lines and ellipses, so symbols at the edge of the box stay whole.
    DisableClipPlanes(state);
    VectorDraw.DrawLists();
    PointDraw.DrawLists();
    LineDraw.DrawLists();
    EllipseDraw.DrawLists();
  } else {
    EnableSectionClipPlane(state);
    EnableBoxClipPlanes(state);
    if (state.Section->DataDisplayFlg) {
      DrawLists();
      SectionDraw.DrawLists();
    }
    if (state.Section->LineDisplayFlg) ViewSectionDraw.DrawLists();
    DisableClipPlanes(state);
    VectorDraw.DrawLists();
    PointDraw.DrawLists();
    LineDraw.DrawLists();
    EllipseDraw.DrawLists();
    // The section plane goes off last, after the vectors, points, lines and ellipses have been
    // drawn.
    DisableSectionPlane(state);
  }
  glPopMatrix();
  // Labels come after the pop, outside the camera transform, and are left out altogether in a
  // section view.
  if (!state.ViewSectionOn()) {
    SectionDraw.DrawLabels(context, state);
    PointLabels.Draw(context, state);
  }
}

// Meant to follow DrawGraph, since blended surfaces need the opaque ones behind them already
// drawn. The clip order is the same: box planes for the object's own sub-lists only, then the
// point sub-lists, then the section plane off.
void CGeometry_Draw::DrawTranslucent(const RenderContext& context, const GraphDrawState& state) const {
  PushCameraTransform(state, context.DpiFactor);
  if (state.ViewSectionOn()) EnableSectionClipPlane(state);
  EnableBoxClipPlanes(state);
  DrawSubLists();
  DisableClipPlanes(state);
  PointDraw.DrawSubLists();
  DisableSectionPlane(state);
  glPopMatrix();
}
