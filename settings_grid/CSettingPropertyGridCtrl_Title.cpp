// Page 50: the graph title ([TitleDraw]).
#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"

void CSettingPropertyGridCtrl::BuildTitlePage() {
  CTitleDraw& title = core_->Title;
  static const double kBlack[3] = {0.0, 0.0, 0.0};
  PropertyNode* settings = AddGroupProperty(T("TitleGroup"));
  AddDisplayProperty(settings, T("TitlePrefix"), title.DrawFlg);
  AddTextRow(settings, T("Title"), title.Title, T("TitleDesc"));
  PropertyNode* text = AddGroupProperty(T("TitleTextGroup"));
  AddFontProperty(text, title.Label.FontName);
  AddTextSizeProperty(text, title.Label.FontSize);
  AddColourRow(text, T("TextColor"), title.Label.TextColor, T("TextColorDesc"), kBlack);
}

void CSettingPropertyGridCtrl::ApplyTitlePage() {
  CTitleDraw& title = core_->Title;
  ValueChangedFlg = false;
  title.DrawFlg = ReadDisplayProperty(0, 0, title.DrawFlg);
  title.SetTitle(ReadStringProperty(0, 1, title.Title));
  title.Label.SetFontName(ReadStringProperty(1, 0, title.Label.FontName));
  const int size = ReadIntProperty(1, 1, title.Label.FontSize);
  title.Label.FontSize = size <= 0 ? 12 : size;
  ReadColorProperty(1, 2, title.Label.TextColor, title.Label.TextColor);
  if (ValueChangedFlg) core_->AddChangedSetting(50);
}
