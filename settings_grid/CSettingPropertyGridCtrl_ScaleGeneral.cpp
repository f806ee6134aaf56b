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

const char kSection[] = "[ScaleDraw]";
const Rows kDisplayRows = {
    {"ScalePrefix", "", Show::Display, "DrawFlg"},
};
const Rows kIntervalRows = {
    {"ScaleInterval", "ScaleIntervalDesc", Show::Choice, "SameDataScaleFlg", 0, &kSameDifferent},
};
// The groups of the values, labels and units, from group 1 on.
const struct {
  const char* Group;
  Rows Keys;
} kTextGroups[3] = {
    {"ScaleTextGroup",
     {{"Font", "FontDesc", Show::Font, "ValueFontName"},
      {"TextSize", "TextSizeDesc", Show::TextSize, "ValueFontSize"},
      {"TextColor", "ScaleTextColorDesc", Show::FreeColour, "ValueFontColor"}}},
    {"LabelTextGroup",
     {{"Font", "FontDesc", Show::Font, "LabelFontName"},
      {"TextSize", "TextSizeDesc", Show::TextSize, "LabelFontSize"},
      {"TextColor", "ScaleLabelColorDesc", Show::FreeColour, "LabelFontColor"}}},
    {"ScaleUnitGroup",
     {{"Font", "FontDesc", Show::Font, "UnitFontName"},
      {"TextSize", "TextSizeDesc", Show::TextSize, "UnitFontSize"},
      {"TextColor", "ScaleUnitColorDesc", Show::FreeColour, "UnitFontColor"}}},
};

}  // namespace

void CSettingPropertyGridCtrl::BuildScaleGeneralPage() {
  const DrawSettingSources parts = GetDrawSettingSources(*core_);
  PropertyNode* settings = AddGroupProperty(T("ScaleGroup"));
  AddKeyRows(settings, kSection, kDisplayRows, parts);
  AddKeyRows(settings, kSection, kIntervalRows, parts);
  for (const auto& group : kTextGroups) AddKeyRows(AddGroupProperty(T(group.Group)), kSection, group.Keys, parts);
}

void CSettingPropertyGridCtrl::ApplyScaleGeneralPage() {
  DrawSettingTargets parts = GetDrawSettingTargets(*core_);
  ValueChangedFlg = false;
  ApplyKeyRows(0, -1, kSection, kDisplayRows, parts);
  // A changed display counts as a changed value: the axes are rebuilt.
  ValueChangedFlg = DisplayChangedFlg;
  ApplyKeyRows(0, -1, kSection, kIntervalRows, parts, 1);
  for (int g = 0; g < 3; ++g) ApplyKeyRows(1 + g, -1, kSection, kTextGroups[g].Keys, parts);
  if (ValueChangedFlg) core_->AddChangedSetting(20);
}
