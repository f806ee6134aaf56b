#include "SystemIniSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include "CIniFile.h"
#include "util/StringHelpers.h"
#include "platform/TextEncoding.h"

namespace {

constexpr size_t kInitialDirBytes = 511;

// One key of a selection tool's section: its name, the field it fills, the
// rule for a missing key, the lower limit applied after reading and whether
// the program writes it. The table below drives reading, writing and
// defaults.
template <class S>
struct IniKey {
  using Field = std::variant<bool S::*, int S::*, double S::*, double (S::*)[3], std::string S::*>;
  enum class Writes { Always, Never, SecondToolOnly };

  const char* Name;
  Field Target;
  bool KeepsHeld = false;  // a missing key keeps the field's current value
  double Minimum = -HUGE_VAL;  // a value read below it becomes Fallback
  double Fallback = 0.0;
  Writes Writing = Writes::Always;
};

using SelectKey = IniKey<IniSelectSettings>;

const SelectKey kSelectKeys[] = {
    {"LineColor", &IniSelectSettings::LineColor, false, -HUGE_VAL, 0.0, SelectKey::Writes::SecondToolOnly},
    {"ShapeColor", &IniSelectSettings::ShapeColor},
    {"MarkerColor", &IniSelectSettings::MarkerColor},
    {"MarkerSize", &IniSelectSettings::MarkerSize, false, 1.0, 1.0},
    {"MarkerShadeFlg", &IniSelectSettings::MarkerShadeFlg},
    {"MarkerType", &IniSelectSettings::MarkerType},
    {"LabelNumberDrawFlg", &IniSelectSettings::LabelNumberDrawFlg},
    {"LabelCoordinateDrawFlg", &IniSelectSettings::LabelCoordinateDrawFlg},
    {"LabelCoordinatePrintValueType", &IniSelectSettings::LabelCoordinatePrintValueType, true},
    {"LabelCoordinatePrintValueFiguret", &IniSelectSettings::LabelCoordinatePrintValueFiguret, true, 0.0,
     0.0},
    {"LabelDataDrawFlg", &IniSelectSettings::LabelDataDrawFlg},
    {"LabelDataNameDrawFlg", &IniSelectSettings::LabelDataNameDrawFlg},
    {"LabelDataPrintValueType", &IniSelectSettings::LabelDataPrintValueType, true},
    {"LabelDataPrintValueFiguret", &IniSelectSettings::LabelDataPrintValueFiguret, true, 0.0, 0.0},
    {"LabelLineColor", &IniSelectSettings::LabelLineColor},
    {"LabelLineWidth", &IniSelectSettings::LabelLineWidth, false, 1.0, 1.0},
    {"LabelEdgeColor", &IniSelectSettings::LabelEdgeColor},
    {"LabelEdgeWidth", &IniSelectSettings::LabelEdgeWidth, false, 1.0, 1.0},
    {"LabelBackColor", &IniSelectSettings::LabelBackColor},
    {"MarkerFontName", &IniSelectSettings::MarkerFontName},
    {"MarkerFontSize", &IniSelectSettings::MarkerFontSize, false, 1.0, 12.0},
    {"MarkerFontColor", &IniSelectSettings::MarkerFontColor},
};

// Reads one key into `s`; `def` holds the fixed defaults.
template <class S>
void ReadKey(const CIniFile& ini, const std::string& section, const IniKey<S>& k, S& s, const S& def) {
  const S& fallback = k.KeepsHeld ? s : def;
  std::visit(
      [&](auto member) {
        using T = std::remove_cv_t<std::remove_reference_t<decltype(s.*member)>>;
        SettingValue v;
        setting_key_detail::Put(v, fallback.*member);
        ReadIniValue(ini, section.c_str(), k.Name, setting_key_detail::FormOf<T>(), v);
        setting_key_detail::Take(v, s.*member);
        if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double>)
          if (s.*member < k.Minimum) s.*member = static_cast<T>(k.Fallback);
      },
      k.Target);
}

template <class S>
void WriteKey(const CIniFile& ini, const std::string& section, const IniKey<S>& k, const S& s) {
  std::visit(
      [&](auto member) {
        using T = std::remove_cv_t<std::remove_reference_t<decltype(s.*member)>>;
        SettingValue v;
        setting_key_detail::Put(v, s.*member);
        WriteIniValue(ini, section.c_str(), k.Name, setting_key_detail::FormOf<T>(), v);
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

void ReadIniValue(const CIniFile& ini, const char* section, const char* name, SettingForm form, SettingValue& v) {
  switch (form) {
    case SettingForm::Flag:
      v.Flag = ini.GetBool(section, name, v.Flag);
      return;
    case SettingForm::Int:
      v.Int[0] = ini.GetInt(section, name, v.Int[0]);
      return;
    case SettingForm::Real:
      v.Real[0] = ini.GetDouble(section, name, v.Real[0]);
      return;
    case SettingForm::Triple: {
      const std::array<double, 3> t = ini.GetVector3(section, name, v.Real[0], v.Real[1], v.Real[2]);
      std::copy(t.begin(), t.end(), v.Real);
      return;
    }
    case SettingForm::Text:
      v.Text = ini.GetString(section, name, v.Text);
      return;
    default:
      throw std::logic_error(std::string("INI file: no form for key ") + name);
  }
}

void WriteIniValue(const CIniFile& ini, const char* section, const char* name, SettingForm form,
                   const SettingValue& v) {
  switch (form) {
    case SettingForm::Flag:
      return ini.WriteBool(section, name, v.Flag);
    case SettingForm::Int:
      return ini.WriteInt(section, name, v.Int[0]);
    case SettingForm::Real:
      return ini.WriteDouble(section, name, v.Real[0]);
    case SettingForm::Triple:
      return ini.WriteVector3(section, name, v.Real[0], v.Real[1], v.Real[2]);
    case SettingForm::Text:
      return ini.WriteString(section, name, v.Text);
    default:
      throw std::logic_error(std::string("INI file: no form for key ") + name);
  }
}

void SystemIniSettings::ReadSelectSections(const CIniFile& ini) {
  ReadIniSelectSettings(ini, Select[0]);
  ReadIniSelectSettings(ini, Select[1]);
}

void SystemIniSettings::WriteSelectSections(const CIniFile& ini) const {
  WriteSelectKeys(ini, Select[0]);
  WriteSelectKeys(ini, Select[1]);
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
