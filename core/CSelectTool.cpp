/*
 * Turns mouse events into the work of the active tool: zooming to a rectangle, choosing a rotation
 * centre, or picking and removing points, with dragging of labels and memos alongside. Clicks
 * become corners in view units; PickGraphs then runs from the first corner over the drawn data
 * sets and leaves the winner in CurrentHit, which the point and rotation steps read. Button
 * presses set hit flags that later mouse moves act on, so a press that must not drag has to clear
 * them. A finished zoom or rotation pick ends its tool through Reset, while point selection stays
 * active from click to click.
 */
#include "CSelectTool.h"

#include <GL/gl.h>

#include <cmath>

#include "render/RectangleOutline.h"
#include "CGraphDrawCore.h"

namespace {

// View units per window pixel, for converting mouse positions into the view and rectangle sizes
// back into pixels.
constexpr double kPixel = 0.005;
// A zoom rectangle thinner than this (2 pixels) does not count in that
// direction.
constexpr double kMinZoomExtent = 0.01;

// Whether the hidden points of the data set can be told from the picture:
// only when what it draws is coloured by the scale.
bool DrawsScaleColours(const CShapeData& data) {
  const CGeometry_Draw& d = data.Draw;
  switch (data.DataKind) {
    case kKindTable:
    case kKindMesh:
      // Segment formats skip the surface test, so for them only the wire frame and the point and
      // line colours decide.
      if (!IsSegmentFormat(data.FormatType) && d.SurfaceType == 1) return false;
      if (d.WireFrameType == 1) return false;
      break;
    case kKindVectors:
      if (d.VectorDraw.VectorType == 1) return false;
      break;
    case kKindEllipses:
      if (d.EllipseDraw.EllipseType == 1) return false;
      break;
    default:
      break;
  }
  // These two settings count for every kind of data, including those the switch does not treat.
  return d.PointDraw.ColorMode != 1 && d.LineDraw.ColorMode != 1;
}

}  // namespace

bool CSelectTool::ToView(int x, int y, const ViewTransform& camera, std::array<double, 3>& out) {
  // The right and lower window edges count as inside. When the position is refused, `out` keeps
  // what it held.
  if (x < 0 || y < 0 || x > camera.WindowWidth || y > camera.WindowHeight) return false;
  out = {(x - camera.WindowWidth * 0.5) * kPixel, (y - camera.WindowHeight * 0.5) * -kPixel, 0.0};
  return true;
}

// Ends the tool as well, since Kind becomes kNone. CurrentHit and the rectangle's display list are
// not touched here.
void CSelectTool::Reset() {
  Kind = kNone;
  Corners.clear();
  MovingCorner.clear();
  HitFlg = false;
  Pick.Clear();
  ContextMenuKind = 0;
}

void CSelectTool::Start(int kind) {
  // Reset has to come first because it clears Kind.
  Reset();
  Kind = kind;
  ListsDirtyFlg = true;
}

void CSelectTool::Cancel() {
  if (Kind == kWindowZoom || Kind == kRotationCenter) {
    // A zoom or rotation pick is given up altogether; point selection only drops its corners and
    // goes on.
    Reset();
  } else if (Kind == kPointSelect) {
    Corners.clear();
    MovingCorner.clear();
    ListsDirtyFlg = true;
  }
}

bool CSelectTool::PickOverlay(int x, int y, CGraphDrawCore& core) {
  // A memo wins over a graph label at the same place, and the label test is then not run at all.
  if (core.HitTestMemo(x, y)) return true;
  return core.HitTestGraphLabel(x, y);
}

void CSelectTool::OnLButtonDown(int x, int y, bool ctrl, CGraphDrawCore& core) {
  ContextMenuKind = 0;
  OperationDoneFlg = false;
  std::array<double, 3> p;
  if (!ToView(x, y, core.View, p)) return;
  switch (Kind) {
    case kWindowZoom:
      MovingCorner.clear();
      Corners.push_back(p);
      // This runs after every click but does nothing until the second corner is there, so the
      // first click only starts the rectangle.
      FinishWindowZoom(core.View);
      ListsDirtyFlg = true;
      break;
    case kRotationCenter:
      Corners.assign(1, p);
      // A click that hits nothing leaves the tool active for another try.
      if (PickGraphs(core)) SetRotationCenter(core.View, core);
      break;
    case kPointSelect: {
      // Memos and graph labels come before marker labels and points, so a click on one of them
      // neither picks nor removes a point.
      if (PickOverlay(x, y, core)) return;
      // A marker label in front of the points: it is dragged by the moves
      // that follow, and no point behind it is picked.
      CSelectPointList& list = core.ActivePointList();
      if (list.HitTestLabel(x, y, core)) {
        // The highlight is set only when there is one drawn label per record, so that the picked
        // index means the same label in both lists.
        if (list.Markers.Labels.size() == list.Count() && static_cast<size_t>(list.PickedLabel) < list.Count())
          list.HighlightedLabel = list.PickedLabel;
        return;
      }
      Corners.assign(1, p);
      if (!ctrl) {
        if (PickGraphs(core)) {
          AddPickedPoint(core);
          ListsDirtyFlg = true;
        }
      } else if (PickGraphs(core)) {
        // Only a point under the mouse removes one: a Ctrl click on empty
        // space must not act on the hit of an earlier pick.
        HitFlg = false;
        // CurrentHit still holds the hit after HitFlg is cleared; the flag true asks for removal
        // where AddPickedPoint passes false.
        core.OnPointPicked(CurrentHit.DataIndex, CurrentHit.EntityIndex, CurrentHit.PointIndex, true);
        ListsDirtyFlg = true;
      }
      OperationDoneFlg = true;
      break;
    }
    default:
      PickOverlay(x, y, core);
      break;
  }
}

void CSelectTool::OnRButtonDown(int x, int y, CGraphDrawCore& core) {
  ContextMenuKind = 0;
  OperationDoneFlg = false;
  std::array<double, 3> p;
  if (!ToView(x, y, core.View, p)) return;
  CSelectPointList& list = core.ActivePointList();
  if (Kind == kPointSelect && list.HitTestLabel(x, y, core)) {
    // The marker menu acts on the picked label; nothing is dragged.
    list.LabelDragFlg = false;
    list.HighlightedLabel = -1;
    ContextMenuKind = 1;
  } else if (core.HitTestMemo(x, y)) {
    // As with the marker label, the hit flag must go or the memo would follow the mouse.
    core.Memos.HitFlg = false;
    ContextMenuKind = 2;
  }
}

void CSelectTool::OnMouseMove(int x, int y, CGraphDrawCore& core) {
  std::array<double, 3> p;
  if (!ToView(x, y, core.View, p)) return;
  // The first case that applies takes the move: rubber band, marker label, memo, then graph label.
  if (Kind == kWindowZoom) {
    MovingCorner.assign(1, p);
    ListsDirtyFlg = true;
    return;
  }
  CSelectPointList& list = core.ActivePointList();
  if (list.LabelDragFlg) {
    // The list may have become shorter since the hit, so the index is checked on each move. The
    // cast turns a negative index into a huge one, which fails too.
    if (static_cast<size_t>(list.PickedLabel) >= list.Count())
      list.LabelDragFlg = false;
    else
      list.MoveLabel(static_cast<size_t>(list.PickedLabel), x - core.View.AnchorX, y - core.View.AnchorY, core);
    list.ListsDirty = true;
    ListsDirtyFlg = true;
    return;
  }
  // Overlays move by twice the mouse movement: their positions are in half
  // pixels.
  const double dx = (x - core.View.AnchorX) * 2.0;
  // Window y runs down and overlay y runs up, hence the sign: moving 5 pixels up gives +10. Each
  // move adds its distance from the anchor, so the anchor has to follow the mouse between calls.
  const double dy = -(y - core.View.AnchorY) * 2.0;
  MemoList& memos = core.Memos;
  if (memos.HitFlg) {
    if (memos.PickedIndex < 0 || memos.PickedIndex >= memos.GetCount()) {
      memos.HitFlg = false;
      return;
    }
    MemoData& memo = memos.Memos[static_cast<size_t>(memos.PickedIndex)];
    memo.MemoPosition[0] += dx;
    memo.MemoPosition[1] += dy;
    // The cached overlay and its highlight get the new position directly, so the memo moves
    // without its lists being marked for rebuilding.
    memos.Cache.SetOverlayPosition(memos.PickedIndex, memo.MemoPosition[0], memo.MemoPosition[1], true);
    memos.Cache.HighlightPlace.Position[0] = memo.MemoPosition[0];
    memos.Cache.HighlightPlace.Position[1] = memo.MemoPosition[1];
    return;
  }
  if (core.GraphLabelHitFlg) {
    ShapeDataNode* node = core.GetDataAt(core.PickedGraphLabel);
    if (!node) {
      core.GraphLabelHitFlg = false;
      return;
    }
    MemoData& label = node->Data.Memo;
    label.Offset[0] += dx;
    label.Offset[1] += dy;
    // A label may have no overlay; its offset is still stored in the data set's memo.
    auto overlay = core.GraphLabels.Overlays.find(core.PickedGraphLabel);
    if (overlay != core.GraphLabels.Overlays.end()) {
      overlay->second.Place.Offset[0] = label.Offset[0];
      overlay->second.Place.Offset[1] = label.Offset[1];
    }
    core.GraphLabels.HighlightPlace.Offset[0] = label.Offset[0];
    core.GraphLabels.HighlightPlace.Offset[1] = label.Offset[1];
  }
}

bool CSelectTool::PickGraphs(CGraphDrawCore& core) {
  if (Corners.empty()) return false;
  Pick.Setup(core);
  HitFlg = false;
  BestDepth = 0.0;
  // Forgetting the old hit makes the first data set hit count whatever its depth.
  CurrentHit = PickedPoint();
  for (int j = 0; j < core.GetDataCount(); ++j) {
    const CShapeData& data = core.GetDataAt(j)->Data;
    if (!data.GetDrawFlg()) continue;
    // CAD drawings cannot give selected points, but they can still supply a rotation centre.
    if (Kind == kPointSelect && data.DataKind == kKindCadDrawing) continue;
    if (!core.Groups.IsValidIndex(data.GroupIndex)) continue;
    const GroupEntry& group = core.Groups.Entries[static_cast<size_t>(data.GroupIndex)];
    if (!group.DrawFlg) continue;
    const ContourLegend* legend = core.Legends.GetLegend(group.LegendIndex);
    if (!legend) continue;
    HitTestGraph(j, data, core, legend->Scale);
  }
  return HitFlg;
}

bool CSelectTool::HitTestGraph(int dataIndex, const CShapeData& data, CGraphDrawCore& core,
                               const ContourScale& scale) {
  if (Corners.empty()) return false;
  const std::array<double, 3>& P = Corners.front();
  Pick.ResetHit();
  Pick.ProjectBoundingBox(data, core);
  // The pick size and projected box are read only after ProjectBoundingBox has run for this data
  // set.
  const double R = Pick.EffectivePickSize;
  // The pick square must meet the data set's projected box.
  if (P[0] + R < Pick.ProjectedBox[0] || P[0] - R > Pick.ProjectedBox[1] || P[1] + R < Pick.ProjectedBox[2] ||
      P[1] - R > Pick.ProjectedBox[3])
    return false;
  // Set anew for each data set, before the hit tests, since both the scale and the drawing style
  // can differ.
  Pick.ExcludeHidden = scale.ScaleOverCutFlg && DrawsScaleColours(data);
  const bool hit = data.Model.Meshes.CountMultiNodeElements() > 0
                       ? Pick.HitTestElements(data, core, &scale, P[0], P[1])
                       : Pick.HitTestPoints(data, core, &scale, P[0], P[1]);
  if (!hit) return false;
  // The larger depth wins, and on equal depths the earlier data set keeps the hit.
  if (CurrentHit.DataIndex == -1 || Pick.HitDepth > BestDepth) {
    CurrentHit.Kind = 0;
    CurrentHit.DataIndex = dataIndex;
    CurrentHit.EntityIndex = Pick.HitEntity;
    CurrentHit.PointIndex = Pick.HitPoint;
    std::copy(Pick.HitCoordinates, Pick.HitCoordinates + 3, CurrentHit.Coordinates);
    BestDepth = Pick.HitDepth;
  }
  // For point selection the flag follows the winner so far, so a hit of greater depth that has no
  // point index turns it off again. The other tools need only a position.
  HitFlg = Kind == kPointSelect ? CurrentHit.PointIndex != -1 : true;
  return true;
}

void CSelectTool::AddPickedPoint(CGraphDrawCore& core) {
  if (Kind != kPointSelect || CurrentHit.PointIndex == -1) return;
  core.OnPointPicked(CurrentHit.DataIndex, CurrentHit.EntityIndex, CurrentHit.PointIndex, false,
                     &core.SelectionMessages);
}

void CSelectTool::FinishWindowZoom(ViewTransform& camera) {
  // The references below point into Corners, which Reset empties, so they must not be used after
  // it.
  if (Corners.size() != 2) return;
  const std::array<double, 3>& a = Corners[0];
  const std::array<double, 3>& b = Corners[1];
  double w = std::fabs(a[0] - b[0]);
  double h = std::fabs(a[1] - b[1]);
  // Two clicks at nearly the same place leave the view unchanged and just end the tool.
  if (w < kMinZoomExtent && h < kMinZoomExtent) {
    Kind = kNone;
  } else {
    // A direction that does not count gets a huge negative size, so the comparison below always
    // picks the other one.
    w = w < kMinZoomExtent ? -1e100 : w / kPixel;
    h = h < kMinZoomExtent ? -1e100 : h / kPixel;
    // The corners are in view units of the present scale, so the centre is moved before the scale
    // changes. Corners (0, 0) and (2, 1) pan by (-1, -0.5).
    camera.Pan(-(a[0] + b[0]) / 2, -(a[1] + b[1]) / 2);
    // The side longer in pixels sets the factor: 400 pixels wide and 200 high in a window 800 wide
    // doubles the scale.
    const double factor = w > h ? camera.WindowWidth / w : camera.WindowHeight / h;
    const double scale = factor * camera.Scale;
    // SetScale makes the scale-dependent lists (axis numbers among them)
    // follow, also when the mouse operation does not end through the reset.
    if (std::isfinite(scale)) camera.SetScale(scale);
    OperationDoneFlg = true;
    Kind = kNone;
  }
  Reset();
}

void CSelectTool::SetRotationCenter(ViewTransform& camera, const CGraphDrawCore& core) {
  // In this rotation mode nothing changes, and since Reset is not reached the tool stays active.
  if (camera.RotationMode == 1) return;
  double g[3];
  core.MapToGraphSpace(CurrentHit.Coordinates, g);
  auto screen = [&](double out[2]) {
    double m[16];
    camera.GetModelViewMatrix(core.Render.DpiFactor, m);
    out[0] = m[0] * g[0] + m[4] * g[1] + m[8] * g[2] + m[12];
    out[1] = m[1] * g[0] + m[5] * g[1] + m[9] * g[2] + m[13];
  };
  double before[2], after[2];
  // The lambda reads the camera matrix afresh at each call, so this position must be taken before
  // Translation changes.
  screen(before);
  for (int i = 0; i < 3; ++i) camera.Translation[i] = -g[i];
  screen(after);
  // The pan takes up the shift, so the picture stays where it was.
  camera.ViewMatrix[12] += before[0] - after[0];
  // If the picked point moved from 1.0 to 0.2, the pan grows by 0.8 and the point is back at 1.0.
  camera.ViewMatrix[13] += before[1] - after[1];
  OperationDoneFlg = false;
  Reset();
}

void CSelectTool::DeleteLists() {
  // Deleting needs the GL context to be current. The value -1 marks that there is no list, which
  // makes a second call harmless.
  if (RectangleList > 0) glDeleteLists(static_cast<GLuint>(RectangleList), 1);
  RectangleList = -1;
}

void CSelectTool::BuildRubberBandList(const ViewTransform& camera) {
  DeleteLists();
  std::vector<std::array<double, 3>> points = Corners;
  points.insert(points.end(), MovingCorner.begin(), MovingCorner.end());
  // Before the first click there is only the mouse position, so no rectangle is built and the old
  // list is already gone.
  if (points.size() < 2) return;
  const GLuint list = glGenLists(1);
  if (list == 0) return;
  RectangleList = static_cast<int32_t>(list);
  const double x0 = points[0][0], y0 = points[0][1], x1 = points[1][0], y1 = points[1][1];
  // The depth of the outline grows with the scale: a scale of 150 puts it at z = 3.
  const double z = camera.Scale / 100.0 * 2.0;
  glNewList(list, GL_COMPILE);
  glDisable(GL_LIGHTING);
  glLineWidth(static_cast<GLfloat>(RectangleWidth));
  glColor3dv(RectangleColor);
  DrawRectangleOutline(x0, y0, x1, y1, z);
  glEndList();
}

void CSelectTool::BuildLists(const CGraphDrawCore& core) {
  if (Kind == kWindowZoom) BuildRubberBandList(core.View);
}

void CSelectTool::Draw() const {
  // The list may outlast the tool, since Reset does not delete it, so Kind is tested as well.
  if (Kind == kWindowZoom && RectangleList > 0) {
    glPushMatrix();
    glCallList(static_cast<GLuint>(RectangleList));
    glPopMatrix();
  }
}
