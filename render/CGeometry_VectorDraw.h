#pragma once
// Vector drawing settings of a data set ([GraphVector]).
#include "CBaseMultiDraw.h"

class CGeometry_VectorDraw : public CBaseMultiDraw {
 public:
  int VectorType = 2;  // 0 not drawn, 1 fixed colour, 2 contour colour
  double VectorColor[3] = {0.0, 0.0, 0.0};
};
