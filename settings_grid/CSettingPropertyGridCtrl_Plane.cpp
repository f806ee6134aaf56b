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

using Options = std::vector<CSettingPropertyGridCtrl::CodeOption>;
using Show = CSettingPropertyGridCtrl::KeyShow;
using Rows = std::vector<CSettingPropertyGridCtrl::KeyRow>;

const Options kTypes = {{"PlaneStandard", 0}, {"PlaneFixedColor", 1}, {"PlaneImage", 2}};
// A stored code other than 0 and 1 shows as "Standard", which it draws as.
const Options kDiagramScales = {{"PlaneStandard", 0}, {"Plane2DScaleFront", 1}};
const Options kSpecify = {{"PlaneSpecify", 1}, {"PlaneDoNotSpecify", 0}};

const char* const kPlaneSections[3] = {"[ScalePlaneDrawXY]", "[ScalePlaneDrawXZ]", "[ScalePlaneDrawYZ]"};
const Rows kPlaneRows = {
    {"PlaneType", "PlaneTypeDesc", Show::Code, "PlaneType", 0, &kTypes},
    {"PlaneScalePrefix", "", Show::DisplayValue, "PlaneScaleDrawFlg"},
    {"Plane2DScale", "Plane2DScaleDesc", Show::Choice, "Plane2DScaleType", 0, &kDiagramScales},
};
const Rows kPlaneColourRows = {
    {"PlaneFixedColor", "PlaneColorDesc", Show::Colour, "PlaneColor"},
};
// The picture group's rows after the file.
const Rows kPositionRows = {
    {"PlaneImagePosition", "PlaneImagePositionDesc", Show::Choice, "ImageSpecifyPositionFlg", 0, &kSpecify},
};

}  // namespace

void CSettingPropertyGridCtrl::BuildScalePlanePage() {
  for (int p = 0; p < 3; ++p) AddScalePlaneGroup(p, core_->ScalePlanes[p]);
}

void CSettingPropertyGridCtrl::AddScalePlaneGroup(int group, const CScalePlaneDraw& plane) {
  static const char* const kLabels[3] = {"PlaneXY", "PlaneXZ", "PlaneYZ"};
  const char* section = kPlaneSections[group];
  PropertyNode* node = AddGroupProperty(T(kLabels[group]));
  AddKeyRows(node, section, kPlaneRows, plane);
  AddKeyRows(AddSubGroup(node, "PlaneFixedColor"), section, kPlaneColourRows, plane);
  PropertyNode* image = AddSubGroup(node, "PlaneImage");
  // The file and the corners by hand: a changed name loads the picture, and
  // the corners sit two sub-groups deep.
  PropertyNode* file = image->AddChild(std::make_unique<PropertyNode>(PropertyKind::File, T("ImageFile"),
                                                                      plane.ImageFileName, T("PlaneImageFileDesc")));
  file->FileFilter = T("ImageFileFilter");
  AddKeyRows(image, section, kPositionRows, plane);
  const double* corners[2] = {plane.ImagePosition0, plane.ImagePosition1};
  const char* const kCornerLabels[2] = {"PlaneBottomLeft", "PlaneTopRight"};
  for (int c = 0; c < 2; ++c) {
    PropertyNode* corner = AddSubGroup(image, kCornerLabels[c]);
    AddTextRow(corner, T("PlaneHorizontal"), FormatGridNumber(corners[c][0]), T("PlaneHorizontalDesc"))->Number =
        PropertyNumber::Real;
    AddTextRow(corner, T("PlaneVertical"), FormatGridNumber(corners[c][1]), T("PlaneVerticalDesc"))->Number =
        PropertyNumber::Real;
  }
}

void CSettingPropertyGridCtrl::ApplyScalePlaneGroup(int group, CScalePlaneDraw& plane) {
  const char* section = kPlaneSections[group];
  ValueChangedFlg = false;
  ApplyKeyRows(group, -1, section, kPlaneRows, plane);
  ApplyKeyRows(group, kColourGroup, section, kPlaneColourRows, plane);
  if (ValueChangedFlg) core_->AddChangedSetting(kChangePlanes);
  ValueChangedFlg = false;

  const std::string name = ReadStringProperty(group, kImageGroup, plane.ImageFileName, kImageFile);
  if (ValueChangedFlg) {
    plane.ImageFileName = name;
    plane.ImagePixels.SetFileName(name);
    if (!name.empty() && plane.ImagePixels.LoadImagePixels()) {
      core_->AddChangedSetting(kChangeXYPlaneImage + group);
    } else {
      // No picture any more (an emptied name opens none either): the old
      // texture goes and the plane is built again without it.
      plane.ReleaseImage();
      host_->DropPlaneTexture(group);
      core_->AddChangedSetting(kChangePlanes);
      host_->ShowWarning(T("ImageOpenError"));
    }
  }
  ValueChangedFlg = false;
  ApplyKeyRows(group, kImageGroup, section, kPositionRows, plane, kImagePosition);
  double* corners[2] = {plane.ImagePosition0, plane.ImagePosition1};
  for (int c = 0; c < 2; ++c) {
    const double h = ReadPlaneValueProperty(group, kBottomLeft + c, 0, corners[c][0]);
    const double v = ReadPlaneValueProperty(group, kBottomLeft + c, 1, corners[c][1]);
    corners[c][0] = h;
    corners[c][1] = v;
  }
  if (ValueChangedFlg) core_->AddChangedSetting(kChangePlanes);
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
