/*
 * Maps typed settings to text entries of one INI file whose path is fixed at construction. Reads
 * turn the default into text and parse whatever comes back, so stored values and defaults take the
 * same route. The typed writes format their value and pass through WriteString, which either
 * updates the file at once or collects the entry while a group is open. Reads go to the file and
 * do not see collected entries until CommitGroup has saved them.
 */
#include "CIniFile.h"

#include <climits>
#include <cmath>
#include <vector>

#include "platform/AppDataFolders.h"
#include "platform/NumberText.h"
#include "util/StringHelpers.h"
#include "platform/TextEncoding.h"

namespace {

// Characters of a string value (the original buffer held 260 with the NUL).
constexpr size_t kStringChars = 259;
// Bytes of a number's text that take part in the conversion.
constexpr size_t kNumberBytes = 127;

std::string NumberText(const std::string& text) {
  return text.substr(0, mirvex::Utf8PrefixLength(text, kNumberBytes));
}

// A hand-edited "nan", "inf" or an overflowing exponent is no number the
// settings can use: it reads as 0.0 like any other malformed number.
double ParseFiniteDouble(const std::string& text) {
  double v = mirvex::ParseDoubleC(text);
  return std::isfinite(v) ? v : 0.0;
}

}  // namespace

CIniFile::CIniFile() : CIniFile(0) {}

CIniFile::CIniFile(int location) {
  // Each early return in this constructor leaves the path empty. The folder name is set before the
  // application-data folder is looked up, so it can be filled while the path is not.
  if (location != 0 && location != 1) return;
  std::string program = mirvex::ProgramFilePath();
  std::string baseName = GetFileTitle(program);
  if (baseName.empty()) return;
  size_t underscore = baseName.find('_');
  // A base name of "Tool_x64" gives the folder "Tool" and the file "Tool_x64.ini"; without an
  // underscore both use the whole name.
  folderName_ = underscore == std::string::npos ? baseName : baseName.substr(0, underscore);

  std::string appData = location == 0 ? mirvex::UserAppDataFolder() : mirvex::CommonAppDataFolder();
  if (appData.empty()) return;
  if (appData.back() != '/') appData += '/';
  std::string folder = appData + folderName_;
  // Only the user's folder is created: the all-users copy is read, never written.
  if (location == 0) {
    // The parent comes first because the program's folder is made inside it; the substr takes off
    // the trailing slash added above.
    mirvex::EnsureFolder(appData.substr(0, appData.size() - 1));
    mirvex::EnsureFolder(folder);
  }
  path_ = folder + "/" + baseName + ".ini";
}

CIniFile::~CIniFile() = default;

std::string CIniFile::GetString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
  return mirvex::Utf8Truncate(mirvex::ReadProfileString(path_, section, key, defaultValue), kStringChars);
}

int CIniFile::GetInt(const std::string& section, const std::string& key, int defaultValue) const {
  std::string text = NumberText(mirvex::ReadProfileString(path_, section, key, mirvex::FormatC("%d", defaultValue)));
  // Parsing into a wider type lets an outsized value be clamped instead of wrapped: 3000000000
  // gives INT_MAX, 2147483647.
  long long v = mirvex::ParseIntC(text);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

bool CIniFile::GetBool(const std::string& section, const std::string& key, bool defaultValue) const {
  std::string text = NumberText(mirvex::ReadProfileString(path_, section, key, defaultValue ? "1" : "0"));
  // The test is numeric, so a stored word such as "true" has no leading integer and reads as
  // false.
  return mirvex::ParseIntC(text) != 0;
}

// The default is rounded to five decimals on its way through the text: 0.1234567 comes back as
// 0.12346 when the key is missing.
double CIniFile::GetDouble(const std::string& section, const std::string& key, double defaultValue) const {
  std::string text =
      NumberText(mirvex::ReadProfileString(path_, section, key, mirvex::FormatC("%.5f", defaultValue)));
  return ParseFiniteDouble(text);
}

std::array<double, 3> CIniFile::GetVector3(const std::string& section, const std::string& key, double x, double y,
                                           double z) const {
  std::string text = mirvex::ReadProfileString(path_, section, key, mirvex::FormatC("%f,%f,%f", x, y, z));
  std::vector<std::string> pieces;
  // "1,2" returns the defaults untouched, while "1,abc,3" has three pieces and gives 1, 0 and 3.
  if (SplitString(text, ",", pieces) != 3) return {x, y, z};
  return {ParseFiniteDouble(pieces[0]), ParseFiniteDouble(pieces[1]), ParseFiniteDouble(pieces[2])};
}

void CIniFile::BeginGroup() const {
  grouping_ = true;
  // Opening a group again before committing discards what was collected so far.
  pending_.clear();
}

bool CIniFile::CommitGroup(std::string* why) const {
  grouping_ = false;
  std::vector<mirvex::ProfileEntry> entries;
  // The swap empties the collection before saving, so a failed save does not keep the entries for
  // a retry. An empty group returns false without setting `why`.
  entries.swap(pending_);
  return !entries.empty() && mirvex::WriteProfileStrings(path_, entries, why);
}

void CIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) const {
  if (grouping_)
    pending_.push_back({section, key, value});
  else
    mirvex::WriteProfileString(path_, section, key, value);
}

void CIniFile::WriteInt(const std::string& section, const std::string& key, int value) const {
  WriteString(section, key, mirvex::FormatC("%d", value));
}

void CIniFile::WriteBool(const std::string& section, const std::string& key, bool value) const {
  WriteString(section, key, value ? "1" : "0");
}

void CIniFile::WriteDouble(const std::string& section, const std::string& key, double value) const {
  WriteString(section, key, mirvex::FormatC("%.5f", value));
}

void CIniFile::WriteVector3(const std::string& section, const std::string& key, double x, double y,
                            double z) const {
  WriteString(section, key, mirvex::FormatC("%f,%f,%f", x, y, z));
}
