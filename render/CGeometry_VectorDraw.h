#pragma once
// Vector drawing settings of a data set ([GraphVector]).
#include "CBaseMultiDraw.h"

class CGeometry_VectorDraw : public CBaseMultiDraw {
 public:
  int VectorType = 2;  // 0 not drawn, 1 fixed colour, 2 contour colour
  double VectorColor[3] = {0.0, 0.0, 0.0};
  double ArrowSize = 25.0;
  double ArrowAngle = 60.0;
  bool ArrowSizeLinkedWithLengthFlg = false;
  double ArrowSizeLinkedSizeMin = 25.0;
  double ArrowSizeLinkedSizeMax = 100.0;
  double SizeMin = 50.0;
  double SizeMax = 100.0;
  double SizeScaleRate = 1.0;
  double Width = 2.0;
  int VectorSizeType = 0;    // 1 length in scale units
  int DrawPositionType = 0;  // the point is the arrow's 0 start, 1 middle, 2 end
};
