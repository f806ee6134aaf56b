// The "#ContourSetting" block: one legend and its colour scale.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "CSettingTextReader.h"
#include "CSettingTextWriter.h"
#include "SettingText.h"
#include "platform/NumberText.h"
#include "render/ContourLegend.h"

namespace {

constexpr int kBaseColors = 20;
constexpr int kToleranceColors = 5;

void ReadLabelFont(TextLabelTexture& label, const std::string& what, const std::string& key, const std::string& value) {
  int32_t n = 0;
  if (key == what + "FontName") label.SetFontName(value);
  else if (key == what + "FontSize") {
    if (ParseInt(value, n)) label.SetFontSize(n);
  } else if (key == what + "FontColor") ParseDouble3(value, label.Color);
}

void ReadContourDraw(ContourLegend& c, const std::string& key, const std::string& value) {
  ContourScale& s = c.Scale;
  int32_t n = 0;
  double a = 0;
  if (key == "DrawFlg") c.DrawFlg = ParseFlag(value);
  else if (key == "ReverseFlg") {
    const bool on = ParseFlag(value);
    if (on != s.ReverseFlg) s.ChangedFlg = true;
    s.ReverseFlg = on;
  } else if (key == "ContourType") {
    if (ParseInt(value, n)) s.SetContourType(n);
  } else if (key == "ScaleDataType") ParseInt(value, s.ScaleDataType);
  else if (key == "FrequencyGraphType") ParseInt(value, c.FrequencyGraphType);
  else if (key == "AutoScaleFlg") s.AutoScaleFlg = ParseFlag(value);
  else if (key == "ScaleOverCutFlg") s.ScaleOverCutFlg = ParseFlag(value);
  else if (key == "DrawPosition") ParseDouble2(value, c.DrawPosition[0], c.DrawPosition[1]);
  else if (key == "Height") {
    if (ParseDouble(value, a)) c.Height = std::max(a, 1.0);
  } else if (key == "Width") {
    if (ParseDouble(value, a)) c.Width = std::max(a, 1.0);
  } else if (key == "Size") {
    if (ParseDouble(value, a)) c.Size = std::clamp(a, 10.0, 999.0);
  } else if (key == "FrequencyGraphSize") {
    if (ParseDouble(value, a)) c.FrequencyGraphSize = std::max(a, 1.0);
  } else if (key == "Label") c.Label = value;
  else if (key == "AutoLabelFlg") c.AutoLabelFlg = ParseFlag(value);
  else if (key == "SelectValueIndex") ParseInt(value, s.SelectValueIndex);
  else if (key == "ScaleMin") ParseDouble(value, s.ScaleMin[ScaleDataTypeIndex(s.ScaleDataType)]);
  else if (key == "ScaleMax") ParseDouble(value, s.ScaleMax[ScaleDataTypeIndex(s.ScaleDataType)]);
  else if (key == "ColorCount") {
    if (ParseInt(value, n)) s.SetColorCount(n);
  } else if (key == "ContourBarValueMax") {
    if (ParseInt(value, n)) s.SetContourBarValueMax(n);
  } else if (key == "ContourToleranceMin") ParseDouble(value, s.ContourToleranceMin);
  else if (key == "ContourToleranceMax") ParseDouble(value, s.ContourToleranceMax);
  else if (key == "FrameColor") ParseDouble3(value, c.FrameColor);
  else if (key == "FrequencyGraphColor") ParseDouble3(value, c.FrequencyGraphColor);
  else if (key == "ValueFontPrintValueFiguret") {
    if (ParseInt(value, n)) c.ValueLabels.Template.SetPrintValueFigure(n);
  } else if (key == "ValueFontPrintValueType") ParseInt(value, c.ValueLabels.Template.PrintType);
  else if (key == "LogScaleFlg") {
    if (ParseFlag(value)) s.SetContourType(1);
  } else if (key == "AbsoluteFlg") {
    if (ParseFlag(value)) s.SetContourType(2);
  } else if (key == "FrequencyGraphFlg") c.FrequencyGraphType = ParseFlag(value) ? 1 : 0;
  else {
    ReadLabelFont(c.ValueLabels.Template, "Value", key, value);
    ReadLabelFont(c.TitleLabel, "Label", key, value);
  }
}

// The entry number of a key "<prefix><digits>" minus one; -2 for another key.
int EntryIndex(const std::string& key, const char* prefix) {
  if (key.compare(0, 5, prefix) != 0) return -2;
  long long n = 0;
  for (size_t i = 5; i < key.size() && std::isdigit(static_cast<unsigned char>(key[i])) && n < 100000; ++i)
    n = n * 10 + (key[i] - '0');
  return static_cast<int>(n) - 1;
}

void ReadColorEntry(ContourLegend& c, int table, const std::string& key, const std::string& value) {
  double color[3];
  if (EntryIndex(key, "Color") == -2 || !ParseDouble3(value, color)) return;
  const int index = EntryIndex(key, "Color");
  ContourScale& s = c.Scale;
  if (table == 0) {
    s.SetBaseColor(index, color);
  } else if (table == 1) {
    s.SetToleranceColor(index, color);
  } else if (index >= 0 && index < ContourScale::MaxColorCount) {
    for (int k = 0; k < 3; ++k) s.DetailColor[k][index] = color[k];
    s.ChangedFlg = false;
  }
}

void ReadDetailValue(ContourLegend& c, const std::string& key, const std::string& value) {
  double v = 0;
  if (EntryIndex(key, "Value") == -2 || !ParseDouble(value, v)) return;
  c.Scale.SetDetailValue(EntryIndex(key, "Value"), v);
}

// Moves the first ScaleDataType line of a [ContourDraw] section to just after
// its section line, so the range keys use the slot of the type it gives.
void MoveScaleDataTypeFirst(std::vector<std::string>& lines) {
  size_t section = std::string::npos;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (!line.empty() && line[0] == '[') {
      section = line.find("[ContourDraw]") != std::string::npos ? i : std::string::npos;
    } else if (section != std::string::npos && line.compare(0, 14, "ScaleDataType=") == 0) {
      std::string moved = line;
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(section) + 1, moved);
      return;
    }
  }
}

template <size_t N>
void AddColors(CSettingTextWriter& w, const char* format, const double (&table)[3][N], int count) {
  for (int i = 0; i < count && i < static_cast<int>(N); ++i) {
    const double color[3] = {table[0][i], table[1][i], table[2][i]};
    w.AddDouble3Line(mirvex::FormatC(format, i + 1), color);
  }
}

}  // namespace

void InstallContourSettingsReader(ContourLegendList& legends) {
  legends.ReadContourSettings = [](ContourLegend& legend, const std::vector<std::string>& lines) {
    CSettingTextReader defaults;
    defaults.Lines = lines;
    defaults.ReadContourSettings(&legend);
  };
}

void CreateContourLegends(ContourLegendList& legends, int n) {
  InstallContourSettingsReader(legends);
  legends.CreateContourLegend(n);
}

bool CSettingTextReader::ReadContourSettings(ContourLegend* legend) {
  if (!legend) return true;
  MoveScaleDataTypeFirst(Lines);
  ContourLegend& c = *legend;
  return WalkSettingSections(Lines, [&c](const std::string& section, const std::string& key, const std::string& value) {
    if (section == "[ContourDraw]") ReadContourDraw(c, key, value);
    else if (section == "[ContourColor]") ReadColorEntry(c, 0, key, value);
    else if (section == "[ContourToleranceColor]") ReadColorEntry(c, 1, key, value);
    else if (section == "[ContourDetailColor]") ReadColorEntry(c, 2, key, value);
    else if (section == "[ContourDetailValue]") ReadDetailValue(c, key, value);
  }, true, nullptr, &Failure);
}

void CSettingTextWriter::AddContourLines(const ContourLegend& c) {
  Lines.clear();
  const ContourScale& s = c.Scale;
  const int slot = ScaleDataTypeIndex(s.ScaleDataType);
  const int count = std::clamp(s.ColorCount, 0, ContourScale::MaxColorCount);
  AddSectionName("ContourDraw");
  AddFlagLine("DrawFlg", c.DrawFlg);
  AddFlagLine("ReverseFlg", s.ReverseFlg);
  AddIntLine("ContourType", s.ContourType);
  AddIntLine("ScaleDataType", s.ScaleDataType);
  AddIntLine("FrequencyGraphType", c.FrequencyGraphType);
  AddFlagLine("AutoScaleFlg", s.AutoScaleFlg);
  AddFlagLine("ScaleOverCutFlg", s.ScaleOverCutFlg);
  AddDouble2Line("DrawPosition", c.DrawPosition[0], c.DrawPosition[1]);
  AddRealLine("Height", c.Height);
  AddRealLine("Width", c.Width);
  AddRealLine("Size", c.Size);
  AddRealLine("FrequencyGraphSize", c.FrequencyGraphSize);
  AddStringLine("Label", c.Label);
  AddFlagLine("AutoLabelFlg", c.AutoLabelFlg);
  AddIntLine("SelectValueIndex", s.SelectValueIndex);
  // Ranges in their shortest exact form, so a save and reopen keeps them.
  AddStringLine("ScaleMin", ShortestSettingReal(s.ScaleMin[slot]));
  AddStringLine("ScaleMax", ShortestSettingReal(s.ScaleMax[slot]));
  AddIntLine("ColorCount", s.ColorCount);
  AddIntLine("ContourBarValueMax", s.ContourBarValueMax);
  AddStringLine("ContourToleranceMin", ShortestSettingReal(s.ContourToleranceMin));
  AddStringLine("ContourToleranceMax", ShortestSettingReal(s.ContourToleranceMax));
  AddDouble3Line("FrameColor", c.FrameColor);
  AddDouble3Line("FrequencyGraphColor", c.FrequencyGraphColor);
  const TextLabelTexture& value = c.ValueLabels.Template;
  AddStringLine("ValueFontName", value.FontFace);
  AddIntLine("ValueFontSize", value.FontSize);
  AddIntLine("ValueFontPrintValueFiguret", value.Figures);
  AddIntLine("ValueFontPrintValueType", value.PrintType);
  AddDouble3Line("ValueFontColor", value.Color);
  AddStringLine("LabelFontName", c.TitleLabel.FontFace);
  AddIntLine("LabelFontSize", c.TitleLabel.FontSize);
  AddDouble3Line("LabelFontColor", c.TitleLabel.Color);

  AddSectionName("ContourColor");
  if (s.ContourType == 3) {
    AddSectionName("ContourToleranceColor");
    AddColors(*this, "Color%02d", s.ToleranceColor, kToleranceColors);
  } else {
    AddColors(*this, "Color%02d", s.BaseColor, kBaseColors);
  }
  AddSectionName("ContourDetailColor");
  AddColors(*this, "Color%03d", s.DetailColor, count);
  if (s.ContourType == 4) {
    AddSectionName("ContourDetailValue");
    const double* values = s.GetDetailValues();
    for (int i = 0; i <= count; ++i) AddRealLine(mirvex::FormatC("Value%03d", i + 1), values[i]);
  }
}
