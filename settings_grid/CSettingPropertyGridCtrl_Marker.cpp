// Page 90: how the selected points of selection tool EditIndex are marked
// and labelled ([SelectMarker]): marker colour, size and shadow, the label's
// display method, items and number formats, font, frame, background and
// leader line. The page edits the tool's marker style only; the points
// themselves are the selection's.
#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"

namespace {

using Options = std::vector<CSettingPropertyGridCtrl::CodeOption>;
using Show = CSettingPropertyGridCtrl::KeyShow;
using Rows = std::vector<CSettingPropertyGridCtrl::KeyRow>;

const Options kMarkerTypeOptions = {{"MarkerDisplay", 1},      {"LabelByLabel", 2},  {"LabelByLabelScaled", 3},
                                    {"LabelByMarker", 4},      {"LabelByMarkerScaled", 5}, {"LabelByScreen", 6}};

const char kMarkerSection[] = "[SelectMarker]";
const Rows kMarkerRows = {
    {"MarkerColor", "MarkerColorDesc", Show::Colour, "MarkerColor"},
    {"MarkerSize", "MarkerSizeDesc", Show::Whole, "MarkerSize"},
    {"MarkerShadow", "MarkerShadowDesc", Show::OnOff, "MarkerShadeFlg"},
};
const Rows kNumberRows = {
    {"DisplayNumber", "DisplayNumberDesc", Show::OnOff, "LabelNumberDrawFlg"},
};
const Rows kCoordinateRows = {
    {"DisplayCoordinates", "DisplayCoordinatesDesc", Show::OnOff, "LabelCoordinateDrawFlg"},
    {"", "", Show::Format, "LabelCoordinatePrintValueType"},
    {"MarkerDecimalPlaces", "MarkerDecimalPlacesDesc", Show::Int, "LabelCoordinatePrintValueFiguret"},
};
const Rows kDataRows = {
    {"DataDisplay", "DataDisplayDesc", Show::OnOff, "LabelDataDrawFlg"},
    {"DataName", "DataNameDesc", Show::OnOff, "LabelDataNameDrawFlg"},
    {"", "", Show::Format, "LabelDataPrintValueType"},
    {"MarkerDecimalPlaces", "MarkerDecimalPlacesDesc", Show::Int, "LabelDataPrintValueFiguret"},
};
// The label group's rows after the method and the three sub-groups.
const Rows kLabelRows = {
    {"Font", "FontDesc", Show::Font, "MarkerFontName"},
    {"TextSize", "TextSizeDesc", Show::TextSize, "MarkerFontSize"},
    {"TextColor", "TextColorDesc", Show::Colour, "MarkerFontColor"},
    {"LabelFrameColor", "LabelFrameColorDesc", Show::Colour, "LabelEdgeColor"},
    {"LabelFrameThickness", "LabelFrameThicknessDesc", Show::Fixed2, "LabelEdgeWidth"},
    {"LabelBackColor", "LabelBackColorDesc", Show::Colour, "LabelBackColor"},
    {"LeaderColor", "LeaderColorDesc", Show::Colour, "LabelLineColor"},
    {"LeaderThickness", "LeaderThicknessDesc", Show::Fixed2, "LabelLineWidth"},
};

SelectMarkerStyle* MarkerStyle(CGraphDrawCore& core, int index) {
  constexpr int kTools = static_cast<int>(sizeof(core.SelectPoints) / sizeof(core.SelectPoints[0]));
  return index >= 0 && index < kTools ? &core.SelectPoints[index] : nullptr;
}

}  // namespace

void CSettingPropertyGridCtrl::BuildMarkerPage() {
  const SelectMarkerStyle* m = MarkerStyle(*core_, EditIndex);
  if (!m) return;
  AddKeyRows(AddGroupProperty(T("MarkerGroup")), kMarkerSection, kMarkerRows, *m);
  PropertyNode* label = AddGroupProperty(T("LabelGroup"));
  AddCodeCombo(label, "DrawType", m->MarkerType, kMarkerTypeOptions, "LabelTypeDesc");
  AddKeyRows(AddSubGroup(label, "NumberGroup"), kMarkerSection, kNumberRows, *m);
  AddKeyRows(AddSubGroup(label, "CoordinatesGroup"), kMarkerSection, kCoordinateRows, *m);
  AddKeyRows(AddSubGroup(label, "MarkerDataGroup"), kMarkerSection, kDataRows, *m);
  AddKeyRows(label, kMarkerSection, kLabelRows, *m);
  // This page reads a text that is no number as 0 and raises it to the
  // row's minimum: its number rows take any text.
  std::vector<PropertyNode*> rows{GetProperty(0), label};
  while (!rows.empty()) {
    PropertyNode* node = rows.back();
    rows.pop_back();
    node->Number = PropertyNumber::None;
    for (int i = 0; i < node->GetChildCount(); ++i) rows.push_back(node->GetChild(i));
  }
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
  ApplyKeyRows(0, -1, kMarkerSection, kMarkerRows, *m);
  // A method left as it was asks for no label placement: converting the
  // labels from a method to the same one would only move them. So the
  // method is read by hand and set only when changed.
  const int type = ReadCodeCombo(1, 0, -1, m->MarkerType, kMarkerTypeOptions, 1);
  if (type != m->MarkerType) m->SetMarkerType(type);
  ApplyKeyRows(1, 1, kMarkerSection, kNumberRows, *m);
  ApplyKeyRows(1, 2, kMarkerSection, kCoordinateRows, *m);
  ApplyKeyRows(1, 3, kMarkerSection, kDataRows, *m);
  ApplyKeyRows(1, -1, kMarkerSection, kLabelRows, *m, 4);
  if (ValueChangedFlg) core_->AddChangedSetting(kChangeSelectMarker + EditIndex);
}
