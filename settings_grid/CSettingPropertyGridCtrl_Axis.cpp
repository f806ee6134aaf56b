// Page 40: the axis triad ([AxisDraw]); the three labels share the X
// label's face, size and colour.
#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"

void CSettingPropertyGridCtrl::BuildAxisPage() {
  const AxisTriad& axis = core_->Axis;
  PropertyNode* settings = AddGroupProperty(T("AxisGroup"));
  AddDisplayProperty(settings, T("AxisPrefix"), axis.DrawFlg);
  AddComboRow(settings, T("OriginDisplay"), axis.PositionType == 1 ? T("Yes") : T("No"), {T("Yes"), T("No")},
              T("OriginDisplayDesc"));
  AddTextRow(settings, T("LabelX"), axis.Labels[0].Text, T("LabelXDesc"));
  AddTextRow(settings, T("LabelY"), axis.Labels[1].Text, T("LabelYDesc"));
  AddTextRow(settings, T("LabelZ"), axis.Labels[2].Text, T("LabelZDesc"));
  AddColourRow(settings, T("ColorX"), axis.ColorX, T("ColorXDesc"), nullptr);
  AddColourRow(settings, T("ColorY"), axis.ColorY, T("ColorYDesc"), nullptr);
  AddColourRow(settings, T("ColorZ"), axis.ColorZ, T("ColorZDesc"), nullptr);
  PropertyNode* text = AddGroupProperty(T("LabelTextGroup"));
  AddFontProperty(text, axis.Labels[0].FontFace);
  AddTextSizeProperty(text, axis.Labels[0].FontSize);
  AddColourRow(text, T("TextColor"), axis.Labels[0].Color, T("TextColorDesc"), nullptr);
}

void CSettingPropertyGridCtrl::ApplyAxisPage() {
  AxisTriad& axis = core_->Axis;
  ValueChangedFlg = false;
  axis.DrawFlg = ReadDisplayProperty(0, 0, axis.DrawFlg);
  const std::string& yes = T("Yes");
  const std::string origin = ReadTextProperty(0, 1, axis.PositionType == 1 ? yes : T("No"));
  if (IsRowEdited(0, 1)) axis.PositionType = origin == yes ? 1 : 0;
  axis.SetLabelX(ReadStringProperty(0, 2, axis.Labels[0].Text));
  axis.SetLabelY(ReadStringProperty(0, 3, axis.Labels[1].Text));
  axis.SetLabelZ(ReadStringProperty(0, 4, axis.Labels[2].Text));
  ReadColorProperty(0, 5, axis.ColorX, axis.ColorX);
  ReadColorProperty(0, 6, axis.ColorY, axis.ColorY);
  ReadColorProperty(0, 7, axis.ColorZ, axis.ColorZ);
  const std::string face = ReadStringProperty(1, 0, axis.Labels[0].FontFace);
  const int size = ReadIntProperty(1, 1, axis.Labels[0].FontSize);
  double colour[3];
  ReadColorProperty(1, 2, colour, axis.Labels[0].Color);
  for (TextLabelTexture& label : axis.Labels) {
    label.SetFontName(face);
    label.SetFontSize(size);
  }
  axis.SetLabelColor(colour);
  if (ValueChangedFlg) core_->AddChangedSetting(40);
}
