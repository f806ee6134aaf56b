// The point groups of the data page: "Point" (coloured points, labelled
// rows), "Bubble Dot", "Bar Graph & Vertical Line" and "Simplified View".
// Every apply writes each setting of its group back, changed or not; the
// lower limits act after the change test, so a raised value still counts as
// a change.
#include <algorithm>

#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"

namespace {

using Options = std::vector<CSettingPropertyGridCtrl::CodeOption>;

// PointType codes in the order each group offers them.
const Options kPointOptions = {{"DisplayOff", 0}, {"PixelFixed", 1}, {"PixelData", 2},
                               {"CircleFixed", 5}, {"CircleData", 6}};
// The codes do not follow the places in the list: the second entry stores 3, not 1. The choice
// must therefore pass through its code and never be stored as a list index.
const Options kBubbleDotOptions = {{"DisplayOff", 0},   {"BubbleFixed", 3},  {"BubbleContour", 4},
                                   {"PixelFixed", 1},   {"PixelContour", 2}, {"CircleFixed", 5},
                                   {"CircleContour", 6}};
// As with the bubble codes, place and code differ: BarFixed is second in the list but stores 3,
// and LineFixed is fourth but stores 1.
const Options kLineOptions = {{"DisplayOff", 0}, {"BarFixed", 3}, {"BarContour", 4}, {"LineFixed", 1},
                              {"LineContour", 2}};
// Bars and lines share these codes but keep them under separate keys, BarDirectionType and
// LineDirectionType.
const Options kDirectionOptions = {{"DrawAxisX", 0}, {"DrawAxisY", 1}, {"DrawAxisZ", 2}};

using Show = CSettingPropertyGridCtrl::KeyShow;
using Rows = std::vector<CSettingPropertyGridCtrl::KeyRow>;

// The type row uses the same PointType key as the bubble group, but offers no codes 3 and 4 and
// has fallback 1 instead of 4.
const Rows kPointRows = {
    {"DrawType", "PointTypeDesc", Show::Code, "PointType", 0, &kPointOptions, 1},
    {"DrawFixedColor", "PixelColorDesc", Show::Colour, "PointColor"},
    {"DrawSize", "PixelSizeDesc", Show::Fixed2, "PointSize"},
};

// The type row has a table of its own because it stands directly in the group, at place 0, while
// the other rows lie in the sub-groups after it.
const Rows kBubbleTypeRows = {{"DrawType", "BubbleDotTypeDesc", Show::Code, "PointType", 0, &kBubbleDotOptions, 4}};
// Sizes are stored as typed above their lower limits; the drawing caps the
// divisions it builds.
const Rows kBubbleRows = {
    {"DrawFixedColor", "BubbleColorDesc", Show::Colour, "BubbleColor"},
    {"MinimumRadius", "MinimumRadiusDesc", Show::Fixed2, "BubbleSizeMin"},
    {"MaximumRadius", "MaximumRadiusDesc", Show::Fixed2, "BubbleSizeMax"},
    {"DisplayDivisions", "DisplayDivisionsDesc", Show::Int, "BubbleSubdivNumber"},
    {"RadiusAsScale", "RadiusAsScaleDesc", Show::YesNo, "BubbleRadiusType"},
    {"TransparentDisplay", "TransparentDisplayDesc", Show::PresentNone, "BubbleTranslucentFlg"},
    {"TransparencyRatio", "TransparencyRatioDesc", Show::Fixed2, "BubbleTranslucentAlpha"},
};
// These are the same PointColor and PointSize keys as in kPointRows, so both groups edit the same
// stored values.
const Rows kPixelCircleRows = {
    {"DrawFixedColor", "PixelColorDesc", Show::Colour, "PointColor"},
    {"DrawSize", "PixelSizeDesc", Show::Fixed2, "PointSize"},
};

// A single row at place 0 of the group; the bar and line sub-groups take places 1 and 2.
const Rows kLineTypeRows = {{"DrawType", "BarTypeDesc", Show::Code, "LineType", 0, &kLineOptions, 4}};
// The three size rows share the key BarSize and differ in the element they edit. For BarSizeY,
// ApplyKeyRows fetches the value, replaces element 1 and applies it again, so the sizes in
// elements 0 and 2 are kept.
const Rows kBarRows = {
    {"DrawFixedColor", "BarColorDesc", Show::Colour, "BarColor"},
    {"BarDirection", "BarDirectionDesc", Show::Code, "BarDirectionType", 0, &kDirectionOptions, 2},
    {"BarSizeX", "BarSizeXDesc", Show::Number, "BarSize", 0},
    {"BarSizeY", "BarSizeYDesc", Show::Number, "BarSize", 1},
    {"BarSizeZ", "BarSizeZDesc", Show::Number, "BarSize", 2},
    {"BarFrame", "BarFrameDesc", Show::YesNo, "BarFrameFlg"},
    {"BarFrameWidth", "BarFrameWidthDesc", Show::Fixed2, "BarFrameWidth"},
    {"BarFrameColor", "BarFrameColorDesc", Show::Colour, "BarFrameColor"},
};
// The direction row offers the same list as the bar's, yet writes its own key, so bars and lines
// can point along different axes.
const Rows kLineRows = {
    {"DrawFixedColor", "LineColorDesc", Show::Colour, "LineColor"},
    {"LineDirection", "LineDirectionDesc", Show::Code, "LineDirectionType", 0, &kDirectionOptions, 2},
    {"LineWidth", "LineWidthDesc", Show::Fixed2, "LineWidth"},
};

// A negative point limit is stored as 1.
const Rows kSimplifiedRows = {
    {"SimplifiedLimit", "SimplifiedLimitDesc", Show::Int, "NumberOfPointLimit"},
    {"SimplePointSize", "SimplePointSizeDesc", Show::Whole, "PointSize"},
    {"SimplePointColor", "SimplePointColorDesc", Show::Colour, "PointColor"},
};

}  // namespace

// The parent takes over the new node through the unique_ptr. The returned pointer does not own it
// and serves to add rows to the sub-group.
PropertyNode* CSettingPropertyGridCtrl::AddSubGroup(PropertyNode* parent, const char* label) {
  return parent->AddChild(std::make_unique<PropertyNode>(PropertyKind::Group, T(label), std::string(), std::string()));
}

void CSettingPropertyGridCtrl::AddPointTypeProperty(CShapeData& data) {
  AddKeyRows(AddGroupProperty(T("PointGroup")), "[GraphPoint]", kPointRows, data);
}

// The -1 says that the rows lie directly in group g, so row n is read at (g, n).
void CSettingPropertyGridCtrl::ApplyPointGroup(int g, CShapeData& data) {
  ApplyKeyRows(g, -1, "[GraphPoint]", kPointRows, data);
}

// The type row must be added first and the bubble sub-group before the pixel one, since
// ApplyBubbleDotGroup reads them at places 0, 1 and 2.
void CSettingPropertyGridCtrl::AddBubbleDotGroup(CShapeData& data) {
  PropertyNode* group = AddGroupProperty(T("BubbleDotGroup"));
  AddKeyRows(group, "[GraphPoint]", kBubbleTypeRows, data);
  AddKeyRows(AddSubGroup(group, "BubbleGroup"), "[GraphPoint]", kBubbleRows, data);
  AddKeyRows(AddSubGroup(group, "PixelCircleGroup"), "[GraphPoint]", kPixelCircleRows, data);
}

// Both sub-groups are applied whichever type is chosen. The maximum radius, third in kBubbleRows,
// is read at (g, 1, 2): group, sub-group, row.
void CSettingPropertyGridCtrl::ApplyBubbleDotGroup(int g, CShapeData& data) {
  ApplyKeyRows(g, -1, "[GraphPoint]", kBubbleTypeRows, data);
  ApplyKeyRows(g, 1, "[GraphPoint]", kBubbleRows, data);
  ApplyKeyRows(g, 2, "[GraphPoint]", kPixelCircleRows, data);
}

// Same layout as the bubble group: the type row at place 0, then the bar and line sub-groups at 1
// and 2. Another row added directly to the group before them would shift both places.
void CSettingPropertyGridCtrl::AddBarGraphGroup(CShapeData& data) {
  PropertyNode* group = AddGroupProperty(T("BarGraphGroup"));
  AddKeyRows(group, "[GraphLine]", kLineTypeRows, data);
  AddKeyRows(AddSubGroup(group, "BarGroup"), "[GraphLine]", kBarRows, data);
  AddKeyRows(AddSubGroup(group, "LineGroup"), "[GraphLine]", kLineRows, data);
}

// The sub-group numbers repeat the order of AddBarGraphGroup. BarSizeZ, fifth in its table, is
// read at (g, 1, 4), and the line width at (g, 2, 2).
void CSettingPropertyGridCtrl::ApplyBarGraphGroup(int g, CShapeData& data) {
  ApplyKeyRows(g, -1, "[GraphLine]", kLineTypeRows, data);
  ApplyKeyRows(g, 1, "[GraphLine]", kBarRows, data);
  ApplyKeyRows(g, 2, "[GraphLine]", kLineRows, data);
}

void CSettingPropertyGridCtrl::AddSimplifiedViewGroup(CShapeData& data) {
  AddKeyRows(AddGroupProperty(T("SimplifiedGroup")), "[GraphSimpleDraw]", kSimplifiedRows, data);
}

// The section decides which setting is meant: PointSize and PointColor are looked up here under
// the simplified view's section, not under that of the point group.
void CSettingPropertyGridCtrl::ApplySimplifiedViewGroup(int g, CShapeData& data) {
  ApplyKeyRows(g, -1, "[GraphSimpleDraw]", kSimplifiedRows, data);
}
