// Mouse, wheel, key and timer handlers of the draw view, and its context
// menus. A left drag is the graph core's operation (by its mouse mode); a
// right drag is the camera's: Ctrl pans, Shift zooms, no key rotates.
#include <algorithm>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "core/CGraphDrawCore.h"
#include "core/DataFileWatcher.h"
#include "resources/UiResources.h"
#include "CommandEnvelope.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "MirvexPlusTabView.h"
#include "MouseFlags.h"
#include "UiLanguage.h"

namespace {

// The commands delete marker (32809), edit memo (32907) and delete memo
// (32908); window ids stay below 32767, so they are numbered from here.
enum ContextCommand { kDeleteMarker = wxID_HIGHEST + 809, kEditMemo = wxID_HIGHEST + 907, kDeleteMemo = wxID_HIGHEST + 908 };

// The event's buttons and keys; a press counts its own button as held and a
// release does not.
unsigned MouseFlagsOf(const wxMouseEvent& event) {
  unsigned flags = 0;
  if (event.LeftIsDown() || event.LeftDown()) flags |= kMouseLeft;
  if (event.RightIsDown() || event.RightDown()) flags |= kMouseRight;
  if (event.MiddleIsDown() || event.MiddleDown()) flags |= kMouseMiddle;
  if (event.LeftUp()) flags &= ~static_cast<unsigned>(kMouseLeft);
  if (event.RightUp()) flags &= ~static_cast<unsigned>(kMouseRight);
  if (event.ShiftDown()) flags |= kMouseShift;
  if (event.ControlDown()) flags |= kMouseCtrl;
  return flags;
}

}  // namespace

void CMirvexPlusDrawView::BindInput() {
  Bind(wxEVT_LEFT_DOWN, &CMirvexPlusDrawView::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CMirvexPlusDrawView::OnLeftUp, this);
  Bind(wxEVT_RIGHT_DOWN, &CMirvexPlusDrawView::OnRightDown, this);
  Bind(wxEVT_RIGHT_UP, &CMirvexPlusDrawView::OnRightUp, this);
  Bind(wxEVT_MIDDLE_UP, &CMirvexPlusDrawView::OnMiddleUp, this);
  Bind(wxEVT_MOTION, &CMirvexPlusDrawView::OnMotion, this);
  Bind(wxEVT_MOUSEWHEEL, &CMirvexPlusDrawView::OnWheel, this);
  Bind(wxEVT_KEY_DOWN, &CMirvexPlusDrawView::OnKeyDown, this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTimerTick(); }, timer_.GetId());
  Bind(wxEVT_DROP_FILES, &CMirvexPlusDrawView::OnDropFiles, this);
  Bind(wxEVT_MENU, &CMirvexPlusDrawView::OnContextCommand, this, kDeleteMarker);
  Bind(wxEVT_MENU, &CMirvexPlusDrawView::OnContextCommand, this, kEditMemo, kDeleteMemo);
  DragAcceptFiles(true);
}

void CMirvexPlusDrawView::OnLeftDown(wxMouseEvent& event) {
  event.Skip();
  SetFocus();
  CGraphDrawCore* core = Core();
  if (!core || !MakeCurrent()) return;
  const Press press = ReadPress(event);
  const MouseFlags& f = press.Flags;
  const wxPoint& p = press.Position;
  CSelectTool& tool = core->ActiveTool();
  if (core->GlobalTool.Kind != CSelectTool::kNone) {
    core->OnLButtonDown(p.x, p.y, f.Left, f.Ctrl);
    core->SetViewport(core->WindowWidth, core->WindowHeight);
  } else if (tool.Kind == CSelectTool::kNone) {
    // No selection runs: the press starts the mode's operation afresh.
    core->ResetMouseOperation();
    core->OnLButtonDown(p.x, p.y, f.Left, f.Ctrl);
  } else {
    core->OnLButtonDown(p.x, p.y, f.Left, f.Ctrl);
    if (tool.ListsDirtyFlg && tool.Kind == CSelectTool::kPointSelect) RefreshPointList();
    core->SetViewport(core->WindowWidth, core->WindowHeight);
  }
  Refresh(false);
  SetCursor(wxCursor(wxCURSOR_ARROW));
  if (!core->SelectionMessages.empty()) {
    // A pick refused for a full list: one box for the press.
    const std::string text = core->SelectionMessages.front();
    core->SelectionMessages.clear();
    wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(mirvex::UiText(core->Language, "AppTitle")),
                 wxOK | wxICON_WARNING, this);
  }
}

CMirvexPlusDrawView::Press CMirvexPlusDrawView::ReadPress(const wxMouseEvent& event) const {
  return {DecodeMouseFlags(MouseFlagsOf(event)), ToPhys(event.GetPosition())};
}

void CMirvexPlusDrawView::EndButtonRelease(CGraphDrawCore& core) {
  core.ResetMouseOperation();
  core.SetViewport(core.WindowWidth, core.WindowHeight);
  Refresh(false);
  SetCursor(wxCursor(wxCURSOR_ARROW));
}

void CMirvexPlusDrawView::OnLeftUp(wxMouseEvent& event) {
  event.Skip();
  CGraphDrawCore* core = Core();
  if (!core || !MakeCurrent()) return;
  EndButtonRelease(*core);
}

void CMirvexPlusDrawView::OnRightDown(wxMouseEvent& event) {
  event.Skip();
  SetFocus();
  CGraphDrawCore* core = Core();
  if (!core || !MakeCurrent()) return;
  const Press press = ReadPress(event);
  const MouseFlags& f = press.Flags;
  const wxPoint& p = press.Position;
  core->ResetMouseOperation();
  // The menu kind belongs to this press only, so a kind left by an earlier
  // click never opens a menu outside select mode.
  int menuKind = 0;
  if (core->GetDataCount() > 0 && (f.Left || f.Right)) {
    core->DragFlg = false;
    if (core->MouseMode == 9) {
      if (SelectToolRightButtonDown) {
        menuKind = SelectToolRightButtonDown(p.x, p.y);
      } else {
        CSelectTool& tool = core->ActiveTool();
        tool.OnRButtonDown(p.x, p.y, *core);
        menuKind = tool.ContextMenuKind;
      }
    }
    if (menuKind == 0) {
      core->View.AnchorX = p.x;
      core->View.AnchorY = p.y;
      core->View.SetDragMode(f.Ctrl ? 3 : f.Shift ? 1 : 2);
    }
  }
  if (menuKind == 1 || menuKind == 2) {
    std::unique_ptr<wxMenu> menu(CreateContextMenu(menuKind, UiLanguage()));
    PopupMenu(menu.get(), event.GetPosition());
  }
}

void CMirvexPlusDrawView::OnRightUp(wxMouseEvent& event) {
  event.Skip();
  CGraphDrawCore* core = Core();
  if (!core || !MakeCurrent()) return;
  core->View.SetDragMode(0);
  EndButtonRelease(*core);
}

void CMirvexPlusDrawView::OnMiddleUp(wxMouseEvent& event) {
  event.Skip();
  CGraphDrawCore* core = Core();
  if (!core) return;
  core->View.SetDragMode(0);
  SetCursor(wxCursor(wxCURSOR_ARROW));
}

void CMirvexPlusDrawView::OnMotion(wxMouseEvent& event) {
  event.Skip();
  CGraphDrawCore* core = Core();
  // Motions reach the view during a long read's repaints: a drag waits.
  if (!core || CommandEnvelope::Running() || (!core->DragFlg && core->View.DragMode == 0) || !MakeCurrent()) return;
  const Press press = ReadPress(event);
  const MouseFlags& f = press.Flags;
  const wxPoint& p = press.Position;
  if (core->DragFlg) {
    core->OnMouseMove(p.x, p.y, f.Left, f.Right);
  } else {
    core->View.DragByMouse(p.x, p.y, f.Left, f.Right);
    core->SetViewport(core->WindowWidth, core->WindowHeight);
  }
  Refresh(false);
}

void CMirvexPlusDrawView::OnWheel(wxMouseEvent& event) {
  CGraphDrawCore* core = Core();
  if (!core || event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || !MakeCurrent()) {
    event.Skip();
    return;
  }
  core->ResetMouseOperation();
  // One notch (120) is -6 zoom steps.
  core->View.ZoomStep(event.GetWheelRotation() / -20.0);
  core->View.SetDragMode(0);
  core->SetViewport(core->WindowWidth, core->WindowHeight);
  Refresh(false);
}

void CMirvexPlusDrawView::OnKeyDown(wxKeyEvent& event) {
  CGraphDrawCore* core = Core();
  if (!core) {
    event.Skip();
    return;
  }
  const bool ctrl = event.ControlDown();
  const bool shift = !ctrl && event.ShiftDown();
  int dx = 0, dy = 0;
  switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
      // Ends window zoom and the rotation-centre pick; point selections stay.
      core->GlobalTool.Reset();
      Refresh(false);
      return;
    case WXK_LEFT: dx = -1; break;
    case WXK_RIGHT: dx = 1; break;
    case WXK_UP: dy = -1; break;
    case WXK_DOWN: dy = 1; break;
    case 'F':
      FitView();
      return;
    case 'Z':
      ToggleWindowZoom();
      return;
    default:
      event.Skip();
      return;
  }
  if (!MakeCurrent()) return;
  core->OnKeyDown(ctrl, shift, dy, dx);
  Refresh(false);
}

void CMirvexPlusDrawView::FitView() {
  CGraphDrawCore* core = Core();
  if (!core || !MakeCurrent()) return;
  // Data a reload took beyond the axes are shown with axes that hold them.
  if (core->FitAxesToReloadedData()) RebuildGraph();
  core->View.FitToWindow(core->Render.DpiFactor, core->AxisScales);
  core->SetViewport(core->WindowWidth, core->WindowHeight);
  Refresh(false);
}

void CMirvexPlusDrawView::ToggleWindowZoom() {
  CGraphDrawCore* core = Core();
  if (!core) return;
  core->ToggleWindowZoom();
  Refresh(false);
}

void CMirvexPlusDrawView::CancelPointSelection() {
  CGraphDrawCore* core = Core();
  if (!core) return;
  // The selected points a document just brought along stay.
  if (core->SelectDataReadFlg) {
    core->SelectDataReadFlg = false;
    RefreshPointList();
    return;
  }
  if (!core->EndPointSelection()) return;
  Refresh(false);
  RefreshPointList();
}

wxMenu* CMirvexPlusDrawView::CreateContextMenu(int kind, mirvex::Language language) {
  auto text = [language](const char* key) { return wxString::FromUTF8(mirvex::UiText(language, key)); };
  if (kind == 1) {
    auto* menu = new wxMenu;
    menu->Append(kDeleteMarker, text("ContextDelete"));
    return menu;
  }
  if (kind == 2) {
    auto* menu = new wxMenu;
    menu->Append(kEditMemo, text("ContextEdit"));
    menu->AppendSeparator();
    menu->Append(kDeleteMemo, text("ContextDelete"));
    return menu;
  }
  return nullptr;
}

void CMirvexPlusDrawView::OnContextCommand(wxCommandEvent& event) {
  CGraphDrawCore* core = Core();
  if (!core) return;
  CMirvexPlusTabView* tab = doc_->GetTabView();
  switch (event.GetId()) {
    case kDeleteMarker: {
      MakeCurrent();
      CSelectPointList& list = core->ActivePointList();
      // Compared unsigned: a picked index of -1 names no marker.
      if (!list.Empty() && static_cast<uint32_t>(list.PickedLabel) < list.Count())
        list.RemoveAt(static_cast<size_t>(list.PickedLabel));
      list.ListsDirty = true;
      core->ActiveTool().HitFlg = false;
      RefreshPointList();
      Refresh(false);
      break;
    }
    case kEditMemo:
      // The memo pane on the picked memo, in place of the other settings tabs.
      if (tab) tab->OpenMemoPane(true);
      break;
    case kDeleteMemo:
      MakeCurrent();
      core->Memos.RemoveAt(core->Memos.PickedIndex);
      core->Memos.PickedIndex = -1;
      core->AddChangedSetting(kChangeMemo);
      RebuildGraphWithImages();
      if (core->Memos.GetCount() == 0 && core->ActiveTool().Kind == CSelectTool::kNone && core->MouseMode == 9) {
        core->MouseMode = 3;
        core->ResetMouseOperation();
      }
      if (tab) tab->RemoveSettingTabs();
      break;
    default:
      break;
  }
}

void CMirvexPlusDrawView::StopTimer() {
  if (timer_.IsRunning()) timer_.Stop();
}

void CMirvexPlusDrawView::RestartTimer() {
  StopTimer();
  timerKind_ = 0;
  // Under an open box (a request served in its loop) the timer waits for
  // the box to close.
  if (released_ || !doc_ || CommandEnvelope::TimerWaitsForBoxes(*this)) return;
  // A playing animation takes the timer first (every 50 ms).
  if (doc_->Animation.Playing) {
    if (timer_.Start(50)) timerKind_ = 1;
    return;
  }
  if (doc_->Watcher.Enabled && timer_.Start(2000)) timerKind_ = 2;
}

void CMirvexPlusDrawView::OnTimerTick() {
  CGraphDrawCore* core = Core();
  // A tick that a command's long read let through waits for the next one.
  if (!core || CommandEnvelope::Running()) return;
  // Nothing runs under an open box: the timer stops until it has closed.
  if (CommandEnvelope::BoxOpen()) {
    RestartTimer();
    return;
  }
  if (timerKind_ == 1) {
    MakeCurrent();
    const AnimationController::TickResult result = doc_->Animation.TimerTick(*core);
    if (result == AnimationController::TickResult::Waited) return;
    doc_->UpdateFileListChecks();
    Refresh(false);
    if (result == AnimationController::TickResult::SaveFailed) {
      RestartTimer();
      std::vector<std::string> messages{"Save Error"};
      if (!doc_->Animation.Recorder.Error.empty()) messages.push_back(doc_->Animation.Recorder.Error);
      ShowMessages(messages);
    } else if (!doc_->Animation.Playing) {
      RestartTimer();  // the pass ended: back to the file watch or off
    }
    return;
  }
  if (doc_->Watcher.Enabled) {
    if (CheckDataFilesChanged(doc_->Watcher, *core)) {
      ReloadDataFiles();
      return;
    }
    if (timerKind_ == 2) return;
  }
  RestartTimer();
}
