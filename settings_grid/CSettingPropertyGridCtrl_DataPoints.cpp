// The point groups of the data page: "Point" (coloured points, labelled
// rows), "Bubble Dot", "Bar Graph & Vertical Line" and "Simplified View".
// Every apply writes each setting of its group back, changed or not; the
// lower limits act after the change test, so a raised value still counts as
// a change.
#include <algorithm>

#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"
#include "platform/NumberText.h"

namespace {

using Options = std::vector<CSettingPropertyGridCtrl::CodeOption>;

// PointType codes in the order each group offers them.
const Options kPointOptions = {{"DisplayOff", 0}, {"PixelFixed", 1}, {"PixelData", 2},
                               {"CircleFixed", 5}, {"CircleData", 6}};
const Options kBubbleDotOptions = {{"DisplayOff", 0},   {"BubbleFixed", 3},  {"BubbleContour", 4},
                                   {"PixelFixed", 1},   {"PixelContour", 2}, {"CircleFixed", 5},
                                   {"CircleContour", 6}};
const Options kLineOptions = {{"DisplayOff", 0}, {"BarFixed", 3}, {"BarContour", 4}, {"LineFixed", 1},
                              {"LineContour", 2}};
const Options kDirectionOptions = {{"DrawAxisX", 0}, {"DrawAxisY", 1}, {"DrawAxisZ", 2}};

}  // namespace

PropertyNode* CSettingPropertyGridCtrl::AddSubGroup(PropertyNode* parent, const char* label) {
  return parent->AddChild(std::make_unique<PropertyNode>(PropertyKind::Group, T(label), std::string(), std::string()));
}

void CSettingPropertyGridCtrl::AddPointTypeProperty(CShapeData& data) {
  const CGeometry_PointDraw& p = data.Draw.PointDraw;
  PropertyNode* group = AddGroupProperty(T("PointGroup"));
  AddCodeCombo(group, "DrawType", p.GetPointType(), kPointOptions, "PointTypeDesc");
  AddDataColourRow(group, "DrawFixedColor", p.PointColor, "PixelColorDesc");
  AddTextRow(group, T("DrawSize"), FormatFixed2(p.PointSize), T("PixelSizeDesc"));
}

void CSettingPropertyGridCtrl::ApplyPointGroup(int g, CShapeData& data) {
  CGeometry_PointDraw& p = data.Draw.PointDraw;
  p.SetPointType(ReadCodeCombo(g, 0, -1, p.GetPointType(), kPointOptions, 1));
  ReadColorProperty(g, 1, p.PointColor, p.PointColor);
  p.PointSize = ReadDoubleProperty(g, 2, -1, p.PointSize);
}

void CSettingPropertyGridCtrl::AddBubbleDotGroup(CShapeData& data) {
  const CGeometry_PointDraw& p = data.Draw.PointDraw;
  PropertyNode* group = AddGroupProperty(T("BubbleDotGroup"));
  AddCodeCombo(group, "DrawType", p.GetPointType(), kBubbleDotOptions, "BubbleDotTypeDesc");
  PropertyNode* bubble = AddSubGroup(group, "BubbleGroup");
  AddDataColourRow(bubble, "DrawFixedColor", p.BubbleColor, "BubbleColorDesc");
  AddTextRow(bubble, T("MinimumRadius"), FormatFixed2(p.BubbleSizeMin), T("MinimumRadiusDesc"));
  AddTextRow(bubble, T("MaximumRadius"), FormatFixed2(p.BubbleSizeMax), T("MaximumRadiusDesc"));
  AddTextRow(bubble, T("DisplayDivisions"), mirvex::FormatC("%d", p.BubbleSubdivNumber), T("DisplayDivisionsDesc"));
  AddYesNoRow(bubble, "RadiusAsScale", p.BubbleRadiusType == 1, "RadiusAsScaleDesc");
  AddComboRow(bubble, T("TransparentDisplay"), p.BubbleTranslucentFlg ? T("DrawPresent") : T("DrawNone"),
              {T("DrawPresent"), T("DrawNone")}, T("TransparentDisplayDesc"));
  AddTextRow(bubble, T("TransparencyRatio"), FormatFixed2(p.BubbleTranslucentAlpha), T("TransparencyRatioDesc"));
  PropertyNode* pixel = AddSubGroup(group, "PixelCircleGroup");
  AddDataColourRow(pixel, "DrawFixedColor", p.PointColor, "PixelColorDesc");
  AddTextRow(pixel, T("DrawSize"), FormatFixed2(p.PointSize), T("PixelSizeDesc"));
}

void CSettingPropertyGridCtrl::ApplyBubbleDotGroup(int g, CShapeData& data) {
  CGeometry_PointDraw& p = data.Draw.PointDraw;
  p.SetPointType(ReadCodeCombo(g, 0, -1, p.GetPointType(), kBubbleDotOptions, 4));
  ReadColorProperty(g, 1, p.BubbleColor, p.BubbleColor, 0);
  p.SetBubbleSizeMin(ReadDoubleProperty(g, 1, 1, p.BubbleSizeMin));
  p.SetBubbleSizeMax(ReadDoubleProperty(g, 1, 2, p.BubbleSizeMax));
  // Stored as typed above the lower limit; the drawing caps what it builds.
  p.SetBubbleSubdivNumber(ReadIntProperty(g, 1, p.BubbleSubdivNumber, 3));
  p.BubbleRadiusType = ReadOptionProperty(g, 1, p.BubbleRadiusType == 1, T("Yes"), 4) ? 1 : 0;
  p.BubbleTranslucentFlg = ReadOptionProperty(g, 1, p.BubbleTranslucentFlg, T("DrawPresent"), 5);
  p.SetBubbleTranslucentAlpha(ReadDoubleProperty(g, 1, 6, p.BubbleTranslucentAlpha));
  ReadColorProperty(g, 2, p.PointColor, p.PointColor, 0);
  p.PointSize = ReadDoubleProperty(g, 2, 1, p.PointSize);
}

void CSettingPropertyGridCtrl::AddBarGraphGroup(CShapeData& data) {
  const CGeometry_LineDraw& l = data.Draw.LineDraw;
  PropertyNode* group = AddGroupProperty(T("BarGraphGroup"));
  AddCodeCombo(group, "DrawType", l.GetLineType(), kLineOptions, "BarTypeDesc");
  PropertyNode* bar = AddSubGroup(group, "BarGroup");
  AddDataColourRow(bar, "DrawFixedColor", l.BarColor, "BarColorDesc");
  AddCodeCombo(bar, "BarDirection", l.BarDirectionType, kDirectionOptions, "BarDirectionDesc");
  static const char* const kSizes[3][2] = {
      {"BarSizeX", "BarSizeXDesc"}, {"BarSizeY", "BarSizeYDesc"}, {"BarSizeZ", "BarSizeZDesc"}};
  for (int a = 0; a < 3; ++a) AddTextRow(bar, T(kSizes[a][0]), FormatGridNumber(l.BarSize[a]), T(kSizes[a][1]));
  AddYesNoRow(bar, "BarFrame", l.BarFrameFlg, "BarFrameDesc");
  AddTextRow(bar, T("BarFrameWidth"), FormatFixed2(l.BarFrameWidth), T("BarFrameWidthDesc"));
  AddDataColourRow(bar, "BarFrameColor", l.BarFrameColor, "BarFrameColorDesc");
  PropertyNode* line = AddSubGroup(group, "LineGroup");
  AddDataColourRow(line, "DrawFixedColor", l.LineColor, "LineColorDesc");
  AddCodeCombo(line, "LineDirection", l.LineDirectionType, kDirectionOptions, "LineDirectionDesc");
  AddTextRow(line, T("LineWidth"), FormatFixed2(l.LineWidth), T("LineWidthDesc"));
}

void CSettingPropertyGridCtrl::ApplyBarGraphGroup(int g, CShapeData& data) {
  CGeometry_LineDraw& l = data.Draw.LineDraw;
  l.SetLineType(ReadCodeCombo(g, 0, -1, l.GetLineType(), kLineOptions, 4));
  ReadColorProperty(g, 1, l.BarColor, l.BarColor, 0);
  l.BarDirectionType = ReadCodeCombo(g, 1, 1, l.BarDirectionType, kDirectionOptions, 2);
  for (int a = 0; a < 3; ++a) l.BarSize[a] = ReadDoubleProperty(g, 1, 2 + a, l.BarSize[a]);
  l.BarFrameFlg = ReadOptionProperty(g, 1, l.BarFrameFlg, T("Yes"), 5);
  l.BarFrameWidth = ReadDoubleProperty(g, 1, 6, l.BarFrameWidth);
  ReadColorProperty(g, 1, l.BarFrameColor, l.BarFrameColor, 7);
  ReadColorProperty(g, 2, l.LineColor, l.LineColor, 0);
  l.LineDirectionType = ReadCodeCombo(g, 2, 1, l.LineDirectionType, kDirectionOptions, 2);
  l.LineWidth = ReadDoubleProperty(g, 2, 2, l.LineWidth);
}

void CSettingPropertyGridCtrl::AddSimplifiedViewGroup(CShapeData& data) {
  const CGeometry_SimpleDraw& s = data.Draw.SimpleDraw;
  PropertyNode* group = AddGroupProperty(T("SimplifiedGroup"));
  AddTextRow(group, T("SimplifiedLimit"), mirvex::FormatC("%d", s.NumberOfPointLimit), T("SimplifiedLimitDesc"));
  AddTextRow(group, T("SimplePointSize"), mirvex::FormatC("%.f", s.PointSize), T("SimplePointSizeDesc"));
  AddDataColourRow(group, "SimplePointColor", s.PointColor, "SimplePointColorDesc");
}

void CSettingPropertyGridCtrl::ApplySimplifiedViewGroup(int g, CShapeData& data) {
  CGeometry_SimpleDraw& s = data.Draw.SimpleDraw;
  const int limit = ReadIntProperty(g, 0, s.NumberOfPointLimit);
  s.NumberOfPointLimit = limit < 0 ? 1 : limit;
  s.PointSize = ReadDoubleProperty(g, 1, -1, s.PointSize);
  ReadColorProperty(g, 2, s.PointColor, s.PointColor);
}
