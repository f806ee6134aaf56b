#pragma once
// The axis triad of a graph window ([AxisDraw]): three arrows with their
// labels, at the data origin or at a window position.
#include <algorithm>
#include <string>

#include "TextLabelTexture.h"

class AxisTriad {
 public:
  AxisTriad() {
    Labels[0].Text = "X";
    Labels[1].Text = "Y";
    Labels[2].Text = "Z";
  }
  void SetLabelX(const std::string& text) { Labels[0].Text = text; }
  void SetLabelY(const std::string& text) { Labels[1].Text = text; }
  void SetLabelZ(const std::string& text) { Labels[2].Text = text; }
  void SetSize(double size) { Size = std::clamp(size, 10.0, 999.0); }
  void SetLabelColor(const double color[3]) {
    for (TextLabelTexture& label : Labels) std::copy(color, color + 3, label.Color);
  }

  bool DrawFlg = true;
  int PositionType = 0;  // 1 at the data origin, else at DrawPosition
  TextLabelTexture Labels[3];  // X, Y, Z
  double Size = 100.0;
  double DrawPosition[2] = {-150.0, -150.0};
  double ColorX[3] = {1.0, 0.0, 0.0};
  double ColorY[3] = {0.0, 1.0, 0.0};
  double ColorZ[3] = {0.0, 0.0, 1.0};
};
