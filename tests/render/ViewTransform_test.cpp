#include "render/ViewTransform.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "TestNumbers.h"
#include "render/GraphAxisRanges.h"

namespace {

// The image of (x, y, z) under the camera's rotation.
std::array<double, 3> Turn(const ViewTransform& v, double x, double y, double z) {
  const double* m = v.RotationMatrix;
  return {m[0] * x + m[4] * y + m[8] * z, m[1] * x + m[5] * y + m[9] * z, m[2] * x + m[6] * y + m[10] * z};
}

void ExpectVector(const std::array<double, 3>& a, double x, double y, double z, double tolerance = 1e-12) {
  EXPECT_NEAR(a[0], x, tolerance);
  EXPECT_NEAR(a[1], y, tolerance);
  EXPECT_NEAR(a[2], z, tolerance);
}

void ExpectSameRotation(const double a[16], const double b[16], double tolerance = 1e-9) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

// Rotation by `radians` about the unit axis n, column-major (Rodrigues).
void AxisRotation(const double n[3], double radians, double m[16]) {
  const double c = std::cos(radians), s = std::sin(radians), k = 1 - c;
  const double x = n[0], y = n[1], z = n[2];
  const double r[16] = {c + x * x * k, y * x * k + z * s, z * x * k - y * s, 0, x * y * k - z * s, c + y * y * k,
                        z * y * k + x * s, 0, x * z * k + y * s, y * z * k - x * s, c + z * z * k, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) m[i] = r[i];
}

// Three axes 0..10 set up as the core does.
struct Axes {
  Axes() {
    for (ScaleSetting& s : axes) ResetAxisRange(s, 0, 10);
    double matrix[16];
    SetupAxisRanges(axes, false, section, matrix);
  }
  ScaleSetting axes[3];
  ViewSectionSetting section;
};

// A new camera shows the graph as it is, without a window or a drag yet.
// Its zoom is checked against the value the settings format states by
// SettingFiles.NewGraphWritesTheStatedNewValues, the rotation step and the
// window switches by SystemIniSettings.MissingOrEmptyFileGivesEveryDefault.
TEST(ViewTransform, NewCameraShowsTheGraphUnturned) {
  ViewTransform v;
  EXPECT_EQ(v.WindowWidth, 0);
  EXPECT_EQ(v.DragMode, 0);
  EXPECT_FALSE(v.HoldScaleFlg);
  // No turn and no pan: the zoom alone on the diagonal.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(v.ViewMatrix[i], i == 15 ? 1.0 : i % 5 == 0 ? v.Scale / 100 : 0.0) << i;
}

TEST(ViewTransform, ZoomStepsAndClamping) {
  const struct {
    double scale, steps, expected;
  } cases[] = {{75, 1, 76}, {76, 1, 77.52}, {12, -5, 10}, {100, -6, 100 * std::pow(1.02, -6)},
               {9.9e6, 100, 1e7}, {50, kNaN, 50}};
  for (const auto& c : cases) {
    ViewTransform v;
    v.SetScale(c.scale);
    v.ZoomStep(c.steps);
    EXPECT_DOUBLE_EQ(v.Scale, c.expected) << c.scale << " by " << c.steps;
    EXPECT_EQ(v.ViewMatrix[0], v.Scale / 100);
    EXPECT_EQ(v.ViewMatrix[10], v.Scale / 100);
  }
  const struct {
    double set, expected;
  } sets[] = {{0, 10}, {1e30, 1e7}, {-5, 10}, {HUGE_VAL, 1e7}, {kNaN, 100}, {250, 250}};
  for (const auto& c : sets) {
    ViewTransform v;
    v.SetScale(c.set);
    EXPECT_EQ(v.Scale, c.expected) << c.set;
    EXPECT_EQ(v.ViewMatrix[5], c.expected / 100);
  }
}

TEST(ViewTransform, ZoomScalesThePanAboutTheWindowCentre) {
  ViewTransform v;
  v.SetDrawPosition(40, -80);  // pan 0.1, -0.2
  v.SetScale(200);
  EXPECT_DOUBLE_EQ(v.ViewMatrix[12], 0.2);
  EXPECT_DOUBLE_EQ(v.ViewMatrix[13], -0.4);
  v.SetScale(50);
  EXPECT_DOUBLE_EQ(v.ViewMatrix[12], 0.05);
  // The settings form of the scale keeps the pan.
  v.SetDrawScale(1000);
  EXPECT_EQ(v.Scale, 1000.0);
  EXPECT_DOUBLE_EQ(v.ViewMatrix[12], 0.05);
  double position[2];
  v.GetDrawPosition(position);
  EXPECT_DOUBLE_EQ(position[0], 20.0);
  EXPECT_DOUBLE_EQ(position[1], -40.0);
  v.SetDrawPosition(kNaN, 1);
  EXPECT_DOUBLE_EQ(v.ViewMatrix[12], 0.05);
}

TEST(ViewTransform, WindowResizeRescalesWithinTheZoomRange) {
  const struct {
    int w0, h0, w1, h1;
    double scale, expected;
  } cases[] = {
      {800, 600, 1000, 600, 100, 100},  // follows the old height
      {600, 800, 900, 800, 100, 150},   // follows the old width
      {100, 100, 1000, 1000, 9e6, 1e7},  // clamped like every other zoom
      {1000, 1000, 10, 10, 100, 10},
  };
  for (const auto& c : cases) {
    ViewTransform v;
    v.WindowSizeFitFlg = true;
    v.SetWindowSize(c.w0, c.h0, true);
    v.SetScale(c.scale);
    v.SetDrawPosition(40, 0);
    v.SetWindowSize(c.w1, c.h1, false);
    EXPECT_DOUBLE_EQ(v.Scale, c.expected);
    EXPECT_DOUBLE_EQ(v.ViewMatrix[0], c.expected / 100);
    EXPECT_DOUBLE_EQ(v.ViewMatrix[12], 0.1 * c.expected / c.scale);
    EXPECT_EQ(v.WindowWidth, c.w1);
  }
  ViewTransform v;
  v.WindowSizeFitFlg = true;
  v.SetWindowSize(-5, 0, false);  // no old size yet: no rescale
  EXPECT_EQ(v.WindowWidth, 1);
  EXPECT_EQ(v.WindowHeight, 1);
  EXPECT_EQ(v.Scale, 100.0);
  v.SetWindowSize(50, 50, true);  // the program's own resize never rescales
  EXPECT_EQ(v.Scale, 100.0);
}

TEST(ViewTransform, AngleNormalisationIsATrueModulo) {
  const struct {
    double angle, expected;
  } cases[] = {{-30, 330}, {400, 40}, {0.0004, 0}, {-800, 280}, {-719.5, 0.5}, {720, 0}, {359.9996, 359.999},
               {-1e6, 80}, {kNaN, 0}, {HUGE_VAL, 0}, {1e300, -1}};
  for (const auto& c : cases) {
    const double a = NormalizeViewAngle(c.angle);
    EXPECT_TRUE(a >= 0 && a < 360) << c.angle;
    if (c.expected >= 0) {
      EXPECT_NEAR(a, c.expected, 1e-9) << c.angle;
    }
  }
  ViewTransform v;
  v.SetRotation(-30, 400);
  EXPECT_NEAR(v.AngleX, 330, 1e-9);
  EXPECT_NEAR(v.AngleZ, 40, 1e-9);
  // Rx(330) Rz(40): X turns by 40 about Z, then tilts by -30 about X.
  const double c40 = std::cos(40 * kPi / 180), s40 = std::sin(40 * kPi / 180);
  const double c30 = std::cos(30 * kPi / 180), s30 = std::sin(30 * kPi / 180);
  ExpectVector(Turn(v, 1, 0, 0), c40, s40 * c30, -s40 * s30);
  ExpectVector(Turn(v, 0, 0, 1), 0, s30, c30);
}

TEST(ViewTransform, SevenPresetViews) {
  const double h = std::sqrt(0.5);
  const struct {
    int preset;
    double ax, az;
    std::array<double, 3> x, y, z;
  } cases[] = {
      {0, 315, 315, {h, -0.5, 0.5}, {h, 0.5, -0.5}, {0, h, h}},  // front, right, above
      {1, 180, 0, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}},            // bottom
      {2, 0, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},                // top
      {3, 270, 180, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},           // back
      {4, 270, 0, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},             // front
      {5, 270, 90, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},           // left
      {6, 270, 270, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},            // right
  };
  for (int mode = 0; mode < 2; ++mode) {
    for (const auto& c : cases) {
      ViewTransform v;
      v.RotationMode = mode;
      v.SetScale(300);
      v.SetDrawPosition(40, 40);
      v.Translation[0] = 0.3;
      v.SetRotation(12, 34);
      const uint64_t revision = v.Revision();
      v.SetPresetView(c.preset);
      SCOPED_TRACE(testing::Message() << "preset " << c.preset << " mode " << mode);
      ExpectVector(Turn(v, 1, 0, 0), c.x[0], c.x[1], c.x[2]);
      ExpectVector(Turn(v, 0, 1, 0), c.y[0], c.y[1], c.y[2]);
      ExpectVector(Turn(v, 0, 0, 1), c.z[0], c.z[1], c.z[2]);
      EXPECT_EQ(v.Translation[0], 0.0);
      EXPECT_EQ(v.Scale, 300.0);
      EXPECT_DOUBLE_EQ(v.ViewMatrix[12], 0.1);
      EXPECT_NE(v.Revision(), revision);
      if (mode == 1) {
        EXPECT_NEAR(v.AngleX, c.ax, 1e-9);
        EXPECT_NEAR(v.AngleZ, c.az, 1e-9);
      } else {
        EXPECT_NEAR(v.AngleX, 12, 1e-9);  // free mode leaves the angles
      }
    }
  }
  ViewTransform v;
  v.SetRotation(10, 20);
  v.SetPresetView(7);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(v.RotationMatrix[i], i % 5 == 0 ? 1.0 : 0.0);
  v.SetRotation(10, 20);
  v.SetPresetView(2);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(v.RotationMatrix[i], i % 5 == 0 ? 1.0 : 0.0);
}

TEST(ViewTransform, MouseDrags) {
  {  // Free mode: 10 pixels right turns 10 degrees about the screen Y axis.
    ViewTransform v;
    v.SetRotation(33, 71);
    const std::array<double, 3> before = Turn(v, 0.2, -0.7, 0.4);
    v.DragMode = 2;
    v.AnchorX = 100;
    v.AnchorY = 100;
    const uint64_t revision = v.Revision();
    v.DragByMouse(110, 100, false, true);
    const double c = std::cos(10 * kPi / 180), s = std::sin(10 * kPi / 180);
    ExpectVector(Turn(v, 0.2, -0.7, 0.4), c * before[0] + s * before[2], before[1], -s * before[0] + c * before[2]);
    EXPECT_EQ(v.AnchorX, 110);
    EXPECT_NE(v.Revision(), revision);
  }
  {  // Axis-rotation mode: 0.8 degree per pixel.
    ViewTransform v;
    v.RotationMode = 1;
    v.SetRotation(10, 20);
    v.DragMode = 2;
    v.DragByMouse(10, 5, true, false);
    EXPECT_NEAR(v.AngleZ, 28, 1e-9);
    EXPECT_NEAR(v.AngleX, 14, 1e-9);
  }
  {  // Zoom: right or up zooms in; pan: 0.005 per pixel, y up.
    ViewTransform v;
    v.DragMode = 1;
    v.DragByMouse(2, -2, true, false);
    EXPECT_DOUBLE_EQ(v.Scale, 102);
    v.DragMode = 3;
    v.DragByMouse(22, 18, true, false);
    EXPECT_DOUBLE_EQ(v.ViewMatrix[12], 0.1);
    EXPECT_DOUBLE_EQ(v.ViewMatrix[13], -0.1);
  }
  {  // No drag: nothing; released buttons end the drag; mode 4 only moves the anchor.
    ViewTransform v;
    v.DragByMouse(50, 50, true, false);
    EXPECT_EQ(v.Revision(), 0u);
    EXPECT_EQ(v.AnchorX, 0);
    v.DragMode = 4;
    v.DragByMouse(50, 60, true, false);
    EXPECT_EQ(v.AnchorY, 60);
    EXPECT_EQ(v.Scale, 100.0);
    v.DragMode = 1;
    v.DragByMouse(90, 90, false, false);
    EXPECT_EQ(v.DragMode, 0);
    EXPECT_EQ(v.Scale, 100.0);
  }
}

TEST(ViewTransform, KeySteps) {
  ViewTransform v;
  v.SetRotation(20, 30);
  const std::array<double, 3> before = Turn(v, 1, 0, 0);
  v.StepByKey(1, 0, 2);  // roll by 2 degrees about the viewing axis
  const double c = std::cos(2 * kPi / 180), s = std::sin(2 * kPi / 180);
  ExpectVector(Turn(v, 1, 0, 0), c * before[0] - s * before[1], s * before[0] + c * before[1], before[2]);
  v.StepByKey(0, 4, 3);
  EXPECT_DOUBLE_EQ(v.ViewMatrix[13], -0.02);
  v.StepByKey(4, 0, 0);
  EXPECT_DOUBLE_EQ(v.Scale, 102);

  ViewTransform axis;
  axis.RotationMode = 1;
  axis.SetRotation(20, 30);
  axis.StepByKey(1, -1, 1);
  EXPECT_NEAR(axis.AngleZ, 32, 1e-9);
  EXPECT_NEAR(axis.AngleX, 18, 1e-9);
  double kept[16];
  for (int i = 0; i < 16; ++i) kept[i] = axis.RotationMatrix[i];
  uint64_t revision = axis.Revision();
  // No roll in axis-rotation mode, and no step by a value that is not a
  // number: the frame is drawn again all the same.
  for (const double a : {1.0, kNaN}) {
    axis.StepByKey(a, 0, a == 1.0 ? 2 : 1);
    EXPECT_NE(axis.Revision(), revision);
    revision = axis.Revision();
  }
  ExpectSameRotation(axis.RotationMatrix, kept, 0);
}

// Every change through the camera's methods gives it a revision that no
// camera had before; a copy keeps it, and reading the camera changes nothing.
TEST(ViewTransform, EveryChangeGivesANewRevision) {
  Axes a;
  const struct {
    const char* name;
    void (*change)(ViewTransform&, const ScaleSetting*);
  } changes[] = {
      {"window size", [](ViewTransform& v, const ScaleSetting*) { v.SetWindowSize(400, 300, true); }},
      {"drag mode", [](ViewTransform& v, const ScaleSetting*) { v.SetDragMode(2); }},
      {"scale", [](ViewTransform& v, const ScaleSetting*) { v.SetScale(250); }},
      {"zoom step", [](ViewTransform& v, const ScaleSetting*) { v.ZoomStep(3); }},
      {"pan", [](ViewTransform& v, const ScaleSetting*) { v.Pan(0.1, -0.2); }},
      {"rotation", [](ViewTransform& v, const ScaleSetting*) { v.SetRotation(20, 40); }},
      {"preset view", [](ViewTransform& v, const ScaleSetting*) { v.SetPresetView(3); }},
      {"fit", [](ViewTransform& v, const ScaleSetting* axes) { v.FitToWindow(1.0, axes); }},
      {"drag", [](ViewTransform& v, const ScaleSetting*) {
         v.SetDragMode(3);
         v.DragByMouse(30, 40, true, false);
       }},
      {"key step", [](ViewTransform& v, const ScaleSetting*) { v.StepByKey(1, 0, 1); }},
      {"rotation vector",
       [](ViewTransform& v, const ScaleSetting*) {
         double d[3] = {0, 1, 1};
         v.SetRotationVector(d, 30);
       }},
      {"draw position", [](ViewTransform& v, const ScaleSetting*) { v.SetDrawPosition(40, 20); }},
      {"draw scale", [](ViewTransform& v, const ScaleSetting*) { v.SetDrawScale(300); }},
      {"draw rotate", [](ViewTransform& v, const ScaleSetting*) { v.SetDrawRotate(1, 0, 1, 10); }},
      {"draw axis rotate", [](ViewTransform& v, const ScaleSetting*) { v.SetDrawAxisRotate(1, 30, 60); }},
  };
  std::vector<uint64_t> seen;
  ViewTransform v;
  v.SetWindowSize(640, 480, true);
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    const ViewTransform copy = v;
    EXPECT_EQ(copy.Revision(), v.Revision());
    seen.push_back(v.Revision());
    c.change(v, a.axes);
    for (const uint64_t earlier : seen) EXPECT_NE(v.Revision(), earlier);
    // Another camera's change is not this one's.
    ViewTransform other;
    c.change(other, a.axes);
    EXPECT_NE(other.Revision(), v.Revision());
  }
  const uint64_t revision = v.Revision();
  double m[16], box[6], d[3], angle;
  v.GetModelViewMatrix(1.0, m);
  v.GetScreenBox(1.0, a.axes, box);
  v.GetRotationVector(d, angle);
  v.GetDrawPosition(d);
  EXPECT_EQ(v.Revision(), revision);
}

TEST(ViewTransform, FitToWindowAndScreenBox) {
  Axes a;
  ViewTransform v;
  v.SetWindowSize(400, 300, true);
  v.SetPresetView(2);
  double box[6];
  v.GetScreenBox(1.0, a.axes, box);
  EXPECT_DOUBLE_EQ(box[0], -0.5);
  EXPECT_DOUBLE_EQ(box[1], 0.5);
  EXPECT_DOUBLE_EQ(box[3], 0.5);
  v.SetDrawPosition(100, 0);
  v.Translation[1] = 0.2;
  v.FitToWindow(1.0, a.axes);
  // Visible height 1.5 over a box 1 high: three quarters of it, centred.
  EXPECT_DOUBLE_EQ(v.Scale, 112.5);
  EXPECT_EQ(v.ViewMatrix[12], 0.0);
  EXPECT_EQ(v.Translation[1], 0.0);
  v.FitToWindow(1.0, a.axes);
  EXPECT_DOUBLE_EQ(v.Scale, 112.5);

  // A box of zero width on screen: nothing changes.
  a.axes[0].FlatAxisFlg = a.axes[1].FlatAxisFlg = a.axes[2].FlatAxisFlg = true;
  v.SetScale(300);
  v.FitToWindow(1.0, a.axes);
  EXPECT_EQ(v.Scale, 300.0);
}

TEST(ViewTransform, KeepCenterOnRotateKeepsThePicture) {
  Axes a;
  ViewTransform v;
  v.SetPresetView(0);
  v.SetScale(250);
  v.Translation[0] = 0.3;
  v.Translation[2] = -0.1;
  double m[16];
  v.GetModelViewMatrix(1.0, m);
  // The box centre (5, 5, 5) maps to the graph origin.
  const double before[2] = {m[12], m[13]};
  v.KeepCenterOnRotate(1.0, a.axes);
  EXPECT_EQ(v.Translation[0], 0.0);
  v.GetModelViewMatrix(1.0, m);
  EXPECT_NEAR(m[12], before[0], 1e-12);
  EXPECT_NEAR(m[13], before[1], 1e-12);
}

TEST(ViewTransform, RotationVectorRoundTrip) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 200; ++i) {
    double n[3] = {unit(random), unit(random), unit(random)};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double& c : n) c /= length;
    ViewTransform original;
    AxisRotation(n, unit(random) * kPi, original.RotationMatrix);
    if (original.RotationMatrix[10] < -0.99999) continue;
    double v[3], angle;
    original.GetRotationVector(v, angle);
    ViewTransform restored;
    restored.SetRotationVector(v, angle);
    // The stored roll snaps to 0 or 180 within 0.00001 of their cosines.
    if (std::fabs(angle) < 0.3 || std::fabs(angle) > 179.7) continue;
    SCOPED_TRACE(i);
    ExpectSameRotation(restored.RotationMatrix, original.RotationMatrix);
  }
}

// A view along -Z is written as t = 0, p = pi and the roll about it.
TEST(ViewTransform, RotationVectorOfViewsAlongMinusZ) {
  for (double roll : {180.0, 30.0, 90.0, -45.0, -170.0, 0.0, 135.0}) {
    ViewTransform original;
    const double y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    double ry[16], rz[16];
    AxisRotation(y, kPi, ry);
    AxisRotation(z, roll * kPi / 180, rz);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        double sum = 0;
        for (int k = 0; k < 4; ++k) sum += ry[4 * k + r] * rz[4 * c + k];
        original.RotationMatrix[4 * c + r] = sum;
      }
    double v[3], angle;
    original.GetRotationVector(v, angle);
    SCOPED_TRACE(roll);
    EXPECT_NEAR(v[2], -1.0, 1e-12);
    EXPECT_NEAR(angle, roll, 1e-9);
    for (int mode = 0; mode < 2; ++mode) {
      ViewTransform restored;
      restored.RotationMode = mode;
      restored.Translation[0] = 0.5;
      restored.SetRotationVector(v, angle);
      ExpectSameRotation(restored.RotationMatrix, original.RotationMatrix);
      EXPECT_EQ(restored.Translation[0], 0.0);
    }
  }
  // The bottom view is stored as 0 0 -1 180 and restored.
  ViewTransform bottom;
  bottom.SetPresetView(1);
  double v[3], angle;
  bottom.GetRotationVector(v, angle);
  EXPECT_NEAR(v[0], 0, 1e-12);
  EXPECT_NEAR(v[2], -1, 1e-12);
  EXPECT_EQ(angle, 180.0);
  ViewTransform restored;
  restored.SetDrawRotate(0, 0, -1, 180);
  ExpectSameRotation(restored.RotationMatrix, bottom.RotationMatrix);
}

TEST(ViewTransform, BadSettingsValuesLeaveAFiniteCamera) {
  ViewTransform v;
  v.SetPresetView(0);
  double kept[16];
  for (int i = 0; i < 16; ++i) kept[i] = v.RotationMatrix[i];
  v.SetDrawRotate(kNaN, 0, 1, 10);
  v.SetDrawRotate(0, 0, 1, kNaN);
  ExpectSameRotation(v.RotationMatrix, kept, 0);
  EXPECT_EQ(v.RotationMode, 0);
  v.SetDrawRotate(0, 0, 0, 30);  // a zero vector: the roll alone
  v.SetDrawAxisRotate(1, kNaN, HUGE_VAL);
  EXPECT_EQ(v.RotationMode, 1);
  EXPECT_EQ(v.AngleX, 0.0);
  v.SetDrawAxisRotate(kNaN, 10, 10);
  EXPECT_EQ(v.RotationMode, 0);
  v.SetDrawScale(kNaN);
  v.SetDrawScale(0);
  v.ZoomStep(HUGE_VAL);
  v.KeyRotationStep = kNaN;
  v.StepByKey(1, 1, 1);
  double m[16];
  v.GetModelViewMatrix(1.0, m);
  for (double e : m) EXPECT_TRUE(std::isfinite(e));
  EXPECT_EQ(v.Scale, 10.0);
}

}  // namespace
