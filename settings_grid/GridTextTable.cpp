/*
 * Splits a whole table into a map once, at construction, and answers lookups from that map; lines
 * that are empty, start with '#' or hold no tab are dropped.
 */
#include "GridTextTable.h"

#include <sstream>

std::map<std::string, std::string> ParseGridTexts(const std::string& table) {
  std::map<std::string, std::string> texts;
  std::istringstream in(table);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    // "\n" in a text stands for a line feed (two-line descriptions).
    std::string text = line.substr(tab + 1);
    // Two characters become one, so the search goes on right behind the new line feed.
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
      text.replace(at, 2, "\n");
    // A repeated key keeps its last text.
    texts[line.substr(0, tab)] = text;
  }
  return texts;
}

GridTextTable::GridTextTable(mirvex::Language language)
    : texts_(ParseGridTexts(language == mirvex::Language::Japanese ? kGridTextsJapanese : kGridTextsEnglish)) {}

const std::string& GridTextTable::Text(const std::string& key) const {
  const auto it = texts_.find(key);
  // On a miss the result refers to the caller's own key and must not outlive it.
  return it == texts_.end() ? key : it->second;
}
