// Page 50: the graph title ([TitleDraw]).
#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"

namespace {

using Row = CSettingPropertyGridCtrl::KeyRow;
using Show = CSettingPropertyGridCtrl::KeyShow;

const char kSection[] = "[TitleDraw]";
const std::vector<Row> kSettingsRows = {
    {"TitlePrefix", "", Show::Display, "DrawFlg"},
    {"Title", "TitleDesc", Show::Text, "Title"},
};
const std::vector<Row> kTextRows = {
    {"Font", "FontDesc", Show::Font, "FontName"},
    {"TextSize", "TextSizeDesc", Show::TextSize, "FontSize"},
    {"TextColor", "TextColorDesc", Show::TextColour, "TitleColor"},
};

}  // namespace

void CSettingPropertyGridCtrl::BuildTitlePage() {
  AddKeyRows(AddGroupProperty(T("TitleGroup")), kSection, kSettingsRows, core_->Title);
  AddKeyRows(AddGroupProperty(T("TitleTextGroup")), kSection, kTextRows, core_->Title);
}

void CSettingPropertyGridCtrl::ApplyTitlePage() {
  ValueChangedFlg = false;
  ApplyKeyRows(0, -1, kSection, kSettingsRows, core_->Title);
  ApplyKeyRows(1, -1, kSection, kTextRows, core_->Title);
  if (ValueChangedFlg) core_->AddChangedSetting(kChangeTitle);
}
