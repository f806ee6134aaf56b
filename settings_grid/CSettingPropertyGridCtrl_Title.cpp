// Page 50: the graph title ([TitleDraw]).
#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"

namespace {

using Row = CSettingPropertyGridCtrl::KeyRow;
using Show = CSettingPropertyGridCtrl::KeyShow;

const char kTitleSection[] = "[TitleDraw]";
const std::vector<Row> kTitleSettingsRows = {
    {"TitlePrefix", "", Show::Display, "DrawFlg"},
    {"Title", "TitleDesc", Show::Text, "Title"},
};
const std::vector<Row> kTitleTextRows = {
    {"Font", "FontDesc", Show::Font, "FontName"},
    {"TextSize", "TextSizeDesc", Show::TextSize, "FontSize"},
    {"TextColor", "TextColorDesc", Show::TextColour, "TitleColor"},
};

}  // namespace

// ApplyTitlePage finds these groups by position, so the title group must stay first (0) and the
// text group second (1). Both methods walk the same row lists, so a row added to a list is built
// and read back together.
void CSettingPropertyGridCtrl::BuildTitlePage() {
  AddKeyRows(AddGroupProperty(T("TitleGroup")), kTitleSection, kTitleSettingsRows, core_->Title);
  AddKeyRows(AddGroupProperty(T("TitleTextGroup")), kTitleSection, kTitleTextRows, core_->Title);
}

void CSettingPropertyGridCtrl::ApplyTitlePage() {
  // Cleared first, so that a change left over from another page is not recorded as a title change.
  ValueChangedFlg = false;
  ApplyKeyRows(0, -1, kTitleSection, kTitleSettingsRows, core_->Title);
  ApplyKeyRows(1, -1, kTitleSection, kTitleTextRows, core_->Title);
  if (ValueChangedFlg) core_->AddChangedSetting(kChangeTitle);
}
