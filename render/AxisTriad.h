#pragma once
// The axis triad of a graph window ([AxisDraw]): three coloured axis lines
// with cone heads and the axis names at their ends, turning with the graph
// but keeping its size on screen, at a window corner or at the data origin.
#include <algorithm>
#include <string>

#include "GraphDrawState.h"
#include "RenderContext.h"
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

  // Deletes the triad list; with labels also each label's list and texture.
  // Needs the context current.
  void DeleteLists(bool labels);
  // Rebuilds the list of the lines and heads (arrows of a reversed axis point
  // the other way); with relabel also the label textures.
  void BuildList(const RenderContext& context, const TextRasterContext& text, const GraphDrawState& state,
                 bool relabel);
  // Draws the triad and its labels in the frame's projection; nothing
  // without a list, with DrawFlg off, or at the data origin when that lies
  // outside the axis box.
  void Draw(const RenderContext& context, const GraphDrawState& state, int windowWidth, int windowHeight);

  bool DrawFlg = true;
  int PositionType = 0;  // 1 at the data origin, else at DrawPosition
  TextLabelTexture Labels[3];  // X, Y, Z
  double Size = 100.0;  // percent, 10 .. 999
  double DrawPosition[2] = {-150.0, -150.0};
  double ColorX[3] = {1.0, 0.0, 0.0};
  double ColorY[3] = {0.0, 1.0, 0.0};
  double ColorZ[3] = {0.0, 0.0, 1.0};
  int List = -1;
  double LabelAnchors[3][3] = {};  // in triad units, set by BuildList
};
