#pragma once
// One of the three planes behind the scale axes ([ScalePlaneDrawXY], XZ, YZ):
// nothing, a filled quad or an image, with the scale lines drawn across it.
#include <string>

class CScalePlaneDraw {
 public:
  enum Plane { kXY = 0, kXZ = 1, kYZ = 2 };

  int Plane = kXY;
  int PlaneType = 0;  // 0 nothing, 1 filled with PlaneColor, 2 the image; others nothing
  bool PlaneScaleDrawFlg = true;
  int Plane2DScaleType = 0;
  double PlaneColor[3] = {0.85, 0.85, 0.85};
  std::string ImageFileName;
  bool ImageSpecifyPositionFlg = false;
  // Corners of the image in the plane's two data coordinates.
  double ImagePosition0[2] = {0.0, 0.0};
  double ImagePosition1[2] = {0.0, 0.0};
};
