// The "#DrawSetting" block: camera, window, memos, scale axes.
#include "DrawSettingBlock.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "CSettingTextReader.h"
#include "CSettingTextWriter.h"
#include "SettingText.h"
#include "platform/NumberText.h"
#include "render/AxisTriad.h"
#include "render/CBackImageDraw.h"
#include "render/CScalePlaneDraw.h"
#include "render/CTitleDraw.h"
#include "render/MemoData.h"
#include "render/ScaleAxesDraw.h"
#include "render/ScaleSetting.h"
#include "render/SelectMarkerStyle.h"
#include "render/ViewTransform.h"

namespace {

void ReadShapeData(ViewTransform& view, const std::string& key, const std::string& value) {
  double v[4];
  if (key == "DrawPosition") {
    if (ParseDouble2(value, v[0], v[1])) view.SetDrawPosition(v[0], v[1]);
  } else if (key == "DrawScale") {
    if (ParseDouble(value, v[0])) view.SetDrawScale(v[0]);
  } else if (key == "DrawRotate") {
    if (ParseDouble4(value, v)) view.SetDrawRotate(v[0], v[1], v[2], v[3]);
  } else if (key == "DrawAxisRotate") {
    if (ParseDouble3(value, v)) view.SetDrawAxisRotate(v[0], v[1], v[2]);
  }
}

void ReadWindow(const DrawSettingTargets& t, const std::string& key, const std::string& value) {
  if (key == "WindowSize") {
    int32_t w = 0, h = 0;
    if (ParseIntPair(value, w, h)) {
      t.View->SetWindowSize(w, h, true);
      t.View->WindowSizeStored = true;
    }
  } else if (key == "BackColor") {
    ParseDouble3(value, t.BackColor);
  }
}

bool StartsWith(const std::string& s, const char* prefix, size_t n) { return s.size() >= n && s.compare(0, n, prefix) == 0; }

void ReadMemo(MemoData& m, const std::string& key, const std::string& value) {
  int32_t n = 0;
  double a = 0;
  if (key == "MemoType") ParseInt(value, m.MemoType);
  else if (key == "FrameEdgeColor") ParseDouble3(value, m.FrameEdgeColor);
  else if (key == "FrameEdgeWidth") {
    if (ParseDouble(value, a)) m.SetFrameEdgeWidth(a);
  } else if (key == "BackColor") ParseDouble3(value, m.BackColor);
  else if (key == "MemoPositionType") ParseInt(value, m.MemoPositionType);
  else if (key == "MemoPosition") ParseDouble2(value, m.MemoPosition[0], m.MemoPosition[1]);
  else if (key == "TextFontName") m.SetTextFontName(value);
  else if (key == "TextFontSize") {
    if (ParseInt(value, n)) m.SetTextFontSize(n);
  } else if (key == "TextColor") ParseDouble3(value, m.TextColor);
  else if (key == "AnimationZeroValue") ParseDouble(value, m.AnimationZeroValue);
  else if (key == "AnimationStepValue") ParseDouble(value, m.AnimationStepValue);
  else if (key.size() > 8 && StartsWith(key, "TextLine", 8)) m.AddTextLine(value);
  else if (StartsWith(key, "SubTextLine", 11)) m.AddSubTextLine(value);
}

// A range value: the number, and the text as typed when it is one.
void ReadRange(const std::string& value, double& number, void (ScaleSetting::*setText)(const std::string&),
               ScaleSetting& s) {
  if (!ParseDouble(value, number)) return;
  (s.*setText)(value);
}

void ReadScale(ScaleSetting& s, const std::string& key, const std::string& value) {
  double a = 0;
  if (key == "ScaleMin") ReadRange(value, s.ScaleMin, &ScaleSetting::SetScaleMinText, s);
  else if (key == "ScaleMax") ReadRange(value, s.ScaleMax, &ScaleSetting::SetScaleMaxText, s);
  else if (key == "ScaleStep") ReadRange(value, s.ScaleStep, &ScaleSetting::SetScaleStepText, s);
  else if (key == "ScaleSubStep") ReadRange(value, s.ScaleSubStep, &ScaleSetting::SetScaleSubStepText, s);
  else if (key == "ScaleInputTypeStep") ParseInt(value, s.ScaleInputTypeStep);
  else if (key == "ScaleCountStep") ParseDouble(value, s.ScaleCountStep);
  else if (key == "ScaleCountSubStep") ParseDouble(value, s.ScaleCountSubStep);
  else if (key == "Size") {
    if (ParseDouble(value, a)) s.Size = a < 1.0 ? 1.0 : a;
  } else if (key == "Label") s.Label = value;
  else if (key == "Unit") s.Unit = value;
  else if (key == "ScaleColor") ParseDouble3(value, s.ScaleColor);
  else if (key == "ScaleSubColor") ParseDouble3(value, s.ScaleSubColor);
  else if (key == "ValueFontPrintValueFiguret") {
    int32_t n = 0;
    if (ParseInt(value, n)) s.ValueLabel.SetPrintValueFigure(n);
  } else if (key == "ValueFontPrintValueType") ParseInt(value, s.ValueLabel.PrintType);
  else if (key == "ReverseFlg") s.ReverseFlg = ParseFlag(value);
  else if (key == "LogScaleFlg") s.LogScaleFlg = ParseFlag(value);
  else if (key == "DrawSubScaleFlg") s.DrawSubScaleFlg = ParseFlag(value);
  else if (key == "AutoScaleFlg") s.AutoScaleFlg = ParseFlag(value);
  else if (key == "DrawValueFlg") s.DrawValueFlg = ParseFlag(value);
}

void ReadBackImage(CBackImageDraw& b, const std::string& key, const std::string& value) {
  if (key == "DrawFlg") b.DrawFlg = ParseFlag(value);
  else if (key == "FileName") b.FileName = value;
}

void ReadScalePlane(CScalePlaneDraw& p, const std::string& key, const std::string& value) {
  if (key == "PlaneType") ParseInt(value, p.PlaneType);
  else if (key == "PlaneScaleDrawFlg") p.PlaneScaleDrawFlg = ParseFlag(value);
  else if (key == "Plane2DScaleType") ParseInt(value, p.Plane2DScaleType);
  else if (key == "PlaneColor") ParseDouble3(value, p.PlaneColor);
  else if (key == "ImageFileName") p.ImageFileName = value;
  else if (key == "ImageSpecifyPositionFlg") p.ImageSpecifyPositionFlg = ParseFlag(value);
  else if (key == "ImagePosition0") ParseDouble2(value, p.ImagePosition0[0], p.ImagePosition0[1]);
  else if (key == "ImagePosition1") ParseDouble2(value, p.ImagePosition1[0], p.ImagePosition1[1]);
}

const char* const kPlaneSections[3] = {"ScalePlaneDrawXY", "ScalePlaneDrawXZ", "ScalePlaneDrawYZ"};

// "<what>FontName", "<what>FontSize", "<what>FontColor" on each label.
template <class Each>
bool ReadFontKeys(const std::string& what, const std::string& key, const std::string& value, Each each) {
  int32_t n = 0;
  double color[3];
  if (key == what + "FontName") {
    each([&](TextLabelTexture& l) { l.SetFontName(value); });
  } else if (key == what + "FontSize") {
    if (ParseInt(value, n)) each([&](TextLabelTexture& l) { l.SetFontSize(n); });
  } else if (key == what + "FontColor") {
    if (ParseDouble3(value, color)) each([&](TextLabelTexture& l) { std::copy(color, color + 3, l.Color); });
  } else {
    return false;
  }
  return true;
}

void ReadScaleDraw(const DrawSettingTargets& t, const std::string& key, const std::string& value) {
  ScaleAxesDraw& a = *t.ScaleAxes;
  if (key == "DrawFlg") a.DrawFlg = ParseFlag(value);
  else if (key == "SameDataScaleFlg") *t.SameDataScaleFlg = ParseFlag(value);
  else if (ReadFontKeys("Value", key, value, [&](auto f) { for (int i = 0; i < 3; ++i) f(t.Axes[i].ValueLabel); })) {
  } else if (ReadFontKeys("Label", key, value, [&](auto f) { for (TextLabelTexture& l : a.NameLabels) f(l); })) {
  } else {
    ReadFontKeys("Unit", key, value, [&](auto f) { for (TextLabelTexture& l : a.UnitLabels) f(l); });
  }
}

void ReadAxis(AxisTriad& x, const std::string& key, const std::string& value) {
  double v[3];
  if (key == "DrawFlg") x.DrawFlg = ParseFlag(value);
  else if (key == "PositionType") ParseInt(value, x.PositionType);
  else if (key == "LabelX") x.SetLabelX(value);
  else if (key == "LabelY") x.SetLabelY(value);
  else if (key == "LabelZ") x.SetLabelZ(value);
  else if (key == "Size") {
    if (ParseDouble(value, v[0])) x.SetSize(v[0]);
  } else if (key == "DrawPosition") {
    if (ParseDouble2(value, v[0], v[1]) && x.PositionType == 0) {
      x.DrawPosition[0] = v[0];
      x.DrawPosition[1] = v[1];
    }
  } else if (key == "LabelColor") {
    if (ParseDouble3(value, v)) x.SetLabelColor(v);
  } else if (key == "ColorX") ParseDouble3(value, x.ColorX);
  else if (key == "ColorY") ParseDouble3(value, x.ColorY);
  else if (key == "ColorZ") ParseDouble3(value, x.ColorZ);
  else if (key == "FontName" || key == "FontSize")
    ReadFontKeys("", key, value, [&](auto f) { for (TextLabelTexture& l : x.Labels) f(l); });
}

void ReadTitle(CTitleDraw& t, const std::string& key, const std::string& value) {
  double x = 0, y = 0;
  int32_t n = 0;
  if (key == "DrawFlg") t.DrawFlg = ParseFlag(value);
  else if (key == "DrawPosition") {
    if (ParseDouble2(value, x, y)) t.SetDrawPosition(x, y);
  } else if (key == "TitleColor") ParseDouble3(value, t.Label.TextColor);
  else if (key == "Title") t.SetTitle(value);
  else if (key == "FontName") t.Label.SetFontName(value);
  else if (key == "FontSize") {
    if (ParseInt(value, n)) t.Label.SetFontSize(n);
  }
}

void ReadMarker(SelectMarkerStyle& m, const std::string& key, const std::string& value) {
  double a = 0;
  int32_t n = 0;
  if (key == "MarkerColor") ParseDouble3(value, m.MarkerColor);
  else if (key == "MarkerSize") {
    if (ParseDouble(value, a)) m.SetMarkerSize(a);
  } else if (key == "MarkerShadeFlg") m.MarkerShadeFlg = ParseFlag(value);
  else if (key == "MarkerType") {
    if (ParseLong(value, n)) m.SetMarkerType(n);
  } else if (key == "LabelNumberDrawFlg") m.LabelNumberDrawFlg = ParseFlag(value);
  else if (key == "LabelCoordinateDrawFlg") m.LabelCoordinateDrawFlg = ParseFlag(value);
  else if (key == "LabelCoordinatePrintValueType") ParseLong(value, m.LabelCoordinatePrintValueType);
  else if (key == "LabelCoordinatePrintValueFiguret") {
    if (ParseLong(value, n)) m.LabelCoordinatePrintValueFiguret = std::max(n, 0);
  } else if (key == "LabelDataDrawFlg") m.LabelDataDrawFlg = ParseFlag(value);
  else if (key == "LabelDataNameDrawFlg") m.LabelDataNameDrawFlg = ParseFlag(value);
  else if (key == "LabelDataPrintValueType") ParseLong(value, m.LabelDataPrintValueType);
  else if (key == "LabelDataPrintValueFiguret") {
    if (ParseLong(value, n)) m.LabelDataPrintValueFiguret = std::max(n, 0);
  } else if (key == "LabelLineColor") ParseDouble3(value, m.LabelLineColor);
  else if (key == "LabelLineWidth") {
    if (ParseDouble(value, a)) m.SetLabelLineWidth(a);
  } else if (key == "LabelEdgeColor") ParseDouble3(value, m.LabelEdgeColor);
  else if (key == "LabelEdgeWidth") {
    if (ParseDouble(value, a)) m.SetLabelEdgeWidth(a);
  } else if (key == "LabelBackColor") ParseDouble3(value, m.LabelBackColor);
  else ReadFontKeys("Marker", key, value, [&](auto f) { f(m.Template); });
}

// The range text: the typed one, else the shortest number that reads back
// to the same double.
std::string RangeText(const std::string& typed, double value) {
  return typed.empty() ? ShortestSettingReal(value) : typed;
}

}  // namespace

std::string ShortestSettingReal(double value) {
  for (int precision = 1; precision <= 17; ++precision) {
    std::string text = mirvex::FormatC("%.*g", precision, value);
    if (std::strtod(text.c_str(), nullptr) == value) return text;
  }
  return mirvex::FormatC("%.17g", value);
}

bool CSettingTextReader::ReadDrawSettings(const DrawSettingTargets& t) {
  t.Memos->Clear();
  return WalkSettingSections(
      Lines,
      [&t](const std::string& section, const std::string& key, const std::string& value) {
        if (section == "[ShapeData]") ReadShapeData(*t.View, key, value);
        else if (section == "[Window]") ReadWindow(t, key, value);
        else if (section == "[MemoData]") {
          if (!t.Memos->Memos.empty()) ReadMemo(t.Memos->Memos.back(), key, value);
        } else if (section == "[ScaleDraw]") ReadScaleDraw(t, key, value);
        else if (section == "[ScaleX]") ReadScale(t.Axes[0], key, value);
        else if (section == "[ScaleY]") ReadScale(t.Axes[1], key, value);
        else if (section == "[ScaleZ]") ReadScale(t.Axes[2], key, value);
        else if (section == "[BackImageDraw]") ReadBackImage(*t.BackImage, key, value);
        else if (section == "[AxisDraw]") ReadAxis(*t.Axis, key, value);
        else if (section == "[TitleDraw]") ReadTitle(*t.Title, key, value);
        else if (section == "[SelectMarker]") ReadMarker(*t.Marker, key, value);
        else if (section == "[ScalePlaneDrawXY]") ReadScalePlane(t.Planes[0], key, value);
        else if (section == "[ScalePlaneDrawXZ]") ReadScalePlane(t.Planes[1], key, value);
        else if (section == "[ScalePlaneDrawYZ]") ReadScalePlane(t.Planes[2], key, value);
      },
      true,
      [&t](const std::string& section) {
        if (section == "[MemoData]") t.Memos->Memos.emplace_back();
      },
      &Failure);
}

void CSettingTextWriter::AddMemoLines(const MemoData& m) {
  AddSectionName("MemoData");
  AddIntLine("MemoType", m.MemoType);
  AddDouble3Line("FrameEdgeColor", m.FrameEdgeColor);
  AddRealLine("FrameEdgeWidth", m.FrameEdgeWidth);
  AddDouble3Line("BackColor", m.BackColor);
  AddDouble2Line("MemoPosition", m.MemoPosition[0], m.MemoPosition[1]);
  AddIntLine("MemoPositionType", m.MemoPositionType);
  AddStringLine("TextFontName", m.TextFontName);
  AddIntLine("TextFontSize", m.TextFontSize);
  AddDouble3Line("TextColor", m.TextColor);
  AddRealLine("AnimationZeroValue", m.AnimationZeroValue);
  AddRealLine("AnimationStepValue", m.AnimationStepValue);
  for (size_t i = 0; i < m.TextLines.size(); ++i) AddStringLine(mirvex::FormatC("TextLine%d", static_cast<int>(i + 1)), m.TextLines[i]);
  for (size_t i = 0; i < m.SubTextLines.size(); ++i)
    AddStringLine(mirvex::FormatC("SubTextLine%d", static_cast<int>(i + 1)), m.SubTextLines[i]);
}

void CSettingTextWriter::AddScaleLines(const ScaleSetting& s) {
  AddStringLine("ScaleMin", RangeText(s.ScaleMinText, s.ScaleMin));
  AddStringLine("ScaleMax", RangeText(s.ScaleMaxText, s.ScaleMax));
  AddStringLine("ScaleStep", RangeText(s.ScaleStepText, s.ScaleStep));
  AddStringLine("ScaleSubStep", RangeText(s.ScaleSubStepText, s.ScaleSubStep));
  AddIntLine("ScaleInputTypeStep", s.ScaleInputTypeStep);
  AddRealLine("ScaleCountStep", s.ScaleCountStep);
  AddRealLine("ScaleCountSubStep", s.ScaleCountSubStep);
  AddRealLine("Size", s.Size);
  AddStringLine("Label", s.Label);
  AddStringLine("Unit", s.Unit);
  AddDouble3Line("ScaleColor", s.ScaleColor);
  AddDouble3Line("ScaleSubColor", s.ScaleSubColor);
  AddIntLine("ValueFontPrintValueFiguret", s.ValueLabel.Figures);
  AddIntLine("ValueFontPrintValueType", s.ValueLabel.PrintType);
  AddFlagLine("ReverseFlg", s.ReverseFlg);
  AddFlagLine("LogScaleFlg", s.LogScaleFlg);
  AddFlagLine("DrawSubScaleFlg", s.DrawSubScaleFlg);
  AddFlagLine("AutoScaleFlg", s.AutoScaleFlg);
  AddFlagLine("DrawValueFlg", s.DrawValueFlg);
}

void CSettingTextWriter::AddScalePlaneLines(const CScalePlaneDraw& p) {
  AddIntLine("PlaneType", p.PlaneType);
  AddFlagLine("PlaneScaleDrawFlg", p.PlaneScaleDrawFlg);
  AddIntLine("Plane2DScaleType", p.Plane2DScaleType);
  AddDouble3Line("PlaneColor", p.PlaneColor);
  AddStringLine("ImageFileName", p.ImageFileName);
  AddFlagLine("ImageSpecifyPositionFlg", p.ImageSpecifyPositionFlg);
  AddDouble2Line("ImagePosition0", p.ImagePosition0[0], p.ImagePosition0[1]);
  AddDouble2Line("ImagePosition1", p.ImagePosition1[0], p.ImagePosition1[1]);
}

void CSettingTextWriter::AddSelectMarkerLines(const SelectMarkerStyle& m) {
  AddSectionName("SelectMarker");
  AddDouble3Line("MarkerColor", m.MarkerColor);
  AddRealLine("MarkerSize", m.MarkerSize);
  AddFlagLine("MarkerShadeFlg", m.MarkerShadeFlg);
  AddLongLine("MarkerType", m.MarkerType);
  AddFlagLine("LabelNumberDrawFlg", m.LabelNumberDrawFlg);
  AddFlagLine("LabelCoordinateDrawFlg", m.LabelCoordinateDrawFlg);
  AddLongLine("LabelCoordinatePrintValueType", m.LabelCoordinatePrintValueType);
  AddLongLine("LabelCoordinatePrintValueFiguret", m.LabelCoordinatePrintValueFiguret);
  AddFlagLine("LabelDataDrawFlg", m.LabelDataDrawFlg);
  AddFlagLine("LabelDataNameDrawFlg", m.LabelDataNameDrawFlg);
  AddLongLine("LabelDataPrintValueType", m.LabelDataPrintValueType);
  AddLongLine("LabelDataPrintValueFiguret", m.LabelDataPrintValueFiguret);
  AddDouble3Line("LabelLineColor", m.LabelLineColor);
  AddRealLine("LabelLineWidth", m.LabelLineWidth);
  AddDouble3Line("LabelEdgeColor", m.LabelEdgeColor);
  AddRealLine("LabelEdgeWidth", m.LabelEdgeWidth);
  AddDouble3Line("LabelBackColor", m.LabelBackColor);
  AddStringLine("MarkerFontName", m.Template.FontFace);
  AddLongLine("MarkerFontSize", m.Template.FontSize);
  AddDouble3Line("MarkerFontColor", m.Template.Color);
}

void CSettingTextWriter::BuildDrawSettingLines(const DrawSettingTargets& t) {
  Lines.clear();
  const ViewTransform& view = *t.View;
  AddSectionName("ShapeData");
  double position[2];
  view.GetDrawPosition(position);
  AddDouble2Line("DrawPosition", position[0], position[1]);
  AddRealLine("DrawScale", view.Scale);
  if (view.RotationMode == 1) {
    AddStringLine("DrawAxisRotate", mirvex::FormatC("1 %f %f", view.AngleX, view.AngleZ));
  } else {
    double v[4];
    view.GetRotationVector(v, v[3]);
    AddDouble4Line("DrawRotate", v);
  }

  const CTitleDraw& title = *t.Title;
  AddSectionName("TitleDraw");
  AddFlagLine("DrawFlg", title.DrawFlg);
  AddDouble2Line("DrawPosition", title.DrawPosition[0], title.DrawPosition[1]);
  AddDouble3Line("TitleColor", title.Label.TextColor);
  AddStringLine("Title", title.Title);
  AddStringLine("FontName", title.Label.FontName);
  AddIntLine("FontSize", title.Label.FontSize);

  AddSectionName("BackImageDraw");
  AddFlagLine("DrawFlg", t.BackImage->DrawFlg);
  AddStringLine("FileName", t.BackImage->FileName);

  for (const MemoData& memo : t.Memos->Memos) AddMemoLines(memo);

  const AxisTriad& axis = *t.Axis;
  AddSectionName("AxisDraw");
  AddFlagLine("DrawFlg", axis.DrawFlg);
  AddIntLine("PositionType", axis.PositionType);
  AddStringLine("LabelX", axis.Labels[0].Text);
  AddStringLine("LabelY", axis.Labels[1].Text);
  AddStringLine("LabelZ", axis.Labels[2].Text);
  AddRealLine("Size", axis.Size);
  AddStringLine("FontName", axis.Labels[0].FontFace);
  AddIntLine("FontSize", axis.Labels[0].FontSize);
  AddDouble2Line("DrawPosition", axis.DrawPosition[0], axis.DrawPosition[1]);
  AddDouble3Line("LabelColor", axis.Labels[0].Color);
  AddDouble3Line("ColorX", axis.ColorX);
  AddDouble3Line("ColorY", axis.ColorY);
  AddDouble3Line("ColorZ", axis.ColorZ);

  const ScaleAxesDraw& scales = *t.ScaleAxes;
  AddSectionName("ScaleDraw");
  AddFlagLine("DrawFlg", scales.DrawFlg);
  AddFlagLine("SameDataScaleFlg", *t.SameDataScaleFlg);
  const TextLabelTexture* styles[3] = {&t.Axes[0].ValueLabel, &scales.NameLabels[0], &scales.UnitLabels[0]};
  static const char* const kStyleNames[3] = {"Value", "Label", "Unit"};
  for (int i = 0; i < 3; ++i) {
    const std::string what = kStyleNames[i];
    AddStringLine(what + "FontName", styles[i]->FontFace);
    AddIntLine(what + "FontSize", styles[i]->FontSize);
    AddDouble3Line(what + "FontColor", styles[i]->Color);
  }
  static const char* const kScaleSections[3] = {"ScaleX", "ScaleY", "ScaleZ"};
  for (int i = 0; i < 3; ++i) {
    AddSectionName(kScaleSections[i]);
    AddScaleLines(t.Axes[i]);
  }

  for (int i = 0; i < 3; ++i) {
    AddSectionName(kPlaneSections[i]);
    AddScalePlaneLines(t.Planes[i]);
  }

  AddSelectMarkerLines(*t.Marker);

  AddSectionName("Window");
  AddIntPairLine("WindowSize", view.WindowWidth, view.WindowHeight);
  AddDouble3Line("BackColor", t.BackColor);
}
