// The "#GraphData" block: the drawing settings of one data set.
#include "CSettingTextReader.h"
#include "CSettingTextWriter.h"
#include "SettingText.h"
#include "cad/CGeometry.h"
#include "import/CShapeData.h"

namespace {

constexpr double kDefaultFeatureLineAngle = 30.0;

void ReadGraphDraw(CShapeData& d, const std::string& key, const std::string& value) {
  if (key == "DrawFlg") {
    d.SetDrawFlg(ParseFlag(value));
  } else if (key == "FileName") {
    d.SetFilePath(value, false);
  } else if (key == "Name") {
    d.SetName(value);
  } else if (key == "GroupIndex") {
    ParseLong(value, d.GroupIndex);
  }
}

void ReadGraphContour(CShapeData& d, const std::string& key, const std::string& value) {
  CGeometry_Draw& g = d.Draw;
  double a = 0;
  if (key == "SurfaceType") ParseInt(value, g.SurfaceType);
  else if (key == "SurfaceColor") ParseDouble3(value, g.SurfaceColor);
  else if (key == "SurfaceShadeType") ParseInt(value, g.SurfaceShadeType);
  else if (key == "SurfaceNormalShadeType") ParseInt(value, g.SurfaceNormalShadeType);
  else if (key == "SurfaceTranslucentFlg") g.SurfaceTranslucentFlg = ParseFlag(value);
  else if (key == "SurfaceTranslucentAlpha") {
    if (ParseDouble(value, a)) g.SetSurfaceTranslucentAlpha(a);
  } else if (key == "ContourLineType") ParseInt(value, g.ContourLineType);
  else if (key == "ContourLineColor") ParseDouble3(value, g.ContourLineColor);
  else if (key == "ContourLineWidth") ParseDouble(value, g.ContourLineWidth);
  else if (key == "WireFrameType") ParseInt(value, g.WireFrameType);
  else if (key == "WireFrameColor") ParseDouble3(value, g.WireFrameColor);
  else if (key == "WireFrameWidth") ParseDouble(value, g.WireFrameWidth);
  else if (key == "FeatureLineType") ParseInt(value, g.FeatureLineType);
  else if (key == "FeatureLineColor") ParseDouble3(value, g.FeatureLineColor);
  else if (key == "FeatureLineWidth") ParseDouble(value, g.FeatureLineWidth);
  else if (key == "FeatureLineAngle") {
    if (ParseDouble(value, a)) d.Model.Meshes.SetFeatureLineAngle(a);
  } else if (key == "OutSideLineType") ParseInt(value, g.OutSideLineType);
  else if (key == "OutSideLineColor") ParseDouble3(value, g.OutSideLineColor);
  else if (key == "OutSideLineWidth") ParseDouble(value, g.OutSideLineWidth);
  else if (key == "SurfaceShadeFlg") g.SurfaceShadeType = ParseFlag(value) ? 1 : 0;
}

void ReadGraphPoint(CGeometry_PointDraw& p, const std::string& key, const std::string& value) {
  int n = 0;
  double a = 0;
  if (key == "PointType") {
    if (ParseInt(value, n)) p.SetPointType(n);
  } else if (key == "PointSize") ParseDouble(value, p.PointSize);
  else if (key == "PointColor") ParseDouble3(value, p.PointColor);
  else if (key == "BubbleColor") ParseDouble3(value, p.BubbleColor);
  else if (key == "BubbleSizeMin") {
    if (ParseDouble(value, a)) p.SetBubbleSizeMin(a);
  } else if (key == "BubbleSizeMax") {
    if (ParseDouble(value, a)) p.SetBubbleSizeMax(a);
  } else if (key == "BubbleRadiusType") ParseInt(value, p.BubbleRadiusType);
  else if (key == "BubbleSubdivNumber") {
    if (ParseInt(value, n)) p.SetBubbleSubdivNumber(n);
  } else if (key == "BubbleTranslucentFlg") p.BubbleTranslucentFlg = ParseFlag(value);
  else if (key == "BubbleTranslucentAlpha") {
    if (ParseDouble(value, a)) p.SetBubbleTranslucentAlpha(a);
  }
}

void ReadGraphVector(CGeometry_VectorDraw& v, const std::string& key, const std::string& value) {
  if (key == "VectorType") ParseInt(value, v.VectorType);
  else if (key == "VectorColor") ParseDouble3(value, v.VectorColor);
  else if (key == "ArrowSize") ParseDouble(value, v.ArrowSize);
  else if (key == "ArrowAngle") ParseDouble(value, v.ArrowAngle);
  else if (key == "ArrowSizeLinkedWithLengthFlg") v.ArrowSizeLinkedWithLengthFlg = ParseFlag(value);
  else if (key == "ArrowSizeLinkedSizeMin") ParseDouble(value, v.ArrowSizeLinkedSizeMin);
  else if (key == "ArrowSizeLinkedSizeMax") ParseDouble(value, v.ArrowSizeLinkedSizeMax);
  else if (key == "SizeMin") ParseDouble(value, v.SizeMin);
  else if (key == "SizeMax") ParseDouble(value, v.SizeMax);
  else if (key == "SizeScaleRate") ParseDouble(value, v.SizeScaleRate);
  else if (key == "Width") ParseDouble(value, v.Width);
  else if (key == "VectorSizeType") ParseInt(value, v.VectorSizeType);
  else if (key == "DrawPositionType") ParseInt(value, v.DrawPositionType);
}

void ReadGraphEllipse(CGeometry_EllipseDraw& e, const std::string& key, const std::string& value) {
  int n = 0;
  if (key == "EllipseType") ParseInt(value, e.EllipseType);
  else if (key == "EllipseColor") ParseDouble3(value, e.EllipseColor);
  else if (key == "EllipseSize") ParseDouble(value, e.EllipseSize);
  else if (key == "MajorAxisSubdivisions") {
    if (ParseInt(value, n)) e.SetMajorAxisSubdivisions(n);
  } else if (key == "MinorAxisSubdivisions") {
    if (ParseInt(value, n)) e.SetMinorAxisSubdivisions(n);
  }
}

void ReadGraphLine(CGeometry_LineDraw& l, const std::string& key, const std::string& value) {
  int n = 0;
  if (key == "LineType") {
    if (ParseInt(value, n)) l.SetLineType(n);
  } else if (key == "LineWidth") ParseDouble(value, l.LineWidth);
  else if (key == "LineColor") ParseDouble3(value, l.LineColor);
  else if (key == "LineDirectionType") ParseInt(value, l.LineDirectionType);
  else if (key == "BarSize") ParseDouble3(value, l.BarSize);
  else if (key == "BarColor") ParseDouble3(value, l.BarColor);
  else if (key == "BarFrameColor") ParseDouble3(value, l.BarFrameColor);
  else if (key == "BarFrameFlg") l.BarFrameFlg = ParseFlag(value);
  else if (key == "BarDirectionType") {
    if (ParseInt(value, n)) l.SetBarDirectionType(n);
  } else if (key == "BarFrameWidth") ParseDouble(value, l.BarFrameWidth);
}

void ReadGraphSimpleDraw(CGeometry_SimpleDraw& s, const std::string& key, const std::string& value) {
  int n = 0;
  if (key == "NumberOfPointLimit") {
    if (ParseLong(value, n)) s.NumberOfPointLimit = n < 0 ? 1 : n;
  } else if (key == "PointSize") ParseDouble(value, s.PointSize);
  else if (key == "PointColor") ParseDouble3(value, s.PointColor);
}

void ReadGraphMemo(MemoData& m, const std::string& key, const std::string& value) {
  if (key == "DrawFlg") m.DrawFlg = ParseFlag(value);
  else if (key == "Offset") ParseDouble2(value, m.Offset[0], m.Offset[1]);
}

}  // namespace

bool CSettingTextReader::ReadGraphDrawSettings(CShapeData* data) {
  if (!data) return true;
  CShapeData& d = *data;
  return WalkSettingSections(
      Lines,
      [&d](const std::string& section, const std::string& key, const std::string& value) {
        if (section == "[GraphDraw]") ReadGraphDraw(d, key, value);
        else if (section == "[GraphContour]") ReadGraphContour(d, key, value);
        else if (section == "[GraphPoint]") ReadGraphPoint(d.Draw.PointDraw, key, value);
        else if (section == "[GraphVector]") ReadGraphVector(d.Draw.VectorDraw, key, value);
        else if (section == "[GraphEllipse]") ReadGraphEllipse(d.Draw.EllipseDraw, key, value);
        else if (section == "[GraphLine]") ReadGraphLine(d.Draw.LineDraw, key, value);
        else if (section == "[GraphSimpleDraw]") ReadGraphSimpleDraw(d.Draw.SimpleDraw, key, value);
        else if (section == "[GraphMemo]") ReadGraphMemo(d.Memo, key, value);
      },
      false, nullptr, &Failure);
}

void CSettingTextWriter::AddGraphDrawLines(const CShapeData& d) {
  Lines.clear();
  const int kind = d.GetDataKind();
  const CGeometry_Draw& g = d.Draw;

  AddSectionName("GraphDraw");
  AddFlagLine("DrawFlg", d.GetDrawFlg());
  AddStringLine("FileName", d.GetFilePath());
  AddStringLine("Name", d.GetName());
  AddLongLine("GroupIndex", d.GroupIndex);

  if (kind == 1 || kind == 5 || kind == 6) {
    AddSectionName("GraphContour");
    AddIntLine("SurfaceType", g.SurfaceType);
    AddDouble3Line("SurfaceColor", g.SurfaceColor);
    AddIntLine("SurfaceShadeType", g.SurfaceShadeType);
    AddIntLine("SurfaceNormalShadeType", g.SurfaceNormalShadeType);
    AddFlagLine("SurfaceTranslucentFlg", g.SurfaceTranslucentFlg);
    AddRealLine("SurfaceTranslucentAlpha", g.SurfaceTranslucentAlpha);
  }
  if (kind == 1 || kind == 5) {
    AddIntLine("ContourLineType", g.ContourLineType);
    AddDouble3Line("ContourLineColor", g.ContourLineColor);
    AddRealLine("ContourLineWidth", g.ContourLineWidth);
    AddIntLine("WireFrameType", g.WireFrameType);
    AddDouble3Line("WireFrameColor", g.WireFrameColor);
    AddRealLine("WireFrameWidth", g.WireFrameWidth);
    AddIntLine("FeatureLineType", g.FeatureLineType);
    AddDouble3Line("FeatureLineColor", g.FeatureLineColor);
    AddRealLine("FeatureLineWidth", g.FeatureLineWidth);
    const auto& meshes = d.Model.Meshes.Entities;
    AddRealLine("FeatureLineAngle", meshes.empty() ? kDefaultFeatureLineAngle
                                                   : meshes.front()->Model.FeatureEdges.FeatureLineAngle);
    AddIntLine("OutSideLineType", g.OutSideLineType);
    AddDouble3Line("OutSideLineColor", g.OutSideLineColor);
    AddRealLine("OutSideLineWidth", g.OutSideLineWidth);
  }

  const CGeometry_PointDraw& p = g.PointDraw;
  AddSectionName("GraphPoint");
  AddIntLine("PointType", p.GetPointType());
  AddRealLine("PointSize", p.PointSize);
  AddDouble3Line("PointColor", p.PointColor);
  AddDouble3Line("BubbleColor", p.BubbleColor);
  AddRealLine("BubbleSizeMin", p.BubbleSizeMin);
  AddRealLine("BubbleSizeMax", p.BubbleSizeMax);
  AddIntLine("BubbleRadiusType", p.BubbleRadiusType);
  AddIntLine("BubbleSubdivNumber", p.BubbleSubdivNumber);
  AddFlagLine("BubbleTranslucentFlg", p.BubbleTranslucentFlg);
  AddRealLine("BubbleTranslucentAlpha", p.BubbleTranslucentAlpha);

  if (kind == 3) {
    const CGeometry_VectorDraw& v = g.VectorDraw;
    AddSectionName("GraphVector");
    AddIntLine("VectorType", v.VectorType);
    AddDouble3Line("VectorColor", v.VectorColor);
    AddRealLine("ArrowSize", v.ArrowSize);
    AddRealLine("ArrowAngle", v.ArrowAngle);
    AddFlagLine("ArrowSizeLinkedWithLengthFlg", v.ArrowSizeLinkedWithLengthFlg);
    AddRealLine("ArrowSizeLinkedSizeMin", v.ArrowSizeLinkedSizeMin);
    AddRealLine("ArrowSizeLinkedSizeMax", v.ArrowSizeLinkedSizeMax);
    AddRealLine("SizeMin", v.SizeMin);
    AddRealLine("SizeMax", v.SizeMax);
    AddRealLine("SizeScaleRate", v.SizeScaleRate);
    AddRealLine("Width", v.Width);
    AddIntLine("VectorSizeType", v.VectorSizeType);
    AddIntLine("DrawPositionType", v.DrawPositionType);
  }
  if (kind == 8) {
    const CGeometry_EllipseDraw& e = g.EllipseDraw;
    AddSectionName("GraphEllipse");
    AddIntLine("EllipseType", e.EllipseType);
    AddDouble3Line("EllipseColor", e.EllipseColor);
    AddRealLine("EllipseSize", e.EllipseSize);
    AddIntLine("MajorAxisSubdivisions", e.MajorAxisSubdivisions);
    AddIntLine("MinorAxisSubdivisions", e.MinorAxisSubdivisions);
  }

  const CGeometry_LineDraw& l = g.LineDraw;
  AddSectionName("GraphLine");
  AddIntLine("LineType", l.GetLineType());
  AddRealLine("LineWidth", l.LineWidth);
  AddDouble3Line("LineColor", l.LineColor);
  AddIntLine("LineDirectionType", l.LineDirectionType);
  AddDouble3Line("BarSize", l.BarSize);
  AddDouble3Line("BarColor", l.BarColor);
  AddDouble3Line("BarFrameColor", l.BarFrameColor);
  AddFlagLine("BarFrameFlg", l.BarFrameFlg);
  AddIntLine("BarDirectionType", l.BarDirectionType);
  AddRealLine("BarFrameWidth", l.BarFrameWidth);

  const CGeometry_SimpleDraw& s = g.SimpleDraw;
  AddSectionName("GraphSimpleDraw");
  AddLongLine("NumberOfPointLimit", s.NumberOfPointLimit);
  AddRealLine("PointSize", s.PointSize);
  AddDouble3Line("PointColor", s.PointColor);

  AddSectionName("GraphMemo");
  AddFlagLine("DrawFlg", d.Memo.DrawFlg);
  AddDouble2Line("Offset", d.Memo.Offset[0], d.Memo.Offset[1]);
}
