// Page 60: the background picture ([BackImageDraw]) and colour ([Window]
// BackColor).
#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"

void CSettingPropertyGridCtrl::BuildBackgroundPage() {
  static const double kWhite[3] = {1.0, 1.0, 1.0};
  PropertyNode* image = AddGroupProperty(T("BackImageGroup"));
  AddDisplayProperty(image, T("BackImagePrefix"), core_->BackImage.DrawFlg);
  PropertyNode* file = image->AddChild(std::make_unique<PropertyNode>(PropertyKind::File, T("ImageFile"),
                                                                      core_->BackImage.FileName, T("ImageFileDesc")));
  file->FileFilter = T("ImageFileFilter");
  PropertyNode* colour = AddGroupProperty(T("BackColorGroup"));
  AddColourRow(colour, T("BackColor"), core_->BackColor, T("BackColorDesc"), kWhite);
}

void CSettingPropertyGridCtrl::ApplyBackgroundPage() {
  CBackImageDraw& image = core_->BackImage;
  image.DrawFlg = ReadDisplayProperty(0, 0, image.DrawFlg);
  ValueChangedFlg = false;
  const std::string name = ReadStringProperty(0, 1, image.FileName);
  if (ValueChangedFlg) {
    image.FileName = name;
    image.Pixels.SetFileName(name);
    if (name.empty()) {
      // An emptied name means no picture: the old one goes, without a box.
      image.Pixels.Release();
      host_->DropBackgroundTexture();
    } else if (image.Pixels.LoadImagePixels()) {
      core_->AddChangedSetting(60);
    } else {
      // The old picture goes too, so the view does not keep showing it.
      host_->DropBackgroundTexture();
      host_->ShowWarning(T("ImageOpenError"));
    }
  }
  ReadColorProperty(1, 0, core_->BackColor, core_->BackColor);
}
