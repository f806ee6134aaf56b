// Mouse and key operations: a left drag or an arrow key turns, pans or zooms
// the camera, resizes or moves the axis triad, a legend or the title, as the
// mouse mode says. An active window zoom or rotation-centre pick takes every
// press and move first; select mode hands them to the active graph tool.
#include <algorithm>
#include <cmath>

#include "CGraphDrawCore.h"

namespace {

// Size rule of the triad and the legends: above 75 a step multiplies by
// 1.02^s, at or below it adds s; the result stays in 10 .. 999.
double ResizedBy(double size, double s) {
  const double next = size > 75.0 ? size * std::pow(1.02, s) : size + s;
  return std::clamp(next, 10.0, 999.0);
}

}  // namespace

void CGraphDrawCore::ResizeTriad(double s) {
  Axis.Size = ResizedBy(Axis.Size, s);
  Axis.BuildList(Render, TextContext, GetDrawState(), false);
}

void CGraphDrawCore::SetMouseMode(int mode) {
  if (chain_.empty()) return;
  MouseMode = mode;
  ResetMouseOperation();
}

void CGraphDrawCore::OnLButtonDown(int x, int y, bool down, bool ctrl) {
  if (chain_.empty()) return;
  if (!down) {
    ResetMouseOperation();
    return;
  }
  DragFlg = true;
  if (GlobalTool.Kind != CSelectTool::kNone) {
    GlobalTool.OnLButtonDown(x, y, ctrl, *this);
    if (GlobalTool.OperationDoneFlg) ResetMouseOperation();
    return;
  }
  switch (MouseMode) {
    case 0:
    case 1:
    case 3:
      View.SetDragMode(MouseMode == 0 ? 1 : MouseMode == 1 ? 2 : 3);
      break;
    case 4:
    case 5:
    case 8:
      View.SetDragMode(4);
      break;
    case 6:
    case 7: {
      View.SetDragMode(4);
      PickedLegendIndex = -1;
      double best = 1e20;
      for (int i = 0; i < Legends.GetCount(); ++i) {
        const ContourLegend& legend = Legends.Legends[static_cast<size_t>(i)];
        if (!legend.DrawFlg) continue;
        const double dx = View.WindowWidth - legend.DrawPosition[0] * 0.5 - x;
        const double dy = View.WindowHeight * 0.5 + legend.DrawPosition[1] * 0.5 - y;
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (distance < best) {
          best = distance;
          PickedLegendIndex = i;
        }
      }
      break;
    }
    case 9:
      ActiveTool().OnLButtonDown(x, y, ctrl, *this);
      if (ActiveTool().OperationDoneFlg) ResetMouseOperation();
      View.AnchorX = x;
      View.AnchorY = y;
      return;
    default:
      return;
  }
  View.AnchorX = x;
  View.AnchorY = y;
}

void CGraphDrawCore::OnMouseMove(int x, int y, bool left, bool right) {
  if (!DragFlg) return;
  if (GlobalTool.Kind != CSelectTool::kNone) {
    GlobalTool.OnMouseMove(x, y, *this);
    SetViewport(WindowWidth, WindowHeight);
    return;
  }
  if (!left) {
    ResetMouseOperation();
    return;
  }
  const double d = static_cast<double>(x) - View.AnchorX;
  const double e = static_cast<double>(y) - View.AnchorY;
  // Legend drags act on the picked legend, the last one when none was picked.
  ContourLegend* legend = Legends.GetLegend(PickedLegendIndex < 0 ? Legends.GetCount() - 1 : PickedLegendIndex);
  switch (MouseMode) {
    case 0:
    case 1:
    case 3:
      View.SetDragMode(MouseMode == 0 ? 1 : MouseMode == 1 ? 2 : 3);
      View.DragByMouse(x, y, left, right);
      break;
    case 4:
      if (Axis.DrawFlg) ResizeTriad((2 * d - 2 * e) * 0.25);
      break;
    case 5:
      if (Axis.DrawFlg && Axis.PositionType == 0) {
        Axis.DrawPosition[0] -= 2 * d;
        Axis.DrawPosition[1] += 2 * e;
      }
      break;
    case 6:
      if (legend && legend->DrawFlg && UsesContourColours()) {
        legend->Size = ResizedBy(legend->Size, (2 * d - 2 * e) * 0.25);
        legend->BuildContourBarList(Render.DpiFactor, TextContext, false);
      }
      break;
    case 7:
      if (legend && legend->DrawFlg && UsesContourColours()) {
        legend->DrawPosition[0] -= 2 * d;
        legend->DrawPosition[1] += 2 * e;
      }
      break;
    case 8:
      if (Title.DrawFlg && !Title.Title.empty()) Title.SetDrawPosition(Title.DrawPosition[0] + 2 * d, Title.DrawPosition[1] - 2 * e);
      break;
    case 9:
      ActiveTool().OnMouseMove(x, y, *this);
      break;
    default:
      break;
  }
  if (MouseMode >= 4 && MouseMode <= 9) {
    View.AnchorX = x;
    View.AnchorY = y;
  }
  SetViewport(WindowWidth, WindowHeight);
}

void CGraphDrawCore::OnKeyDown(bool ctrl, bool shift, int dy, int dx) {
  if (chain_.empty()) return;
  if (ctrl) {
    View.StepByKey(dx, dy, 1);
  } else if (shift) {
    // Roll about the view axis; only the free rotation rolls.
    View.StepByKey(dx, dy, 2);
  } else {
    switch (MouseMode) {
      case 0:
        View.StepByKey(5.0 * dx, 5.0 * dy, 0);
        break;
      case 1:
        View.StepByKey(dx, dy, 1);
        break;
      case 3:
        View.StepByKey(5.0 * dx, 5.0 * dy, 3);
        break;
      case 4:
        if (Axis.DrawFlg) ResizeTriad((dx - dy) * 5 * 0.25);
        break;
      case 5:
        if (Axis.DrawFlg && Axis.PositionType == 0) {
          Axis.DrawPosition[0] -= 5.0 * dx;
          Axis.DrawPosition[1] += 5.0 * dy;
        }
        break;
      case 8:
        if (Title.DrawFlg && !Title.Title.empty()) Title.SetDrawPosition(Title.DrawPosition[0] + 5.0 * dx, Title.DrawPosition[1] - 5.0 * dy);
        break;
      default:
        break;
    }
  }
  SetViewport(WindowWidth, WindowHeight);
}

void CGraphDrawCore::ResetMouseOperation() {
  // A window zoom waiting for its second corner, or a point selection being
  // built, keeps running; a drag of a memo or label ends here.
  if (GlobalTool.Kind != CSelectTool::kNone && !GlobalTool.OperationDoneFlg) return;
  CSelectTool& tool = ActiveTool();
  CSelectPointList& points = ActivePointList();
  if (tool.Kind != CSelectTool::kNone && !tool.OperationDoneFlg && !points.LabelDragFlg && !Memos.HitFlg &&
      !GraphLabelHitFlg)
    return;
  DragFlg = false;
  View.SetDragMode(0);
  GlobalTool.OperationDoneFlg = true;
  tool.OperationDoneFlg = true;
  points.LabelDragFlg = false;
  points.HighlightedLabel = -1;
  Memos.HitFlg = false;
  GraphLabelHitFlg = false;
}

void CGraphDrawCore::ToggleWindowZoom() {
  for (CSelectTool& tool : GraphTools) tool.Cancel();
  const int kind = GlobalTool.Kind == CSelectTool::kWindowZoom ? CSelectTool::kNone : CSelectTool::kWindowZoom;
  GlobalTool.Start(kind);
}

void CGraphDrawCore::ToggleRotationCenter() {
  if (chain_.empty() || View.RotationMode == 1) return;
  const int kind = GlobalTool.Kind == CSelectTool::kRotationCenter ? CSelectTool::kNone : CSelectTool::kRotationCenter;
  GlobalTool.Start(kind);
}

