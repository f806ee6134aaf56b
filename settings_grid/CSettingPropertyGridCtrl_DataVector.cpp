// The "Vector" group of vector tables and the "Ellipse" group of ellipse
// tables on the data page.
#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"

namespace {

using Options = std::vector<CSettingPropertyGridCtrl::CodeOption>;

// This list has no code 0, unlike the ellipse list, so the first entry stores 1 and the vector
// group offers no way to switch the display off.
const Options kVectorTypeOptions = {{"DrawFixedColor", 1}, {"DrawContourColor", 2}};
const Options kPositionOptions = {{"StartPoint", 0}, {"Midpoint", 1}, {"EndPoint", 2}};
const Options kEllipseTypeOptions = {{"DisplayOff", 0}, {"DrawFixedColor", 1}, {"DrawContourColor", 2}};

using Show = CSettingPropertyGridCtrl::KeyShow;
using Rows = std::vector<CSettingPropertyGridCtrl::KeyRow>;

// UpdateVectorGroupStates knows the places of the size and arrow rows.
const Rows kVectorRows = {
    {"DrawType", "VectorTypeDesc", Show::Code, "VectorType", 0, &kVectorTypeOptions, 2},
    {"DrawFixedColor", "VectorColorDesc", Show::Colour, "VectorColor"},
    {"MinimumSize", "VectorMinimumSizeDesc", Show::Fixed2, "SizeMin"},
    {"MaximumSize", "VectorMaximumSizeDesc", Show::Fixed2, "SizeMax"},
    {"ScaleFactor", "ScaleFactorDesc", Show::Number, "SizeScaleRate"},
    {"DrawLineThickness", "VectorWidthDesc", Show::Fixed2, "Width"},
    {"ArrowAngle", "ArrowAngleDesc", Show::Fixed2, "ArrowAngle"},
    {"ArrowSize", "ArrowSizeDesc", Show::Fixed2, "ArrowSize"},
    {"ArrowSizeMin", "ArrowSizeMinDesc", Show::Fixed2, "ArrowSizeLinkedSizeMin"},
    {"ArrowSizeMax", "ArrowSizeMaxDesc", Show::Fixed2, "ArrowSizeLinkedSizeMax"},
    {"ArrowLinked", "ArrowLinkedDesc", Show::YesNo, "ArrowSizeLinkedWithLengthFlg"},
    {"VectorAsScale", "VectorAsScaleDesc", Show::YesNo, "VectorSizeType"},
    {"DisplayPosition", "DisplayPositionDesc", Show::Code, "DrawPositionType", 0, &kPositionOptions, 2},
};

// The subdivisions are stored as typed above their lower limits; the
// drawing caps what it builds.
const Rows kEllipseRows = {
    {"DrawType", "EllipseTypeDesc", Show::Code, "EllipseType", 0, &kEllipseTypeOptions, 2},
    {"DrawFixedColor", "EllipseColorDesc", Show::Colour, "EllipseColor"},
    {"EllipseSize", "EllipseSizeDesc", Show::Whole, "EllipseSize"},
    {"MajorSubdivisions", "MajorSubdivisionsDesc", Show::Int, "MajorAxisSubdivisions"},
    {"MinorSubdivisions", "MinorSubdivisionsDesc", Show::Int, "MinorAxisSubdivisions"},
};

}  // namespace

// The states are set after the rows, since they are looked up in the finished group. That group is
// the last property at this point, so nothing may be added between the two calls.
void CSettingPropertyGridCtrl::AddVectorGroup(CShapeData& data) {
  AddKeyRows(AddGroupProperty(T("VectorGroup")), "[GraphVector]", kVectorRows, data);
  UpdateVectorGroupStates(GetPropertyCount() - 1, data);
}

// Enables the rows that matter for the chosen size modes, going by the values stored in the data
// and not by the text in the grid. The numbers are places in kVectorRows, so a row inserted there
// moves them.
void CSettingPropertyGridCtrl::UpdateVectorGroupStates(int p, const CShapeData& data) {
  const CGeometry_VectorDraw& v = data.Draw.VectorDraw;
  auto enable = [&](int sub, bool on) {
    // A place without a row is skipped.
    if (PropertyNode* row = FindProperty(p, sub)) row->Enabled = on;
  };
  // With 1 the scale factor (place 4) is open and the minimum and maximum sizes (2 and 3) are
  // closed; another value turns this round.
  const bool inScale = v.VectorSizeType == 1;
  enable(2, !inScale);
  enable(3, !inScale);
  enable(4, inScale);
  // A linked arrow takes its own minimum and maximum (places 8 and 9) in place of the single arrow
  // size (7).
  const bool linked = v.ArrowSizeLinkedWithLengthFlg;
  enable(7, !linked);
  enable(8, linked);
  enable(9, linked);
}

// ApplyKeyRows goes through the whole table and does not look at Enabled itself. The states are
// not renewed here; that takes a call of UpdateVectorGroupStates.
void CSettingPropertyGridCtrl::ApplyVectorGroup(int p, CShapeData& data) {
  ApplyKeyRows(p, -1, "[GraphVector]", kVectorRows, data);
}

void CSettingPropertyGridCtrl::AddEllipseGroup(CShapeData& data) {
  AddKeyRows(AddGroupProperty(T("EllipseGroup")), "[GraphEllipse]", kEllipseRows, data);
}

// The five rows are read at places 0 to 4 of group p, in the order of kEllipseRows.
void CSettingPropertyGridCtrl::ApplyEllipseGroup(int p, CShapeData& data) {
  ApplyKeyRows(p, -1, "[GraphEllipse]", kEllipseRows, data);
}
