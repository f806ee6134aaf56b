/*
 * Keeps the picture as three parts, zoom and pan in ViewMatrix, orientation in RotationMatrix and
 * a shift of the model in Translation, and joins them only in GetModelViewMatrix. Mouse drags and
 * key steps are turned into calls of ZoomStep, Pan, SetRotation and TurnInScreen. With
 * RotationMode 1 a turn is added to AngleX and AngleZ and the matrix is rebuilt from them; with
 * mode 0 it is multiplied onto the matrix. RescaleTo keeps Scale, the diagonal of ViewMatrix and
 * the pan in step, so code that writes one of these public fields directly must update the others
 * too.
 */
#include "ViewTransform.h"

#include <atomic>
#include <cmath>

#include "GraphSpaceMapping.h"
#include "util/MatrixRoutines.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kGraphUnitsPerPixel = 0.005;
constexpr double kAlongAxis = 0.99999;

// Right-handed rotations by `radians` about X and Y.
void SetRotationX(double m[16], double radians) {
  Matrix4SetIdentity(m);
  const double c = std::cos(radians), s = std::sin(radians);
  m[5] = c;
  m[6] = s;
  m[9] = -s;
  m[10] = c;
}

void SetRotationY(double m[16], double radians) {
  Matrix4SetIdentity(m);
  const double c = std::cos(radians), s = std::sin(radians);
  m[0] = c;
  m[2] = -s;
  m[8] = s;
  m[10] = c;
}

// M := M * R(degrees) about X, Y or Z.
void MultiplyRotationX(double m[16], double degrees) {
  double r[16];
  SetRotationX(r, degrees * kRadiansPerDegree);
  Matrix4Multiply(m, r);
}

void MultiplyRotationY(double m[16], double degrees) {
  double r[16];
  SetRotationY(r, degrees * kRadiansPerDegree);
  Matrix4Multiply(m, r);
}

void MultiplyRotationZ(double m[16], double degrees) { Matrix4RotateZ(m, degrees * kRadiansPerDegree); }

void TransformPoint(const double m[16], const double p[3], double out[3]) {
  for (int r = 0; r < 3; ++r) out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
}

double ClampScale(double s) { return std::fmax(ViewTransform::kMinScale, std::fmin(ViewTransform::kMaxScale, s)); }

bool AllFinite(const double* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// The two angles of the view direction v: v = Rz(t) Ry(p) (0, 0, 1). A view
// along -Z takes t = 0 and p = pi, so that its roll can be read and written.
void ViewDirectionAngles(const double v[3], double& t, double& p) {
  if (v[2] < -kAlongAxis) {
    t = 0.0;
    p = M_PI;
    return;
  }
  // Rz(t) Ry(p) (0, 0, 1) is (sin p cos t, sin p sin t, cos p), so t comes from x and y, and u is
  // sin p. For v = (0, 1, 0), t and p are both 90 degrees. Only the test above needs v to have
  // unit length.
  t = std::atan2(v[1], v[0]);
  const double u = v[0] * std::cos(t) + v[1] * std::sin(t);
  p = std::atan2(u, v[2]);
}

}  // namespace

double NormalizeViewAngle(double angle) {
  // The angle is negated here and subtracted below, so truncation works on whole thousandths: -45
  // gives 720000 - 45000 = 675000, modulo 360000 is 315000, hence 315. Below -720 the remainder
  // can be negative, as for -800, where -80000 becomes 280000.
  const double thousandths = std::trunc(angle * -1000.0);
  double m = std::fmod(720000.0 - thousandths, 360000.0);
  if (!std::isfinite(m)) return 0.0;
  if (m < 0) m += 360000.0;
  return m * 0.001;
}

void ViewTransform::Touch() {
  static std::atomic<uint64_t> last{0};
  // One counter serves all cameras, which makes the numbers unique across them. Adding 1 keeps 0
  // for a camera not yet touched. Relaxed order is enough because only uniqueness matters.
  revision_ = last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void ViewTransform::RescaleTo(double newScale) {
  const double old = Scale;
  Scale = newScale;
  ViewMatrix[0] = ViewMatrix[5] = ViewMatrix[10] = Scale / 100.0;
  if (std::isfinite(old) && old > 0) {
    const double r = newScale / old;
    // The pan grows with the zoom, so the graph point at the window centre stays there: from 100
    // to 200 a pan of 0.5 becomes 1.0.
    ViewMatrix[12] *= r;
    ViewMatrix[13] *= r;
  }
}

void ViewTransform::SetWindowSize(int width, int height, bool noRescale) {
  // At least one pixel, because the stored size is the divisor at the next resize.
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  if (!noRescale && WindowSizeFitFlg && WindowWidth >= 1 && WindowHeight >= 1) {
    // The ratio follows the dimension that was the smaller one.
    const double r = WindowWidth >= WindowHeight ? static_cast<double>(height) / WindowHeight
                                                 : static_cast<double>(width) / WindowWidth;
    // Going from 800 x 600 to 1000 x 900 uses the height, 900 / 600 = 1.5, so a Scale of 100
    // becomes 150.
    RescaleTo(ClampScale(Scale * r));
  }
  WindowWidth = width;
  WindowHeight = height;
  Touch();
}

void ViewTransform::SetDragMode(int32_t mode) {
  DragMode = mode;
  Touch();
}

void ViewTransform::SetScale(double scale) {
  // This test must come before the clamp: fmin and fmax drop a NaN, so it would come out as
  // kMaxScale.
  if (std::isnan(scale)) return;
  RescaleTo(ClampScale(scale));
  Touch();
}

void ViewTransform::ZoomStep(double steps) {
  if (!std::isfinite(steps)) return;
  // Above 75 a step is 2 percent, at or below it one unit: two steps take 100 to 104.04, and three
  // steps back take 50 to 47.
  const double s = Scale > 75.0 ? Scale * std::pow(1.02, steps) : Scale + steps;
  RescaleTo(ClampScale(s));
  Touch();
}

void ViewTransform::Pan(double dx, double dy) {
  ViewMatrix[12] += dx;
  ViewMatrix[13] += dy;
  Touch();
}

void ViewTransform::SetRotation(double angleX, double angleZ) {
  AngleX = NormalizeViewAngle(angleX);
  AngleZ = NormalizeViewAngle(angleZ);
  Matrix4SetIdentity(RotationMatrix);
  MultiplyRotationX(RotationMatrix, AngleX);
  MultiplyRotationZ(RotationMatrix, AngleZ);
  Touch();
}

void ViewTransform::SetPresetView(int preset) {
  static const double kAngles[7][2] = {{315, 315}, {180, 0}, {0, 0}, {270, 180}, {270, 0}, {270, 90}, {270, 270}};
  Matrix4SetIdentity(RotationMatrix);
  if (preset >= 0 && preset < 7) {
    const double ax = kAngles[preset][0], az = kAngles[preset][1];
    // Mode 1 goes through SetRotation so that AngleX and AngleZ match the matrix and the next drag
    // continues from the preset.
    if (RotationMode == 1) {
      SetRotation(ax, az);
    } else {
      if (ax != 0) MultiplyRotationX(RotationMatrix, ax);
      if (az != 0) MultiplyRotationZ(RotationMatrix, az);
    }
  }
  Translation[0] = Translation[1] = Translation[2] = 0.0;
  Touch();
}

void ViewTransform::GetModelViewMatrix(double magnification, double out[16]) const {
  Matrix4SetIdentity(out);
  // Read from the right, a model point is shifted, rotated, magnified, then zoomed and panned. The
  // pan comes last, so neither magnification nor rotation changes it.
  Matrix4Multiply(out, ViewMatrix);
  double s[16];
  Matrix4SetIdentity(s);
  s[0] = s[5] = s[10] = magnification;
  Matrix4Multiply(out, s);
  Matrix4Multiply(out, RotationMatrix);
  Matrix4Translate(out, Translation[0], Translation[1], Translation[2]);
}

void ViewTransform::GetScreenBox(double magnification, const ScaleSetting axes[3], double box[6]) const {
  const GraphSpaceMapping mapping(axes);
  double ends[3][2];
  for (int i = 0; i < 3; ++i) {
    ends[i][0] = mapping.MapValue(i, axes[i].ScaleMin);
    ends[i][1] = mapping.MapValue(i, axes[i].ScaleMax);
  }
  double m[16];
  GetModelViewMatrix(magnification, m);
  for (int i = 0; i < 3; ++i) {
    // An inverted box, so that the first finite corner replaces both ends. fmin and fmax pass over
    // NaN, and an axis without a usable corner stays inverted, which FitToWindow sees as a
    // negative width.
    box[2 * i] = HUGE_VAL;
    box[2 * i + 1] = -HUGE_VAL;
  }
  for (int corner = 0; corner < 8; ++corner) {
    // The bits of the corner number choose the ends: corner 5 is binary 101, so X and Z take their
    // maximum and Y its minimum.
    const double p[3] = {ends[0][corner & 1], ends[1][(corner >> 1) & 1], ends[2][(corner >> 2) & 1]};
    double q[3];
    TransformPoint(m, p, q);
    for (int i = 0; i < 3; ++i) {
      box[2 * i] = std::fmin(box[2 * i], q[i]);
      box[2 * i + 1] = std::fmax(box[2 * i + 1], q[i]);
    }
  }
}

void ViewTransform::FitToWindow(double magnification, const ScaleSetting axes[3]) {
  double box[6];
  GetScreenBox(magnification, axes, box);
  const double visibleWidth = WindowWidth * magnification * kGraphUnitsPerPixel;
  const double visibleHeight = WindowHeight * magnification * kGraphUnitsPerPixel;
  const double boxWidth = box[1] - box[0], boxHeight = box[3] - box[2];
  // The negated comparisons also catch NaN. 1e100 stands for a direction that sets no limit, so a
  // box that is flat vertically is fitted by its width alone.
  const double horizontal = !(boxWidth >= 0.001) || !(visibleWidth >= 0.001) ? 1e100 : visibleWidth / boxWidth;
  const double vertical = !(boxHeight >= 0.001) || !(visibleHeight >= 0.001) ? 1e100 : visibleHeight / boxHeight;
  if (!(horizontal <= 1e99)) return;
  // The box was measured at the present Scale, so the ratio multiplies it, and 0.75 leaves a
  // margin. If 4 units are visible for a width of 2 and 3 units for a height of 1, the smaller
  // ratio 2 takes a Scale of 100 to 150.
  const double scale = ClampScale(Scale * 0.75 * std::fmin(horizontal, vertical));
  if (std::isnan(scale)) return;
  Scale = scale;
  Matrix4SetIdentity(ViewMatrix);
  ViewMatrix[0] = ViewMatrix[5] = ViewMatrix[10] = Scale / 100.0;
  Translation[0] = Translation[1] = Translation[2] = 0.0;
  Touch();
}

void ViewTransform::KeepCenterOnRotate(double magnification, const ScaleSetting axes[3]) {
  double centre[3], g[3];
  for (int i = 0; i < 3; ++i) centre[i] = (axes[i].ScaleMin + axes[i].ScaleMax) / 2.0;
  GraphSpaceMapping(axes).Map(centre, g);
  double m[16], p1[3], p2[3];
  // The box centre is projected with the old Translation and again with it cleared. The pan is the
  // outermost term of the matrix, so adding the x and y difference to it puts the centre back
  // exactly; depth is not compensated.
  GetModelViewMatrix(magnification, m);
  TransformPoint(m, g, p1);
  Translation[0] = Translation[1] = Translation[2] = 0.0;
  GetModelViewMatrix(magnification, m);
  TransformPoint(m, g, p2);
  const double shift[2] = {p1[0] - p2[0], p1[1] - p2[1]};
  if (!AllFinite(shift, 2)) return;
  ViewMatrix[12] += shift[0];
  ViewMatrix[13] += shift[1];
}

void ViewTransform::TurnInScreen(const double r[16]) {
  double m[16];
  // The turn goes on the left, which makes it a turn about the screen's axes whatever the present
  // orientation. Matrix4Multiply writes into its left operand, hence the copy.
  Matrix4Copy(m, r);
  Matrix4Multiply(m, RotationMatrix);
  Matrix4Copy(RotationMatrix, m);
}

void ViewTransform::DragByMouse(int x, int y, bool leftDown, bool rightDown) {
  if (DragMode == 0) return;
  if (DragMode != 4) {
    if (!leftDown && !rightDown) {
      SetDragMode(0);
      return;
    }
    // Movement since the previous call, not since the press. SetDragMode leaves the anchor alone,
    // so whoever starts a drag must also set AnchorX and AnchorY, or the first step jumps.
    const double dx = static_cast<double>(x) - AnchorX, dy = static_cast<double>(y) - AnchorY;
    switch (DragMode) {
      case 1:
        ZoomStep((dx - dy) * 0.25);
        break;
      case 2:
        if (RotationMode == 1) {
          AngleX += 0.8 * dy;
          AngleZ += 0.8 * dx;
          SetRotation(AngleX, AngleZ);
        } else {
          double r[16];
          SetRotationX(r, dy * kRadiansPerDegree);
          MultiplyRotationY(r, dx);
          TurnInScreen(r);
        }
        break;
      case 3:
        // Window y runs downwards and graph y upwards, hence the minus sign; 10 pixels move the
        // picture by 0.05 units.
        Pan(dx * kGraphUnitsPerPixel, -dy * kGraphUnitsPerPixel);
        break;
      default:
        break;
    }
  }
  AnchorX = x;
  AnchorY = y;
  Touch();
}

void ViewTransform::StepByKey(double a, double b, int op) {
  Touch();
  if (!std::isfinite(a) || !std::isfinite(b)) return;
  const double k = std::isfinite(KeyRotationStep) ? KeyRotationStep : 0.0;
  double r[16];
  switch (op) {
    case 0:
      ZoomStep((a - b) * 0.25);
      break;
    case 1:
      if (RotationMode == 1) {
        AngleZ += k * a;
        AngleX += k * b;
        SetRotation(AngleX, AngleZ);
      } else {
        SetRotationX(r, k * b * kRadiansPerDegree);
        MultiplyRotationY(r, k * a);
        TurnInScreen(r);
      }
      break;
    case 2:
      // A roll cannot be expressed by AngleX and AngleZ, so mode 1 ignores it.
      if (RotationMode == 0) {
        Matrix4SetRotationZ(r, k * (a - b) * kRadiansPerDegree);
        TurnInScreen(r);
      }
      break;
    case 3:
      Pan(a * kGraphUnitsPerPixel, -b * kGraphUnitsPerPixel);
      break;
    default:
      break;
  }
}

void ViewTransform::GetRotationVector(double v[3], double& angle) const {
  const double w[3] = {RotationMatrix[0], RotationMatrix[1], RotationMatrix[2]};
  v[0] = RotationMatrix[8];
  v[1] = RotationMatrix[9];
  v[2] = RotationMatrix[10];
  double t, p;
  ViewDirectionAngles(v, t, p);
  // The image of +X under Rz(t) Ry(p): the roll is measured from it.
  const double e[3] = {std::cos(p) * std::cos(t), std::cos(p) * std::sin(t), -std::sin(p)};
  const double d = e[0] * w[0] + e[1] * w[1] + e[2] * w[2];
  // The limits also keep acos within its domain when rounding takes d past 1.
  if (d > kAlongAxis) {
    angle = 0.0;
  } else if (d < -kAlongAxis) {
    angle = 180.0;
  } else {
    angle = std::acos(d) * kDegreesPerRadian;
    // w x e equals -sin(angle) v, so c is -(1 + sin(angle)) v. A roll of 30 degrees gives a
    // squared length of 2.25, one of -30 gives 0.25, and below 1 the sign is turned.
    const double c[3] = {w[1] * e[2] - w[2] * e[1] - v[0], w[2] * e[0] - w[0] * e[2] - v[1],
                         w[0] * e[1] - w[1] * e[0] - v[2]};
    if (c[0] * c[0] + c[1] * c[1] + c[2] * c[2] < 1.0) angle = -angle;
  }
}

void ViewTransform::SetRotationVector(double v[3], double angle) {
  if (!AllFinite(v, 3) || !std::isfinite(angle)) return;
  Touch();
  NormalizeVector(v);
  double t, p;
  ViewDirectionAngles(v, t, p);
  if (v[2] < -kAlongAxis) {
    // Ry(pi) Rz(angle) = Rx(180) Rz(angle - 180).
    if (RotationMode == 1) {
      // An angle of 30 is stored as AngleX 180 and AngleZ 210.
      SetRotation(180.0, angle - 180.0);
    } else {
      Matrix4SetIdentity(RotationMatrix);
      MultiplyRotationY(RotationMatrix, 180.0);
      MultiplyRotationZ(RotationMatrix, angle);
    }
    Translation[0] = Translation[1] = Translation[2] = 0.0;
    return;
  }
  // The roll is the rightmost factor and turns the model about its own Z axis first, so it cannot
  // move the image of that axis away from v. GetRotationVector takes the same product apart.
  Matrix4SetRotationZ(RotationMatrix, t);
  double r[16];
  SetRotationY(r, p);
  Matrix4Multiply(RotationMatrix, r);
  MultiplyRotationZ(RotationMatrix, angle);
}

void ViewTransform::GetDrawPosition(double position[2]) const {
  position[0] = ViewMatrix[12] * 400.0;
  position[1] = ViewMatrix[13] * 400.0;
}

void ViewTransform::SetDrawPosition(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  Touch();
  ViewMatrix[12] = x / 400.0;
  ViewMatrix[13] = y / 400.0;
}

void ViewTransform::SetDrawScale(double scale) {
  // SetScale would scale the pan as well. Putting it back lets the stored position and scale be
  // applied in either order.
  const double pan[2] = {ViewMatrix[12], ViewMatrix[13]};
  SetScale(scale);
  ViewMatrix[12] = pan[0];
  ViewMatrix[13] = pan[1];
}

void ViewTransform::SetDrawRotate(double x, double y, double z, double angle) {
  RotationMode = 0;
  double v[3] = {x, y, z};
  SetRotationVector(v, angle);
}

void ViewTransform::SetDrawAxisRotate(double flag, double angleX, double angleZ) {
  // Written so that NaN also selects free rotation. The matrix stays as it is then, so a rotation
  // from SetDrawRotate survives.
  if (!(flag >= 0.5)) {
    RotationMode = 0;
    return;
  }
  RotationMode = 1;
  SetRotation(angleX, angleZ);
}
