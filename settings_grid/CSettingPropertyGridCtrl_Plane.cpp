// Page 24: the XY, XZ and YZ scale planes ([ScalePlaneDrawXY], XZ, YZ), one
// group each: type, scale display, plane-diagram scales, fill colour, and
// the picture with its optional corners. Rows that the stored type does not
// use are hidden.
#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"

namespace {

// Rows of a plane group, and the rows of its picture group (row 4).
enum PlaneRow { kType = 0, kScale, kPlane2D, kColourGroup, kImageGroup };
enum ImageRow { kImageFile = 0, kImagePosition, kBottomLeft, kTopRight };

}  // namespace

void CSettingPropertyGridCtrl::BuildScalePlanePage() {
  static const char* const kLabels[3] = {"PlaneXY", "PlaneXZ", "PlaneYZ"};
  for (int p = 0; p < 3; ++p) AddScalePlaneGroup(T(kLabels[p]), core_->ScalePlanes[p]);
}

void CSettingPropertyGridCtrl::AddScalePlaneGroup(const std::string& label, const CScalePlaneDraw& plane) {
  static const double kWhite[3] = {1.0, 1.0, 1.0};
  const std::vector<std::string> types{T("PlaneStandard"), T("PlaneFixedColor"), T("PlaneImage")};
  PropertyNode* group = AddGroupProperty(label);
  const int type = plane.PlaneType;
  AddComboRow(group, T("PlaneType"), type >= 0 && type <= 2 ? types[static_cast<size_t>(type)] : std::string(),
              types, T("PlaneTypeDesc"));
  AddDisplayProperty(group, T("PlaneScalePrefix"), plane.PlaneScaleDrawFlg);
  // A stored code other than 0 and 1 shows as "Standard", which it draws as.
  AddComboRow(group, T("Plane2DScale"), plane.Plane2DScaleType == 1 ? T("Plane2DScaleFront") : T("PlaneStandard"),
              {T("PlaneStandard"), T("Plane2DScaleFront")}, T("Plane2DScaleDesc"));
  PropertyNode* colour = group->AddChild(
      std::make_unique<PropertyNode>(PropertyKind::Group, T("PlaneFixedColor"), std::string(), std::string()));
  AddColourRow(colour, T("PlaneFixedColor"), plane.PlaneColor, T("PlaneColorDesc"), kWhite);
  PropertyNode* image = group->AddChild(
      std::make_unique<PropertyNode>(PropertyKind::Group, T("PlaneImage"), std::string(), std::string()));
  PropertyNode* file = image->AddChild(std::make_unique<PropertyNode>(PropertyKind::File, T("ImageFile"),
                                                                      plane.ImageFileName, T("PlaneImageFileDesc")));
  file->FileFilter = T("ImageFileFilter");
  AddComboRow(image, T("PlaneImagePosition"), plane.ImageSpecifyPositionFlg ? T("PlaneSpecify") : T("PlaneDoNotSpecify"),
              {T("PlaneSpecify"), T("PlaneDoNotSpecify")}, T("PlaneImagePositionDesc"));
  const double* corners[2] = {plane.ImagePosition0, plane.ImagePosition1};
  const char* const kCornerLabels[2] = {"PlaneBottomLeft", "PlaneTopRight"};
  for (int c = 0; c < 2; ++c) {
    PropertyNode* corner = image->AddChild(
        std::make_unique<PropertyNode>(PropertyKind::Group, T(kCornerLabels[c]), std::string(), std::string()));
    AddTextRow(corner, T("PlaneHorizontal"), FormatGridNumber(corners[c][0]), T("PlaneHorizontalDesc"));
    AddTextRow(corner, T("PlaneVertical"), FormatGridNumber(corners[c][1]), T("PlaneVerticalDesc"));
  }
}

void CSettingPropertyGridCtrl::ApplyScalePlaneGroup(int group, CScalePlaneDraw& plane) {
  ValueChangedFlg = false;
  const std::string types[3] = {T("PlaneStandard"), T("PlaneFixedColor"), T("PlaneImage")};
  const std::string& front = T("Plane2DScaleFront");
  const int oldType = plane.PlaneType;
  const std::string type =
      ReadTextProperty(group, kType, oldType >= 0 && oldType <= 2 ? types[oldType] : std::string());
  if (IsRowEdited(group, kType)) plane.PlaneType = type == types[1] ? 1 : type == types[2] ? 2 : 0;
  plane.PlaneScaleDrawFlg = ReadOptionProperty(group, kScale, plane.PlaneScaleDrawFlg, T("DisplayOn"));
  const std::string diagram =
      ReadTextProperty(group, kPlane2D, plane.Plane2DScaleType == 1 ? front : T("PlaneStandard"));
  if (IsRowEdited(group, kPlane2D)) plane.Plane2DScaleType = diagram == front ? 1 : 0;
  ReadColorProperty(group, kColourGroup, plane.PlaneColor, plane.PlaneColor, 0);
  if (ValueChangedFlg) core_->AddChangedSetting(22);
  ValueChangedFlg = false;

  const std::string name = ReadStringProperty(group, kImageGroup, plane.ImageFileName, kImageFile);
  if (ValueChangedFlg) {
    plane.ImageFileName = name;
    plane.ImagePixels.SetFileName(name);
    if (!name.empty() && plane.ImagePixels.LoadImagePixels()) {
      core_->AddChangedSetting(23 + group);
    } else {
      // No picture any more: the old texture goes and the plane is built
      // again without it. An emptied name is no error.
      plane.ReleaseImage();
      host_->DropPlaneTexture(group);
      core_->AddChangedSetting(22);
      if (!name.empty()) host_->ShowWarning(T("ImageOpenError"));
    }
  }
  ValueChangedFlg = false;
  plane.ImageSpecifyPositionFlg =
      ReadOptionProperty(group, kImageGroup, plane.ImageSpecifyPositionFlg, T("PlaneSpecify"), kImagePosition);
  double* corners[2] = {plane.ImagePosition0, plane.ImagePosition1};
  for (int c = 0; c < 2; ++c) {
    const double h = ReadPlaneValueProperty(group, kBottomLeft + c, 0, corners[c][0]);
    const double v = ReadPlaneValueProperty(group, kBottomLeft + c, 1, corners[c][1]);
    corners[c][0] = h;
    corners[c][1] = v;
  }
  if (ValueChangedFlg) core_->AddChangedSetting(22);
}

void CSettingPropertyGridCtrl::UpdatePlaneStates() {
  for (int p = 0; p < 3; ++p) UpdatePlaneGroupStates(p, core_->ScalePlanes[p]);
}

void CSettingPropertyGridCtrl::UpdatePlaneGroupStates(int group, const CScalePlaneDraw& plane) {
  auto show = [&](bool on, int sub, int subsub = -1) {
    if (PropertyNode* node = FindProperty(group, sub, subsub)) node->Shown = on;
  };
  const int type = plane.PlaneType;
  const bool image = type == 2 || type < 0 || type > 2;
  const bool corners = type == 2 && plane.ImageSpecifyPositionFlg;
  show(true, kScale);
  show(true, kPlane2D);
  show(type == 1, kColourGroup);
  show(image, kImageGroup);
  show(corners, kImageGroup, kBottomLeft);
  show(corners, kImageGroup, kTopRight);
}
