// Pages 21, 22 and 23: the scale of the X, Y or Z axis ([ScaleX], [ScaleY],
// [ScaleZ]) as 19 rows of one group. The four range numbers keep the text
// the user typed (through the axis's numeric filter); the graph recomputes
// the rest at the next rebuild, after which UpdateScaleAxisValues shows it.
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

std::string CountText(double count) { return mirvex::FormatC("%.f", count + 0.001); }

ScaleSetting::NumberFormatter LabelFormat(const ScaleSetting& axis) {
  return [&axis](double v) { return FormatLabelNumber(axis.ValueLabel, v); };
}

}  // namespace

ScaleSetting* CSettingPropertyGridCtrl::PageAxis() const {
  if (!core_ || PageKind < 21 || PageKind > 23) return nullptr;
  return &core_->AxisScales[PageKind - 21];
}

void CSettingPropertyGridCtrl::BuildScaleAxisPage() {
  const ScaleSetting* axis = PageAxis();
  if (!axis) return;
  static const char* const kGroups[3] = {"ScaleAxisGroupX", "ScaleAxisGroupY", "ScaleAxisGroupZ"};
  const ScaleSetting::NumberFormatter format = LabelFormat(*axis);
  const std::vector<std::string> yesNo{T("Yes"), T("No")};
  auto yes = [&](bool flag) { return flag ? T("Yes") : T("No"); };
  PropertyNode* group = AddGroupProperty(T(kGroups[PageKind - 21]));
  AddTextRow(group, T("ScaleMinName") + " (" + format(axis->DataMin) + ")", axis->GetScaleMinText(format),
             T("ScaleMinDesc"));
  AddTextRow(group, T("ScaleMaxName") + " (" + format(axis->DataMax) + ")", axis->GetScaleMaxText(format),
             T("ScaleMaxDesc"));
  AddComboRow(group, T("ScaleMethod"),
              axis->ScaleInputTypeStep == 1 ? T("ScaleMethodDivisions") : T("ScaleMethodInterval"),
              {T("ScaleMethodInterval"), T("ScaleMethodDivisions")}, T("ScaleMethodDesc"));
  AddTextRow(group, T("ScaleStep"), axis->GetScaleStepText(format), T("ScaleStepDesc"));
  AddTextRow(group, T("ScaleSubStep"), axis->GetScaleSubStepText(format), T("ScaleSubStepDesc"));
  AddTextRow(group, T("ScaleCount"), CountText(axis->ScaleCountStep), T("ScaleCountDesc"));
  AddTextRow(group, T("ScaleSubCount"), CountText(axis->ScaleCountSubStep), T("ScaleSubCountDesc"));
  AddTextRow(group, T("ScaleSize"), mirvex::FormatC("%.f", axis->Size), T("ScaleSizeDesc"));
  AddTextRow(group, T("ScaleLabel"), axis->Label, T("ScaleLabelDesc"));
  AddTextRow(group, T("ScaleUnit"), axis->Unit, T("ScaleUnitDesc"));
  AddDisplayFormatProperty(group, axis->ValueLabel.PrintType, T("ScaleFormatPrefix"));
  AddTextRow(group, T("ScaleDecimals"), mirvex::FormatC("%d", axis->ValueLabel.Figures), T("ScaleDecimalsDesc"));
  AddColourRow(group, T("ScaleColor"), axis->ScaleColor, T("ScaleColorDesc"), nullptr);
  AddColourRow(group, T("ScaleSubColor"), axis->ScaleSubColor, T("ScaleSubColorDesc"), nullptr);
  AddComboRow(group, T("ScaleDrawSub"), yes(axis->DrawSubScaleFlg), yesNo, T("ScaleDrawSubDesc"));
  AddComboRow(group, T("ScaleDrawValue"), yes(axis->DrawValueFlg), yesNo, T("ScaleDrawValueDesc"));
  AddComboRow(group, T("ScaleReverse"), yes(axis->ReverseFlg), yesNo, T("ScaleReverseDesc"));
  PropertyNode* log = AddComboRow(group, T("ScaleLog"), yes(axis->LogScaleFlg), yesNo, T("ScaleLogDesc"));
  log->Enabled = axis->LogAllowedFlg;
  AddComboRow(group, T("ScaleAuto"), yes(axis->AutoScaleFlg), yesNo, T("ScaleAutoDesc"));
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
    set(kCount, CountText(axis->ScaleCountStep));
    set(kSubCount, CountText(axis->ScaleCountSubStep));
  } else if (axis->ScaleInputTypeStep == 0) {
    set(kMethod, T("ScaleMethodInterval"));
    set(kCount, CountText(axis->ScaleCountStep));
    set(kSubCount, CountText(axis->ScaleCountSubStep));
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
  readRange(kMin, axis->GetScaleMinText(format), axis->ScaleMin, &ScaleSetting::SetScaleMinText);
  readRange(kMax, axis->GetScaleMaxText(format), axis->ScaleMax, &ScaleSetting::SetScaleMaxText);
  const std::string& divisions = T("ScaleMethodDivisions");
  const std::string method = ReadTextProperty(
      0, kMethod, axis->ScaleInputTypeStep == 1 ? divisions : T("ScaleMethodInterval"));
  if (IsRowEdited(0, kMethod)) axis->ScaleInputTypeStep = method == divisions ? 1 : 0;
  readRange(kStep, axis->GetScaleStepText(format), axis->ScaleStep, &ScaleSetting::SetScaleStepText);
  readRange(kSubStep, axis->GetScaleSubStepText(format), axis->ScaleSubStep, &ScaleSetting::SetScaleSubStepText);
  axis->ScaleCountStep = ReadDoubleProperty(0, kCount, -1, axis->ScaleCountStep);
  axis->ScaleCountSubStep = ReadDoubleProperty(0, kSubCount, -1, axis->ScaleCountSubStep);
  const double size = ReadDoubleProperty(0, kSize, -1, axis->Size);
  axis->Size = size < 1.0 ? 1.0 : size;
  axis->Label = ReadStringProperty(0, kLabel, axis->Label);
  axis->Unit = ReadStringProperty(0, kUnit, axis->Unit);
  axis->ValueLabel.PrintType = ReadDisplayFormatProperty(0, kFormat, axis->ValueLabel.PrintType);
  axis->ValueLabel.SetPrintValueFigure(ReadIntProperty(0, kFigures, axis->ValueLabel.Figures));
  ReadColorProperty(0, kColour, axis->ScaleColor, axis->ScaleColor);
  ReadColorProperty(0, kSubColour, axis->ScaleSubColor, axis->ScaleSubColor);
  const std::string& yes = T("Yes");
  axis->DrawSubScaleFlg = ReadOptionProperty(0, kDrawSub, axis->DrawSubScaleFlg, yes);
  axis->DrawValueFlg = ReadOptionProperty(0, kDrawValue, axis->DrawValueFlg, yes);
  axis->ReverseFlg = ReadOptionProperty(0, kReverse, axis->ReverseFlg, yes);
  axis->LogScaleFlg = ReadOptionProperty(0, kLog, axis->LogScaleFlg, yes);
  axis->AutoScaleFlg = ReadOptionProperty(0, kAuto, axis->AutoScaleFlg, yes);
  // One code for the three pages: the next rebuild recomputes all axes.
  if (ValueChangedFlg) core_->AddChangedSetting(20);
}
