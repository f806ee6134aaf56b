// The "#ContourSetting" block: one legend and its colour scale.
#include "CSettingTextReader.h"
#include "CSettingTextWriter.h"
#include "SettingText.h"
#include "platform/NumberText.h"
#include "render/ContourLegend.h"

namespace {

void ReadContourDraw(ContourLegend& c, const std::string& key, const std::string& value) {
  double a = 0;
  if (key == "DrawFlg") c.DrawFlg = ParseFlag(value);
  else if (key == "FrequencyGraphType") ParseInt(value, c.FrequencyGraphType);
  else if (key == "DrawPosition") ParseDouble2(value, c.DrawPosition[0], c.DrawPosition[1]);
  else if (key == "Height") {
    if (ParseDouble(value, a)) c.Height = a < 1.0 ? 1.0 : a;
  } else if (key == "Width") {
    if (ParseDouble(value, a)) c.Width = a < 1.0 ? 1.0 : a;
  } else if (key == "Size") {
    if (ParseDouble(value, a)) c.Size = a < 10.0 ? 10.0 : (a > 999.0 ? 999.0 : a);
  } else if (key == "FrequencyGraphSize") {
    if (ParseDouble(value, a)) c.FrequencyGraphSize = a < 1.0 ? 1.0 : a;
  } else if (key == "Label") c.Label = value;
  else if (key == "AutoLabelFlg") c.AutoLabelFlg = ParseFlag(value);
  else if (key == "FrameColor") ParseDouble3(value, c.FrameColor);
  else if (key == "FrequencyGraphColor") ParseDouble3(value, c.FrequencyGraphColor);
  else if (key == "FrequencyGraphFlg") c.FrequencyGraphType = ParseFlag(value) ? 1 : 0;
}

}  // namespace

void CreateContourLegends(ContourLegendList& legends, int n) {
  for (int i = 0; i < n; ++i) {
    legends.Legends.emplace_back();
    ContourLegend& legend = legends.Legends.back();
    if (!legends.DefaultSettingLines.empty()) {
      CSettingTextReader defaults;
      defaults.Lines = legends.DefaultSettingLines;
      defaults.ReadContourSettings(&legend);
    }
    legend.Name = mirvex::FormatC(legends.LanguageName == "Japanese" ? "凡例%d" : "Legend%d", legends.GetCount());
    legend.Groups.clear();
  }
}

bool CSettingTextReader::ReadContourSettings(ContourLegend* legend) {
  if (!legend) return true;
  ContourLegend& c = *legend;
  return WalkSettingSections(Lines, [&c](const std::string& section, const std::string& key, const std::string& value) {
    if (section == "[ContourDraw]") ReadContourDraw(c, key, value);
  });
}

void CSettingTextWriter::AddContourLines(const ContourLegend& c) {
  Lines.clear();
  AddSectionName("ContourDraw");
  AddFlagLine("DrawFlg", c.DrawFlg);
  AddIntLine("FrequencyGraphType", c.FrequencyGraphType);
  AddDouble2Line("DrawPosition", c.DrawPosition[0], c.DrawPosition[1]);
  AddRealLine("Height", c.Height);
  AddRealLine("Width", c.Width);
  AddRealLine("Size", c.Size);
  AddRealLine("FrequencyGraphSize", c.FrequencyGraphSize);
  AddStringLine("Label", c.Label);
  AddFlagLine("AutoLabelFlg", c.AutoLabelFlg);
  AddDouble3Line("FrameColor", c.FrameColor);
  AddDouble3Line("FrequencyGraphColor", c.FrequencyGraphColor);
}
