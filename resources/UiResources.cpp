/*
 * Finds compiled-in text files and icons by path and turns the text files into key tables for the
 * user interface. UiText looks a key up in UiTextTable, which is filled through UiResource,
 * ParseUiTexts and SplitResourceLines, and passes the result to FillText. FillText and
 * TextValueCount both rely on Placeholder, so they agree on what counts as one.
 */
#include "resources/UiResources.h"

#include <cstring>

namespace mirvex {

namespace {

const char* LanguageFolder(Language language) { return language == Language::English ? "en/" : "ja/"; }

// A carriage return is dropped at the end only, which makes files with CRLF line ends read the
// same.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // Both characters are consumed together, so two backslashes followed by n give a backslash and
    // an n, not a line break. Other escapes and a final backslash stay as written.
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '\\')) {
      out += s[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

std::vector<std::vector<std::string>> SplitResourceLines(std::string_view content, char separator,
                                                         size_t maxFields) {
  std::vector<std::vector<std::string>> rows;
  while (!content.empty()) {
    const size_t end = content.find('\n');
    std::string_view line = Trim(content.substr(0, end));
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string> fields;
    while (true) {
      // The last allowed field takes the rest of the line, separators included: with '=' and a
      // limit of 2, "a = b = c" gives "a" and "b = c".
      const size_t at = maxFields != 0 && fields.size() + 1 >= maxFields ? std::string_view::npos : line.find(separator);
      fields.emplace_back(Trim(line.substr(0, at)));
      if (at == std::string_view::npos) break;
      line.remove_prefix(at + 1);
    }
    rows.push_back(std::move(fields));
  }
  return rows;
}

std::map<std::string, std::string, std::less<>> ParseUiTexts(std::string_view content) {
  std::map<std::string, std::string, std::less<>> rows;
  for (const std::vector<std::string>& fields : SplitResourceLines(content, '=', 2))
    if (fields.size() == 2) rows[fields[0]] = Unescape(fields[1]);
  return rows;
}

namespace {

std::string_view ResourceAt(const std::string& path) {
  for (size_t i = 0; i < resources_detail::kResourceFileCount; ++i) {
    const resources_detail::ResourceFile& file = resources_detail::kResourceFiles[i];
    if (path == file.Name) return std::string_view(file.Content, std::strlen(file.Content));
  }
  return {};
}

}  // namespace

std::string_view UiResource(Language language, std::string_view name) {
  return ResourceAt(LanguageFolder(language) + std::string(name));
}

std::string_view IconResource(std::string_view name) { return ResourceAt("icons/" + std::string(name) + ".svg"); }

const char* const kUiTextFiles[2] = {"texts.txt", "grid.txt"};

namespace {

std::map<std::string, std::string, std::less<>> ReadTextTable(Language language) {
  std::map<std::string, std::string, std::less<>> table;
  // merge leaves keys already present alone, so for a key in both files the earlier file would
  // win.
  for (const char* name : kUiTextFiles) table.merge(ParseUiTexts(UiResource(language, name)));
  return table;
}

}  // namespace

const std::map<std::string, std::string, std::less<>>& UiTextTable(Language language) {
  // Both tables are built once, on the first call for either language; C++ makes this
  // initialisation thread-safe, and later calls only read.
  static const auto english = ReadTextTable(Language::English);
  static const auto japanese = ReadTextTable(Language::Japanese);
  return language == Language::English ? english : japanese;
}

std::string UiText(Language language, std::string_view key, const std::vector<std::string>& values) {
  const auto& table = UiTextTable(language);
  const auto it = table.find(key);
  // A missing key is filled like a text, so placeholders inside it are replaced too.
  return FillText(it == table.end() ? key : std::string_view(it->second), values);
}

namespace {

// The placeholder at `at` of `text`, where there is one: its length, and
// for "%N$s" its N (0 for "%s" and "%d").
bool Placeholder(std::string_view text, size_t at, size_t& length, size_t& position) {
  if (text[at] != '%' || at + 1 >= text.size()) return false;
  position = 0;
  if (text[at + 1] == 's' || text[at + 1] == 'd') {
    length = 2;
    return true;
  }
  size_t end = at + 1;
  // At most three digits are read, so "%1234$s" is ordinary text.
  while (end < text.size() && end < at + 4 && text[end] >= '0' && text[end] <= '9')
    position = position * 10 + static_cast<size_t>(text[end++] - '0');
  // N = 0 is refused because FillText subtracts 1 from N, and 0 also marks the plain forms.
  if (end == at + 1 || position == 0 || text.substr(end, 2) != "$s") return false;
  length = end + 2 - at;
  return true;
}

}  // namespace

std::string FillText(std::string_view text, const std::vector<std::string>& values) {
  std::string out;
  out.reserve(text.size());
  size_t next = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    size_t length = 0, position = 0;
    if (Placeholder(text, i, length, position)) {
      // Only plain placeholders advance next: "%2$s of %s" with the values a and b gives "b of a".
      const size_t index = position == 0 ? next++ : position - 1;
      if (index < values.size()) {
        // The inserted value is not scanned again, so a "%s" inside it stays.
        out += values[index];
        i += length - 1;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

size_t TextValueCount(std::string_view text) {
  size_t plain = 0, highest = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    size_t length = 0, position = 0;
    if (!Placeholder(text, i, length, position)) continue;
    if (position == 0) ++plain;
    else if (position > highest) highest = position;
    i += length - 1;
  }
  // The maximum, not the sum, because both forms draw on the same values: "%s %1$s" needs 1, while
  // "%3$s" alone needs 3.
  return plain > highest ? plain : highest;
}

}  // namespace mirvex
