#pragma once
// Drop line and bar settings of a data set ([GraphLine]). Colour mode and
// shape together make LineType.
#include "CBaseMultiDraw.h"

class CGeometry_LineDraw : public CBaseMultiDraw {
 public:
  // 1/2 drop lines, 3/4 bars, odd codes in the fixed colour and even ones in
  // contour colours; 0 and any other code draw nothing.
  void SetLineType(int type) {
    if (type < 1 || type > 4) {
      ColorMode = 0;
      Shape = 0;
      return;
    }
    ColorMode = (type % 2 == 1) ? 1 : 2;
    Shape = type <= 2 ? 1 : 2;
  }
  int GetLineType() const {
    if (ColorMode != 1 && ColorMode != 2) return 0;
    if (Shape == 1) return ColorMode;
    if (Shape == 2) return 2 + ColorMode;
    return 0;
  }
  // 0 X, 1 Y, 2 Z; any other direction becomes Z.
  void SetBarDirectionType(int type) { BarDirectionType = (type >= 0 && type <= 2) ? type : 2; }

  int ColorMode = 0;  // 0 nothing drawn, 1 fixed colour, 2 contour colour
  int Shape = 1;      // 1 drop lines, 2 bars, 0 none
  double LineWidth = 2.0;
  double LineColor[3] = {0.0, 0.0, 0.0};
  int LineDirectionType = 2;  // 0 X, 1 Y, 2 Z; checked where drawn
  double BarSize[3] = {1.0, 1.0, 1.0};
  double BarColor[3] = {1.0, 0.0, 1.0};
  double BarFrameColor[3] = {0.0, 0.0, 0.0};
  bool BarFrameFlg = true;
  int BarDirectionType = 2;
  double BarFrameWidth = 1.0;
};
