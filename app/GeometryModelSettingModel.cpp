// The model export dialog's values and texts.
#include "GeometryModelSettingModel.h"

#include "core/CGraphDrawCore.h"
#include "platform/NumberText.h"
#include "resources/UiResources.h"
#include "util/StringHelpers.h"

namespace {

// The same numbers as wx's WXK_RETURN and WXK_ESCAPE, so the dialog can pass its key codes in and
// this file needs no toolkit header.
constexpr int kKeyReturn = 13;
constexpr int kKeyEscape = 27;

}  // namespace

GeometryModelDialogTexts GetGeometryModelDialogTexts(mirvex::Language language) {
  auto text = [language](const char* key) { return mirvex::UiText(language, key); };
  // Filled by position: the keys must stay in the member order of GeometryModelDialogTexts, or a
  // text lands on another control.
  return {text("ModelExportTitle"),        text("ModelExportOk"),         text("ModelExportCancel"),
          text("ModelExportLineSettings"), text("ModelExportLineThickness"), text("ModelExportPercent"),
          text("ModelExportAxisSettings"), text("ModelExportOutput"),     text("ModelExportSize"),
          text("ModelExportPositionX"),    text("ModelExportPositionY"),  text("ModelExportPositionZ")};
}

ModelExportSettings GeometryModelSettingModel::Preset(bool axisDrawFlg) {
  ModelExportSettings s;
  // Thickness and size are factors, not percentages: 1.0 is shown as "100". The positions are
  // shown unscaled, as "-1.200".
  s.LineThickness = 1.0;
  s.AxesOutput = axisDrawFlg;
  s.AxisSize = 1.0;
  s.AxisPosition[0] = s.AxisPosition[1] = s.AxisPosition[2] = -1.2;
  return s;
}

// The texts are rounded, so a value can change on its way through the dialog even if nobody edits
// it: a factor of 0.256 is shown as "26" and read back as 0.26. The presets come back unchanged.
std::array<std::string, 5> GeometryModelSettingModel::FormatEditTexts(const ModelExportSettings& values) {
  return {mirvex::FormatC("%.0f", values.LineThickness * 100.0), mirvex::FormatC("%.0f", values.AxisSize * 100.0),
          mirvex::FormatC("%.3f", values.AxisPosition[0]), mirvex::FormatC("%.3f", values.AxisPosition[1]),
          mirvex::FormatC("%.3f", values.AxisPosition[2])};
}

// The inverse of FormatEditTexts, with the same order of fields: "150" in the first text gives a
// thickness of 1.5, and texts 2 to 4 are the positions.
ModelExportSettings GeometryModelSettingModel::ReadEditTexts(const std::array<std::wstring, 5>& texts,
                                                            bool axesChecked) {
  ModelExportSettings s;
  s.LineThickness = CStringToDouble(texts[0]) * 0.01;
  s.AxisSize = CStringToDouble(texts[1]) * 0.01;
  for (int k = 0; k < 3; ++k) s.AxisPosition[k] = CStringToDouble(texts[static_cast<size_t>(2 + k)]);
  s.AxesOutput = axesChecked;
  return s;
}

bool GeometryModelSettingModel::SwallowsKey(int keyCode) { return keyCode == kKeyReturn || keyCode == kKeyEscape; }

bool CanExportModel(const CGraphDrawCore& core) {
  // The two answers are gathered over all data sets and joined at the end, so the vectors need not
  // belong to the set that lacks lines. With sets A (no multi-node element) and B (has some), the
  // export is refused unless A or B draws vectors. The starting values let an empty graph pass.
  bool allHaveLines = true, anyVectors = false;
  for (int i = 0; i < core.GetDataCount(); ++i) {
    const ShapeDataNode* node = core.GetDataAt(i);
    // An index without a node counts neither for nor against the export.
    if (!node) continue;
    if (node->Data.Model.Meshes.CountMultiNodeElements() == 0) allHaveLines = false;
    if (node->Data.Draw.VectorDraw.VectorType != 0) anyVectors = true;
  }
  return allHaveLines || anyVectors;
}
