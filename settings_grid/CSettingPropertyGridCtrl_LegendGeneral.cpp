// Page 30: one contour legend (EditIndex) and its scale ([ContourDraw],
// [ContourData] Name) in five groups: legend, scale, frequency graph, value
// text and title text. Changes that ask for a new colour table (type,
// colour count, inversion, the range in Numerical Input mode) set the
// scale's ColorTableChangedFlg (ChangedFlg); the legend step after the
// apply then updates the scale and rebuilds the two colour tabs.
#include <algorithm>

#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"
#include "platform/NumberText.h"

namespace {

enum LegendRow { kDisplay = 0, kName, kType, kData, kPositionX, kPositionY, kWidth, kHeight, kFrame, kLabel, kAutoLabel };
enum ScaleRow { kMin = 0, kMax, kToleranceMin, kToleranceMax, kColorCount, kBarValues, kFormat, kFigures, kInvert,
                kAutoScale, kWithinRange };

const char* const kTypeKeys[5] = {"LegendStandard", "LegendLogarithm", "LegendAbsolute", "LegendTolerance",
                                  "LegendNumerical"};
const char* const kFrequencyKeys[3] = {"LegendFrequencyNone", "LegendFrequencyLine", "LegendFrequencyBar"};

// The data range of the legend's current colour data: the selected data
// item's for type 3 (zero without one), else the range slot's.
void CurrentDataRange(const ContourScale& scale, double& dmin, double& dmax) {
  if (scale.ScaleDataType == 3) {
    const ContourDataItem item = scale.GetSelectedDataItem();
    dmin = item.Minimum;
    dmax = item.Maximum;
    return;
  }
  const int slot = ScaleDataTypeIndex(scale.ScaleDataType);
  dmin = scale.DataMin[slot];
  dmax = scale.DataMax[slot];
}

double Raised(double v) { return v < 1.0 ? 1.0 : v; }

}  // namespace

ContourLegend* CSettingPropertyGridCtrl::PageLegend() const {
  return core_ ? core_->Legends.GetLegend(EditIndex) : nullptr;
}

std::string CSettingPropertyGridCtrl::LegendTypeText(int type) const {
  return T(kTypeKeys[type >= 1 && type <= 4 ? type : 0]);
}

std::string CSettingPropertyGridCtrl::FrequencyTypeText(int type) const {
  return T(kFrequencyKeys[type == 1 ? 1 : type == 0 ? 0 : 2]);
}

std::vector<std::string> CSettingPropertyGridCtrl::LegendCoordinateTexts(const ContourLegend& legend) const {
  std::vector<std::string> texts;
  for (const char* axis : {"X", "Y", "Z"})
    texts.push_back(legend.Scale.HasDataItem(axis) ? std::string("[") + axis + "]" : std::string(axis));
  return texts;
}

std::string CSettingPropertyGridCtrl::LegendDataText(const ContourLegend& legend) const {
  const int type = legend.Scale.ScaleDataType;
  if (type >= 0 && type <= 2) return LegendCoordinateTexts(legend)[static_cast<size_t>(type)];
  if (type == 3) return legend.Scale.GetSelectedDataItem().Name;
  // The vector and second-value types, which only a settings file sets: the
  // page names them, and keeps them while the row is left alone.
  if (type >= 4 && type <= 8) return T(("LegendData" + std::to_string(type)).c_str());
  return std::string();
}

void CSettingPropertyGridCtrl::BuildLegendGeneralPage() {
  const ContourLegend* legend = PageLegend();
  if (!legend) return;
  const ContourScale& scale = legend->Scale;
  const std::vector<std::string> yesNo{T("Yes"), T("No")};
  auto yes = [&](bool flag) { return flag ? T("Yes") : T("No"); };
  auto whole = [](double v) { return mirvex::FormatC("%.f", v); };

  PropertyNode* settings = AddGroupProperty(T("LegendGroup"));
  AddDisplayProperty(settings, T("LegendPrefix"), legend->DrawFlg);
  AddTextRow(settings, T("Name"), legend->Name, T("NameDesc"));
  std::vector<std::string> types;
  for (int t = 0; t < 5; ++t)
    if (t != 1 || scale.CanUseLogScale()) types.push_back(T(kTypeKeys[t]));
  AddComboRow(settings, T("LegendType"), LegendTypeText(scale.ContourType), std::move(types), T("LegendTypeDesc"));
  std::vector<std::string> data = LegendCoordinateTexts(*legend);
  if (scale.HasDataItemsFlg)
    for (const ContourDataItem& item : scale.DataItems) data.push_back(item.Name);
  AddComboRow(settings, T("LegendData"), LegendDataText(*legend), std::move(data), T("LegendDataDesc"));
  AddTextRow(settings, T("LegendPositionX"), whole(legend->DrawPosition[0]), T("LegendPositionXDesc"));
  AddTextRow(settings, T("LegendPositionY"), whole(legend->DrawPosition[1]), T("LegendPositionYDesc"));
  AddTextRow(settings, T("LegendWidth"), whole(legend->Width), T("LegendWidthDesc"));
  AddTextRow(settings, T("LegendHeight"), whole(legend->Height), T("LegendHeightDesc"));
  AddColourRow(settings, T("LegendFrameColor"), legend->FrameColor, T("LegendFrameColorDesc"), nullptr);
  AddTextRow(settings, T("LegendLabel"), legend->Label, T("LegendLabelDesc"));
  AddComboRow(settings, T("LegendAutoLabel"), yes(legend->AutoLabelFlg), yesNo, T("LegendAutoLabelDesc"));

  const TextLabelTexture& values = legend->ValueLabels.Template;
  const int slot = ScaleDataTypeIndex(scale.ScaleDataType);
  PropertyNode* range = AddGroupProperty(T("LegendScaleGroup"));
  AddTextRow(range, T("ScaleMinName"), FormatLabelNumber(values, scale.ScaleMin[slot]), T("ScaleMinDesc"));
  AddTextRow(range, T("ScaleMaxName"), FormatLabelNumber(values, scale.ScaleMax[slot]), T("ScaleMaxDesc"));
  AddTextRow(range, T("LegendToleranceMin"), FormatLabelNumber(values, scale.ContourToleranceMin),
             T("LegendToleranceMinDesc"));
  AddTextRow(range, T("LegendToleranceMax"), FormatLabelNumber(values, scale.ContourToleranceMax),
             T("LegendToleranceMaxDesc"));
  AddTextRow(range, T("LegendColorCount"), mirvex::FormatC("%d", scale.ColorCount), T("LegendColorCountDesc"));
  AddTextRow(range, T("LegendBarValueMax"), mirvex::FormatC("%d", scale.ContourBarValueMax),
             T("LegendBarValueMaxDesc"));
  AddDisplayFormatProperty(range, values.PrintType, T("ScaleFormatPrefix"));
  AddTextRow(range, T("ScaleDecimals"), mirvex::FormatC("%d", values.Figures), T("LegendDecimalsDesc"));
  AddComboRow(range, T("LegendInvert"), yes(scale.ReverseFlg), yesNo, T("LegendInvertDesc"));
  AddComboRow(range, T("ScaleAuto"), yes(scale.AutoScaleFlg), yesNo, T("LegendAutoScaleDesc"));
  AddComboRow(range, T("LegendWithinRange"), yes(scale.ScaleOverCutFlg), yesNo, T("LegendWithinRangeDesc"));

  PropertyNode* frequency = AddGroupProperty(T("LegendFrequencyGroup"));
  AddComboRow(frequency, T("LegendType"), FrequencyTypeText(legend->FrequencyGraphType),
              {T(kFrequencyKeys[0]), T(kFrequencyKeys[1]), T(kFrequencyKeys[2])}, T("LegendFrequencyTypeDesc"));
  AddTextRow(frequency, T("LegendFrequencySize"), whole(legend->FrequencyGraphSize), T("LegendFrequencySizeDesc"));
  AddColourRow(frequency, T("LegendFrequencyColor"), legend->FrequencyGraphColor, T("LegendFrequencyColorDesc"),
               nullptr);

  AddTextStyleGroup(T("ScaleTextGroup"), values, T("ScaleTextColorDesc"));
  AddTextStyleGroup(T("LabelTextGroup"), legend->TitleLabel, T("ScaleLabelColorDesc"));
}

void CSettingPropertyGridCtrl::UpdateLegendScaleProperties() {
  const ContourLegend* legend = PageLegend();
  if (!legend || GetPropertyCount() < 2) return;
  const ContourScale& scale = legend->Scale;
  if (PropertyNode* label = FindProperty(0, kLabel)) {
    label->Value = legend->AutoLabelFlg ? scale.GetScaleDataLabel() : legend->Label;
    label->Enabled = !legend->AutoLabelFlg;
  }
  double dmin = 0.0, dmax = 0.0;
  CurrentDataRange(scale, dmin, dmax);
  const int slot = ScaleDataTypeIndex(scale.ScaleDataType);
  PropertyNode* minimum = FindProperty(1, kMin);
  PropertyNode* maximum = FindProperty(1, kMax);
  if (minimum && maximum) {
    minimum->Label = T("ScaleMinName") + " (" + FormatGridNumber(dmin) + ")";
    maximum->Label = T("ScaleMaxName") + " (" + FormatGridNumber(dmax) + ")";
    minimum->Enabled = maximum->Enabled = !scale.AutoScaleFlg;
    minimum->Value = FormatGridNumber(scale.ScaleMin[slot]);
    maximum->Value = FormatGridNumber(scale.ScaleMax[slot]);
    minimum->Shown = scale.ContourType != 2;
  }
  if (PropertyNode* count = FindProperty(1, kColorCount)) count->Value = mirvex::FormatC("%d", scale.ColorCount);
  const bool tolerance = scale.ContourType == 3;
  PropertyNode* tolerances[2] = {FindProperty(1, kToleranceMin), FindProperty(1, kToleranceMax)};
  const double bands[2] = {scale.ContourToleranceMin, scale.ContourToleranceMax};
  for (int i = 0; i < 2; ++i) {
    if (!tolerances[i]) continue;
    tolerances[i]->Shown = tolerance;
    if (tolerance) tolerances[i]->Value = FormatGridNumber(bands[i]);
  }
}

void CSettingPropertyGridCtrl::ApplyLegendGeneralPage() {
  ContourLegend* found = PageLegend();
  if (!found) return;
  ContourLegend& legend = *found;
  ContourScale& scale = legend.Scale;
  legendTableRequested_ = false;
  auto requestTable = [&] {
    scale.ChangedFlg = true;
    legendTableRequested_ = true;
  };
  legend.DrawFlg = ReadDisplayProperty(0, kDisplay, legend.DrawFlg);
  ValueChangedFlg = false;
  legend.Name = ReadStringProperty(0, kName, legend.Name);
  TreeRebuildFlg = ValueChangedFlg;
  ValueChangedFlg = false;

  const std::string typeText = ReadTextProperty(0, kType, LegendTypeText(scale.ContourType));
  if (IsRowEdited(0, kType)) {
    int type = 0;
    for (int t = 1; t < 5; ++t)
      if (typeText == T(kTypeKeys[t])) type = t;
    if (type != scale.ContourType) requestTable();
    scale.ContourType = type;
  }

  const std::string oldData = LegendDataText(legend);
  const std::string dataText = ReadTextProperty(0, kData, oldData);
  const bool dataChanged = IsRowEdited(0, kData) && dataText != oldData;
  if (dataChanged) {
    const std::vector<std::string> axes = LegendCoordinateTexts(legend);
    const auto axis = std::find(axes.begin(), axes.end(), dataText);
    if (axis != axes.end()) {
      scale.ScaleDataType = static_cast<int32_t>(axis - axes.begin());
    } else {
      const int oldItem = scale.SelectValueIndex;
      scale.SelectDataItem(dataText);
      scale.ScaleDataType = 3;
      // Data items share one range slot: another item starts from its own
      // data range, not from the range the previous colour data showed.
      if (oldItem != scale.SelectValueIndex) {
        const ContourDataItem item = scale.GetSelectedDataItem();
        scale.ScaleMin[3] = item.Minimum;
        scale.ScaleMax[3] = item.Maximum;
      }
    }
  }

  legend.DrawPosition[0] = ReadDoubleProperty(0, kPositionX, -1, legend.DrawPosition[0]);
  legend.DrawPosition[1] = ReadDoubleProperty(0, kPositionY, -1, legend.DrawPosition[1]);
  legend.Width = Raised(ReadDoubleProperty(0, kWidth, -1, legend.Width));
  legend.Height = Raised(ReadDoubleProperty(0, kHeight, -1, legend.Height));
  ReadColorProperty(0, kFrame, legend.FrameColor, legend.FrameColor);
  if (legend.AutoLabelFlg && !IsRowEdited(0, kLabel))
    legend.Label = scale.GetScaleDataLabel();  // what the row shows, and what the bar sets
  else
    legend.Label = ReadStringProperty(0, kLabel, legend.Label);
  legend.AutoLabelFlg = ReadOptionProperty(0, kAutoLabel, legend.AutoLabelFlg, T("Yes"));

  const bool earlier = ValueChangedFlg;
  ValueChangedFlg = false;
  const TextLabelTexture& values = legend.ValueLabels.Template;
  const int slot = ScaleDataTypeIndex(scale.ScaleDataType);
  // The range rows showed the previous colour data's range: they are not
  // taken for the new one.
  if (!dataChanged) {
    scale.ScaleMin[slot] = ReadLegendValueProperty(values, kMin, scale.ScaleMin[slot]);
    scale.ScaleMax[slot] = ReadLegendValueProperty(values, kMax, scale.ScaleMax[slot]);
  }
  scale.ContourToleranceMin = ReadLegendValueProperty(values, kToleranceMin, scale.ContourToleranceMin);
  scale.ContourToleranceMax = ReadLegendValueProperty(values, kToleranceMax, scale.ContourToleranceMax);
  if (ValueChangedFlg && scale.ContourType == 4) requestTable();
  if (earlier) ValueChangedFlg = true;

  const int oldCount = scale.ColorCount;
  const int count = std::clamp(ReadIntProperty(1, kColorCount, oldCount), 2, static_cast<int>(ContourScale::MaxColorCount));
  if (count != oldCount) requestTable();
  scale.ColorCount = count;
  scale.ContourBarValueMax = std::clamp(ReadIntProperty(1, kBarValues, scale.ContourBarValueMax), 1, 50);
  legend.ValueLabels.Template.PrintType = ReadDisplayFormatProperty(1, kFormat, values.PrintType);
  legend.ValueLabels.Template.SetPrintValueFigure(ReadIntProperty(1, kFigures, values.Figures));
  const bool reverse = ReadOptionProperty(1, kInvert, scale.ReverseFlg, T("Yes"));
  if (reverse != scale.ReverseFlg) requestTable();
  scale.ReverseFlg = reverse;
  scale.AutoScaleFlg = ReadOptionProperty(1, kAutoScale, scale.AutoScaleFlg, T("Yes"));
  scale.ScaleOverCutFlg = ReadOptionProperty(1, kWithinRange, scale.ScaleOverCutFlg, T("Yes"));

  const std::string frequency = ReadTextProperty(2, 0, FrequencyTypeText(legend.FrequencyGraphType));
  if (IsRowEdited(2, 0)) {
    legend.FrequencyGraphType = 0;
    for (int t = 1; t < 3; ++t)
      if (frequency == T(kFrequencyKeys[t])) legend.FrequencyGraphType = t;
  }
  legend.FrequencyGraphSize = Raised(ReadDoubleProperty(2, 1, -1, legend.FrequencyGraphSize));
  ReadColorProperty(2, 2, legend.FrequencyGraphColor, legend.FrequencyGraphColor);

  TextLabelTexture* labels[2] = {&legend.ValueLabels.Template, &legend.TitleLabel};
  for (int g = 0; g < 2; ++g) {
    std::string face;
    int size = 0;
    ReadTextStyle(3 + g, *labels[g], face, size, labels[g]->Color);
    labels[g]->SetFontName(face);
    labels[g]->SetFontSize(size);  // 0 or below gives 12
  }
  if (ValueChangedFlg) core_->AddChangedSetting(30);
}

void CSettingPropertyGridCtrl::RunLegendStep() {
  const bool requested = legendTableRequested_;
  legendTableRequested_ = false;
  ContourLegend* legend = PageLegend();
  if (!requested || !legend || !legend->Scale.ChangedFlg) return;
  legend->Scale.UpdateScale();
  host_->RebuildLegendDetailTab();
  if (PageKind == 30) host_->RebuildLegendReferenceTab();
}
