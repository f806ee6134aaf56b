#pragma once
// What the model export settings dialog shows and reads, without the
// toolkit: the presets of the save command, the texts of its five edit
// fields and the check box, the values read back on OK, its two-language
// texts, the keys its message filter swallows, and the save command's check
// that the graph can be exported at all.
#include <array>
#include <string>

#include "files/ModelMeshPart.h"
#include "platform/Language.h"

class CGraphDrawCore;

// Control ids of the dialog's fields.
enum GeometryModelControl {
  kModelAxesOutputCheck = 1114,
  kModelLineThicknessEdit = 1115,
  kModelAxisSizeEdit = 1116,
  kModelAxisPositionXEdit = 1118,
  kModelAxisPositionYEdit = 1120,
  kModelAxisPositionZEdit = 1122,
};

// The texts of the dialog in one language, in template order.
struct GeometryModelDialogTexts {
  std::string Title;
  std::string Ok;
  std::string Cancel;
  std::string LineSettings;
  std::string LineThickness;
  std::string Percent;
  std::string AxisSettings;
  std::string Output;
  std::string Size;
  std::string PositionX;
  std::string PositionY;
  std::string PositionZ;
};
GeometryModelDialogTexts GetGeometryModelDialogTexts(mirvex::Language language);

class GeometryModelSettingModel {
 public:
  // The save command's presets: thickness and size 100 %, positions -1.2,
  // the axes as the graph's triad is shown.
  static ModelExportSettings Preset(bool axisDrawFlg);
  // Edit texts of 1115, 1116, 1118, 1120, 1122: the factors as whole
  // percentages ("%.0f"), the positions with three decimals ("%.3f").
  static std::array<std::string, 5> FormatEditTexts(const ModelExportSettings& values);
  // The values after OK: percentages x 0.01, positions as typed, text that
  // is no number 0; no range is checked.
  static ModelExportSettings ReadEditTexts(const std::array<std::wstring, 5>& texts, bool axesChecked);
  // Enter and Escape never close the dialog: only its buttons do.
  static bool SwallowsKey(int keyCode);
};

// False ("Unsupported Data") when some data set has no element of two or
// more nodes while no data set draws vectors; an empty graph passes.
bool CanExportModel(const CGraphDrawCore& core);
