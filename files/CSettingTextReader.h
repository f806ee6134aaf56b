#pragma once
// The reader of the settings text: a line reader with the current line list
// that every block reader works on, and the line operations the entry points
// use. Lines are UTF-8 (each line that is not decodes as CP932). One reader
// serves one operation.
#include <string>
#include <vector>

#include "util/TextLineReader.h"

class CSettingTextReader : public TextLineReader {
 public:
  // Replaces the line list with every non-empty line of FileName. False, with
  // the list empty, when the name is empty or the file cannot be opened.
  bool LoadAllLines();
  // As LoadAllLines, without the lines before the first line starting '['.
  bool LoadLinesFromFirstSection();
  // Keeps only the lines of sections other than `section` (lines before the
  // first section line go too).
  void RemoveSection(const std::string& section);
  // Removes the key lines of `keys` from every section named `section`;
  // lines before the first section line go too.
  void RemoveSectionKeys(const std::string& section, const std::vector<std::string>& keys);
  // The value of the first line of `key` in a section named `section`; empty
  // when there is none.
  std::string GetSectionValue(const std::string& section, const std::string& key) const;

  std::vector<std::string> Lines;

 private:
  bool LoadLines(bool fromFirstSection);
  // Keeps the lines after the first section line for which `keep(section,
  // line)` holds.
  template <class Keep>
  void FilterSectionLines(Keep keep);
};
