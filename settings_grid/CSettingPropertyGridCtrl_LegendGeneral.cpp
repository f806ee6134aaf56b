// Page 30: one contour legend (EditIndex) and its scale ([ContourDraw],
// [ContourData] Name) in five groups: legend, scale, frequency graph, value
// text and title text. Changes that ask for a new colour table (type,
// colour count, inversion, the range in Numerical Input mode) set the
// scale's ColorTableChangedFlg (ChangedFlg); the legend step after the
// apply then updates the scale and rebuilds the two colour tabs. Those rows,
// the colour data, the label (shown from the data while it is automatic),
// the frequency type (any other code shows as a bar) and the range and
// tolerance rows (in the value label's own number format) are built and
// read by hand; the others through the legend's key rows.
#include <algorithm>

#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"
#include "platform/NumberText.h"

namespace {

// Row positions within group 0. They must match the order in which BuildLegendGeneralPage adds its
// rows, because reading and updating find a row by position alone: kPositionX is 4, the five place
// rows end at kFrame 8, so the label is 9. A row added in the page needs its entry here at the
// same place.
enum LegendRow { kDisplay = 0, kName, kLegendType, kData, kPositionX, kPositionY, kWidth, kHeight, kFrame, kLegendLabel,
                 kAutoLabel };
// Row positions within group 1, under the same rule: kBarValues 5 starts three key rows, so
// kInvert is 8 and the two range flags begin at 9.
enum ScaleRow { kScaleMin = 0, kScaleMax, kToleranceMin, kToleranceMax, kColorCount, kBarValues, kScaleFormat,
                kScaleFigures, kInvert, kAutoScale, kWithinRange };

// Indexed by the stored ContourType, so the order is fixed: 3 is the type that shows the tolerance
// rows, 4 the one whose range edits ask for a new table.
const char* const kTypeKeys[5] = {"LegendStandard", "LegendLogarithm", "LegendAbsolute", "LegendTolerance",
                                  "LegendNumerical"};
// Indexed by FrequencyGraphType; the apply stores the index of the matching text.
const char* const kFrequencyKeys[3] = {"LegendFrequencyNone", "LegendFrequencyLine", "LegendFrequencyBar"};

using Show = CSettingPropertyGridCtrl::KeyShow;
using Rows = std::vector<CSettingPropertyGridCtrl::KeyRow>;

const char kLegendSection[] = "[ContourDraw]";
const Rows kLegendDisplayRows = {
    {"LegendPrefix", "", Show::Display, "DrawFlg"},
};
// Apart from the display row because it belongs to another section, and because the apply has to
// see a change of this row alone to set TreeRebuildFlg.
const Rows kLegendNameRows = {
    {"Name", "NameDesc", Show::Text, "Name"},
};
// From kPositionX to kFrame.
const Rows kPlaceRows = {
    {"LegendPositionX", "LegendPositionXDesc", Show::Whole, "DrawPosition", 0},
    {"LegendPositionY", "LegendPositionYDesc", Show::Whole, "DrawPosition", 1},
    {"LegendWidth", "LegendWidthDesc", Show::Whole, "Width"},
    {"LegendHeight", "LegendHeightDesc", Show::Whole, "Height"},
    {"LegendFrameColor", "LegendFrameColorDesc", Show::FreeColour, "FrameColor"},
};
// A table of its own, since the label row built by hand stands between the frame colour and this
// row.
const Rows kAutoLabelRows = {
    {"LegendAutoLabel", "LegendAutoLabelDesc", Show::YesNo, "AutoLabelFlg"},
};
// The scale group's rows from kBarValues to kScaleFigures, and from kAutoScale.
const Rows kValueRows = {
    {"LegendBarValueMax", "LegendBarValueMaxDesc", Show::Int, "ContourBarValueMax"},
    {"ScaleFormatPrefix", "", Show::Format, "ValueFontPrintValueType"},
    {"ScaleDecimals", "LegendDecimalsDesc", Show::Int, "ValueFontPrintValueFiguret"},
};
// Split from kValueRows by the inversion row, which is read by hand so that a change of it can ask
// for a new colour table.
const Rows kRangeFlagRows = {
    {"ScaleAuto", "LegendAutoScaleDesc", Show::YesNo, "AutoScaleFlg"},
    {"LegendWithinRange", "LegendWithinRangeDesc", Show::YesNo, "ScaleOverCutFlg"},
};
// The frequency graph's rows after its type.
const Rows kFrequencyRows = {
    {"LegendFrequencySize", "LegendFrequencySizeDesc", Show::Whole, "FrequencyGraphSize"},
    {"LegendFrequencyColor", "LegendFrequencyColorDesc", Show::FreeColour, "FrequencyGraphColor"},
};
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

}  // namespace

ContourLegend* CSettingPropertyGridCtrl::PageLegend() const {
  return core_ ? core_->Legends.GetLegend(EditIndex) : nullptr;
}

// A code outside 1 to 4 shows as the first type. A stored 7 therefore reads "LegendStandard", yet
// stays 7 until the row is edited, as the apply writes the type only then.
std::string CSettingPropertyGridCtrl::LegendTypeText(int type) const {
  return T(kTypeKeys[type >= 1 && type <= 4 ? type : 0]);
}

// 0 is none, 1 is line and every other code is a bar, so a stored 5 shows as a bar and is kept
// while the row is left alone.
std::string CSettingPropertyGridCtrl::FrequencyTypeText(int type) const {
  return T(kFrequencyKeys[type == 1 ? 1 : type == 0 ? 0 : 2]);
}

// The position in the result is the ScaleDataType code: X 0, Y 1, Z 2. An axis whose name a data
// item also bears gets brackets, so the two stay distinct in the combo box: with an item "X" the
// list holds "[X]" for the axis and "X" for the item, and the apply can tell them apart by text.
std::vector<std::string> CSettingPropertyGridCtrl::LegendCoordinateTexts(const ContourLegend& legend) const {
  std::vector<std::string> texts;
  for (const char* axis : {"X", "Y", "Z"})
    texts.push_back(legend.Scale.HasDataItem(axis) ? std::string("[") + axis + "]" : std::string(axis));
  return texts;
}

// Gives the text of the current choice for the row, and the old text against which the apply
// decides whether the colour data changed. Both uses need the same spelling as the list entries. A
// code outside 0 to 8 gives an empty text.
std::string CSettingPropertyGridCtrl::LegendDataText(const ContourLegend& legend) const {
  const int type = legend.Scale.ScaleDataType;
  if (type >= 0 && type <= 2) return LegendCoordinateTexts(legend)[static_cast<size_t>(type)];
  if (type == 3) return legend.Scale.GetSelectedDataItem().Name;
  // The vector and second-value types, which only a settings file sets: the
  // page names them, and keeps them while the row is left alone.
  if (type >= 4 && type <= 8) return T(("LegendData" + std::to_string(type)).c_str());
  return std::string();
}

// Adds the groups in the order that gives them their numbers: legend 0, scale 1, frequency 2,
// value text 3, title text 4. The apply and UpdateLegendScaleProperties address rows by these
// numbers and the row enums, so neither groups nor rows may be moved on their own.
void CSettingPropertyGridCtrl::BuildLegendGeneralPage() {
  const ContourLegend* legend = PageLegend();
  if (!legend) return;
  const ContourScale& scale = legend->Scale;
  const std::vector<std::string> yesNo{T("Yes"), T("No")};
  auto yes = [&](bool flag) { return flag ? T("Yes") : T("No"); };

  PropertyNode* settings = AddGroupProperty(T("LegendGroup"));
  AddKeyRows(settings, kLegendSection, kLegendDisplayRows, *legend);
  AddKeyRows(settings, "[ContourData]", kLegendNameRows, *legend);
  std::vector<std::string> types;
  // The logarithmic type is offered only where the scale can use it. The list may thus be shorter
  // than kTypeKeys, which is why the apply finds the type by its text and not by its place in the
  // list.
  for (int t = 0; t < 5; ++t)
    if (t != 1 || scale.CanUseLogScale()) types.push_back(T(kTypeKeys[t]));
  AddComboRow(settings, T("LegendType"), LegendTypeText(scale.ContourType), std::move(types), T("LegendTypeDesc"));
  std::vector<std::string> data = LegendCoordinateTexts(*legend);
  if (scale.HasDataItemsFlg)
    for (const ContourDataItem& item : scale.DataItems) data.push_back(item.Name);
  AddComboRow(settings, T("LegendData"), LegendDataText(*legend), std::move(data), T("LegendDataDesc"));
  AddKeyRows(settings, kLegendSection, kPlaceRows, *legend);
  AddTextRow(settings, T("LegendLabel"), legend->Label, T("LegendLabelDesc"));
  AddKeyRows(settings, kLegendSection, kAutoLabelRows, *legend);

  const TextLabelTexture& values = legend->ValueLabels.Template;
  const int slot = ScaleDataTypeIndex(scale.ScaleDataType);
  PropertyNode* range = AddGroupProperty(T("LegendScaleGroup"));
  AddTextRow(range, T("ScaleMinName"), FormatLabelNumber(values, scale.ScaleMin[slot]), T("ScaleMinDesc"));
  AddTextRow(range, T("ScaleMaxName"), FormatLabelNumber(values, scale.ScaleMax[slot]), T("ScaleMaxDesc"));
  AddTextRow(range, T("LegendToleranceMin"), FormatLabelNumber(values, scale.ContourToleranceMin),
             T("LegendToleranceMinDesc"));
  AddTextRow(range, T("LegendToleranceMax"), FormatLabelNumber(values, scale.ContourToleranceMax),
             T("LegendToleranceMaxDesc"));
  PropertyNode* count =
      AddTextRow(range, T("LegendColorCount"), mirvex::FormatC("%d", scale.ColorCount), T("LegendColorCountDesc"));
  count->Number = PropertyNumber::Integer;  // the apply clamps it to 2 .. 512
  AddKeyRows(range, kLegendSection, kValueRows, *legend);
  AddComboRow(range, T("LegendInvert"), yes(scale.ReverseFlg), yesNo, T("LegendInvertDesc"));
  AddKeyRows(range, kLegendSection, kRangeFlagRows, *legend);

  PropertyNode* frequency = AddGroupProperty(T("LegendFrequencyGroup"));
  AddComboRow(frequency, T("LegendType"), FrequencyTypeText(legend->FrequencyGraphType),
              {T(kFrequencyKeys[0]), T(kFrequencyKeys[1]), T(kFrequencyKeys[2])}, T("LegendFrequencyTypeDesc"));
  AddKeyRows(frequency, kLegendSection, kFrequencyRows, *legend);

  AddKeyRows(AddGroupProperty(T("ScaleTextGroup")), kLegendSection, ValueTextRows, *legend);
  AddKeyRows(AddGroupProperty(T("LabelTextGroup")), kLegendSection, LabelTextRows, *legend);
}

// Brings the rows of groups 0 and 1 in line with the stored scale: values, captions, and which
// rows are shown or enabled. It changes the rows only, never the legend. The count test makes sure
// both groups exist before they are addressed.
void CSettingPropertyGridCtrl::UpdateLegendScaleProperties() {
  const ContourLegend* legend = PageLegend();
  if (!legend || GetPropertyCount() < 2) return;
  const ContourScale& scale = legend->Scale;
  if (PropertyNode* label = FindProperty(0, kLegendLabel)) {
    label->Value = legend->AutoLabelFlg ? scale.GetScaleDataLabel() : legend->Label;
    label->Enabled = !legend->AutoLabelFlg;
  }
  double dmin = 0.0, dmax = 0.0;
  CurrentDataRange(scale, dmin, dmax);
  const int slot = ScaleDataTypeIndex(scale.ScaleDataType);
  PropertyNode* minimum = FindProperty(1, kScaleMin);
  PropertyNode* maximum = FindProperty(1, kScaleMax);
  if (minimum && maximum) {
    // The caption carries the range of the data while the value below it carries the range of the
    // scale; the two can differ once the scale is set by hand.
    minimum->Label = T("ScaleMinName") + " (" + FormatGridNumber(dmin) + ")";
    maximum->Label = T("ScaleMaxName") + " (" + FormatGridNumber(dmax) + ")";
    // With automatic scaling the limits are for reading only.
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
    // The hidden rows keep their text; they are filled again when the tolerance type is in use.
    if (tolerance) tolerances[i]->Value = FormatGridNumber(bands[i]);
  }
}

// Reads the rows from top to bottom into the legend. The order matters: the colour data is settled
// before the automatic label and the range slot that depend on it, and the type before the test
// whether a range edit needs a new table. Each old value is compared before it is overwritten.
// ValueChangedFlg gathers the edits and is cleared or set aside where one row's change must be
// seen alone.
void CSettingPropertyGridCtrl::ApplyLegendGeneralPage() {
  ContourLegend* found = PageLegend();
  if (!found) return;
  ContourLegend& legend = *found;
  ContourScale& scale = legend.Scale;
  legendTableRequested_ = false;
  // Sets both flags, since RunLegendStep does nothing unless the page's request and the scale's
  // own flag are both up.
  auto requestTable = [&] {
    scale.ChangedFlg = true;
    legendTableRequested_ = true;
  };
  ApplyKeyRows(0, -1, kLegendSection, kLegendDisplayRows, legend, kDisplay);
  ValueChangedFlg = false;
  ApplyKeyRows(0, -1, "[ContourData]", kLegendNameRows, legend, kName);
  TreeRebuildFlg = ValueChangedFlg;
  ValueChangedFlg = false;

  const std::string typeText = ReadTextProperty(0, kLegendType, LegendTypeText(scale.ContourType));
  if (IsRowEdited(0, kLegendType)) {
    // A text that matches none of the types 1 to 4 leaves 0, the standard type.
    int type = 0;
    for (int t = 1; t < 5; ++t)
      if (typeText == T(kTypeKeys[t])) type = t;
    if (type != scale.ContourType) requestTable();
    scale.ContourType = type;
  }

  const std::string oldData = LegendDataText(legend);
  const std::string dataText = ReadTextProperty(0, kData, oldData);
  // Choosing the same entry again counts as no change, so the range rows are still read below.
  const bool dataChanged = IsRowEdited(0, kData) && dataText != oldData;
  if (dataChanged) {
    const std::vector<std::string> axes = LegendCoordinateTexts(legend);
    // Axes are looked up first and the place found is the code: "Z" is third and gives 2. Any
    // other text is taken as the name of a data item.
    const auto axis = std::find(axes.begin(), axes.end(), dataText);
    if (axis != axes.end()) {
      scale.ScaleDataType = static_cast<int32_t>(axis - axes.begin());
    } else {
      // Taken before SelectDataItem, which may move the index. If the index is 2 before and after,
      // as when going from an axis back to the same item, the range in slot 3 is kept.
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

  ApplyKeyRows(0, -1, kLegendSection, kPlaceRows, legend, kPositionX);
  // AutoLabelFlg still has its value from before this apply, because its row is read below.
  // Switching it off thus stores the data's label as the starting text for later edits. The label
  // already follows colour data chosen above.
  if (legend.AutoLabelFlg && !IsRowEdited(0, kLegendLabel))
    legend.Label = scale.GetScaleDataLabel();  // what the row shows, and what the bar sets
  else
    legend.Label = ReadStringProperty(0, kLegendLabel, legend.Label);
  ApplyKeyRows(0, -1, kLegendSection, kAutoLabelRows, legend, kAutoLabel);

  // Set aside so that the flag tells of range and tolerance edits alone; it is put back after the
  // test. Without this, an edited width would ask for a new table in Numerical Input mode.
  const bool earlier = ValueChangedFlg;
  ValueChangedFlg = false;
  const TextLabelTexture& values = legend.ValueLabels.Template;
  // Worked out after the colour data is stored, so it is the slot of the new data.
  const int slot = ScaleDataTypeIndex(scale.ScaleDataType);
  // The range rows showed the previous colour data's range: they are not
  // taken for the new one.
  if (!dataChanged) {
    scale.ScaleMin[slot] = ReadLegendValueProperty(values, kScaleMin, scale.ScaleMin[slot]);
    scale.ScaleMax[slot] = ReadLegendValueProperty(values, kScaleMax, scale.ScaleMax[slot]);
  }
  scale.ContourToleranceMin = ReadLegendValueProperty(values, kToleranceMin, scale.ContourToleranceMin);
  scale.ContourToleranceMax = ReadLegendValueProperty(values, kToleranceMax, scale.ContourToleranceMax);
  if (ValueChangedFlg && scale.ContourType == 4) requestTable();
  if (earlier) ValueChangedFlg = true;

  const int oldCount = scale.ColorCount;
  // An entry of 1 becomes 2 and one of 600 becomes 512. The clamped count is compared with the
  // stored one, so typing 600 over 512 asks for no new table.
  const int count = std::clamp(ReadIntProperty(1, kColorCount, oldCount), 2, static_cast<int>(ContourScale::MaxColorCount));
  if (count != oldCount) requestTable();
  scale.ColorCount = count;
  ApplyKeyRows(1, -1, kLegendSection, kValueRows, legend, kBarValues);
  const bool reverse = ReadOptionProperty(1, kInvert, scale.ReverseFlg, T("Yes"));
  if (reverse != scale.ReverseFlg) requestTable();
  scale.ReverseFlg = reverse;
  ApplyKeyRows(1, -1, kLegendSection, kRangeFlagRows, legend, kAutoScale);

  const std::string frequency = ReadTextProperty(2, 0, FrequencyTypeText(legend.FrequencyGraphType));
  // As with the type, an unknown stored code is replaced only when the row was edited.
  if (IsRowEdited(2, 0)) {
    legend.FrequencyGraphType = 0;
    for (int t = 1; t < 3; ++t)
      if (frequency == T(kFrequencyKeys[t])) legend.FrequencyGraphType = t;
  }
  ApplyKeyRows(2, -1, kLegendSection, kFrequencyRows, legend, 1);
  ApplyKeyRows(3, -1, kLegendSection, ValueTextRows, legend);
  ApplyKeyRows(4, -1, kLegendSection, LabelTextRows, legend);
  if (ValueChangedFlg) core_->AddChangedSetting(kChangeLegend);
}

// Runs after the apply and acts once on its request. The request is cleared before the tests, so
// an early return leaves nothing behind for a later step. The scale is updated first because the
// detail tab lists the colours and values that the update makes.
void CSettingPropertyGridCtrl::RunLegendStep() {
  const bool requested = legendTableRequested_;
  legendTableRequested_ = false;
  ContourLegend* legend = PageLegend();
  if (!requested || !legend || !legend->Scale.ChangedFlg) return;
  legend->Scale.UpdateScale();
  host_->RebuildLegendDetailTab();
  // Only the general page has the reference tab rebuilt: a type change there can switch it between
  // the 20 base colours and the 5 tolerance colours.
  if (PageKind == 30) host_->RebuildLegendReferenceTab();
}
