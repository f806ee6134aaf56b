// Pages 31 and 32 of the legend at EditIndex: the reference colours the
// colour table is made from ([ContourColor], [ContourToleranceColor]) and
// the colour of every division with, in Numerical Input mode, the values
// that bound them ([ContourDetailColor], [ContourDetailValue]). Both list
// the top of the scale first. Page 32 holds up to 2 x 512 + 1 rows; every
// row is found by its position.
#include <algorithm>
#include <cmath>

#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"

namespace {

// The text with its "%d" replaced by n (the tables' texts are no formats).
std::string WithNumber(const std::string& text, int n) {
  std::string out = text;
  const size_t at = out.find("%d");
  if (at != std::string::npos) out.replace(at, 2, std::to_string(n));
  return out;
}

void GetEntry(const double* const table[3], int index, double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = table[k][index];
}

void PutEntry(double* const table[3], int index, const double colour[3]) {
  for (int k = 0; k < 3; ++k) table[k][index] = colour[k];
}

// The number of divisions page 32 lists: the stored count within 2..512.
int DetailCount(const ContourScale& scale) { return std::clamp(scale.ColorCount, 2, ContourScale::MaxColorCount); }

}  // namespace

void CSettingPropertyGridCtrl::BuildLegendReferencePage() {
  ContourLegend* legend = PageLegend();
  if (!legend) return;
  ContourScale& scale = legend->Scale;
  const bool tolerance = scale.ContourType == 3;
  const int count = tolerance ? 5 : 20;
  const double* const table[3] = {tolerance ? scale.ToleranceColor[0] : scale.BaseColor[0],
                                  tolerance ? scale.ToleranceColor[1] : scale.BaseColor[1],
                                  tolerance ? scale.ToleranceColor[2] : scale.BaseColor[2]};
  const std::string& desc = T(tolerance ? "LegendReferenceToleranceDesc" : "LegendReferenceDesc");
  PropertyNode* group = AddGroupProperty(T("LegendReferenceGroup"));
  for (int n = 1; n <= count; ++n) {
    double colour[3];
    GetEntry(table, count - n, colour);
    AddColourRow(group, std::to_string(n), colour, WithNumber(desc, n), nullptr);
  }
}

void CSettingPropertyGridCtrl::ApplyLegendReferencePage() {
  ContourLegend* legend = PageLegend();
  if (!legend) return;
  ContourScale& scale = legend->Scale;
  legendTableRequested_ = false;
  ValueChangedFlg = false;
  const bool tolerance = scale.ContourType == 3;
  const int count = tolerance ? 5 : 20;
  double* const table[3] = {tolerance ? scale.ToleranceColor[0] : scale.BaseColor[0],
                            tolerance ? scale.ToleranceColor[1] : scale.BaseColor[1],
                            tolerance ? scale.ToleranceColor[2] : scale.BaseColor[2]};
  for (int n = 1; n <= count; ++n) {
    double old[3], colour[3];
    GetEntry(table, count - n, old);
    ReadColorProperty(0, n - 1, colour, old);
    for (int k = 0; k < 3; ++k)
      if (std::fabs(colour[k] - old[k]) > 0.001) {
        scale.ChangedFlg = true;
        legendTableRequested_ = true;
      }
    PutEntry(table, count - n, colour);
  }
  if (ValueChangedFlg) core_->AddChangedSetting(kChangeLegend);
}

void CSettingPropertyGridCtrl::BuildLegendDetailPage() {
  ContourLegend* legend = PageLegend();
  if (!legend) return;
  const ContourScale& scale = legend->Scale;
  const int count = DetailCount(scale);
  const bool numerical = scale.ContourType == 4;
  const double* const table[3] = {scale.DetailColor[0], scale.DetailColor[1], scale.DetailColor[2]};
  const double* values = scale.GetDetailValues();
  const std::string& colourDesc = T("LegendDetailColorDesc");
  const std::string& valueDesc = T("LegendDetailValueDesc");
  PropertyNode* group = AddGroupProperty(T("LegendDetailGroup"));
  if (numerical)
    AddTextRow(group, std::string(), FormatGridNumber(values[count]), WithNumber(valueDesc, 1))->Number =
        PropertyNumber::Real;
  for (int n = 1; n <= count; ++n) {
    double colour[3];
    GetEntry(table, count - n, colour);
    AddColourRow(group, std::to_string(n), colour, WithNumber(colourDesc, n), nullptr);
    if (numerical)
      AddTextRow(group, std::string(), FormatGridNumber(values[count - n]), WithNumber(valueDesc, n + 1))->Number =
          PropertyNumber::Real;
  }
}

void CSettingPropertyGridCtrl::ApplyLegendDetailPage() {
  ContourLegend* legend = PageLegend();
  if (!legend) return;
  ContourScale& scale = legend->Scale;
  const int count = DetailCount(scale);
  const bool numerical = scale.ContourType == 4;
  double* const table[3] = {scale.DetailColor[0], scale.DetailColor[1], scale.DetailColor[2]};
  bool pageChanged = false;
  // Rows in page order: value N (numerical only), then colour N - n and
  // value N - n for n = 1 .. N.
  const int step = numerical ? 2 : 1;
  const int first = numerical ? 1 : 0;
  for (int n = 1; n <= count; ++n) {
    const int row = first + (n - 1) * step;
    double old[3], colour[3];
    GetEntry(table, count - n, old);
    ValueChangedFlg = false;
    ReadColorProperty(0, row, colour, old);
    if (IsRowEdited(0, row)) {
      // An edited colour survives the next scale updates.
      PutEntry(table, count - n, colour);
      scale.ChangedFlg = false;
    }
    pageChanged = pageChanged || ValueChangedFlg;
  }
  if (numerical) {
    const double* stored = scale.GetDetailValues();
    std::vector<double> values(stored, stored + count + 1);
    ValueChangedFlg = false;
    for (int n = 0; n <= count; ++n) {
      const int index = count - n;
      values[static_cast<size_t>(index)] = ReadDoubleProperty(0, 2 * n, -1, stored[index]);
    }
    // A table that does not rise is dropped as a whole, without a message.
    if (ValueChangedFlg && scale.SetDetailValues(values)) pageChanged = true;
  }
  ValueChangedFlg = pageChanged;
  if (pageChanged) core_->AddChangedSetting(kChangeLegend);
}
