#pragma once
// The user-interface language and the table that turns fixed English texts of
// titles and messages into their Japanese form. The language is stored as
// LocalizationType in section Setting of the INI file and takes effect at the
// next start.
#include <map>
#include <string>

#include "platform/Language.h"

class Translator {
 public:
  // Empties the table and fills it from the rows of "translations.txt" of
  // both languages, paired by their keys.
  void BuildTable();
  // Sets `language` from LocalizationType (per-user file, or the all-users
  // copy when the per-user value has fewer than 3 characters): English for
  // "English" in any case, Japanese for anything else; when neither file
  // names a language, Japanese for a Japanese locale of the user and English
  // for any other.
  void LoadLocalizationType(mirvex::Language& language) const;
  // Writes "Japanese" or "English" (per-user file).
  void SaveLocalizationType(mirvex::Language language) const;
  // The Japanese text of an exact, case-sensitive match when the language is
  // Japanese; the argument itself in every other case.
  std::string TranslateText(std::string text) const;

  mirvex::Language Language = mirvex::Language::Japanese;
  std::map<std::string, std::string> Table;
};
