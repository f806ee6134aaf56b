#pragma once
// The camera of one graph: zoom scale, rotation, pan, rotation-centre shift,
// window size and the state of a mouse drag. It builds the model-view matrix
// of every drawing pass and turns drags, keys, presets and the window fit into
// changes of these. Every change made through its methods gives it a new
// Revision(), which the drawing compares with the one it last drew. No
// OpenGL calls. Matrices are column-major 4x4 doubles;
// the view shows 0.005 graph units per window pixel times the magnification.
#include <cstdint>

#include "ScaleSetting.h"

class ViewTransform {
 public:
  static constexpr double kMinScale = 10.0;
  static constexpr double kMaxScale = 10000000.0;

  void SetWindowSize(int width, int height, bool noRescale);
  // 0 ends a drag; while it is not 0 the graph is drawn in its light form.
  void SetDragMode(int32_t mode);
  // Clamped to kMinScale .. kMaxScale; the pan follows, so the zoom is about
  // the window centre. A value that is not a number changes nothing.
  void SetScale(double scale);
  void ZoomStep(double steps);
  // Moves the picture by (dx, dy) graph units.
  void Pan(double dx, double dy);
  // Both angles in degrees, normalised to thousandths in 0 .. 360; the
  // rotation becomes Rx(angleX) Rz(angleZ).
  void SetRotation(double angleX, double angleZ);
  // One of the seven view directions 0 to 6; others give the identity.
  void SetPresetView(int preset);
  // Scales and centres the box of the three axis ranges in the window.
  void FitToWindow(double magnification, const ScaleSetting axes[3]);
  // Screen extents of that box: x min, x max, y min, y max, z min, z max.
  void GetScreenBox(double magnification, const ScaleSetting axes[3], double box[6]) const;
  // ViewMatrix * S(magnification) * RotationMatrix * T(Translation).
  void GetModelViewMatrix(double magnification, double out[16]) const;
  // Clears Translation without moving the picture of the box centre.
  void KeepCenterOnRotate(double magnification, const ScaleSetting axes[3]);
  void DragByMouse(int x, int y, bool leftDown, bool rightDown);
  // op 0 zoom, 1 rotate, 2 roll, 3 pan by the steps a (horizontal) and b
  // (vertical).
  void StepByKey(double a, double b, int op);
  // The rotation as the image v of the model's Z axis and a roll in degrees
  // about it; SetRotationVector normalises v in place.
  void SetRotationVector(double v[3], double angle);
  void GetRotationVector(double v[3], double& angle) const;

  // Settings key forms ("[ShapeData]" DrawPosition, DrawScale, DrawRotate,
  // DrawAxisRotate). Values that are not finite are ignored.
  void GetDrawPosition(double position[2]) const;
  void SetDrawPosition(double x, double y);
  // SetScale, with the pan kept as it was.
  void SetDrawScale(double scale);
  void SetDrawRotate(double x, double y, double z, double angle);
  void SetDrawAxisRotate(double flag, double angleX, double angleZ);

  // Unique to the camera as it is: a change gives a value no camera of the
  // process had before; a copy keeps it.
  uint64_t Revision() const { return revision_; }

  double Scale = 100.0;
  double RotationMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Scale / 100 in elements 0, 5 and 10; the pan in elements 12 and 13.
  double ViewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Minus the point about which the model turns, in graph coordinates.
  double Translation[3] = {0.0, 0.0, 0.0};
  double KeyRotationStep = 2.0;
  double AngleX = 0.0;
  double AngleZ = 0.0;
  int32_t WindowWidth = 0;
  int32_t WindowHeight = 0;
  int32_t DragMode = 0;      // 0 none, 1 zoom, 2 rotate, 3 pan, 4 another object (SetDragMode)
  int32_t RotationMode = 0;  // 0 free, 1 about the X and Z axes
  int32_t AnchorX = 0;
  int32_t AnchorY = 0;
  bool WindowSizeChangeFlg = true;
  // A settings file or document named the window size; the next rebuild
  // gives it to the window (WindowSizeChangeFlg) and clears this.
  bool WindowSizeStored = false;
  bool WindowSizeFitFlg = false;
  bool HoldScaleFlg = false;

 private:
  // Multiplies Scale, the uniform scale and the pan by newScale / Scale.
  void RescaleTo(double newScale);
  // RotationMatrix := r * RotationMatrix.
  void TurnInScreen(const double r[16]);
  void Touch();

  uint64_t revision_ = 0;
};

// Angle in degrees cut to thousandths and brought into 0 <= a < 360; a value
// that is not finite gives 0.
double NormalizeViewAngle(double angle);
