// The surface and line groups of the data page: "Contour (Surface)",
// "Contour Line", "Contour Lines" (the feature lines, with the angle they are
// extracted from), "Outline" and "Wireframe".
#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"

namespace {

using Options = std::vector<CSettingPropertyGridCtrl::CodeOption>;

// The five draw type rows of this page share this list. A code is the value stored in the data
// set, and the row's last number is the fallback code handed to ReadCodeCombo.
const Options kDrawTypeOptions = {{"DisplayOff", 0}, {"DrawFixedColor", 1}, {"DrawContourColor", 2}};
const Options kShadeOptions = {{"DrawNone", 0}, {"DrawPresent", 1}, {"DrawPresentFront", 2}, {"DrawPresentBack", 3}};
const Options kSmoothingOptions = {{"DrawNone", 0}, {"DrawPresent", 1}};

using Show = CSettingPropertyGridCtrl::KeyShow;
using Rows = std::vector<CSettingPropertyGridCtrl::KeyRow>;

// RowKey looks up every key of the tables below in this section, the wireframe's too. A key that
// is not found there throws std::logic_error as soon as its group is built or applied.
const char* const kContourSection = "[GraphContour]";

// The order is fixed from two sides: ApplyKeyRows finds a row by its place in the table, and
// AddContourGroups picks the shadow and smoothing rows as children 2 and 3.
const Rows kSurfaceRows = {
    {"DrawType", "SurfaceTypeDesc", Show::Code, "SurfaceType", 0, &kDrawTypeOptions, 2},
    {"DrawFixedColor", "SurfaceColorDesc", Show::Colour, "SurfaceColor"},
    {"ShadowDisplay", "ShadowDisplayDesc", Show::Code, "SurfaceShadeType", 0, &kShadeOptions, 3},
    {"SmoothingDisplay", "SmoothingDisplayDesc", Show::Code, "SurfaceNormalShadeType", 0, &kSmoothingOptions, 1},
    {"TransparentDisplay", "TransparentDisplayDesc", Show::PresentNone, "SurfaceTranslucentFlg"},
    {"TransparencyRatio", "TransparencyRatioDesc", Show::Fixed2, "SurfaceTranslucentAlpha"},
};

// The type, colour and width rows of each kind of line.
const Rows kContourLineRows = {
    {"DrawType", "ContourLineTypeDesc", Show::Code, "ContourLineType", 0, &kDrawTypeOptions, 2},
    {"DrawFixedColor", "ContourLineColorDesc", Show::Colour, "ContourLineColor"},
    {"DrawLineThickness", "ContourLineWidthDesc", Show::Fixed2, "ContourLineWidth"},
};
// The size of this table is the place of the angle row, which follows in the same group: three
// rows at places 0 to 2, the angle at 3.
const Rows kFeatureLineRows = {
    {"DrawType", "FeatureLineTypeDesc", Show::Code, "FeatureLineType", 0, &kDrawTypeOptions, 2},
    {"DrawFixedColor", "FeatureLineColorDesc", Show::Colour, "FeatureLineColor"},
    {"DrawLineThickness", "FeatureLineWidthDesc", Show::Fixed2, "FeatureLineWidth"},
};
// The angle alone decides whether the feature edges are built again, so
// its apply stands apart.
const Rows kFeatureAngleRows = {{"FeatureLineAngle", "FeatureLineAngleDesc", Show::Fixed2, "FeatureLineAngle"}};
const Rows kOutlineRows = {
    {"DrawType", "OutlineTypeDesc", Show::Code, "OutSideLineType", 0, &kDrawTypeOptions, 2},
    {"DrawFixedColor", "OutlineColorDesc", Show::Colour, "OutSideLineColor"},
    {"DrawLineThickness", "OutlineWidthDesc", Show::Fixed2, "OutSideLineWidth"},
};
const Rows kWireframeRows = {
    {"DrawType", "WireframeTypeDesc", Show::Code, "WireFrameType", 0, &kDrawTypeOptions, 2},
    {"DrawFixedColor", "WireframeColorDesc", Show::Colour, "WireFrameColor"},
    {"DrawLineThickness", "WireframeWidthDesc", Show::Fixed2, "WireFrameWidth"},
};

}  // namespace

// Appends four groups in the order surface, contour line, feature line, outline.
// ApplyContourGroups counts on this order when it reads them at p to p + 3.
void CSettingPropertyGridCtrl::AddContourGroups(CShapeData& data) {
  const CGeometry_Draw& d = data.Draw;
  PropertyNode* surface = AddGroupProperty(T("SurfaceGroup"));
  AddKeyRows(surface, kContourSection, kSurfaceRows, data);
  PropertyNode* shade = surface->GetChild(2);
  PropertyNode* smooth = surface->GetChild(3);
  // Shadow and smoothing need the colour texture of the group's legend;
  // smoothing also a linear colour scale over the whole range.
  const int groupIndex = data.GroupIndex;
  // A data set without a valid group takes legend 0.
  const int legendIndex =
      core_->Groups.IsValidIndex(groupIndex) ? core_->Groups.Entries[static_cast<size_t>(groupIndex)].LegendIndex : 0;
  const ContourLegend* legend = core_->Legends.GetLegend(legendIndex);
  // A missing legend makes this false, and the && chain for the smoothing row then stops before it
  // reads through the null pointer.
  const bool texture = core_->FreeTextureSizeFlg && legend;
  shade->Shown = texture;
  bool logAxis = false;
  // One logarithmic axis is enough to rule out smoothing.
  for (const ScaleSetting& axis : core_->AxisScales) logAxis = logAxis || axis.LogScaleFlg;
  // Clearing Shown leaves the row in the tree, so the places of the rows after it do not shift.
  // With the texture present and no flag set, ContourType 2 shows the row and ContourType 3 hides
  // it.
  smooth->Shown = texture && !legend->Scale.ScaleOverCutFlg && !d.SurfaceTranslucentFlg && !logAxis &&
                  legend->Scale.ContourType != 1 && legend->Scale.ContourType != 3 && legend->Scale.ContourType != 4;

  AddKeyRows(AddGroupProperty(T("ContourLineGroup")), kContourSection, kContourLineRows, data);
  PropertyNode* feature = AddGroupProperty(T("FeatureLineGroup"));
  AddKeyRows(feature, kContourSection, kFeatureLineRows, data);
  AddKeyRows(feature, kContourSection, kFeatureAngleRows, data);
  AddKeyRows(AddGroupProperty(T("OutlineGroup")), kContourSection, kOutlineRows, data);
}

// Here p is the place of the surface group; the other three follow it directly.
void CSettingPropertyGridCtrl::ApplyContourGroups(int p, CShapeData& data) {
  ApplyKeyRows(p, -1, kContourSection, kSurfaceRows, data);
  ApplyKeyRows(p + 1, -1, kContourSection, kContourLineRows, data);
  ApplyKeyRows(p + 2, -1, kContourSection, kFeatureLineRows, data);
  // The flag is set aside and cleared so that, after the angle row, it tells of the angle alone.
  // If only a colour was changed before, FeatureEdgeRebuildFlg becomes false and the OR below
  // brings ValueChangedFlg back to true.
  const bool changedBefore = ValueChangedFlg;
  ValueChangedFlg = false;
  // The start place 3 skips the type, colour and width rows; without it the angle would be read
  // from the type row at place 0.
  ApplyKeyRows(p + 2, -1, kContourSection, kFeatureAngleRows, data, static_cast<int>(kFeatureLineRows.size()));
  FeatureEdgeRebuildFlg = ValueChangedFlg;
  ValueChangedFlg = ValueChangedFlg || changedBefore;
  ApplyKeyRows(p + 3, -1, kContourSection, kOutlineRows, data);
}

void CSettingPropertyGridCtrl::AddWireframeGroup(CShapeData& data) {
  AddKeyRows(AddGroupProperty(T("WireframeGroup")), kContourSection, kWireframeRows, data);
}

// The wireframe is a group of its own, so p is its own place and not an offset from the surface
// group.
void CSettingPropertyGridCtrl::ApplyWireframeGroup(int p, CShapeData& data) {
  ApplyKeyRows(p, -1, kContourSection, kWireframeRows, data);
}
