// Pages 21, 22 and 23: the scale of the X, Y or Z axis ([ScaleX], [ScaleY],
// [ScaleZ]) as 19 rows of one group. The four range numbers keep the text
// the user typed (through the axis's numeric filter); the graph recomputes
// the rest at the next rebuild, after which UpdateScaleAxisValues shows it.
// The range rows are built and read by hand: they show the number in the
// value label's format and read the typed text's leading number, where the
// key reads the file's whole number.
#include "CSettingPropertyGridCtrl.h"
#include "GridNumberText.h"
#include "core/CGraphDrawCore.h"
#include "platform/NumberText.h"

namespace {

// Row positions under the axis group.
enum AxisRow {
  kMin = 0, kMax, kMethod, kStep, kSubStep, kCount, kSubCount, kSize, kLabel, kUnit, kFormat, kFigures,
  kColour, kSubColour, kDrawSub, kDrawValue, kReverse, kLog, kAuto
};

using Options = std::vector<CSettingPropertyGridCtrl::CodeOption>;
using Show = CSettingPropertyGridCtrl::KeyShow;
using Rows = std::vector<CSettingPropertyGridCtrl::KeyRow>;

const Options kMethods = {{"ScaleMethodInterval", 0}, {"ScaleMethodDivisions", 1}};

const char* const kSections[3] = {"[ScaleX]", "[ScaleY]", "[ScaleZ]"};
const Rows kMethodRows = {
    {"ScaleMethod", "ScaleMethodDesc", Show::Choice, "ScaleInputTypeStep", 0, &kMethods},
};
// The rows from kCount on.
const Rows kRows = {
    {"ScaleCount", "ScaleCountDesc", Show::Count, "ScaleCountStep"},
    {"ScaleSubCount", "ScaleSubCountDesc", Show::Count, "ScaleCountSubStep"},
    {"ScaleSize", "ScaleSizeDesc", Show::Whole, "Size"},
    {"ScaleLabel", "ScaleLabelDesc", Show::Text, "Label"},
    {"ScaleUnit", "ScaleUnitDesc", Show::Text, "Unit"},
    {"ScaleFormatPrefix", "", Show::Format, "ValueFontPrintValueType"},
    {"ScaleDecimals", "ScaleDecimalsDesc", Show::Int, "ValueFontPrintValueFiguret"},
    {"ScaleColor", "ScaleColorDesc", Show::FreeColour, "ScaleColor"},
    {"ScaleSubColor", "ScaleSubColorDesc", Show::FreeColour, "ScaleSubColor"},
    {"ScaleDrawSub", "ScaleDrawSubDesc", Show::YesNo, "DrawSubScaleFlg"},
    {"ScaleDrawValue", "ScaleDrawValueDesc", Show::YesNo, "DrawValueFlg"},
    {"ScaleReverse", "ScaleReverseDesc", Show::YesNo, "ReverseFlg"},
    {"ScaleLog", "ScaleLogDesc", Show::YesNo, "LogScaleFlg"},
    {"ScaleAuto", "ScaleAutoDesc", Show::YesNo, "AutoScaleFlg"},
};

ScaleSetting::NumberFormatter LabelFormat(const ScaleSetting& axis) {
  return [&axis](double v) { return FormatLabelNumber(axis.ValueLabel, v); };
}

}  // namespace

std::string FormatCount(double count) { return mirvex::FormatC("%.f", count + 0.001); }

ScaleSetting* CSettingPropertyGridCtrl::PageAxis() const {
  if (!core_ || PageKind < 21 || PageKind > 23) return nullptr;
  return &core_->AxisScales[PageKind - 21];
}

void CSettingPropertyGridCtrl::BuildScaleAxisPage() {
  const ScaleSetting* axis = PageAxis();
  if (!axis) return;
  static const char* const kGroups[3] = {"ScaleAxisGroupX", "ScaleAxisGroupY", "ScaleAxisGroupZ"};
  const char* section = kSections[PageKind - 21];
  const ScaleSetting::NumberFormatter format = LabelFormat(*axis);
  PropertyNode* group = AddGroupProperty(T(kGroups[PageKind - 21]));
  AddTextRow(group, T("ScaleMinName") + " (" + format(axis->DataMin) + ")", axis->GetScaleMinText(format),
             T("ScaleMinDesc"))->Number = PropertyNumber::Real;
  AddTextRow(group, T("ScaleMaxName") + " (" + format(axis->DataMax) + ")", axis->GetScaleMaxText(format),
             T("ScaleMaxDesc"))->Number = PropertyNumber::Real;
  AddKeyRows(group, section, kMethodRows, *axis);
  AddTextRow(group, T("ScaleStep"), axis->GetScaleStepText(format), T("ScaleStepDesc"))->Number = PropertyNumber::Real;
  AddTextRow(group, T("ScaleSubStep"), axis->GetScaleSubStepText(format), T("ScaleSubStepDesc"))->Number =
      PropertyNumber::Real;
  AddKeyRows(group, section, kRows, *axis);
  group->GetChild(kLog)->Enabled = axis->LogAllowedFlg;
}

void CSettingPropertyGridCtrl::UpdateScaleAxisStates() {
  const ScaleSetting* axis = PageAxis();
  if (!axis) return;
  auto enable = [&](int row, bool on) {
    if (PropertyNode* node = FindProperty(0, row)) node->Enabled = on;
  };
  if (axis->AutoScaleFlg) {
    for (int row = kMin; row <= kSubCount; ++row) enable(row, false);
  } else {
    for (int row = kMin; row <= kMethod; ++row) enable(row, true);
    const bool interval = axis->ScaleInputTypeStep == 0;
    enable(kStep, interval);
    enable(kSubStep, interval);
    enable(kCount, !interval);
    enable(kSubCount, !interval);
  }
  const int type = axis->ValueLabel.PrintType;
  if (type == 0 || type == 1) enable(kFigures, false);
  if (type == 2 || type == 3) enable(kFigures, true);
}

void CSettingPropertyGridCtrl::UpdateScaleAxisValues() {
  const ScaleSetting* axis = PageAxis();
  if (!axis) return;
  const ScaleSetting::NumberFormatter format = LabelFormat(*axis);
  auto set = [&](int row, const std::string& text) {
    if (PropertyNode* node = FindProperty(0, row)) node->Value = text;
  };
  set(kMin, axis->GetScaleMinText(format));
  set(kMax, axis->GetScaleMaxText(format));
  if (axis->AutoScaleFlg) {
    set(kStep, axis->GetScaleStepText(format));
    set(kSubStep, axis->GetScaleSubStepText(format));
    set(kCount, FormatCount(axis->ScaleCountStep));
    set(kSubCount, FormatCount(axis->ScaleCountSubStep));
  } else if (axis->ScaleInputTypeStep == 0) {
    set(kMethod, T("ScaleMethodInterval"));
    set(kCount, FormatCount(axis->ScaleCountStep));
    set(kSubCount, FormatCount(axis->ScaleCountSubStep));
  } else {
    set(kMethod, T("ScaleMethodDivisions"));
    set(kStep, format(axis->ScaleStep));
    set(kSubStep, format(axis->ScaleSubStep));
  }
}

void CSettingPropertyGridCtrl::ApplyScaleAxisPage() {
  ScaleSetting* axis = PageAxis();
  if (!axis) return;
  const ScaleSetting::NumberFormatter format = LabelFormat(*axis);
  ValueChangedFlg = false;
  // A range number: the typed text's leading number, and the text itself
  // when the filter keeps it. Untouched rows keep number and text exactly.
  auto readRange = [&](int row, const std::string& old, double& number, void (ScaleSetting::*setText)(const std::string&)) {
    const std::string text = ReadStringProperty(0, row, old);
    if (!IsRowEdited(0, row)) return;
    number = ScanGridDouble(text);
    (axis->*setText)(text);
  };
  const char* section = kSections[PageKind - 21];
  readRange(kMin, axis->GetScaleMinText(format), axis->ScaleMin, &ScaleSetting::SetScaleMinText);
  readRange(kMax, axis->GetScaleMaxText(format), axis->ScaleMax, &ScaleSetting::SetScaleMaxText);
  ApplyKeyRows(0, -1, section, kMethodRows, *axis, kMethod);
  readRange(kStep, axis->GetScaleStepText(format), axis->ScaleStep, &ScaleSetting::SetScaleStepText);
  readRange(kSubStep, axis->GetScaleSubStepText(format), axis->ScaleSubStep, &ScaleSetting::SetScaleSubStepText);
  ApplyKeyRows(0, -1, section, kRows, *axis, kCount);
  // One code for the three pages: the next rebuild recomputes all axes.
  if (ValueChangedFlg) core_->AddChangedSetting(kChangeScales);
}
