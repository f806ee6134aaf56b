#include "SystemIniSettings.h"

#include <array>

#include "CIniFile.h"
#include "util/StringHelpers.h"
#include "platform/TextEncoding.h"

namespace {

constexpr size_t kInitialDirBytes = 511;

void ReadTriple(const CIniFile& ini, const std::string& section, const char* key, double value[3],
                const double def[3]) {
  std::array<double, 3> v = ini.GetVector3(section, key, def[0], def[1], def[2]);
  value[0] = v[0];
  value[1] = v[1];
  value[2] = v[2];
}

void WriteTriple(const CIniFile& ini, const std::string& section, const char* key, const double value[3]) {
  ini.WriteVector3(section, key, value[0], value[1], value[2]);
}

std::string SelectSection(int toolIndex) { return "Select" + std::to_string(toolIndex + 1); }

size_t CountChars(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

IniSelectSettings::IniSelectSettings(int toolIndex) : ToolIndex(toolIndex == 1 ? 1 : 0) {
  static const double kShape[2][3] = {{0.0, 1.0, 0.5}, {1.0, 0.5, 0.0}};
  static const double kMarker[2][3] = {{1.0, 0.0, 0.0}, {1.0, 0.0, 1.0}};
  for (int i = 0; i < 3; ++i) {
    ShapeColor[i] = kShape[ToolIndex][i];
    MarkerColor[i] = kMarker[ToolIndex][i];
  }
  MarkerFontName = "ＭＳ Ｐゴシック";
}

SystemIniSettings::SystemIniSettings() : Select{IniSelectSettings(0), IniSelectSettings(1)} {}

void ReadIniSelectSettings(const CIniFile& ini, IniSelectSettings& s) {
  const IniSelectSettings def(s.ToolIndex);
  const std::string sec = SelectSection(s.ToolIndex);
  ReadTriple(ini, sec, "LineColor", s.LineColor, def.LineColor);
  ReadTriple(ini, sec, "ShapeColor", s.ShapeColor, def.ShapeColor);
  ReadTriple(ini, sec, "MarkerColor", s.MarkerColor, def.MarkerColor);
  s.MarkerSize = ini.GetDouble(sec, "MarkerSize", def.MarkerSize);
  if (s.MarkerSize < 1.0) s.MarkerSize = 1.0;
  s.MarkerShadeFlg = ini.GetBool(sec, "MarkerShadeFlg", def.MarkerShadeFlg);
  s.MarkerType = ini.GetInt(sec, "MarkerType", def.MarkerType);
  s.LabelNumberDrawFlg = ini.GetBool(sec, "LabelNumberDrawFlg", def.LabelNumberDrawFlg);
  s.LabelCoordinateDrawFlg = ini.GetBool(sec, "LabelCoordinateDrawFlg", def.LabelCoordinateDrawFlg);
  s.LabelCoordinatePrintValueType = ini.GetInt(sec, "LabelCoordinatePrintValueType", s.LabelCoordinatePrintValueType);
  s.LabelCoordinatePrintValueFiguret =
      ini.GetInt(sec, "LabelCoordinatePrintValueFiguret", s.LabelCoordinatePrintValueFiguret);
  if (s.LabelCoordinatePrintValueFiguret < 0) s.LabelCoordinatePrintValueFiguret = 0;
  s.LabelDataDrawFlg = ini.GetBool(sec, "LabelDataDrawFlg", def.LabelDataDrawFlg);
  s.LabelDataNameDrawFlg = ini.GetBool(sec, "LabelDataNameDrawFlg", def.LabelDataNameDrawFlg);
  s.LabelDataPrintValueType = ini.GetInt(sec, "LabelDataPrintValueType", s.LabelDataPrintValueType);
  s.LabelDataPrintValueFiguret = ini.GetInt(sec, "LabelDataPrintValueFiguret", s.LabelDataPrintValueFiguret);
  if (s.LabelDataPrintValueFiguret < 0) s.LabelDataPrintValueFiguret = 0;
  ReadTriple(ini, sec, "LabelLineColor", s.LabelLineColor, def.LabelLineColor);
  s.LabelLineWidth = ini.GetDouble(sec, "LabelLineWidth", def.LabelLineWidth);
  if (s.LabelLineWidth < 1.0) s.LabelLineWidth = 1.0;
  ReadTriple(ini, sec, "LabelEdgeColor", s.LabelEdgeColor, def.LabelEdgeColor);
  s.LabelEdgeWidth = ini.GetDouble(sec, "LabelEdgeWidth", def.LabelEdgeWidth);
  if (s.LabelEdgeWidth < 1.0) s.LabelEdgeWidth = 1.0;
  ReadTriple(ini, sec, "LabelBackColor", s.LabelBackColor, def.LabelBackColor);
  s.MarkerFontName = ini.GetString(sec, "MarkerFontName", def.MarkerFontName);
  s.MarkerFontSize = ini.GetInt(sec, "MarkerFontSize", def.MarkerFontSize);
  if (s.MarkerFontSize <= 0) s.MarkerFontSize = 12;
  ReadTriple(ini, sec, "MarkerFontColor", s.MarkerFontColor, def.MarkerFontColor);
}

void WriteIniSelectSettings(const CIniFile& ini, const IniSelectSettings& s) {
  const std::string sec = SelectSection(s.ToolIndex);
  if (s.ToolIndex == 1) WriteTriple(ini, sec, "LineColor", s.LineColor);
  WriteTriple(ini, sec, "MarkerColor", s.MarkerColor);
  ini.WriteDouble(sec, "MarkerSize", s.MarkerSize);
  ini.WriteBool(sec, "MarkerShadeFlg", s.MarkerShadeFlg);
  ini.WriteInt(sec, "MarkerType", s.MarkerType);
  ini.WriteBool(sec, "LabelNumberDrawFlg", s.LabelNumberDrawFlg);
  ini.WriteBool(sec, "LabelCoordinateDrawFlg", s.LabelCoordinateDrawFlg);
  ini.WriteInt(sec, "LabelCoordinatePrintValueType", s.LabelCoordinatePrintValueType);
  ini.WriteInt(sec, "LabelCoordinatePrintValueFiguret", s.LabelCoordinatePrintValueFiguret);
  ini.WriteBool(sec, "LabelDataDrawFlg", s.LabelDataDrawFlg);
  ini.WriteBool(sec, "LabelDataNameDrawFlg", s.LabelDataNameDrawFlg);
  ini.WriteInt(sec, "LabelDataPrintValueType", s.LabelDataPrintValueType);
  ini.WriteInt(sec, "LabelDataPrintValueFiguret", s.LabelDataPrintValueFiguret);
  WriteTriple(ini, sec, "LabelLineColor", s.LabelLineColor);
  ini.WriteDouble(sec, "LabelLineWidth", s.LabelLineWidth);
  WriteTriple(ini, sec, "LabelEdgeColor", s.LabelEdgeColor);
  ini.WriteDouble(sec, "LabelEdgeWidth", s.LabelEdgeWidth);
  WriteTriple(ini, sec, "LabelBackColor", s.LabelBackColor);
  ini.WriteString(sec, "MarkerFontName", s.MarkerFontName);
  ini.WriteInt(sec, "MarkerFontSize", s.MarkerFontSize);
  WriteTriple(ini, sec, "MarkerFontColor", s.MarkerFontColor);
}

void SystemIniSettings::Read(const CIniFile& ini) {
  ReadAfterScaleResetFlg = ini.GetBool("System", "ReadAfterScaleResetFlg", true);
  ReadCsvSettingDataFlg = ini.GetBool("System", "ReadCsvSettingDataFlg", true);
  ReReadFileUpdateFlg = ini.GetBool("System", "ReReadFileUpdateFlg", ReReadFileUpdateFlg);
  WindowSizeChangeFlg = ini.GetBool("System", "WindowSizeChangeFlg", true);
  WindowSizeFitFlg = ini.GetBool("System", "WindowSizeFitFlg", false);
  DeleteAfterScaleResetFlg = ini.GetBool("System", "DeleteAfterScaleResetFlg", true);
  RunMultiAppFlg = ini.GetBool("System", "RunMultiAppFlg", true);
  AnimationType = ini.GetInt("Animation", "Type", AnimationType);
  TimeStep = ini.GetInt("Animation", "TimeStep", TimeStep);
  ImageTransparentFlg = ini.GetBool("CopyClipboard", "ImageTransparentFlg", ImageTransparentFlg);
  const double kZoomLine[3] = {0.5, 0.5, 1.0};
  ReadTriple(ini, "DrawSelect", "LineColor", DrawSelectLineColor, kZoomLine);
  MouseRotateType = ini.GetInt("DrawData", "MouseRotateType", MouseRotateType);
  KeySettingRotateDelta = ini.GetDouble("DrawData", "KeySettingRotateDelta", KeySettingRotateDelta);
  ReadIniSelectSettings(ini, Select[0]);
  ReadIniSelectSettings(ini, Select[1]);
}

void SystemIniSettings::Write(const CIniFile& ini) const {
  ini.WriteBool("System", "ReadAfterScaleResetFlg", ReadAfterScaleResetFlg);
  ini.WriteBool("System", "ReadCsvSettingDataFlg", ReadCsvSettingDataFlg);
  ini.WriteBool("System", "ReReadFileUpdateFlg", ReReadFileUpdateFlg);
  ini.WriteBool("System", "WindowSizeChangeFlg", WindowSizeChangeFlg);
  ini.WriteBool("System", "WindowSizeFitFlg", WindowSizeFitFlg);
  ini.WriteBool("System", "DeleteAfterScaleResetFlg", DeleteAfterScaleResetFlg);
  ini.WriteBool("System", "RunMultiAppFlg", RunMultiAppFlg);
  ini.WriteInt("Animation", "Type", AnimationType);
  ini.WriteInt("Animation", "TimeStep", TimeStep);
  ini.WriteInt("CopyClipboard", "ImageTransparentFlg", ImageTransparentFlg ? 1 : 0);
  WriteTriple(ini, "DrawSelect", "LineColor", DrawSelectLineColor);
  ini.WriteInt("DrawData", "MouseRotateType", MouseRotateType);
  ini.WriteDouble("DrawData", "KeySettingRotateDelta", KeySettingRotateDelta);
  WriteIniSelectSettings(ini, Select[0]);
  WriteIniSelectSettings(ini, Select[1]);
}

void ReadFileDialogState(const CIniFile& ini, const std::string& section, bool usesFilterIndex, int& filterIndex,
                         std::string& initialDir) {
  filterIndex = usesFilterIndex ? ini.GetInt(section, "FilterIndex", 1) : 1;
  std::string dir = ini.GetString(section, "InitialDir", "");
  if (!dir.empty()) initialDir = dir.substr(0, mirvex::Utf8PrefixLength(dir, kInitialDirBytes));
}

void WriteFileDialogState(const CIniFile& ini, const std::string& section, bool usesFilterIndex, int filterIndex,
                          const std::string& chosenPath) {
  if (usesFilterIndex) ini.WriteInt(section, "FilterIndex", filterIndex);
  if (chosenPath.empty()) return;
  std::string dir;
  if (FileExists(chosenPath, false)) {
    dir = GetFolderPath(chosenPath);
  } else {
    dir = chosenPath;
    if (dir.back() != '/' && dir.back() != '\\') dir += '/';
  }
  ini.WriteString(section, "InitialDir", dir);
}

std::string ReadLocalizationType() {
  std::string value = CIniFile(0).GetString("Setting", "LocalizationType", "");
  if (CountChars(value) < 3) value = CIniFile(1).GetString("Setting", "LocalizationType", "");
  return value;
}

void WriteLocalizationType(int language) {
  CIniFile(0).WriteString("Setting", "LocalizationType", language == 1 ? "Japanese" : "English");
}
