/*
 * Moves single settings between a CIniFile and a SettingValue, and keeps the file dialogs' state
 * and the UI language in the same kind of file. A key's SettingForm picks both the CIniFile call
 * and the member of SettingValue that takes part, so reading and writing must map each form alike.
 * The dialog functions share the keys FilterIndex and InitialDir of the section they are given.
 */
#include "SystemIniSettings.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "CIniFile.h"
#include "util/StringHelpers.h"
#include "platform/TextEncoding.h"

namespace {

constexpr size_t kInitialDirBytes = 511;

// Counts every byte except UTF-8 continuation bytes (10xxxxxx), so two Japanese characters of
// three bytes each count as 2, not 6.
size_t CountChars(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

// The value on entry goes in as the fallback, and only the member of the given form is assigned. A
// form without a case throws, since it is an error in the key table and not in the file.
void ReadIniValue(const CIniFile& ini, const char* section, const char* name, SettingForm form, SettingValue& v) {
  switch (form) {
    case SettingForm::Flag:
      v.Flag = ini.GetBool(section, name, v.Flag);
      return;
    case SettingForm::Int:
    case SettingForm::Long:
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
    case SettingForm::Long:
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

void ReadFileDialogState(const CIniFile& ini, const std::string& section, bool usesFilterIndex, int& filterIndex,
                         std::string& initialDir) {
  filterIndex = usesFilterIndex ? ini.GetInt(section, "FilterIndex", 1) : 1;
  std::string dir = ini.GetString(section, "InitialDir", "");
  // An empty or missing InitialDir leaves the caller's folder as it was.
  if (!dir.empty()) initialDir = dir.substr(0, mirvex::Utf8PrefixLength(dir, kInitialDirBytes));
}

void WriteFileDialogState(const CIniFile& ini, const std::string& section, bool usesFilterIndex, int filterIndex,
                          const std::string& chosenPath) {
  if (usesFilterIndex) ini.WriteInt(section, "FilterIndex", filterIndex);
  // A cancelled or empty path still has its FilterIndex written above.
  if (chosenPath.empty()) return;
  // The nearest folder that exists: a save that failed leaves a path of no
  // file, and a folder that no dialog can open would be stored otherwise.
  std::string dir = chosenPath;
  if (FileExists(dir, false)) dir = GetFolderPath(dir);
  // Climbs one folder per turn: for /a/b/new.csv with no folder b it tries /a/b, then stops at /a.
  // Trailing separators go first so that GetFolderPath takes off a name.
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
