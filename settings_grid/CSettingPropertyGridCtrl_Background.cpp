// Page 60: the background picture ([BackImageDraw]) and colour ([Window]
// BackColor).
#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"
#include "core/SettingFiles.h"

namespace {

using Show = CSettingPropertyGridCtrl::KeyShow;
using Rows = std::vector<CSettingPropertyGridCtrl::KeyRow>;

const char kImageSection[] = "[BackImageDraw]";
const Rows kImageRows = {
    {"BackImagePrefix", "", Show::Display, "DrawFlg"},
};
const char kWindowSection[] = "[Window]";
const Rows kColourRows = {
    {"BackColor", "BackColorDesc", Show::Colour, "BackColor"},
};

}  // namespace

void CSettingPropertyGridCtrl::BuildBackgroundPage() {
  PropertyNode* image = AddGroupProperty(T("BackImageGroup"));
  AddKeyRows(image, kImageSection, kImageRows, core_->BackImage);
  // The file row by hand: its apply loads the picture (see below).
  PropertyNode* file = image->AddChild(std::make_unique<PropertyNode>(PropertyKind::File, T("ImageFile"),
                                                                      core_->BackImage.FileName, T("ImageFileDesc")));
  file->FileFilter = T("ImageFileFilter");
  AddKeyRows(AddGroupProperty(T("BackColorGroup")), kWindowSection, kColourRows, GetDrawSettingSources(*core_));
}

void CSettingPropertyGridCtrl::ApplyBackgroundPage() {
  CBackImageDraw& image = core_->BackImage;
  ApplyKeyRows(0, -1, kImageSection, kImageRows, image);
  ValueChangedFlg = false;
  // Only a changed name acts: it loads the new picture, or drops the old one.
  const std::string name = ReadStringProperty(0, 1, image.FileName);
  if (ValueChangedFlg) {
    image.FileName = name;
    image.Pixels.SetFileName(name);
    if (!name.empty() && image.Pixels.LoadImagePixels()) {
      core_->AddChangedSetting(kChangeBackground);
    } else {
      // An emptied name opens no picture either. The old picture goes too,
      // so the view does not keep showing it.
      image.Pixels.Release();
      host_->DropBackgroundTexture();
      host_->ShowWarning(T("ImageOpenError"));
    }
  }
  DrawSettingTargets parts = GetDrawSettingTargets(*core_);
  ApplyKeyRows(1, -1, kWindowSection, kColourRows, parts);
}
