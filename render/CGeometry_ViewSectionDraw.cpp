/*
 * Cuts the entities of a data set at the single position of the view section, and derives the
 * section's clip matrix from the same kind of cut. Both public functions fill one record of a
 * temporary CGeometry_SectionDraw and call Prepare before they use the result. BuildSectionLists
 * updates the matrix first, then cuts the entity tree, compiles the lines and takes over the
 * finished lists.
 */
#include "CGeometry_ViewSectionDraw.h"

#include <cfloat>
#include <limits>

#include "CGeometry_SectionDraw.h"
#include "GraphDrawState.h"
#include "ViewSectionSetting.h"
#include "cad/CGeometry.h"
#include "util/MatrixRoutines.h"

namespace {

// The view section's cut as a record with one item at the current position.
void MakeCutRecord(const ViewSectionSetting& section, SectionCutRecord& record) {
  record.Assign(section.Record);
  // Set after Assign, so the view section's own type wins. The position is then read from the
  // range that belongs to this type.
  record.SectionType = section.SectionType;
  record.AddItem().Position = section.GetSectionRange(section.SectionType).Position;
}

bool AxesEncloseData(const GraphDrawState& state) {
  if (!state.Axes) return false;
  for (int i = 0; i < 3; ++i) {
    const ScaleSetting& a = state.Axes[i];
    // Negated so that a NaN limit counts as not enclosing. DBL_MIN gives slack only around zero;
    // added to a value such as 1 it is lost in rounding.
    if (!(a.ScaleMin <= a.DataMin + DBL_MIN && a.DataMax - DBL_MIN <= a.ScaleMax)) return false;
  }
  return true;
}

// Cuts every mesh and CAD face of the list, nested lists included.
void CutEntities(CGeometry_SectionDraw& cut, const GeometryList& entities, const GraphDrawState& state,
                 const ContourScale* scale) {
  for (const CGeometry* entity : entities) {
    // A null entry ends the walk of this list.
    if (!entity) break;
    switch (entity->Type) {
      case GeometryMesh:
      case GeometryNurbsSurface:
      case GeometryBrepLoop:
      case GeometryDimensionLine:
      case GeometryDimensionCircle:
        cut.CutEntity(*entity, state, scale);
        break;
      case GeometryPolyLine:
        // A container is not cut itself, only what it holds. If the object does not match its type
        // tag the cast gives null and the entity is passed over.
        if (const auto* e = dynamic_cast<const CGeometry_PolyLine*>(entity)) CutEntities(cut, e->Segments, state, scale);
        break;
      case GeometryBrep:
        if (const auto* e = dynamic_cast<const CGeometry_Brep*>(entity)) CutEntities(cut, e->Faces, state, scale);
        break;
      case GeometryDimension:
        if (const auto* e = dynamic_cast<const CGeometry_Dimension*>(entity)) CutEntities(cut, e->Parts, state, scale);
        break;
      case GeometryBrepFace:
        // A face is cut as a whole, and then its loops are cut too.
        cut.CutEntity(*entity, state, scale);
        if (const auto* face = dynamic_cast<const CGeometry_BrepFace*>(entity))
          CutEntities(cut, face->Loops, state, scale);
        break;
      case GeometryGroup:
        if (const auto* group = dynamic_cast<const CGeometry_Group*>(entity)) {
          // Of a group's own items only the meshes are cut, while its children go through the full
          // selection again.
          for (const CGeometry* item : group->Items)
            if (item && item->Type == GeometryMesh) cut.CutEntity(*item, state, scale);
          CutEntities(cut, group->Children, state, scale);
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace

void UpdateViewSectionClipMatrix(ViewSectionSetting& section, const GraphDrawState& state) {
  // Cleared first, so that each early return leaves the custom plane off.
  section.CustomPlaneFlg = false;
  const int type = section.SectionType;
  if (type < 4 || type > 7 || !state.SameDataScaleFlg || !AxesEncloseData(state)) return;
  CGeometry_SectionDraw cut;
  MakeCutRecord(section, cut.AddRecord());
  cut.Prepare(state);
  const SectionCutRecord& record = cut.Records.front();
  if (!record.ActiveFlg || record.Items.empty()) return;
  if (type == 4) {
    // Row 2 then gives the signed distance from the cut plane itself.
    Matrix4Copy(section.ClipMatrix, record.Plane.Matrix);
    // Element 14 is the constant term of row 2 in column-major order. Where row 2 gave 5 and the
    // position is 2, it now gives 3.
    section.ClipMatrix[14] -= record.Items.front().Position;
  } else {
    Matrix4Copy(section.ClipMatrix, record.Items.front().CylinderMatrix);
  }
  section.CustomPlaneFlg = true;
}

void CGeometry_ViewSectionDraw::BuildSectionLists(const GeometryList& entities, const RenderContext& context,
                                                  const GraphDrawState& state, const ContourScale* scale,
                                                  ViewSectionSetting& section) {
  // With the line display off this returns before the matrix update, so the caller then has to
  // call UpdateViewSectionClipMatrix itself.
  if (!section.OnFlg || !section.LineDisplayFlg) return;
  UpdateViewSectionClipMatrix(section, state);
  CGeometry_SectionDraw cut;
  // One position cuts each triangle once at most: the mesh bounds the work.
  cut.MaxSegments = std::numeric_limits<size_t>::max();
  SectionCutRecord& record = cut.AddRecord();
  MakeCutRecord(section, record);
  // Colour and width follow MakeCutRecord, so that its Assign cannot replace them.
  for (int i = 0; i < 3; ++i) record.LineColor[i] = LineColor[i];
  record.LineWidth = static_cast<float>(context.DpiFactor * LineWidth);
  cut.Prepare(state);
  CutEntities(cut, entities, state, scale);
  cut.BuildLists(state);
  // The lists change hands; the temporary object deletes nothing.
  Lists.insert(Lists.end(), cut.Lists.begin(), cut.Lists.end());
  cut.Lists.clear();
}
