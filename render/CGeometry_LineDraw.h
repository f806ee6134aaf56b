#pragma once
// Drop line and bar settings of a data set ([GraphLine]). Colour mode and
// shape together make LineType.
#include "CBaseMultiDraw.h"

class CGeometry_LineDraw : public CBaseMultiDraw {
 public:
  int ColorMode = 0;  // 0 nothing drawn, 1 fixed colour, 2 contour colour
  int Shape = 1;      // 1 drop lines, 2 bars, 0 none
};
