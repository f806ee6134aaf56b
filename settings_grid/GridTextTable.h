#pragma once
// The texts of the settings grids in one language, looked up by key. The
// tables are the files resources/grid_texts_en.txt and grid_texts_ja.txt
// (one "key<TAB>text" line each, '#' starts a comment line, "\n" in a text
// is a line feed), built into the library.
#include <map>
#include <string>

#include "platform/Language.h"

class GridTextTable {
 public:
  explicit GridTextTable(mirvex::Language language);
  // The text of `key`; the key itself when the table has none, so that a
  // missing text shows up on screen instead of an empty label.
  const std::string& Text(const std::string& key) const;
  bool Has(const std::string& key) const { return texts_.count(key) != 0; }
  const std::map<std::string, std::string>& All() const { return texts_; }

 private:
  std::map<std::string, std::string> texts_;
};

// The embedded table files, generated from resources/ at build time.
extern const char* const kGridTextsEnglish;
extern const char* const kGridTextsJapanese;
// Parses table text into key and text pairs.
std::map<std::string, std::string> ParseGridTexts(const std::string& table);
