// Page 80: the colour of the window-zoom selection frame (INI DrawSelect
// LineColor), a system setting of the document.
#include "CSettingPropertyGridCtrl.h"

void CSettingPropertyGridCtrl::BuildSelectionPage() {
  static const double kBlack[3] = {0.0, 0.0, 0.0};
  static const double kNone[3] = {0.5, 0.5, 1.0};
  const double* colour = host_->SelectionFrameColor();
  PropertyNode* settings = AddGroupProperty(T("SelectionGroup"));
  AddColourRow(settings, T("SelectionFrameColor"), colour ? colour : kNone, T("SelectionFrameColorDesc"), kBlack);
}

// Neither clears ValueChangedFlg nor records a changed setting: the rebuild
// after every apply repaints the view.
void CSettingPropertyGridCtrl::ApplySelectionPage() {
  double* colour = host_->SelectionFrameColor();
  if (colour) ReadColorProperty(0, 0, colour, colour);
}
