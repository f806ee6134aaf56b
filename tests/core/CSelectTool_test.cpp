// The selection tools through the core's mouse operations: window zoom,
// the rotation-centre pick, point selection with its Ctrl removal, and the
// drags of memos and name labels, in an offscreen context.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OffscreenCore.h"
#include "TestSupport.h"
#include "core/CGraphDrawCore.h"
#include "platform/offscreen/OffscreenGlContext.h"

namespace {

using mirvex::test::WriteBytes;

constexpr int kToolWidth = 320;
constexpr int kToolHeight = 240;

class SelectTool : public mirvex::test::OffscreenTableTest {
 protected:
  void SetUp() override {
    StartWithTable(kToolWidth, kToolHeight, "points.csv", "0,0,0\n1,0,1\n0,1,1\n1,1,2\n0.5,0.5,3\n");
    if (HasFatalFailure()) return;
    core.View.FitToWindow(1.0, core.AxisScales);
    core.RebuildDisplayLists();
    core.SetViewport(kToolWidth, kToolHeight);
  }

  // Window pixel of data point p (rounded).
  void PixelOf(const double p[3], int& x, int& y) {
    double g[3], m[16];
    core.MapToGraphSpace(p, g);
    core.View.GetModelViewMatrix(core.Render.DpiFactor, m);
    const double sx = m[0] * g[0] + m[4] * g[1] + m[8] * g[2] + m[12];
    const double sy = m[1] * g[0] + m[5] * g[1] + m[9] * g[2] + m[13];
    x = static_cast<int>(std::lround(sx / 0.005 + kToolWidth * 0.5));
    y = static_cast<int>(std::lround(-sy / 0.005 + kToolHeight * 0.5));
  }
  // A press and release as the view sends them.
  void Click(int x, int y, bool ctrl = false) {
    core.OnLButtonDown(x, y, true, ctrl);
    core.ResetMouseOperation();
  }
  // The point indices of the active point list, in list order.
  std::vector<int32_t> Listed() const {
    std::vector<int32_t> points;
    for (const SelectPointRecord& r : core.ActivePointList().Records()) points.push_back(r.PointIndex);
    return points;
  }
  std::vector<uint8_t> Frame() {
    core.RenderScene();
    return context.ReadPixels();
  }
};

TEST_F(SelectTool, WindowZoomFromAThinRectangleZoomsByItsWidth) {
  Frame();  // the view as it is
  core.ToggleWindowZoom();
  ASSERT_EQ(core.GlobalTool.Kind, 1);
  const double scale = core.View.Scale;
  const double pan[2] = {core.View.ViewMatrix[12], core.View.ViewMatrix[13]};
  // The first click anchors a corner and draws nothing until the mouse moves.
  Click(100, 100);
  EXPECT_EQ(core.GlobalTool.Kind, 1);
  EXPECT_TRUE(core.DragFlg);
  Frame();
  EXPECT_EQ(core.GlobalTool.RectangleList, -1);
  core.OnMouseMove(150, 101, false, false);
  Frame();
  EXPECT_GT(core.GlobalTool.RectangleList, 0);
  // The second click, 100 pixels right and 1 pixel down, zooms by the
  // window width over 100 about the rectangle's centre and ends the mode.
  Click(200, 101);
  EXPECT_EQ(core.GlobalTool.Kind, 0);
  EXPECT_FALSE(core.DragFlg);
  const double factor = kToolWidth / 100.0;
  const double cx = (150 - kToolWidth * 0.5) * 0.005, cy = (100.5 - kToolHeight * 0.5) * -0.005;
  EXPECT_NEAR(core.View.Scale, scale * factor, 1e-9);
  EXPECT_NEAR(core.View.ViewMatrix[12], (pan[0] - cx) * factor, 1e-9);
  EXPECT_NEAR(core.View.ViewMatrix[13], (pan[1] - cy) * factor, 1e-9);

  // A rectangle of 1 x 1 pixels only ends the mode.
  Frame();
  core.ToggleWindowZoom();
  Click(100, 100);
  Click(101, 101);
  EXPECT_EQ(core.GlobalTool.Kind, 0);
  EXPECT_NEAR(core.View.Scale, scale * factor, 1e-9);
}

// A right press in point selection leaves the selection running; a window
// zoom after it still draws its next frame with the axes (their numbers
// too) built for the new scale: the frame a fresh build of them gives.
TEST_F(SelectTool, WindowZoomAfterARightPressInPointSelectionRedrawsTheAxes) {
  core.StartPointSelection();
  Frame();
  core.ActiveTool().OnRButtonDown(kToolWidth / 2, kToolHeight - 5, core);
  core.ResetMouseOperation();
  ASSERT_EQ(core.ActiveTool().Kind, 3);
  core.ToggleWindowZoom();
  const double scale = core.View.Scale;
  // Most of the window: the axes stay in sight.
  Click(40, 30);
  Click(280, 210);
  ASSERT_EQ(core.GlobalTool.Kind, 0);
  ASSERT_GT(core.View.Scale, 1.2 * scale);
  const std::vector<uint8_t> zoomed = Frame();
  core.View.SetWindowSize(kToolWidth, kToolHeight, true);  // the same camera, its axes built again
  const std::vector<uint8_t> rebuilt = Frame();
  ASSERT_EQ(zoomed.size(), rebuilt.size());
  size_t different = 0;
  for (size_t i = 0; i < zoomed.size(); i += 4)
    different += zoomed[i] != rebuilt[i] || zoomed[i + 1] != rebuilt[i + 1] || zoomed[i + 2] != rebuilt[i + 2];
  EXPECT_EQ(different, 0u);
}

TEST_F(SelectTool, WindowZoomTogglesFromEveryOtherKindAndAViewChangeEndsIt) {
  core.ToggleRotationCenter();
  ASSERT_EQ(core.GlobalTool.Kind, 2);
  core.ToggleWindowZoom();  // from the rotation-centre pick: on
  EXPECT_EQ(core.GlobalTool.Kind, 1);
  core.ToggleWindowZoom();
  EXPECT_EQ(core.GlobalTool.Kind, 0);
  core.ToggleWindowZoom();
  Click(100, 100);
  core.View.SetWindowSize(kToolWidth, kToolHeight, true);  // a resize
  Frame();
  EXPECT_EQ(core.GlobalTool.Kind, 0);
  EXPECT_TRUE(core.GlobalTool.Corners.empty());
  // Clicks outside the window are ignored.
  core.ToggleWindowZoom();
  core.OnLButtonDown(-1, 10, true, false);
  core.OnLButtonDown(10, kToolHeight + 1, true, false);
  EXPECT_TRUE(core.GlobalTool.Corners.empty());
}

TEST_F(SelectTool, RotationCentreKeepsThePictureStill) {
  core.View.SetRotation(30.0, 40.0);
  Frame();
  const std::vector<uint8_t> before = Frame();
  const double p[3] = {1, 1, 2};
  int x, y;
  PixelOf(p, x, y);
  core.ToggleRotationCenter();
  Click(x, y);
  EXPECT_EQ(core.GlobalTool.Kind, 0);
  double g[3];
  core.MapToGraphSpace(p, g);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(core.View.Translation[i], -g[i], 1e-12);
  const std::vector<uint8_t> after = Frame();
  ASSERT_EQ(before.size(), after.size());
  size_t differing = 0;
  for (size_t i = 0; i < before.size(); ++i) differing += before[i] != after[i];
  EXPECT_EQ(differing, 0u);
  // With the rotation kept to the axes the command does nothing.
  core.View.RotationMode = 1;
  core.ToggleRotationCenter();
  EXPECT_EQ(core.GlobalTool.Kind, 0);
}

TEST_F(SelectTool, RebuildsEndAnUnfinishedZoomOrRotationCentrePick) {
  // (how the tool is left, then the rebuild): a zoom with its first corner,
  // an armed rotation-centre pick; a full rebuild and a settings rebuild.
  for (int kind : {CSelectTool::kWindowZoom, CSelectTool::kRotationCenter}) {
    for (bool full : {true, false}) {
      SCOPED_TRACE(testing::Message() << kind << (full ? " full" : " settings"));
      Frame();
      if (kind == CSelectTool::kWindowZoom) {
        core.ToggleWindowZoom();
        Click(100, 100);
        core.OnMouseMove(150, 120, false, false);
        Frame();
        ASSERT_GT(core.GlobalTool.RectangleList, 0);
      } else {
        core.ToggleRotationCenter();
      }
      ASSERT_EQ(core.GlobalTool.Kind, kind);
      if (full) {
        core.RebuildDisplayLists();
      } else {
        core.AddChangedSetting(50);  // the title alone
        core.ApplyChangedSettings(nullptr);
      }
      EXPECT_EQ(core.GlobalTool.Kind, CSelectTool::kNone);
      EXPECT_TRUE(core.GlobalTool.Corners.empty());
      // The next click neither zooms nor picks.
      const double scale = core.View.Scale;
      const double translation[3] = {core.View.Translation[0], core.View.Translation[1], core.View.Translation[2]};
      Click(200, 150);
      EXPECT_EQ(core.View.Scale, scale);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(core.View.Translation[i], translation[i]);
    }
  }
}

TEST_F(SelectTool, SettingsSavedAfterARotationCentrePickReopenToTheSamePicture) {
  core.View.SetRotation(30.0, 40.0);
  Frame();
  const double p[3] = {1, 1, 2};
  int x, y;
  PixelOf(p, x, y);
  core.ToggleRotationCenter();
  Click(x, y);
  ASSERT_NE(core.View.Translation[0], 0.0);
  const std::vector<uint8_t> picked = Frame();
  for (const char* name : {"view.txt", "view.MirvexSetting"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.File(name);
    ASSERT_TRUE(core.SaveSettingFile(-1, path));
    // Another view in between, as a graph opened afresh has.
    core.View.SetRotation(0.0, 0.0);
    core.View.ViewMatrix[12] = core.View.ViewMatrix[13] = 0.0;
    for (double& t : core.View.Translation) t = 0.0;
    std::vector<std::string> messages;
    ASSERT_TRUE(core.LoadSettingFile(-1, path, &messages)) << (messages.empty() ? "" : messages[0]);
    core.RebuildDisplayLists();
    core.SetViewport(kToolWidth, kToolHeight);
    const std::vector<uint8_t> reopened = Frame();
    ASSERT_EQ(reopened.size(), picked.size());
    size_t differing = 0;
    for (size_t i = 0; i < picked.size(); i += 4) differing += std::memcmp(&picked[i], &reopened[i], 3) != 0;
    EXPECT_EQ(differing, 0u);
  }
}

TEST_F(SelectTool, PointSelectionPicksTheNearestPointAndCtrlRemovesOnlyOnAHit) {
  core.View.SetPresetView(2);  // from above: the points lie apart
  core.StartPointSelection();
  Frame();
  ASSERT_EQ(core.ActiveTool().Kind, 3);
  ASSERT_EQ(core.MouseMode, 9);
  const double p[3] = {0.5, 0.5, 3};
  int x, y;
  PixelOf(p, x, y);
  // The table is triangulated: its points are stored in another order.
  const PointTable& points = core.GetDataAt(0)->Data.Model.Meshes.Entities[0]->Model.Points;
  int32_t expected = -1;
  for (int32_t i = 0; i < points.Count(); ++i)
    if (points.Point(i)[2] == 3.0) expected = i;
  ASSERT_GE(expected, 0);
  Click(x, y);
  CSelectTool& tool = core.ActiveTool();
  EXPECT_FALSE(core.DragFlg);
  ASSERT_EQ(Listed(), std::vector<int32_t>{expected});
  EXPECT_EQ(core.ActivePointList().Records()[0].DataIndex, 0);
  EXPECT_EQ(core.ActivePointList().Records()[0].Z, 3.0);
  // The point is marked in the marker colour (red, shaded by the marker's
  // lighting) on the white background.
  const std::vector<uint8_t> frame = Frame();
  const size_t at = (static_cast<size_t>(kToolHeight - 1 - y) * kToolWidth + static_cast<size_t>(x)) * 4;
  EXPECT_EQ(frame[at], 255);
  EXPECT_LT(frame[at + 1], 200);
  EXPECT_LT(frame[at + 2], 200);
  // A Ctrl click on empty space changes nothing.
  Click(5, 5, true);
  EXPECT_EQ(Listed(), std::vector<int32_t>{expected});
  // A plain click on empty space keeps the point too; a Ctrl click on it
  // removes it.
  Click(5, 5);
  EXPECT_EQ(Listed(), std::vector<int32_t>{expected});
  Click(x, y, true);
  EXPECT_TRUE(Listed().empty());
  // A changed view keeps the selection; ending it drops it and returns to
  // the move mode.
  Click(x, y);
  core.View.ZoomStep(1.0);
  Frame();
  EXPECT_EQ(tool.Kind, 3);
  EXPECT_EQ(Listed(), std::vector<int32_t>{expected});
  EXPECT_TRUE(core.EndPointSelection());
  EXPECT_TRUE(Listed().empty());
  EXPECT_EQ(core.MouseMode, 3);
  EXPECT_FALSE(core.EndPointSelection());
}

TEST_F(SelectTool, MemoAndNameLabelDragsMoveTheirPositions) {
  MemoData memo;
  memo.AddTextLine("note");
  memo.MemoPosition[0] = 100;  // half pixels: 50 pixels right of the centre
  memo.MemoPosition[1] = 0;
  core.Memos.Memos.push_back(memo);
  core.RebuildMemoOverlays();
  ASSERT_GT(core.Memos.Memos[0].BoxWidth, 0.0);
  core.StartPointSelection();
  // A press on the memo picks it (no point behind it), the moves drag it.
  const int mx = kToolWidth / 2 + 50, my = kToolHeight / 2;
  core.OnLButtonDown(mx, my, true, false);
  EXPECT_TRUE(core.Memos.HitFlg);
  EXPECT_TRUE(core.DragFlg);
  EXPECT_TRUE(Listed().empty());
  core.OnMouseMove(mx + 30, my + 10, true, false);
  core.ResetMouseOperation();
  EXPECT_DOUBLE_EQ(core.Memos.Memos[0].MemoPosition[0], 160.0);
  EXPECT_DOUBLE_EQ(core.Memos.Memos[0].MemoPosition[1], -20.0);
  EXPECT_DOUBLE_EQ(core.Memos.Cache.Overlays[0].Place.Position[0], 160.0);
  EXPECT_FALSE(core.Memos.HitFlg);
  // The name label of the data set sits on its box centre; it moves by its
  // offset and keeps its cache entry.
  ShapeDataNode* node = core.GetDataAt(0);
  node->Data.Memo.DrawFlg = true;
  core.RebuildGraphLabels();
  Frame();
  double lx, ly;
  OverlayListCache::Placement place =
      OverlayListCache::PlacementOf(node->Data.Memo, node->Data.Memo.BoxWidth / 2, node->Data.Memo.BoxHeight / 2);
  place.Centre(lx, ly);
  const int px = static_cast<int>(std::lround(lx / 0.005 + kToolWidth * 0.5));
  const int py = static_cast<int>(std::lround(-ly / 0.005 + kToolHeight * 0.5));
  const int32_t list = core.GraphLabels.Overlays[0].List;
  core.OnLButtonDown(px, py, true, false);
  ASSERT_TRUE(core.GraphLabelHitFlg);
  core.OnMouseMove(px - 20, py - 5, true, false);
  core.ResetMouseOperation();
  EXPECT_DOUBLE_EQ(node->Data.Memo.Offset[0], -40.0);
  EXPECT_DOUBLE_EQ(node->Data.Memo.Offset[1], 10.0);
  EXPECT_EQ(core.GraphLabels.Overlays[0].List, list);
  EXPECT_DOUBLE_EQ(core.GraphLabels.Overlays[0].Place.Offset[0], -40.0);
  // The release ends the label's drag in point selection too.
  EXPECT_FALSE(core.GraphLabelHitFlg);
  EXPECT_FALSE(core.DragFlg);
  EXPECT_TRUE(Listed().empty());
}

// Window pixel of a view-unit position (rounded).
void PixelOfView(const double v[2], int& x, int& y) {
  x = static_cast<int>(std::lround(v[0] / 0.005 + kToolWidth * 0.5));
  y = static_cast<int>(std::lround(-v[1] / 0.005 + kToolHeight * 0.5));
}

// In point selection a press on a marker label picks no point behind it:
// the label is highlighted and follows the mouse, by screen pixels in
// types 2, 4 and 6 and in graph units in the scale-linked types 3 and 5;
// the document's selection block keeps the new place. A right click on a
// label asks for the marker menu of that label.
TEST_F(SelectTool, MarkerLabelsAreDraggedAndAskForTheMarkerMenu) {
  core.View.SetPresetView(2);
  core.StartPointSelection();
  Frame();
  const double p[3] = {0.5, 0.5, 3};
  int x, y;
  PixelOf(p, x, y);
  Click(x, y);
  CSelectPointList& list = core.ActivePointList();
  ASSERT_EQ(list.Count(), 1u);
  Frame();  // builds the label
  const SelectPointRecord& r = list.Records()[0];
  ASSERT_GT(r.LabelWidth, 0.0);
  double c[2];
  list.GetLabelCenter(list.MarkerType, r, core, c);
  int lx, ly;
  PixelOfView(c, lx, ly);
  // The point above the text inside the frame's top margin: white, then the
  // highlight's green while the label is picked.
  const int margin = static_cast<int>(r.LabelHeight / 0.005 / 2);
  auto pixel = [&](const std::vector<uint8_t>& frame, int px, int py) {
    const size_t at = (static_cast<size_t>(kToolHeight - 1 - py) * kToolWidth + static_cast<size_t>(px)) * 4;
    return std::vector<int>{frame[at], frame[at + 1], frame[at + 2]};
  };
  EXPECT_EQ(pixel(Frame(), lx, ly - margin), (std::vector<int>{255, 255, 255}));

  core.OnLButtonDown(lx, ly, true, false);
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_TRUE(list.LabelDragFlg);
  EXPECT_EQ(list.HighlightedLabel, 0);
  EXPECT_TRUE(core.DragFlg);
  EXPECT_EQ(pixel(Frame(), lx, ly - margin), (std::vector<int>{0, 255, 0}));
  const double before[2] = {r.LabelOffsetX, r.LabelOffsetY};
  core.OnMouseMove(lx - 30, ly + 10, true, false);
  core.OnMouseMove(lx - 40, ly + 20, true, false);
  core.ResetMouseOperation();
  EXPECT_NEAR(r.LabelOffsetX, before[0] - 0.2, 1e-12);
  EXPECT_NEAR(r.LabelOffsetY, before[1] - 0.1, 1e-12);
  EXPECT_FALSE(list.LabelDragFlg);
  EXPECT_EQ(list.HighlightedLabel, -1);
  EXPECT_FALSE(core.DragFlg);
  EXPECT_EQ(pixel(Frame(), lx - 40, ly + 20 - margin), (std::vector<int>{255, 255, 255}));
  const std::vector<std::string> lines = core.BuildSelectDataLines();
  ASSERT_EQ(lines.size(), 2u);
  char expected[128];
  std::snprintf(expected, sizeof expected, "MarkerData=0 %d 0 %f %f", r.PointIndex, r.LabelOffsetX, r.LabelOffsetY);
  EXPECT_EQ(lines[1], std::string(expected) + "\n");

  // A drag moves the label with the mouse in every type; zooming keeps its
  // distance to the marker in pixels (4) or in graph units (5).
  for (const int type : {4, 5}) {
    SCOPED_TRACE(type);
    list.SetMarkerType(type);
    core.View.SetScale(100.0);
    Frame();
    double from[2], to[2], marker[2], zoomed[2];
    list.GetLabelCenter(type, r, core, from);
    PixelOfView(from, lx, ly);
    core.OnLButtonDown(lx, ly, true, false);
    ASSERT_TRUE(list.LabelDragFlg);
    core.OnMouseMove(lx + 20, ly - 10, true, false);
    core.ResetMouseOperation();
    list.GetLabelCenter(type, r, core, to);
    EXPECT_NEAR(to[0] - from[0], 0.1, 1e-9);
    EXPECT_NEAR(to[1] - from[1], 0.05, 1e-9);
    // The distance to the marker (the type 4 anchor) before and after a zoom.
    list.GetLabelCenter(4, r, core, marker);
    const double d0 = to[0] - (marker[0] - r.LabelOffsetX);
    core.View.SetScale(200.0);
    list.GetLabelCenter(type, r, core, zoomed);
    list.GetLabelCenter(4, r, core, marker);
    const double d1 = zoomed[0] - (marker[0] - r.LabelOffsetX);
    EXPECT_NEAR(d1 / d0, type == 5 ? 2.0 : 1.0, 1e-9);
  }
  core.View.SetScale(100.0);
  Frame();

  // Right clicks: on the label the marker menu for it, elsewhere none.
  list.GetLabelCenter(list.MarkerType, r, core, c);
  PixelOfView(c, lx, ly);
  CSelectTool& tool = core.ActiveTool();
  list.PickedLabel = -1;
  tool.OnRButtonDown(lx, ly, core);
  EXPECT_EQ(tool.ContextMenuKind, 1);
  EXPECT_EQ(list.PickedLabel, 0);
  EXPECT_FALSE(list.LabelDragFlg);
  tool.OnRButtonDown(5, 5, core);
  EXPECT_EQ(tool.ContextMenuKind, 0);
  // A label drag whose record went away ends without moving anything.
  core.OnLButtonDown(lx, ly, true, false);
  ASSERT_TRUE(list.LabelDragFlg);
  list.Clear();
  core.OnMouseMove(lx + 5, ly, true, false);
  EXPECT_FALSE(list.LabelDragFlg);
  core.ResetMouseOperation();
}

TEST_F(SelectTool, BadPicksChangeNothing) {
  // No data: nothing starts.
  CGraphDrawCore empty;
  empty.View.SetWindowSize(kToolWidth, kToolHeight, false);
  empty.StartPointSelection();
  empty.OnLButtonDown(10, 10, true, false);
  EXPECT_FALSE(empty.DragFlg);
  EXPECT_TRUE(empty.ActivePointList().Empty());
  // A flat axis and points that are not numbers: the click picks nothing
  // it should not and does not crash.
  const std::string path = dir.File("flat.csv");
  WriteBytes(path, "0,0,5\n1,0,5\nnan,nan,5\n");
  std::vector<std::string> messages;
  ASSERT_TRUE(core.LoadDataFile(path, &messages, true));
  core.RebuildDisplayLists();
  core.StartPointSelection();
  for (int x = 0; x <= kToolWidth; x += 40)
    for (int y = 0; y <= kToolHeight; y += 40) Click(x, y);
  for (const int32_t held : Listed()) EXPECT_TRUE(held == 0 || held == 1) << held;
}

}  // namespace
