// Page 20: what the graph keeps once for the three scale axes ([ScaleDraw]):
// the display flag, the shared interval, and face, size and colour of the
// values, labels and units. The X axis's text labels are shown; what is read
// back goes to the labels of that kind on all three axes.
#include <algorithm>

#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"

namespace {

// The face, size and colour read from group `group` onto the three labels.
void StoreTextStyle(CSettingPropertyGridCtrl& grid, int group, TextLabelTexture* const labels[3]) {
  std::string face;
  int size = 0;
  double colour[3];
  grid.ReadTextStyle(group, *labels[0], face, size, colour);
  for (int a = 0; a < 3; ++a) {
    labels[a]->SetFontName(face);
    labels[a]->SetFontSize(size);  // 0 or below gives 12
    std::copy(colour, colour + 3, labels[a]->Color);
  }
}

}  // namespace

void CSettingPropertyGridCtrl::BuildScaleGeneralPage() {
  const CGraphDrawCore& core = *core_;
  PropertyNode* settings = AddGroupProperty(T("ScaleGroup"));
  AddDisplayProperty(settings, T("ScalePrefix"), core.ScaleAxes.DrawFlg);
  AddComboRow(settings, T("ScaleInterval"), core.SameDataScaleFlg ? T("ScaleSame") : T("ScaleDifferent"),
              {T("ScaleSame"), T("ScaleDifferent")}, T("ScaleIntervalDesc"));
  const struct {
    const char* Group;
    const char* ColourDesc;
    const TextLabelTexture& Label;
  } kinds[3] = {{"ScaleTextGroup", "ScaleTextColorDesc", core.AxisScales[0].ValueLabel},
                {"LabelTextGroup", "ScaleLabelColorDesc", core.ScaleAxes.NameLabels[0]},
                {"ScaleUnitGroup", "ScaleUnitColorDesc", core.ScaleAxes.UnitLabels[0]}};
  for (const auto& kind : kinds) AddTextStyleGroup(T(kind.Group), kind.Label, T(kind.ColourDesc));
}

void CSettingPropertyGridCtrl::ApplyScaleGeneralPage() {
  CGraphDrawCore& core = *core_;
  ValueChangedFlg = false;
  core.ScaleAxes.DrawFlg = ReadDisplayProperty(0, 0, core.ScaleAxes.DrawFlg);
  // A changed display counts as a changed value: the axes are rebuilt.
  ValueChangedFlg = DisplayChangedFlg;
  core.SameDataScaleFlg = ReadOptionProperty(0, 1, core.SameDataScaleFlg, T("ScaleSame"));
  TextLabelTexture* values[3] = {&core.AxisScales[0].ValueLabel, &core.AxisScales[1].ValueLabel,
                                 &core.AxisScales[2].ValueLabel};
  TextLabelTexture* names[3] = {&core.ScaleAxes.NameLabels[0], &core.ScaleAxes.NameLabels[1],
                                &core.ScaleAxes.NameLabels[2]};
  TextLabelTexture* units[3] = {&core.ScaleAxes.UnitLabels[0], &core.ScaleAxes.UnitLabels[1],
                                &core.ScaleAxes.UnitLabels[2]};
  StoreTextStyle(*this, 1, values);
  StoreTextStyle(*this, 2, names);
  StoreTextStyle(*this, 3, units);
  if (ValueChangedFlg) core.AddChangedSetting(20);
}
