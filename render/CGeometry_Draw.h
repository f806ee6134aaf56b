#pragma once
// The drawing object of one data set: its surface and line settings
// ([GraphContour]), the settings of its point, simplified, vector, line and
// ellipse drawings, and every display list and texture of the data set. It
// builds the lists from the data set's entities and draws them in the two
// passes of a frame (opaque, then translucent).
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CBaseMultiDraw.h"
#include "CGeometry_EllipseDraw.h"
#include "CGeometry_LineDraw.h"
#include "CGeometry_PointDraw.h"
#include "CGeometry_SectionDraw.h"
#include "CGeometry_SimpleDraw.h"
#include "CGeometry_VectorDraw.h"
#include "CGeometry_ViewSectionDraw.h"
#include "GlyphListCache.h"
#include "GraphDrawState.h"
#include "PointLabelList.h"
#include "RenderContext.h"
#include "platform/FontLayer.h"
#include "util/ElementRecord.h"

class CGeometry;
class CGeometry_Text;
class ContourScale;
struct DimensionPointList;
class GeometryList;
class ModelData;

class CGeometry_Draw : public CBaseMultiDraw {
 public:
  // Most faces, wire-frame elements or iso-line elements in one list.
  static constexpr size_t kFaceChunkLimit = 250000;

  // Gives back the share of the texts' glyph lists. Needs the owning OpenGL
  // context current when it holds one.
  void DeleteDisplayLists();

  // Each deletes the object's own names, then the same of every sub-drawing
  // (SubDraws); DeleteLists also the section records and the point labels.
  void DeleteLists() override;
  void DeleteSubLists() override;
  void DeleteTextureArray() override;
  void DeleteTextures() override;

  // Stores the alpha of translucent faces within 0.00001 .. 1.
  void SetSurfaceTranslucentAlpha(double alpha);

  // Builds every list of the data set from its entity list. `scale` is the
  // colour scale of the legend of the data set's group (null: no contour
  // colours). The caller has deleted every list and stored the colour
  // texture in entry 0 of the texture array. The meshes are cut by the
  // state's section lines, whose value labels are built when the state has
  // a text context.
  void BuildLists(const GeometryList& entities, const RenderContext& context, const GraphDrawState& state,
                  const ContourScale* scale);
  // What a mesh entity shows besides its faces and wire frame: edge sets,
  // points, vectors, drop lines or bars, simplified sample, point labels,
  // ellipsoids. Throws ListMemoryError when a list of bubbles, vector heads
  // or ellipsoids would not fit in memory.
  void BuildEntityDrawings(const CGeometry& mesh, const RenderContext& context, const GraphDrawState& state,
                           const ContourScale* scale);
  // First pass: the opaque lists inside the camera transform and clip planes.
  void DrawGraph(const RenderContext& context, const GraphDrawState& state) const;
  // Second pass: the translucent lists, after every data set's first pass.
  void DrawTranslucent(const RenderContext& context, const GraphDrawState& state) const;

  // Faces and lines of one mesh entity (face and wire types: 0 none, 1 fixed
  // colour, 2 contour colour). A mesh with texture coordinates and a picture
  // that uploads shows only its faces lit in that picture (face type not 0).
  void BuildMeshLists(const CGeometry& mesh, const RenderContext& context, const GraphDrawState& state,
                      const ContourScale* scale, int faceType, const double faceColor[3], int wireType,
                      const double wireColor[3], double wireWidth);
  // The line lists of a mesh without faces: wire frame, iso-lines and
  // two-point elements per chunk.
  void BuildMeshLineLists(const CGeometry& mesh, const RenderContext& context, const GraphDrawState& state,
                          const ContourScale* scale, int faceType, const double faceColor[3], int wireType,
                          const double wireColor[3], double wireWidth);
  // Faces of the tessellated form of a CAD entity; its lines come with the
  // line lists.
  void BuildCadEntityLists(const CGeometry& entity, const RenderContext& context, const GraphDrawState& state,
                           const ContourScale* scale, int faceType, const double faceColor[3], int lineType,
                           const double lineColor[3], double lineWidth);

  // The lines of a text entity as filled outline glyphs of TextFontName in
  // the entity's placement frame, mapped linearly into graph space: one list
  // that places the lines and calls the glyph lists, each character's built
  // once for every text of the drawing (TextGlyphs). Control characters are
  // left out; when a glyph can't be made the entity draws nothing.
  void BuildTextEntityList(const CGeometry_Text& text, const RenderContext& context, const GraphDrawState& state);
  // One list of the arrow heads of a dimension: a V of two strokes at each
  // tip, opening back from the tip's direction in the X-Y plane; none when
  // the list holds no tip.
  void BuildDimensionArrowList(const DimensionPointList& arrows, const GraphDrawState& state, const double color[3]);

  // Line lists (line types: 0 none, 1 fixed colour, 2 contour colour; widths
  // times the DPI factor). Element edges of [first, end), never a diagonal:
  void BuildWireFrameList(size_t first, size_t end, const CGeometry& entity, const RenderContext& context,
                          const GraphDrawState& state, const ContourScale* scale, int lineType,
                          const double color[3], bool perElement, double width);
  // The edges of a curve entity (line, circle, ellipse, NURBS curve) in the
  // line list the curves walked in a row share: opened by the first, begun
  // anew past kFaceChunkLimit segments and closed by EndSharedLines, which
  // every other kind of entity calls first. A drawing's many small curves
  // so take a few lists instead of one each, whose names the driver hands
  // out the slower the more it holds.
  void AddCurveLines(const CGeometry& curve, const RenderContext& context, const GraphDrawState& state,
                     const ContourScale* scale, int lineType, const double color[3], double width);
  void EndSharedLines();
  // The two-point elements of [first, end); kept only when it holds one.
  void BuildLineElementList(size_t first, size_t end, const CGeometry& entity, const RenderContext& context,
                            const GraphDrawState& state, const ContourScale* scale, int lineType,
                            const double color[3], bool perElement, double width);
  // One edge set (feature or boundary edges) in lists of at most 200,000.
  void BuildEdgeSetLists(const CGeometry& entity, const RenderContext& context,
                         const std::vector<ElementRecord>& edges, const GraphDrawState& state,
                         const ContourScale* scale, int lineType, const double color[3], double width);
  // Iso-lines at the level boundaries over the faces of [first, end), in the
  // contour line settings.
  void BuildContourLineList(size_t first, size_t end, const CGeometry& entity, const RenderContext& context,
                            const GraphDrawState& state, const ContourScale* scale);

  // Chunks [first, end) of n items with at most `limit` per chunk: n / limit
  // + 1 chunks of equal share; empty ones are left out.
  static std::vector<std::pair<size_t, size_t>> SplitIntoChunks(size_t n, size_t limit);
  // The two triangles of a quadrilateral stored 0, 1, 3, 2 (corner indices
  // 0..3): along the shorter diagonal in data space, ties decided by the
  // values t (null: no values), remaining ties (0, 1, 2), (2, 1, 3).
  static void SplitQuad(const double* p[4], const double* t, int out[6]);

  int CadFaceType = 1;
  int SurfaceShadeType = 1;  // 0 none, 1 both sides lit, 2 front lit, 3 back lit
  int SurfaceNormalShadeType = 0;  // 0 flat, 1 smooth
  bool SurfaceTranslucentFlg = false;
  double SurfaceTranslucentAlpha = 0.5;
  double SurfaceColor[3] = {0.8, 0.0, 0.0};
  double CadLineColor[3] = {0.0, 0.0, 0.0};
  int CadSurfaceWireType = 0;
  double CadSurfaceWireColor[3] = {0.0, 0.0, 0.0};
  double CadSurfaceWireWidth = 1.0;
  int ContourLineType = 0;
  double ContourLineColor[3] = {0.0, 0.0, 0.0};
  double ContourLineWidth = 1.0;
  int CadLoopLineType = 1;
  double CadLineWidth = 1.0;
  int CadCurveLineType = 1;
  double CadCurveWidth = 1.0;
  int SurfaceType = 1;    // 0 not drawn, 1 fixed colour, 2 contour colour
  int WireFrameType = 0;  // same codes
  double WireFrameWidth = 1.0;
  double WireFrameColor[3] = {0.0, 0.0, 0.0};
  int FeatureLineType = 0;
  double FeatureLineWidth = 1.0;
  double FeatureLineColor[3] = {0.0, 0.0, 0.0};
  int OutSideLineType = 0;
  double OutSideLineWidth = 1.0;
  double OutSideLineColor[3] = {0.0, 0.0, 0.0};

  // Lit faces shaded by the point normals (and the feature-edge classes).
  bool SmoothShading() const { return SurfaceShadeType != 0 && SurfaceNormalShadeType == 1; }
  // Whether the lists read a mesh's normals or feature edges.
  bool ReadsNormals() const { return SmoothShading() || FeatureLineType != 0 || OutSideLineType != 0; }

  CGeometry_PointDraw PointDraw;
  CGeometry_SimpleDraw SimpleDraw;
  CGeometry_VectorDraw VectorDraw;
  CGeometry_LineDraw LineDraw;
  PointLabelList PointLabels;
  CGeometry_EllipseDraw EllipseDraw;
  CGeometry_ViewSectionDraw ViewSectionDraw;
  CGeometry_SectionDraw SectionDraw;
  // The sub-drawings above, the one list the Delete calls walk.
  std::array<CBaseMultiDraw*, 7> SubDraws() {
    return {&PointDraw, &SimpleDraw, &VectorDraw, &LineDraw, &EllipseDraw, &ViewSectionDraw, &SectionDraw};
  }
  std::string TextFontName = mirvex::kFixedGothicName;  // face of the 3-D text of CAD drawings
  // The outline glyph lists of the 3-D text of CAD drawings.
  GlyphListShare TextGlyphs;

  // The points of the mesh being built, mapped and valued once for all of
  // its line lists; kept only while BuildMeshLists or BuildEntityDrawings
  // runs (LineCacheScope).
  struct LineCache;
  class LineCacheScope {
   public:
    explicit LineCacheScope(CGeometry_Draw& draw);
    ~LineCacheScope();
    LineCacheScope(const LineCacheScope&) = delete;
    LineCacheScope& operator=(const LineCacheScope&) = delete;

   private:
    CGeometry_Draw& draw_;
    bool owner_;
  };

 private:
  // The lists of every entity of the list, nested lists included.
  void WalkEntityList(const GeometryList& entities, const RenderContext& context, const GraphDrawState& state,
                      const ContourScale* scale);

  std::shared_ptr<LineCache> lineCache_;
  // The open list of AddCurveLines, its segments and its line width.
  struct SharedLines {
    uint32_t List = 0;
    size_t Segments = 0;
    double Width = 0.0;
  };
  SharedLines sharedLines_;
};
