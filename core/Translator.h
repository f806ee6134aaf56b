#pragma once
// The user-interface language and the table that turns fixed English texts of
// titles and messages into their Japanese form. The language is stored as
// LocalizationType in section Setting of the INI file and takes effect at the
// next start.
#include <map>
#include <string>

class Translator {
 public:
  // Empties the table and fills the 43 rows.
  void BuildTable();
  // Sets `language` from LocalizationType (per-user file, or the all-users
  // copy when the per-user value has fewer than 3 characters): 0 for
  // "English" in any case, 1 for anything else; when neither file names a
  // language, 1 for a Japanese locale of the user and 0 for any other.
  void LoadLocalizationType(int& language) const;
  // Writes "Japanese" for 1, "English" for anything else (per-user file).
  void SaveLocalizationType(int language) const;
  // The Japanese text of an exact, case-sensitive match when the language is
  // 1; the argument itself in every other case.
  std::string TranslateText(std::string text) const;

  int Language = 1;  // 0 English, 1 Japanese
  std::map<std::string, std::string> Table;
};
