#pragma once
// How the selected points of a selection tool are marked and labelled
// ([SelectMarker]).
#include <algorithm>
#include <cstdint>

#include "TextLabelTexture.h"

class SelectMarkerStyle {
 public:
  void SetMarkerSize(double size) { MarkerSize = std::max(size, 1.0); }
  void SetLabelLineWidth(double width) { LabelLineWidth = std::max(width, 1.0); }
  void SetLabelEdgeWidth(double width) { LabelEdgeWidth = std::max(width, 1.0); }
  // Keeps the method before as the previous one and asks the next draw to
  // carry the placed labels over into the new method.
  void SetMarkerType(int32_t type) {
    PreviousMarkerType = MarkerType;
    MarkerType = type;
    MarkerRebuildState = 3;
  }

  double MarkerColor[3] = {1.0, 0.0, 0.0};
  double MarkerSize = 100.0;
  bool MarkerShadeFlg = true;
  // 1 markers, 2 labels by label position, 3 the same linked to the scale,
  // 4 relative to the marker, 5 the same linked to the scale, 6 by screen
  // position; other values draw no labels.
  int32_t MarkerType = 2;
  int32_t PreviousMarkerType = 2;
  int32_t MarkerRebuildState = 0;
  bool LabelNumberDrawFlg = true;
  bool LabelCoordinateDrawFlg = true;
  int32_t LabelCoordinatePrintValueType = 0;
  int32_t LabelCoordinatePrintValueFiguret = 3;
  bool LabelDataDrawFlg = true;
  bool LabelDataNameDrawFlg = true;
  int32_t LabelDataPrintValueType = 0;
  int32_t LabelDataPrintValueFiguret = 3;
  double LabelLineColor[3] = {0.0, 0.0, 0.0};
  double LabelLineWidth = 1.0;
  double LabelEdgeColor[3] = {0.0, 0.0, 0.0};
  double LabelEdgeWidth = 1.0;
  double LabelBackColor[3] = {1.0, 1.0, 1.0};
  TextLabelTexture Template;  // face, size and colour of the label text
};
