#pragma once
// Simplified drawing settings of a data set ([GraphSimpleDraw]): a sample of
// a big point set drawn while the view is dragged.
#include "CBaseMultiDraw.h"

class CGeometry_SimpleDraw : public CBaseMultiDraw {
 public:
  int SampleSize = 750;
  int NumberOfPointLimit = 100000;
  double PointSize = 5.0;
  double PointColor[3] = {1.0, 0.0, 0.0};
};
