#pragma once
// The title of a graph window ([TitleDraw]).
#include <string>

#include "CTextureLabelDraw.h"

class CTitleDraw {
 public:
  // A y above 0 becomes 0.
  void SetDrawPosition(double x, double y) {
    DrawPosition[0] = x;
    DrawPosition[1] = y > 0.0 ? 0.0 : y;
  }
  void SetTitle(const std::string& title) { Title = title; }

  bool DrawFlg = true;
  double DrawPosition[2] = {0.0, -100.0};
  std::string Title;
  CTextureLabelDraw Label;  // face, size and colour of the title text
};
