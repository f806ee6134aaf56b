#pragma once
// Point drawing settings of a data set ([GraphPoint]). Colour mode and shape
// together make PointType.
#include "CBaseMultiDraw.h"

class CGeometry_PointDraw : public CBaseMultiDraw {
 public:
  // 0 none (shape kept), 1/2 pixel, 3/4 bubble, 5/6 circle, odd codes in the
  // fixed colour and even ones in contour colours; other codes change nothing.
  void SetPointType(int type) {
    if (type < 0 || type > 6) return;
    if (type == 0) {
      ColorMode = 0;
      return;
    }
    ColorMode = (type % 2 == 1) ? 1 : 2;
    Shape = type <= 2 ? 1 : (type <= 4 ? 3 : 2);
  }
  int GetPointType() const {
    if (ColorMode != 1 && ColorMode != 2) return 0;
    switch (Shape) {
      case 1: return ColorMode;
      case 3: return 2 + ColorMode;
      case 2: return 4 + ColorMode;
      default: return 0;
    }
  }
  void SetBubbleSizeMin(double size) { BubbleSizeMin = size < 1.0 ? 1.0 : size; }
  void SetBubbleSizeMax(double size) { BubbleSizeMax = size < 1.0 ? 1.0 : size; }
  void SetBubbleSubdivNumber(int n) { BubbleSubdivNumber = n < 8 ? 8 : n; }
  void SetBubbleTranslucentAlpha(double a) {
    BubbleTranslucentAlpha = a < 0.00001 ? 0.00001 : (a > 1.0 ? 1.0 : a);
  }

  int ColorMode = 0;  // 0 not drawn, 1 fixed colour, 2 contour colour
  int Shape = 1;      // 1 pixel, 2 circle, 3 bubble
  double PointSize = 3.0;
  double PointColor[3] = {0.0, 0.0, 0.0};
  double BubbleColor[3] = {1.0, 0.0, 0.0};
  double BubbleSizeMin = 100.0;
  double BubbleSizeMax = 300.0;
  int BubbleRadiusType = 0;  // 1 radius is the value in scale units
  int BubbleSubdivNumber = 12;
  bool BubbleTranslucentFlg = false;
  double BubbleTranslucentAlpha = 0.5;
};
