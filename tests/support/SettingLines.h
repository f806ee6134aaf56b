#pragma once
// Helpers of the settings text tests: texts as line lists and the check
// that each key line of a text reaches its field.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace mirvex::test {

// "a\nb\n" as {"a\n", "b\n"}.
inline std::vector<std::string> SettingLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size() - 1;
    lines.push_back(text.substr(start, end - start + 1));
    start = end + 1;
  }
  return lines;
}

inline std::string KeyOf(const std::string& line) { return line.substr(0, line.find('=')); }

// `apply` reads lines into a fresh target and returns what the target then
// writes. For every key line of `text` (which is in written form): that line
// alone under its section gives the fresh target's text with only that line
// changed; with a blank before the key or (unless `numberedKey` says the key
// is read by its leading digits) after it, nothing changes. Lines whose value
// is the fresh target's own are skipped.
inline void ExpectEveryKeyReachesItsField(
    const std::string& text, const std::function<std::vector<std::string>(const std::vector<std::string>&)>& apply,
    const std::function<bool(const std::string& key)>& numberedKey = nullptr) {
  const std::vector<std::string> lines = SettingLines(text);
  const std::vector<std::string> fresh = apply({});
  ASSERT_EQ(fresh.size(), lines.size()) << "the text must have the fresh target's line layout";
  std::string section;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line[0] == '[') {
      section = line;
      continue;
    }
    if (line == fresh[i]) continue;
    std::vector<std::string> expected = fresh;
    expected[i] = line;
    EXPECT_EQ(apply({section, line}), expected) << section << line;
    const std::string key = KeyOf(line), rest = line.substr(key.size());
    EXPECT_EQ(apply({section, " " + line}), fresh) << "leading blank: " << line;
    if (!numberedKey || !numberedKey(key)) {
      EXPECT_EQ(apply({section, key + " " + rest}), fresh) << "trailing blank: " << line;
    }
  }
}

}  // namespace mirvex::test
