// Page 40: the axis triad ([AxisDraw]); the three labels share the X
// label's face, size and colour.
#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"

namespace {

using Options = std::vector<CSettingPropertyGridCtrl::CodeOption>;
using Show = CSettingPropertyGridCtrl::KeyShow;
using Rows = std::vector<CSettingPropertyGridCtrl::KeyRow>;

// Builds and applies the page from the same two row tables, so one entry decides a row's label,
// how it is shown and which settings key its value is written to. The first table fills top-level
// group 0 and the second group 1.
const char kAxisSection[] = "[AxisDraw]";
// The order here is the order of the rows in the group, and the apply finds them again by
// position. Build and apply must therefore keep using the same table.
const Rows kSettingsRows = {
    {"AxisPrefix", "", Show::Display, "DrawFlg"},
    {"OriginDisplay", "OriginDisplayDesc", Show::Choice, "PositionType", 0, &kYesNoOptions},
    {"LabelX", "LabelXDesc", Show::Text, "LabelX"},
    {"LabelY", "LabelYDesc", Show::Text, "LabelY"},
    {"LabelZ", "LabelZDesc", Show::Text, "LabelZ"},
    {"ColorX", "ColorXDesc", Show::FreeColour, "ColorX"},
    {"ColorY", "ColorYDesc", Show::FreeColour, "ColorY"},
    {"ColorZ", "ColorZDesc", Show::FreeColour, "ColorZ"},
};
const Rows kTextRows = {
    {"Font", "FontDesc", Show::Font, "FontName"},
    {"TextSize", "TextSizeDesc", Show::TextSize, "FontSize"},
    {"TextColor", "TextColorDesc", Show::FreeColour, "LabelColor"},
};

}  // namespace

void CSettingPropertyGridCtrl::BuildAxisPage() {
  AddKeyRows(AddGroupProperty(T("AxisGroup")), kAxisSection, kSettingsRows, core_->Axis);
  AddKeyRows(AddGroupProperty(T("LabelTextGroup")), kAxisSection, kTextRows, core_->Axis);
}

void CSettingPropertyGridCtrl::ApplyAxisPage() {
  // The readers raise this flag but never clear it, so a leftover from earlier reads would report
  // an axis change here.
  ValueChangedFlg = false;
  ApplyKeyRows(0, -1, kAxisSection, kSettingsRows, core_->Axis);
  ApplyKeyRows(1, -1, kAxisSection, kTextRows, core_->Axis);
  if (ValueChangedFlg) core_->AddChangedSetting(kChangeAxis);
}
