// Page 20: what the graph keeps once for the three scale axes ([ScaleDraw]):
// the display flag, the shared interval, and face, size and colour of the
// values, labels and units. The X axis's text labels are shown; what is read
// back goes to the labels of that kind on all three axes.
#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"
#include "core/SettingFiles.h"

namespace {

using Options = std::vector<CSettingPropertyGridCtrl::CodeOption>;
using Show = CSettingPropertyGridCtrl::KeyShow;
using Rows = std::vector<CSettingPropertyGridCtrl::KeyRow>;

const Options kSameDifferent = {{"ScaleSame", 1}, {"ScaleDifferent", 0}};

const char kScaleSection[] = "[ScaleDraw]";
const Rows kDisplayRows = {
    {"ScalePrefix", "", Show::Display, "DrawFlg"},
};
const Rows kIntervalRows = {
    {"ScaleInterval", "ScaleIntervalDesc", Show::Choice, "SameDataScaleFlg", 0, &kSameDifferent},
};
// The units' group (group 3), after the values' and the labels'.
const Rows kUnitTextRows = {
    {"Font", "FontDesc", Show::Font, "UnitFontName"},
    {"TextSize", "TextSizeDesc", Show::TextSize, "UnitFontSize"},
    {"TextColor", "ScaleUnitColorDesc", Show::FreeColour, "UnitFontColor"},
};

}  // namespace

void CSettingPropertyGridCtrl::BuildScaleGeneralPage() {
  const DrawSettingSources parts = GetDrawSettingSources(*core_);
  PropertyNode* settings = AddGroupProperty(T("ScaleGroup"));
  AddKeyRows(settings, kScaleSection, kDisplayRows, parts);
  AddKeyRows(settings, kScaleSection, kIntervalRows, parts);
  AddKeyRows(AddGroupProperty(T("ScaleTextGroup")), kScaleSection, ValueTextRows, parts);
  AddKeyRows(AddGroupProperty(T("LabelTextGroup")), kScaleSection, LabelTextRows, parts);
  AddKeyRows(AddGroupProperty(T("ScaleUnitGroup")), kScaleSection, kUnitTextRows, parts);
}

void CSettingPropertyGridCtrl::ApplyScaleGeneralPage() {
  DrawSettingTargets parts = GetDrawSettingTargets(*core_);
  ValueChangedFlg = false;
  ApplyKeyRows(0, -1, kScaleSection, kDisplayRows, parts);
  // A changed display counts as a changed value: the axes are rebuilt.
  ValueChangedFlg = DisplayChangedFlg;
  ApplyKeyRows(0, -1, kScaleSection, kIntervalRows, parts, 1);
  ApplyKeyRows(1, -1, kScaleSection, ValueTextRows, parts);
  ApplyKeyRows(2, -1, kScaleSection, LabelTextRows, parts);
  ApplyKeyRows(3, -1, kScaleSection, kUnitTextRows, parts);
  if (ValueChangedFlg) core_->AddChangedSetting(kChangeScales);
}
