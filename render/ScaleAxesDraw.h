#pragma once
// The scale axes of the data box ([ScaleDraw]): drawn or not, and the name
// and unit labels of the three axes. The value labels belong to each axis's
// ScaleSetting.
#include "TextLabelTexture.h"

class ScaleAxesDraw {
 public:
  bool DrawFlg = true;
  TextLabelTexture NameLabels[3];  // X, Y, Z
  TextLabelTexture UnitLabels[3];
};
