#pragma once
// Texts and definitions of the user interface in both languages. Each
// language has its own folder of data files (resources/en, resources/ja),
// compiled into this library: "texts.txt" holds the user's texts by key
// (menus, ribbon, dialogs, messages), "grid.txt" those of the settings
// grids, "ribbon.txt" the ribbon and menus, "translations.txt" the texts the
// Translator finds by their English form.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Language.h"

namespace mirvex {

// The text of `key` in the language's text table with its placeholders
// filled from `values` (FillText); the key itself when the table has no such
// row, so a missing text shows up instead of vanishing.
std::string UiText(Language language, std::string_view key, const std::vector<std::string>& values = {});
// `text` with its placeholders replaced: each "%s" or "%d" by the next of
// the values, "%N$s" by the N-th (a language may quote the values in an
// order of its own). A placeholder without a value stays as it is.
std::string FillText(std::string_view text, const std::vector<std::string>& values);
// How many values FillText takes for `text`: its "%s" and "%d", or the
// highest N of its "%N$s" where that is more.
size_t TextValueCount(std::string_view text);
// The data files whose rows make the text table of a language, in the
// order they are read; no key is in two of them.
extern const char* const kUiTextFiles[2];
// Every row of the language's text files ("texts.txt", "grid.txt").
const std::map<std::string, std::string, std::less<>>& UiTextTable(Language language);
// The whole data file `name` of the language; empty when there is none.
std::string_view UiResource(Language language, std::string_view name);
// The SVG picture `name` of resources/icons ("folder" for "icons/folder.svg");
// empty when there is none.
std::string_view IconResource(std::string_view name);

// Rows of a text file: "key = text", one a line; blank lines and lines
// starting with '#' are skipped; "\n" in a text is a line break and "\\" a
// backslash. Spaces around the key and the text are dropped.
std::map<std::string, std::string, std::less<>> ParseUiTexts(std::string_view content);
// The lines of a data file split at `separator` into at most `maxFields`
// fields (0: no limit), each trimmed of spaces; blank lines and lines
// starting with '#' are skipped.
std::vector<std::vector<std::string>> SplitResourceLines(std::string_view content, char separator,
                                                         size_t maxFields = 0);

namespace resources_detail {
struct ResourceFile {
  const char* Name;  // "en/texts.txt"
  const char* Content;
};
extern const ResourceFile kResourceFiles[];
extern const size_t kResourceFileCount;
}  // namespace resources_detail

}  // namespace mirvex
