#pragma once
// Section cuts of one data set: the faces of its meshes cut by planes normal
// to X, Y or Z, by iso-surfaces of the data, by a plane parallel to one
// through three points, or by planes turning about an axis, drawn as lines in
// a fixed colour or in the bands of the contour scale, with an optional value
// label per cut position. Calling order: DeleteLists, ClearRecords,
// AddRecord and AddItem per section line, Prepare, CutEntity per mesh,
// BuildLists, BuildLabels; then DrawLists and DrawLabels every frame.
#include <cstddef>
#include <deque>
#include <vector>

#include "CBaseMultiDraw.h"
#include "RenderContext.h"
#include "SectionCutRecord.h"
#include "SectionLineData.h"

class CGeometry;
class ContourScale;
struct GraphDrawState;
struct TextRasterContext;

class CGeometry_SectionDraw : public CBaseMultiDraw {
 public:
  // Most pieces one display list compiles.
  static constexpr size_t kPiecesPerList = 250001;
  // Most cut segments of all records together (each is kept with its pieces
  // until the next build); past them the cut stops with OverBudgetFlg.
  static constexpr size_t kMaxSegments = 1000000;
  size_t MaxSegments = kMaxSegments;

  // Appends a record in its initial state; the reference stays valid while
  // records are only appended.
  SectionCutRecord& AddRecord();
  // Frees every record with its items (no OpenGL call); the segment budget
  // is whole again.
  void ClearRecords();
  // After a cut that passed the budget: frees every record, so that no part
  // of a section line is drawn; OverBudgetFlg stays set.
  void DropOverBudget();
  // One record per line with computed positions, one item per position.
  void AddLineRecords(const std::vector<SectionLineData>& lines);
  // Active flags and cylinder matrices for the cut: any logarithmic axis
  // turns custom and turning sections off; a custom plane whose points span
  // no plane is off.
  void Prepare(const GraphDrawState& state);
  // Adds the cut segments of the triangles and quadrilaterals of one mesh
  // entity to the items. `scale` colours and normalises (null: no values).
  void CutEntity(const CGeometry& entity, const GraphDrawState& state, const ContourScale* scale);
  // Cuts one triangle with every item of every active record: points in data
  // coordinates, their normalised values t and, with `dataFlg`, their data
  // values (the plane function of a data section).
  void CutTriangle(const double* const p[3], const double t[3], bool dataFlg, const double data[3],
                   const ContourScale* scale, const GraphDrawState& state);
  // Compiles the pieces into lists: one per record, and another whenever one
  // holds kPiecesPerList pieces. Throws ListMemoryError, compiling nothing,
  // when they would not fit in the memory left.
  void BuildLists(const GraphDrawState& state);
  // The value labels of the positions that cut something, for records with
  // the position text flag; sets LabelsFlg when one was built.
  void BuildLabels(const RenderContext& context, const TextRasterContext& text);
  // Draws the value labels facing the viewer beside one of their lines.
  void DrawLabels(const RenderContext& context, const GraphDrawState& state) const;
  // The lists, then the value labels' lists and textures; the records stay.
  void DeleteLists() override;

  std::deque<SectionCutRecord> Records;
  bool LabelsFlg = false;
  // The cuts since ClearRecords found more segments than MaxSegments.
  bool OverBudgetFlg = false;

 private:
  size_t segmentsCut_ = 0;
};

// Appends the pieces of `segment` to `pieces`: one piece in the line colour,
// or, in contour mode, with a logarithmic axis or with the scale's
// ScaleOverCutFlg, one piece per colour band it crosses (parts outside the
// scale dropped under ScaleOverCutFlg).
void SplitSegmentByColor(const SectionCutRecord& record, const SectionSegment& segment, const ContourScale* scale,
                         bool anyLogAxis, std::vector<SectionPiece>& pieces);

// Data coordinates into the frame of the plane through the axis (type 5 X,
// 6 Y, 7 Z) at `origin`, turned by `degrees`; row 2 gives the signed distance
// from it.
void CylinderPlaneMatrix(int type, double degrees, const double origin[3], double matrix[16]);
