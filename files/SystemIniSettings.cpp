#include "SystemIniSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <variant>

#include "CIniFile.h"
#include "util/StringHelpers.h"
#include "platform/TextEncoding.h"

namespace {

constexpr size_t kInitialDirBytes = 511;

// One key of a settings section: its name, the field it fills, the rule for
// a missing key, the lower limit applied after reading and whether the
// program writes it. The tables below drive reading, writing and defaults.
template <class S>
struct IniKey {
  using Field = std::variant<bool S::*, int S::*, double S::*, double (S::*)[3], std::string S::*>;
  enum class Writes { Always, Never, SecondToolOnly };

  const char* Section;  // null: the selection tool's own section
  const char* Name;
  Field Target;
  bool KeepsHeld = false;  // a missing key keeps the field's current value
  double Minimum = -HUGE_VAL;  // a value read below it becomes Fallback
  double Fallback = 0.0;
  Writes Writing = Writes::Always;
};

using SystemKey = IniKey<SystemIniSettings>;
using SelectKey = IniKey<IniSelectSettings>;

const SystemKey kSystemKeys[] = {
    {"System", "ReadAfterScaleResetFlg", &SystemIniSettings::ReadAfterScaleResetFlg},
    {"System", "ReadCsvSettingDataFlg", &SystemIniSettings::ReadCsvSettingDataFlg},
    {"System", "ReReadFileUpdateFlg", &SystemIniSettings::ReReadFileUpdateFlg, true},
    {"System", "WindowSizeChangeFlg", &SystemIniSettings::WindowSizeChangeFlg},
    {"System", "WindowSizeFitFlg", &SystemIniSettings::WindowSizeFitFlg},
    {"System", "DeleteAfterScaleResetFlg", &SystemIniSettings::DeleteAfterScaleResetFlg},
    {"System", "RunMultiAppFlg", &SystemIniSettings::RunMultiAppFlg},
    {"Animation", "Type", &SystemIniSettings::AnimationType, true},
    {"Animation", "TimeStep", &SystemIniSettings::TimeStep, true},
    {"CopyClipboard", "ImageTransparentFlg", &SystemIniSettings::ImageTransparentFlg, true},
    {"DrawSelect", "LineColor", &SystemIniSettings::DrawSelectLineColor},
    {"DrawData", "MouseRotateType", &SystemIniSettings::MouseRotateType, true},
    {"DrawData", "KeySettingRotateDelta", &SystemIniSettings::KeySettingRotateDelta, true},
};

const SelectKey kSelectKeys[] = {
    {nullptr, "LineColor", &IniSelectSettings::LineColor, false, -HUGE_VAL, 0.0, SelectKey::Writes::SecondToolOnly},
    {nullptr, "ShapeColor", &IniSelectSettings::ShapeColor, false, -HUGE_VAL, 0.0, SelectKey::Writes::Never},
    {nullptr, "MarkerColor", &IniSelectSettings::MarkerColor},
    {nullptr, "MarkerSize", &IniSelectSettings::MarkerSize, false, 1.0, 1.0},
    {nullptr, "MarkerShadeFlg", &IniSelectSettings::MarkerShadeFlg},
    {nullptr, "MarkerType", &IniSelectSettings::MarkerType},
    {nullptr, "LabelNumberDrawFlg", &IniSelectSettings::LabelNumberDrawFlg},
    {nullptr, "LabelCoordinateDrawFlg", &IniSelectSettings::LabelCoordinateDrawFlg},
    {nullptr, "LabelCoordinatePrintValueType", &IniSelectSettings::LabelCoordinatePrintValueType, true},
    {nullptr, "LabelCoordinatePrintValueFiguret", &IniSelectSettings::LabelCoordinatePrintValueFiguret, true, 0.0,
     0.0},
    {nullptr, "LabelDataDrawFlg", &IniSelectSettings::LabelDataDrawFlg},
    {nullptr, "LabelDataNameDrawFlg", &IniSelectSettings::LabelDataNameDrawFlg},
    {nullptr, "LabelDataPrintValueType", &IniSelectSettings::LabelDataPrintValueType, true},
    {nullptr, "LabelDataPrintValueFiguret", &IniSelectSettings::LabelDataPrintValueFiguret, true, 0.0, 0.0},
    {nullptr, "LabelLineColor", &IniSelectSettings::LabelLineColor},
    {nullptr, "LabelLineWidth", &IniSelectSettings::LabelLineWidth, false, 1.0, 1.0},
    {nullptr, "LabelEdgeColor", &IniSelectSettings::LabelEdgeColor},
    {nullptr, "LabelEdgeWidth", &IniSelectSettings::LabelEdgeWidth, false, 1.0, 1.0},
    {nullptr, "LabelBackColor", &IniSelectSettings::LabelBackColor},
    {nullptr, "MarkerFontName", &IniSelectSettings::MarkerFontName},
    {nullptr, "MarkerFontSize", &IniSelectSettings::MarkerFontSize, false, 1.0, 12.0},
    {nullptr, "MarkerFontColor", &IniSelectSettings::MarkerFontColor},
};

// Reads one key into `s`; `def` holds the fixed defaults.
template <class S>
void ReadKey(const CIniFile& ini, const std::string& section, const IniKey<S>& k, S& s, const S& def) {
  const S& fallback = k.KeepsHeld ? s : def;
  std::visit(
      [&](auto member) {
        using T = std::remove_reference_t<decltype(s.*member)>;
        if constexpr (std::is_same_v<T, bool>) {
          s.*member = ini.GetBool(section, k.Name, fallback.*member);
        } else if constexpr (std::is_same_v<T, int>) {
          s.*member = ini.GetInt(section, k.Name, fallback.*member);
          if (s.*member < k.Minimum) s.*member = static_cast<int>(k.Fallback);
        } else if constexpr (std::is_same_v<T, double>) {
          s.*member = ini.GetDouble(section, k.Name, fallback.*member);
          if (s.*member < k.Minimum) s.*member = k.Fallback;
        } else if constexpr (std::is_same_v<T, std::string>) {
          s.*member = ini.GetString(section, k.Name, fallback.*member);
        } else {
          const double* d = fallback.*member;
          std::array<double, 3> v = ini.GetVector3(section, k.Name, d[0], d[1], d[2]);
          std::copy(v.begin(), v.end(), s.*member);
        }
      },
      k.Target);
}

template <class S>
void WriteKey(const CIniFile& ini, const std::string& section, const IniKey<S>& k, const S& s) {
  std::visit(
      [&](auto member) {
        using T = std::remove_const_t<std::remove_reference_t<decltype(s.*member)>>;
        if constexpr (std::is_same_v<T, bool>) {
          ini.WriteBool(section, k.Name, s.*member);
        } else if constexpr (std::is_same_v<T, int>) {
          ini.WriteInt(section, k.Name, s.*member);
        } else if constexpr (std::is_same_v<T, double>) {
          ini.WriteDouble(section, k.Name, s.*member);
        } else if constexpr (std::is_same_v<T, std::string>) {
          ini.WriteString(section, k.Name, s.*member);
        } else {
          const double* d = s.*member;
          ini.WriteVector3(section, k.Name, d[0], d[1], d[2]);
        }
      },
      k.Target);
}

std::string SelectSection(int toolIndex) { return "Select" + std::to_string(toolIndex + 1); }

size_t CountChars(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

void WriteSelectKeys(const CIniFile& ini, const IniSelectSettings& s) {
  const std::string sec = SelectSection(s.ToolIndex);
  for (const SelectKey& k : kSelectKeys) {
    if (k.Writing == SelectKey::Writes::Never) continue;
    if (k.Writing == SelectKey::Writes::SecondToolOnly && s.ToolIndex != 1) continue;
    WriteKey(ini, sec, k, s);
  }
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
  for (const SelectKey& k : kSelectKeys) ReadKey(ini, sec, k, s, def);
}

void WriteIniSelectSettings(const CIniFile& ini, const IniSelectSettings& s) {
  ini.BeginGroup();
  WriteSelectKeys(ini, s);
  ini.CommitGroup();
}

void SystemIniSettings::Read(const CIniFile& ini) {
  const SystemIniSettings def;
  for (const SystemKey& k : kSystemKeys) ReadKey(ini, k.Section, k, *this, def);
  ReadIniSelectSettings(ini, Select[0]);
  ReadIniSelectSettings(ini, Select[1]);
}

void SystemIniSettings::Write(const CIniFile& ini) const {
  ini.BeginGroup();
  for (const SystemKey& k : kSystemKeys) WriteKey(ini, k.Section, k, *this);
  WriteSelectKeys(ini, Select[0]);
  WriteSelectKeys(ini, Select[1]);
  ini.CommitGroup();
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
  // The nearest folder that exists: a save that failed leaves a path of no
  // file, and a folder that no dialog can open would be stored otherwise.
  std::string dir = chosenPath;
  if (FileExists(dir, false)) dir = GetFolderPath(dir);
  while (!dir.empty() && !FileExists(dir, true)) {
    while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    dir = GetFolderPath(dir);
  }
  if (dir.empty()) return;
  if (dir.back() != '/' && dir.back() != '\\') dir += '/';
  ini.WriteString(section, "InitialDir", dir);
}

std::string ReadLocalizationType() {
  std::string value = CIniFile(0).GetString("Setting", "LocalizationType", "");
  if (CountChars(value) < 3) value = CIniFile(1).GetString("Setting", "LocalizationType", "");
  return value;
}

void WriteLocalizationType(mirvex::Language language) {
  CIniFile(0).WriteString("Setting", "LocalizationType", mirvex::LanguageName(language));
}
