// Mouse and key operations of the graph core: what a left drag and an arrow
// key do in each mouse mode, the size and position limits of the triad, the
// legends and the title, and the operations that must stay inert.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/CGraphDrawCore.h"
#include "platform/offscreen/OffscreenGlContext.h"

namespace {

using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

// Drives a CGraphDrawCore directly through its press, move and key handlers and reads back the
// public state they change. A test normally loads a small square of points first, then sets
// MouseMode and sends pixel positions in a 400 by 300 window. A press starts an operation and
// stores an anchor, a move applies the distance from that anchor and carries it along, and
// ResetMouseOperation ends the operation but keeps the mode. Tests that run several drags
// therefore reset in between, and those that compare camera results also put a saved copy of View
// back.
class MouseOperations : public ::testing::Test {
 protected:
  // The context has to exist and be current before the core builds display lists. A failed ASSERT
  // here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(gl.Create(64, 64));
    ASSERT_TRUE(gl.MakeCurrent());
    core.Render.Context = &gl;
    core.View.WindowWidth = 400;
    core.View.WindowHeight = 300;
  }
  void Load() {
    const std::string path = dir.File("square.csv");
    WriteBytes(path, "0,0,0\n1,0,1\n0,1,1\n1,1,2\n");
    std::vector<std::string> messages;
    ASSERT_TRUE(core.LoadDataFile(path, &messages, false));
    // The size is set again after loading, so the pixel arithmetic of the tests rests on 400 by
    // 300 whatever the load does to the view.
    core.View.WindowWidth = 400;
    core.View.WindowHeight = 300;
  }
  // Sends one press and one move and leaves the drag open, so a test can look at the running state
  // or send further moves. The mode is written straight to the field, bypassing SetMouseMode and
  // its need for data.
  void Drag(int mode, int x0, int y0, int x1, int y1) {
    core.MouseMode = mode;
    core.OnLButtonDown(x0, y0, true, false);
    core.OnMouseMove(x1, y1, true, false);
  }
  // Type 2 is the setting under which legends react to the mouse in these tests; with type 1 they
  // stay put.
  void SetContourColours(bool on) { core.GetDataAt(0)->Data.Draw.SurfaceType = on ? 2 : 1; }

  // Declared before the core, which keeps a pointer to it: members are destroyed in reverse order,
  // so the context outlives the core.
  mirvex::OffscreenGlContext gl;
  TempDir dir;
  CGraphDrawCore core;
};

TEST_F(MouseOperations, WithoutDataNothingStarts) {
  core.MouseMode = 1;
  core.OnLButtonDown(10, 10, true, false);
  EXPECT_FALSE(core.DragFlg);
  core.OnMouseMove(50, 50, true, false);
  EXPECT_EQ(core.View.DragMode, 0);
  // Read after the press and the move, so the comparison below measures the key alone.
  const uint64_t revision = core.View.Revision();
  core.OnKeyDown(false, false, 0, 1);
  EXPECT_EQ(core.View.Revision(), revision);
  // A mouse-mode command needs data too.
  core.SetMouseMode(3);
  EXPECT_EQ(core.MouseMode, 1);
}

TEST_F(MouseOperations, PressStartsTheDragOfTheMode) {
  Load();
  struct Case {
    int mode;
    int dragMode;
  };
  // Modes 4 to 8 move or size items instead of the camera and share drag mode 4. Mode 2 still
  // raises DragFlg but leaves the drag mode at 0, so the two must not be treated as one flag.
  for (const Case c : {Case{0, 1}, Case{1, 2}, Case{3, 3}, Case{4, 4}, Case{5, 4}, Case{6, 4}, Case{7, 4}, Case{8, 4},
                       Case{2, 0}}) {
    SCOPED_TRACE(c.mode);
    core.SetMouseMode(c.mode);
    // Taken after SetMouseMode, so a difference can come only from the press.
    const uint64_t revision = core.View.Revision();
    core.OnLButtonDown(30, 40, true, false);
    EXPECT_TRUE(core.DragFlg);
    EXPECT_EQ(core.View.DragMode, c.dragMode);
    if (c.mode != 2) {
      EXPECT_NE(core.View.Revision(), revision);
      EXPECT_EQ(core.View.AnchorX, 30);
      EXPECT_EQ(core.View.AnchorY, 40);
    }
    // Another button combination ends the operation; so does a move without
    // the left button.
    core.OnLButtonDown(30, 40, false, false);
    EXPECT_FALSE(core.DragFlg);
    EXPECT_EQ(core.View.DragMode, 0);
  }
  core.SetMouseMode(1);
  core.OnLButtonDown(30, 40, true, false);
  core.OnMouseMove(35, 40, false, false);
  EXPECT_FALSE(core.DragFlg);
  EXPECT_EQ(core.View.DragMode, 0);
}

// Each part starts from the same saved view, so a drag can be checked both for what it changes and
// for what it must leave alone.
TEST_F(MouseOperations, CameraDragsRotatePanAndZoom) {
  Load();
  const ViewTransform start = core.View;
  Drag(1, 100, 100, 110, 100);
  EXPECT_NE(core.View.RotationMatrix[0], start.RotationMatrix[0]);
  EXPECT_EQ(core.View.Scale, start.Scale);
  // Restoring View alone would not end the drag, because DragFlg belongs to the core.
  core.ResetMouseOperation();

  core.View = start;
  Drag(3, 100, 100, 110, 120);
  // One pixel is 0.005 in the view matrix: 10 pixels right add 0.05. Window y runs downwards while
  // the view's y runs upwards, so 20 pixels down subtract 0.1.
  EXPECT_DOUBLE_EQ(core.View.ViewMatrix[12], start.ViewMatrix[12] + 10 * 0.005);
  EXPECT_DOUBLE_EQ(core.View.ViewMatrix[13], start.ViewMatrix[13] - 20 * 0.005);
  EXPECT_EQ(core.View.RotationMatrix[0], start.RotationMatrix[0]);
  core.ResetMouseOperation();

  core.View = start;
  Drag(0, 100, 100, 120, 100);  // (20 - 0) * 0.25 = 5 steps
  EXPECT_NEAR(core.View.Scale, start.Scale * std::pow(1.02, 5.0), 1e-9);
}

TEST_F(MouseOperations, TriadSizeGrowsByTheRuleAndStaysInItsLimits) {
  Load();
  struct Case {
    double size;
    int d;
    int e;
    double expected;
  };
  // s = (2d - 2e) * 0.25: above 75 multiplied by 1.02^s, else s added.
  for (const Case c : {Case{100, 10, 0, 100 * std::pow(1.02, 5.0)}, Case{100, 0, 10, 100 * std::pow(1.02, -5.0)},
                       Case{75, 10, 0, 80}, Case{50, 10, 0, 55}, Case{990, 100, 0, 999}, Case{12, -20, 0, 10},
                       Case{20, 0, 400, 10}}) {
    SCOPED_TRACE(c.size);
    core.Axis.Size = c.size;
    Drag(4, 200, 150, 200 + c.d, 150 + c.e);
    EXPECT_NEAR(core.Axis.Size, c.expected, 1e-9);
    // The anchor follows the pointer even when the size was held at a limit.
    EXPECT_EQ(core.View.AnchorX, 200 + c.d);
    core.ResetMouseOperation();
  }
  // A key step is s = (dx - dy) * 5 * 0.25.
  core.MouseMode = 4;
  core.Axis.Size = 100;
  // The arguments are Ctrl, Shift, the vertical step (1 is down) and the horizontal step (1 is
  // right). Here s = 5 * 0.25 = 1.25.
  core.OnKeyDown(false, false, 0, 1);
  EXPECT_NEAR(core.Axis.Size, 100 * std::pow(1.02, 1.25), 1e-9);
  core.Axis.Size = 60;
  core.OnKeyDown(false, false, 1, 0);
  EXPECT_NEAR(core.Axis.Size, 58.75, 1e-9);
  // A hidden triad does not change.
  core.Axis.DrawFlg = false;
  core.OnKeyDown(false, false, 0, 1);
  EXPECT_NEAR(core.Axis.Size, 58.75, 1e-9);
  core.Axis.DrawFlg = true;
  // Each step builds the triad's list again: its label distance follows the
  // new size (0.0035 / (size / 100) + 0.242 at a DPI factor of 1).
  auto labelDistance = [](double size) { return 0.0035 / (size * 0.01) + 0.242; };
  EXPECT_GT(core.Axis.List, 0);
  EXPECT_NEAR(core.Axis.LabelAnchors[0][0], labelDistance(58.75), 1e-12);
  core.Axis.Size = 20;
  // s = 2 * 40 * 0.25 = 20, so 20 grows to 40 by addition and the label distance becomes 0.0035 /
  // 0.4 + 0.242 = 0.25075.
  Drag(4, 200, 150, 240, 150);
  EXPECT_NEAR(core.Axis.Size, 40, 1e-9);
  EXPECT_NEAR(core.Axis.LabelAnchors[1][1], labelDistance(40), 1e-12);
  core.ResetMouseOperation();
}

TEST_F(MouseOperations, TriadMovesOnlyAtItsWindowPosition) {
  Load();
  const double x = core.Axis.DrawPosition[0], y = core.Axis.DrawPosition[1];
  // A drag changes the stored position by 2 per pixel, and both values fall when the triad goes
  // right or up: 10 right and 10 up take 20 off each.
  Drag(5, 100, 100, 110, 90);
  EXPECT_EQ(core.Axis.DrawPosition[0], x - 20);
  EXPECT_EQ(core.Axis.DrawPosition[1], y - 20);
  core.ResetMouseOperation();
  core.OnKeyDown(false, false, 1, 0);  // Down
  // A key step is 5 units, not doubled as in a drag: y - 20 + 5 = y - 15.
  EXPECT_EQ(core.Axis.DrawPosition[1], y - 15);
  core.Axis.PositionType = 1;
  Drag(5, 100, 100, 150, 150);
  EXPECT_EQ(core.Axis.DrawPosition[0], x - 20);
}

TEST_F(MouseOperations, NearestVisibleLegendIsPickedTheFirstOnEqualDistances) {
  Load();
  SetContourColours(true);
  core.Legends.CreateContourLegend(2);
  ASSERT_EQ(core.Legends.GetCount(), 3);
  // Screen points (W - x/2, H/2 + y/2) of the three legends: 10 pixels right
  // of, left of and below the press at (200, 150).
  const double positions[3][2] = {{380, 0}, {420, 0}, {400, 20}};
  for (int i = 0; i < 3; ++i) {
    core.Legends.Legends[static_cast<size_t>(i)].DrawPosition[0] = positions[i][0];
    core.Legends.Legends[static_cast<size_t>(i)].DrawPosition[1] = positions[i][1];
  }
  struct Case {
    std::vector<bool> visible;
    int picked;
  };
  for (const Case& c : {Case{{true, true, true}, 0}, Case{{false, true, true}, 1}, Case{{false, false, false}, -1}}) {
    for (int i = 0; i < 3; ++i) core.Legends.Legends[static_cast<size_t>(i)].DrawFlg = c.visible[static_cast<size_t>(i)];
    core.MouseMode = 7;
    core.OnLButtonDown(200, 150, true, false);
    EXPECT_EQ(core.PickedLegendIndex, c.picked);
    core.ResetMouseOperation();
  }
  // With none picked a drag acts on the last legend, when it is visible.
  core.Legends.Legends[2].DrawFlg = true;
  // The press picks legend 2, the only visible one. Moving 10 right and 10 up then takes its
  // position from (400, 20) to (380, 0).
  Drag(7, 200, 150, 210, 140);
  EXPECT_EQ(core.PickedLegendIndex, 2);  // the nearest visible one now
  EXPECT_EQ(core.Legends.Legends[2].DrawPosition[0], 380);
  EXPECT_EQ(core.Legends.Legends[2].DrawPosition[1], 0);
  core.ResetMouseOperation();
  core.Legends.Legends[2].DrawFlg = false;
  core.Legends.Legends[0].DrawFlg = false;
  core.Legends.Legends[1].DrawFlg = false;
  // A press would pick afresh, so the drag state is written by hand to reach a move with no picked
  // legend.
  core.PickedLegendIndex = -1;
  core.MouseMode = 7;
  core.DragFlg = true;
  core.OnMouseMove(220, 150, true, false);
  EXPECT_EQ(core.Legends.Legends[2].DrawPosition[0], 380);  // hidden: not moved
}

TEST_F(MouseOperations, LegendsFollowOnlyWhileContourColoursAreUsed) {
  Load();
  ContourLegend& legend = core.Legends.Legends[0];
  const double x = legend.DrawPosition[0], size = legend.Size;
  SetContourColours(false);
  Drag(7, 100, 100, 110, 100);
  EXPECT_EQ(legend.DrawPosition[0], x);
  EXPECT_EQ(core.View.AnchorX, 110);  // the anchor still follows
  core.ResetMouseOperation();

  SetContourColours(true);
  Drag(7, 100, 100, 110, 105);
  EXPECT_EQ(legend.DrawPosition[0], x - 20);
  // Legend y grows downwards, 2 per pixel: 5 pixels down give 10.
  EXPECT_EQ(legend.DrawPosition[1], 10);
  core.ResetMouseOperation();
  Drag(6, 100, 100, 110, 100);
  EXPECT_NEAR(legend.Size, size * std::pow(1.02, 5.0), 1e-9);
  core.ResetMouseOperation();
  legend.DeleteLists();
  // Arrow keys leave the legends alone.
  core.OnKeyDown(false, false, 0, 1);
  EXPECT_NEAR(legend.Size, size * std::pow(1.02, 5.0), 1e-9);
}

TEST_F(MouseOperations, LegendModesWithoutLegendsDoNothing) {
  Load();
  core.Legends.Legends.clear();
  // With an empty list there is neither a nearest legend to pick nor a last one to fall back on,
  // so both modes must cope without an element to index.
  for (int mode : {6, 7}) {
    Drag(mode, 100, 100, 150, 80);
    EXPECT_EQ(core.PickedLegendIndex, -1);
    core.ResetMouseOperation();
  }
}

TEST_F(MouseOperations, TitleStopsAtTheTopAndNeedsText) {
  Load();
  core.Title.DrawPosition[0] = 0;
  // Starting at -30 lets the 40 units of the upward drag overshoot to 10, which shows the stop at
  // 0.
  core.Title.DrawPosition[1] = -30;
  Drag(8, 100, 100, 110, 100);
  EXPECT_EQ(core.Title.DrawPosition[0], 0);  // no text: not moved
  core.ResetMouseOperation();

  core.Title.SetTitle("Pressure");
  Drag(8, 100, 100, 110, 80);  // 20 up: y grows by 40 and stops at 0
  EXPECT_EQ(core.Title.DrawPosition[0], 20);
  EXPECT_EQ(core.Title.DrawPosition[1], 0);
  // Continues the same drag from the anchor the last move left at y = 80: 320 pixels down are 640
  // units.
  core.OnMouseMove(110, 400, true, false);  // downwards: no limit
  EXPECT_EQ(core.Title.DrawPosition[1], -640);
  core.ResetMouseOperation();
  // The reset kept mode 8, so the arrow keys still move the title, by 5 units a press.
  core.OnKeyDown(false, false, -1, 0);  // Up
  EXPECT_EQ(core.Title.DrawPosition[1], -635);
  core.OnKeyDown(false, false, 0, -1);  // Left
  EXPECT_EQ(core.Title.DrawPosition[0], 15);
}

TEST_F(MouseOperations, ShiftRollsOnlyInTheFreeRotation) {
  Load();
  core.View.SetPresetView(2);  // identity rotation
  core.View.KeyRotationStep = 2.0;
  core.View.RotationMode = 0;
  core.OnKeyDown(false, true, 0, 1);  // Shift+Right
  const double t = 2.0 * 3.14159265358979323846 / 180.0;
  // The step is in degrees. Entries 1 and 4 carry +sin and -sin, which in column-major order is a
  // turn about the viewing axis.
  EXPECT_NEAR(core.View.RotationMatrix[0], std::cos(t), 1e-12);
  EXPECT_NEAR(core.View.RotationMatrix[1], std::sin(t), 1e-12);
  EXPECT_NEAR(core.View.RotationMatrix[4], -std::sin(t), 1e-12);

  core.View.SetPresetView(2);
  core.View.RotationMode = 1;
  core.View.SetRotation(0, 0);
  const uint64_t revision = core.View.Revision();
  // Only the first two entries are filled from the view and compared.
  const double before[16] = {core.View.RotationMatrix[0], core.View.RotationMatrix[1]};
  core.OnKeyDown(false, true, 0, 1);
  // In rotation mode 1 the key still marks the view as changed, although the roll itself is not
  // applied.
  EXPECT_NE(core.View.Revision(), revision);
  EXPECT_EQ(core.View.RotationMatrix[0], before[0]);
  EXPECT_EQ(core.View.RotationMatrix[1], before[1]);
}

TEST_F(MouseOperations, ArrowKeysByMode) {
  Load();
  const ViewTransform start = core.View;
  core.MouseMode = 0;
  core.OnKeyDown(false, false, 0, 1);  // zoom by (5 - 0) * 0.25 steps
  EXPECT_NEAR(core.View.Scale, start.Scale * std::pow(1.02, 1.25), 1e-9);
  core.View = start;
  core.MouseMode = 3;
  core.OnKeyDown(false, false, 1, 0);  // pan 5 pixels down
  EXPECT_DOUBLE_EQ(core.View.ViewMatrix[13], start.ViewMatrix[13] - 5 * 0.005);
  core.View = start;
  core.MouseMode = 3;
  // Mode 3 would pan on this key, so an unchanged view matrix shows that Ctrl replaces the mode's
  // action and does not add to it.
  core.OnKeyDown(true, false, 0, 1);  // Ctrl rotates in every mode
  EXPECT_NE(core.View.RotationMatrix[0], start.RotationMatrix[0]);
  EXPECT_DOUBLE_EQ(core.View.ViewMatrix[13], start.ViewMatrix[13]);
}

TEST_F(MouseOperations, ModeTwoIgnoresMouseAndKeys) {
  Load();
  const ViewTransform start = core.View;
  const double size = core.Axis.Size;
  core.MouseMode = 2;
  core.OnLButtonDown(10, 10, true, false);
  core.OnMouseMove(60, 80, true, false);
  for (int dx : {-1, 1}) core.OnKeyDown(false, false, 0, dx);
  EXPECT_EQ(core.View.DragMode, 0);
  EXPECT_EQ(core.View.Scale, start.Scale);
  EXPECT_EQ(core.View.RotationMatrix[0], start.RotationMatrix[0]);
  EXPECT_EQ(core.View.ViewMatrix[12], start.ViewMatrix[12]);
  // A press in the other modes would have moved the anchor to the pointer; here it keeps its old
  // value.
  EXPECT_EQ(core.View.AnchorX, start.AnchorX);
  EXPECT_EQ(core.Axis.Size, size);
}

}  // namespace
