#pragma once
// Ellipsoid drawing settings of a data set ([GraphEllipse]).
#include "CBaseMultiDraw.h"

class CGeometry_EllipseDraw : public CBaseMultiDraw {
 public:
  int EllipseType = 2;  // 0 not drawn, 1 fixed colour, 2 contour colour
  double EllipseSize = 100.0;
  double EllipseColor[3] = {0.0, 0.0, 0.0};
};
