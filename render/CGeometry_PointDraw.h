#pragma once
// Point drawing settings of a data set ([GraphPoint]). Colour mode and shape
// together make PointType.
#include "CBaseMultiDraw.h"

class CGeometry_PointDraw : public CBaseMultiDraw {
 public:
  int ColorMode = 0;  // 0 not drawn, 1 fixed colour, 2 contour colour
  int Shape = 1;      // 1 pixel, 2 circle, 3 bubble
  double PointSize = 3.0;
  double PointColor[3] = {0.0, 0.0, 0.0};
  double BubbleColor[3] = {1.0, 0.0, 0.0};
};
