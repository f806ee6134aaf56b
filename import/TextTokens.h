#pragma once
// Token splitting shared by the line-based readers: views into the line, no
// copies, empty tokens dropped.
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <string_view>
#include <vector>

namespace mirvex {

// A set of separator bytes, built once per reader.
class SeparatorSet {
 public:
  explicit SeparatorSet(std::string_view chars) {
    for (char c : chars) table_[static_cast<unsigned char>(c)] = true;
  }
  bool Contains(char c) const { return table_[static_cast<unsigned char>(c)]; }

 private:
  bool table_[256] = {};
};

// Blank, TAB, CR, LF, vertical tab and form feed.
inline const SeparatorSet& WhiteSpaceSet() {
  static const SeparatorSet set(" \t\r\n\v\f");
  return set;
}

// Calls `take` with every maximal run of characters that are not separators.
template <class Take>
void ForEachToken(std::string_view text, const SeparatorSet& separators, Take take) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    while (i < n && separators.Contains(text[i])) ++i;
    const size_t start = i;
    while (i < n && !separators.Contains(text[i])) ++i;
    if (i > start) take(text.substr(start, i - start));
  }
}

// Clears `tokens` and appends every maximal run of characters that are not
// separators. Returns the token count.
inline size_t SplitTokens(std::string_view text, const SeparatorSet& separators, std::vector<std::string_view>& tokens) {
  tokens.clear();
  ForEachToken(text, separators, [&](std::string_view t) { tokens.push_back(t); });
  return tokens.size();
}

// Number of lines of a file a line reader holds in memory (line breaks plus
// one), an upper bound for per-line items; 0 when it reads as a stream.
inline size_t LineCountBound(std::string_view data) {
  if (data.empty()) return 0;
  size_t lines = 1;
  const char* p = data.data();
  const char* end = p + data.size();
  while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
    ++lines;
    ++p;
  }
  return lines;
}

}  // namespace mirvex
