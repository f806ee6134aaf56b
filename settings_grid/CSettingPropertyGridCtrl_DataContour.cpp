// The surface and line groups of the data page: "Contour (Surface)",
// "Contour Line", "Contour Lines" (the feature lines, with the angle they are
// extracted from), "Outline" and "Wireframe".
#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"

namespace {

using Options = std::vector<CSettingPropertyGridCtrl::CodeOption>;

const Options kDrawTypeOptions = {{"DisplayOff", 0}, {"DrawFixedColor", 1}, {"DrawContourColor", 2}};
const Options kShadeOptions = {{"DrawNone", 0}, {"DrawPresent", 1}, {"DrawPresentFront", 2}, {"DrawPresentBack", 3}};
const Options kSmoothingOptions = {{"DrawNone", 0}, {"DrawPresent", 1}};

// The feature-line angle the page shows: the first mesh entity's, 30 without one.
double FeatureAngle(const CShapeData& data) {
  const MeshTable& meshes = data.Model.Meshes;
  return meshes.Count() > 0 && meshes.Entities[0] ? meshes.Entities[0]->Model.FeatureEdges.FeatureLineAngle : 30.0;
}

}  // namespace

void CSettingPropertyGridCtrl::AddContourGroups(CShapeData& data) {
  const CGeometry_Draw& d = data.Draw;
  PropertyNode* surface = AddGroupProperty(T("SurfaceGroup"));
  AddCodeCombo(surface, "DrawType", d.SurfaceType, kDrawTypeOptions, "SurfaceTypeDesc");
  AddDataColourRow(surface, "DrawFixedColor", d.SurfaceColor, "SurfaceColorDesc");
  PropertyNode* shade = AddCodeCombo(surface, "ShadowDisplay", d.SurfaceShadeType, kShadeOptions, "ShadowDisplayDesc");
  PropertyNode* smooth =
      AddCodeCombo(surface, "SmoothingDisplay", d.SurfaceNormalShadeType, kSmoothingOptions, "SmoothingDisplayDesc");
  AddComboRow(surface, T("TransparentDisplay"), d.SurfaceTranslucentFlg ? T("DrawPresent") : T("DrawNone"),
              {T("DrawPresent"), T("DrawNone")}, T("TransparentDisplayDesc"));
  AddTextRow(surface, T("TransparencyRatio"), FormatFixed2(d.SurfaceTranslucentAlpha), T("TransparencyRatioDesc"));
  // Shadow and smoothing need the colour texture of the group's legend;
  // smoothing also a linear colour scale over the whole range.
  const int groupIndex = data.GroupIndex;
  const int legendIndex =
      core_->Groups.IsValidIndex(groupIndex) ? core_->Groups.Entries[static_cast<size_t>(groupIndex)].LegendIndex : 0;
  const ContourLegend* legend = core_->Legends.GetLegend(legendIndex);
  const bool texture = core_->FreeTextureSizeFlg && legend;
  shade->Shown = texture;
  bool logAxis = false;
  for (const ScaleSetting& axis : core_->AxisScales) logAxis = logAxis || axis.LogScaleFlg;
  smooth->Shown = texture && !legend->Scale.ScaleOverCutFlg && !d.SurfaceTranslucentFlg && !logAxis &&
                  legend->Scale.ContourType != 1 && legend->Scale.ContourType != 3 && legend->Scale.ContourType != 4;

  const struct {
    const char* Group;
    const char* Prefix;  // description keys: Prefix + "TypeDesc", "ColorDesc", "WidthDesc"
    int Type;
    const double* Color;
    double Width;
  } lines[] = {
      {"ContourLineGroup", "ContourLine", d.ContourLineType, d.ContourLineColor, d.ContourLineWidth},
      {"FeatureLineGroup", "FeatureLine", d.FeatureLineType, d.FeatureLineColor, d.FeatureLineWidth},
      {"OutlineGroup", "Outline", d.OutSideLineType, d.OutSideLineColor, d.OutSideLineWidth},
  };
  for (const auto& l : lines) {
    PropertyNode* group = AddGroupProperty(T(l.Group));
    const std::string prefix = l.Prefix;
    AddCodeCombo(group, "DrawType", l.Type, kDrawTypeOptions, (prefix + "TypeDesc").c_str());
    AddDataColourRow(group, "DrawFixedColor", l.Color, (prefix + "ColorDesc").c_str());
    AddTextRow(group, T("DrawLineThickness"), FormatFixed2(l.Width), T((prefix + "WidthDesc").c_str()));
    if (prefix == "FeatureLine")
      AddTextRow(group, T("FeatureLineAngle"), FormatFixed2(FeatureAngle(data)), T("FeatureLineAngleDesc"));
  }
}

void CSettingPropertyGridCtrl::ApplyContourGroups(int p, CShapeData& data) {
  CGeometry_Draw& d = data.Draw;
  d.SurfaceType = ReadCodeCombo(p, 0, -1, d.SurfaceType, kDrawTypeOptions, 2);
  ReadColorProperty(p, 1, d.SurfaceColor, d.SurfaceColor);
  d.SurfaceShadeType = ReadCodeCombo(p, 2, -1, d.SurfaceShadeType, kShadeOptions, 3);
  d.SurfaceNormalShadeType = ReadCodeCombo(p, 3, -1, d.SurfaceNormalShadeType, kSmoothingOptions, 1);
  d.SurfaceTranslucentFlg = ReadOptionProperty(p, 4, d.SurfaceTranslucentFlg, T("DrawPresent"));
  d.SetSurfaceTranslucentAlpha(ReadDoubleProperty(p, 5, -1, d.SurfaceTranslucentAlpha));

  auto lineGroup = [&](int g, int& type, double color[3], double& width) {
    type = ReadCodeCombo(g, 0, -1, type, kDrawTypeOptions, 2);
    ReadColorProperty(g, 1, color, color);
    width = ReadDoubleProperty(g, 2, -1, width);
  };
  lineGroup(p + 1, d.ContourLineType, d.ContourLineColor, d.ContourLineWidth);
  lineGroup(p + 2, d.FeatureLineType, d.FeatureLineColor, d.FeatureLineWidth);
  // The angle alone decides whether the feature edges are built again.
  const bool changedBefore = ValueChangedFlg;
  ValueChangedFlg = false;
  data.Model.Meshes.SetFeatureLineAngle(ReadDoubleProperty(p + 2, 3, -1, FeatureAngle(data)));
  FeatureEdgeRebuildFlg = ValueChangedFlg;
  ValueChangedFlg = ValueChangedFlg || changedBefore;
  lineGroup(p + 3, d.OutSideLineType, d.OutSideLineColor, d.OutSideLineWidth);
}

void CSettingPropertyGridCtrl::AddWireframeGroup(CShapeData& data) {
  const CGeometry_Draw& d = data.Draw;
  PropertyNode* group = AddGroupProperty(T("WireframeGroup"));
  AddCodeCombo(group, "DrawType", d.WireFrameType, kDrawTypeOptions, "WireframeTypeDesc");
  AddDataColourRow(group, "DrawFixedColor", d.WireFrameColor, "WireframeColorDesc");
  AddTextRow(group, T("DrawLineThickness"), FormatFixed2(d.WireFrameWidth), T("WireframeWidthDesc"));
}

void CSettingPropertyGridCtrl::ApplyWireframeGroup(int p, CShapeData& data) {
  CGeometry_Draw& d = data.Draw;
  d.WireFrameType = ReadCodeCombo(p, 0, -1, d.WireFrameType, kDrawTypeOptions, 2);
  ReadColorProperty(p, 1, d.WireFrameColor, d.WireFrameColor);
  d.WireFrameWidth = ReadDoubleProperty(p, 2, -1, d.WireFrameWidth);
}
