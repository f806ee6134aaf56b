// The "Vector" group of vector tables and the "Ellipse" group of ellipse
// tables on the data page.
#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"
#include "platform/NumberText.h"

namespace {

using Options = std::vector<CSettingPropertyGridCtrl::CodeOption>;

const Options kVectorTypeOptions = {{"DrawFixedColor", 1}, {"DrawContourColor", 2}};
const Options kPositionOptions = {{"StartPoint", 0}, {"Midpoint", 1}, {"EndPoint", 2}};
const Options kEllipseTypeOptions = {{"DisplayOff", 0}, {"DrawFixedColor", 1}, {"DrawContourColor", 2}};

}  // namespace

void CSettingPropertyGridCtrl::AddVectorGroup(CShapeData& data) {
  const CGeometry_VectorDraw& v = data.Draw.VectorDraw;
  PropertyNode* group = AddGroupProperty(T("VectorGroup"));
  AddCodeCombo(group, "DrawType", v.VectorType, kVectorTypeOptions, "VectorTypeDesc");
  AddDataColourRow(group, "DrawFixedColor", v.VectorColor, "VectorColorDesc");
  AddTextRow(group, T("MinimumSize"), FormatFixed2(v.SizeMin), T("VectorMinimumSizeDesc"));
  AddTextRow(group, T("MaximumSize"), FormatFixed2(v.SizeMax), T("VectorMaximumSizeDesc"));
  AddTextRow(group, T("ScaleFactor"), FormatGridNumber(v.SizeScaleRate), T("ScaleFactorDesc"));
  AddTextRow(group, T("DrawLineThickness"), FormatFixed2(v.Width), T("VectorWidthDesc"));
  AddTextRow(group, T("ArrowAngle"), FormatFixed2(v.ArrowAngle), T("ArrowAngleDesc"));
  AddTextRow(group, T("ArrowSize"), FormatFixed2(v.ArrowSize), T("ArrowSizeDesc"));
  AddTextRow(group, T("ArrowSizeMin"), FormatFixed2(v.ArrowSizeLinkedSizeMin), T("ArrowSizeMinDesc"));
  AddTextRow(group, T("ArrowSizeMax"), FormatFixed2(v.ArrowSizeLinkedSizeMax), T("ArrowSizeMaxDesc"));
  AddYesNoRow(group, "ArrowLinked", v.ArrowSizeLinkedWithLengthFlg, "ArrowLinkedDesc");
  AddYesNoRow(group, "VectorAsScale", v.VectorSizeType == 1, "VectorAsScaleDesc");
  AddCodeCombo(group, "DisplayPosition", v.DrawPositionType, kPositionOptions, "DisplayPositionDesc");
  UpdateVectorGroupStates(GetPropertyCount() - 1, data);
}

void CSettingPropertyGridCtrl::UpdateVectorGroupStates(int p, const CShapeData& data) {
  const CGeometry_VectorDraw& v = data.Draw.VectorDraw;
  auto enable = [&](int sub, bool on) {
    if (PropertyNode* row = FindProperty(p, sub)) row->Enabled = on;
  };
  const bool inScale = v.VectorSizeType == 1;
  enable(2, !inScale);
  enable(3, !inScale);
  enable(4, inScale);
  const bool linked = v.ArrowSizeLinkedWithLengthFlg;
  enable(7, !linked);
  enable(8, linked);
  enable(9, linked);
}

void CSettingPropertyGridCtrl::ApplyVectorGroup(int p, CShapeData& data) {
  CGeometry_VectorDraw& v = data.Draw.VectorDraw;
  v.VectorType = ReadCodeCombo(p, 0, -1, v.VectorType, kVectorTypeOptions, 2);
  ReadColorProperty(p, 1, v.VectorColor, v.VectorColor);
  double* const values[] = {&v.SizeMin,   &v.SizeMax,   &v.SizeScaleRate,          &v.Width,
                            &v.ArrowAngle, &v.ArrowSize, &v.ArrowSizeLinkedSizeMin, &v.ArrowSizeLinkedSizeMax};
  for (int i = 0; i < 8; ++i) *values[i] = ReadDoubleProperty(p, 2 + i, -1, *values[i]);
  v.ArrowSizeLinkedWithLengthFlg = ReadOptionProperty(p, 10, v.ArrowSizeLinkedWithLengthFlg, T("Yes"));
  v.VectorSizeType = ReadOptionProperty(p, 11, v.VectorSizeType == 1, T("Yes")) ? 1 : 0;
  v.DrawPositionType = ReadCodeCombo(p, 12, -1, v.DrawPositionType, kPositionOptions, 2);
}

void CSettingPropertyGridCtrl::AddEllipseGroup(CShapeData& data) {
  const CGeometry_EllipseDraw& e = data.Draw.EllipseDraw;
  PropertyNode* group = AddGroupProperty(T("EllipseGroup"));
  AddCodeCombo(group, "DrawType", e.EllipseType, kEllipseTypeOptions, "EllipseTypeDesc");
  AddDataColourRow(group, "DrawFixedColor", e.EllipseColor, "EllipseColorDesc");
  AddTextRow(group, T("EllipseSize"), mirvex::FormatC("%.f", e.EllipseSize), T("EllipseSizeDesc"));
  AddTextRow(group, T("MajorSubdivisions"), mirvex::FormatC("%d", e.MajorAxisSubdivisions),
             T("MajorSubdivisionsDesc"));
  AddTextRow(group, T("MinorSubdivisions"), mirvex::FormatC("%d", e.MinorAxisSubdivisions),
             T("MinorSubdivisionsDesc"));
}

void CSettingPropertyGridCtrl::ApplyEllipseGroup(int p, CShapeData& data) {
  CGeometry_EllipseDraw& e = data.Draw.EllipseDraw;
  e.EllipseType = ReadCodeCombo(p, 0, -1, e.EllipseType, kEllipseTypeOptions, 2);
  ReadColorProperty(p, 1, e.EllipseColor, e.EllipseColor);
  e.EllipseSize = ReadDoubleProperty(p, 2, -1, e.EllipseSize);
  // Stored as typed above the lower limit; the drawing caps what it builds.
  e.SetMajorAxisSubdivisions(ReadIntProperty(p, 3, e.MajorAxisSubdivisions));
  e.SetMinorAxisSubdivisions(ReadIntProperty(p, 4, e.MinorAxisSubdivisions));
}
