// Page 90: how the selected points of selection tool EditIndex are marked
// and labelled ([SelectMarker]): marker colour, size and shadow, the label's
// display method, items and number formats, font, frame, background and
// leader line. The page edits the tool's marker style only; the points
// themselves are the selection's.
#include <algorithm>

#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"
#include "platform/NumberText.h"

namespace {

using Options = std::vector<CSettingPropertyGridCtrl::CodeOption>;

const Options kMarkerTypeOptions = {{"MarkerDisplay", 1},      {"LabelByLabel", 2},  {"LabelByLabelScaled", 3},
                                    {"LabelByMarker", 4},      {"LabelByMarkerScaled", 5}, {"LabelByScreen", 6}};

SelectMarkerStyle* MarkerStyle(CGraphDrawCore& core, int index) {
  constexpr int kTools = static_cast<int>(sizeof(core.SelectPoints) / sizeof(core.SelectPoints[0]));
  return index >= 0 && index < kTools ? &core.SelectPoints[index] : nullptr;
}

}  // namespace

void CSettingPropertyGridCtrl::BuildMarkerPage() {
  const SelectMarkerStyle* m = MarkerStyle(*core_, EditIndex);
  if (!m) return;
  const std::string on = T("DisplayOn");
  const std::string off = T("DisplayOff");
  auto yesNo = [&](PropertyNode* parent, const char* label, bool shown, const char* description) {
    AddComboRow(parent, T(label), shown ? on : off, {on, off}, T(description));
  };
  PropertyNode* marker = AddGroupProperty(T("MarkerGroup"));
  AddDataColourRow(marker, "MarkerColor", m->MarkerColor, "MarkerColorDesc");
  AddTextRow(marker, T("MarkerSize"), mirvex::FormatC("%.0f", m->MarkerSize), T("MarkerSizeDesc"));
  yesNo(marker, "MarkerShadow", m->MarkerShadeFlg, "MarkerShadowDesc");

  PropertyNode* label = AddGroupProperty(T("LabelGroup"));
  AddCodeCombo(label, "DrawType", m->MarkerType, kMarkerTypeOptions, "LabelTypeDesc");
  PropertyNode* number = AddSubGroup(label, "NumberGroup");
  yesNo(number, "DisplayNumber", m->LabelNumberDrawFlg, "DisplayNumberDesc");
  PropertyNode* coordinates = AddSubGroup(label, "CoordinatesGroup");
  yesNo(coordinates, "DisplayCoordinates", m->LabelCoordinateDrawFlg, "DisplayCoordinatesDesc");
  AddDisplayFormatProperty(coordinates, m->LabelCoordinatePrintValueType, std::string());
  AddTextRow(coordinates, T("MarkerDecimalPlaces"), mirvex::FormatC("%d", m->LabelCoordinatePrintValueFiguret),
             T("MarkerDecimalPlacesDesc"));
  PropertyNode* values = AddSubGroup(label, "MarkerDataGroup");
  yesNo(values, "DataDisplay", m->LabelDataDrawFlg, "DataDisplayDesc");
  yesNo(values, "DataName", m->LabelDataNameDrawFlg, "DataNameDesc");
  AddDisplayFormatProperty(values, m->LabelDataPrintValueType, std::string());
  AddTextRow(values, T("MarkerDecimalPlaces"), mirvex::FormatC("%d", m->LabelDataPrintValueFiguret), T("MarkerDecimalPlacesDesc"));
  AddFontProperty(label, m->Template.FontFace);
  AddTextSizeProperty(label, m->Template.FontSize);
  AddDataColourRow(label, "TextColor", m->Template.Color, "TextColorDesc");
  AddDataColourRow(label, "LabelFrameColor", m->LabelEdgeColor, "LabelFrameColorDesc");
  AddTextRow(label, T("LabelFrameThickness"), FormatFixed2(m->LabelEdgeWidth), T("LabelFrameThicknessDesc"));
  AddDataColourRow(label, "LabelBackColor", m->LabelBackColor, "LabelBackColorDesc");
  AddDataColourRow(label, "LeaderColor", m->LabelLineColor, "LeaderColorDesc");
  AddTextRow(label, T("LeaderThickness"), FormatFixed2(m->LabelLineWidth), T("LeaderThicknessDesc"));
}

void CSettingPropertyGridCtrl::UpdateMarkerStates() {
  const CGraphDrawCore* core = host_ ? host_->GetCore() : nullptr;
  if (!core || PageKind != 90 || EditIndex < 0 || EditIndex > 1) return;
  const SelectMarkerStyle& m = core->SelectPoints[EditIndex];
  const int types[2] = {m.LabelCoordinatePrintValueType, m.LabelDataPrintValueType};
  const int rows[2][2] = {{2, 2}, {3, 3}};  // (sub-group, row) of each "Decimal Places"
  for (int i = 0; i < 2; ++i) {
    PropertyNode* row = FindProperty(1, rows[i][0], rows[i][1]);
    if (!row) continue;
    if (types[i] == 0 || types[i] == 1) row->Enabled = false;
    if (types[i] == 2 || types[i] == 3) row->Enabled = true;
  }
}

void CSettingPropertyGridCtrl::ApplyMarkerPage() {
  SelectMarkerStyle* m = MarkerStyle(*core_, EditIndex);
  if (!m) return;
  const std::string on = T("DisplayOn");
  ReadColorProperty(0, 0, m->MarkerColor, m->MarkerColor);
  m->SetMarkerSize(ReadDoubleProperty(0, 1, -1, m->MarkerSize));
  m->MarkerShadeFlg = ReadOptionProperty(0, 2, m->MarkerShadeFlg, on);
  // A method left as it was asks for no label placement: converting the
  // labels from a method to the same one would only move them.
  const int type = ReadCodeCombo(1, 0, -1, m->MarkerType, kMarkerTypeOptions, 1);
  if (type != m->MarkerType) m->SetMarkerType(type);
  m->LabelNumberDrawFlg = ReadOptionProperty(1, 1, m->LabelNumberDrawFlg, on, 0);
  m->LabelCoordinateDrawFlg = ReadOptionProperty(1, 2, m->LabelCoordinateDrawFlg, on, 0);
  m->LabelCoordinatePrintValueType = ReadDisplayFormatProperty(1, 2, m->LabelCoordinatePrintValueType, 1);
  m->LabelCoordinatePrintValueFiguret = std::max(ReadIntProperty(1, 2, m->LabelCoordinatePrintValueFiguret, 2), 0);
  m->LabelDataDrawFlg = ReadOptionProperty(1, 3, m->LabelDataDrawFlg, on, 0);
  m->LabelDataNameDrawFlg = ReadOptionProperty(1, 3, m->LabelDataNameDrawFlg, on, 1);
  m->LabelDataPrintValueType = ReadDisplayFormatProperty(1, 3, m->LabelDataPrintValueType, 2);
  m->LabelDataPrintValueFiguret = std::max(ReadIntProperty(1, 3, m->LabelDataPrintValueFiguret, 3), 0);
  m->Template.SetFontName(ReadStringProperty(1, 4, m->Template.FontFace));
  m->Template.SetFontSize(ReadIntProperty(1, 5, m->Template.FontSize));
  ReadColorProperty(1, 6, m->Template.Color, m->Template.Color);
  ReadColorProperty(1, 7, m->LabelEdgeColor, m->LabelEdgeColor);
  m->SetLabelEdgeWidth(ReadDoubleProperty(1, 8, -1, m->LabelEdgeWidth));
  ReadColorProperty(1, 9, m->LabelBackColor, m->LabelBackColor);
  ReadColorProperty(1, 10, m->LabelLineColor, m->LabelLineColor);
  m->SetLabelLineWidth(ReadDoubleProperty(1, 11, -1, m->LabelLineWidth));
  if (ValueChangedFlg) core_->AddChangedSetting(75 + EditIndex);
}
