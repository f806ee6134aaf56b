/*
 * Splits settings text into blocks, sections, keys and tokens, and converts tokens to numbers.
 * WalkSettingSections drives the reading: it cuts each line with SplitKeyValue and calls the
 * handler, which may use the Parse functions. Those return false when there is nothing to apply
 * and throw SettingValueError for a bad token; the walk turns that exception into a false return
 * with the failure details. SettingCounts scans the same kind of lines without converting values,
 * to compare their numbers with the file limits.
 */
#include "SettingText.h"

#include <boost/lexical_cast.hpp>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/NumberText.h"
#include "platform/TextEncoding.h"

namespace {

bool IsDelimiter(char c) { return c == ' ' || c == ',' || c == '\t'; }

// UTF-8 continuation bytes have the form 10xxxxxx, so the two top bits tell them apart: of the
// bytes C3 A9, one character, only C3 counts.
bool IsLeadByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Characters of UTF-8 text (continuation bytes do not count).
size_t CharCount(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += IsLeadByte(c);
  return n;
}

// The first token, or the whole value when it holds none.
std::string FirstTokenOrValue(std::string_view value) {
  std::vector<std::string> tokens;
  // A value of nothing but delimiters goes to the converter as it stands and throws there; callers
  // turn an empty value away beforehand.
  if (SplitValue(value, tokens) > 0) return tokens[0];
  return std::string(value);
}

// The errors name the token with its control characters escaped: what() is
// a C string, which a NUL would cut.
int32_t ToInt(const std::string& token) {
  try {
    // lexical_cast needs the whole token to be an integer in range, so "12ab" and "1.5" throw
    // here, while ParseIntList reads them as 12 and 1.
    return boost::lexical_cast<int32_t>(token);
  } catch (const boost::bad_lexical_cast&) {
    throw SettingValueError("not an integer: " + ShownSettingText(token));
  }
}

// A real that is no finite number (nan, inf, an overflow) does not convert.
double ToDouble(const std::string& token) {
  double v = 0;
  try {
    v = boost::lexical_cast<double>(token);
  } catch (const boost::bad_lexical_cast&) {
    throw SettingValueError("not a number: " + ShownSettingText(token));
  }
  // lexical_cast accepts "nan" and "inf", hence the separate test.
  if (!std::isfinite(v)) throw SettingValueError("not a finite number: " + ShownSettingText(token));
  return v;
}

// The first n tokens as reals into out; false when there are fewer (all are
// converted first, so a bad token always throws).
bool ParseReals(std::string_view value, int n, double* out) {
  std::vector<std::string> tokens;
  // Tokens past the first n are ignored.
  if (SplitValue(value, tokens) < n) return false;
  // Room for the largest n in use; a caller asking for more than four must enlarge it.
  double v[4];
  for (int i = 0; i < n; ++i) v[i] = ToDouble(tokens[static_cast<size_t>(i)]);
  // Copied only after all conversions, so a throw leaves out unchanged.
  for (int i = 0; i < n; ++i) out[i] = v[i];
  return true;
}

}  // namespace

std::string ShownSettingText(std::string_view text) {
  // Judged once for the whole text: valid UTF-8 keeps its multibyte characters, but a single bad
  // sequence makes all bytes from 0x80 up appear as escapes, such as \xE9.
  const bool utf8 = mirvex::IsValidUtf8(text);
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') shown += "\\n";
    else if (c == '\r') shown += "\\r";
    else if (c == '\t') shown += "\\t";
    else if (byte < 0x20 || byte == 0x7F || (!utf8 && byte >= 0x80)) shown += mirvex::FormatC("\\x%02X", byte);
    else shown += c;
  }
  return shown;
}

std::string_view WithoutLineFeed(std::string_view line) {
  // Removes one line feed at most and keeps a carriage return. The result is a view into the
  // caller's text, which must outlive it.
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  return line;
}

bool SplitKeyValue(std::string_view line, std::string& key, std::string& value) {
  key.clear();
  value.clear();
  // The search skips the first character, so a leading '=' belongs to the key: "=a=b" gives key
  // "=a" and value "b". A line without a later '=' becomes a value with an empty key and returns
  // false.
  size_t eq = line.find('=', line.empty() ? 0 : 1);
  std::string_view keyPart = eq == std::string_view::npos ? std::string_view() : line.substr(0, eq);
  std::string_view valuePart = eq == std::string_view::npos ? line : line.substr(eq + 1);
  if (CharCount(keyPart) > kSettingFieldChars) return false;
  key.assign(keyPart);
  // The key is already set here, so after an overlong value the caller gets false with the key
  // filled and the value empty.
  if (CharCount(valuePart) > kSettingValueChars) return false;
  value.assign(valuePart);
  return !key.empty();
}

int SplitValue(std::string_view value, std::vector<std::string>& tokens) {
  tokens.clear();
  size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && IsDelimiter(value[i])) ++i;
    size_t start = i;
    while (i < value.size() && !IsDelimiter(value[i])) ++i;
    // Reached after trailing delimiters, where no token is left. Runs of delimiters count as one,
    // so "1,, 2" gives two tokens and never an empty one.
    if (i == start) break;
    std::string_view token = value.substr(start, i - start);
    // One overlong token discards the whole list, which callers then see as a value without
    // tokens.
    if (CharCount(token) > kSettingValueChars) {
      tokens.clear();
      return 0;
    }
    tokens.emplace_back(token);
  }
  return static_cast<int>(tokens.size());
}

bool ParseInt(std::string_view value, int32_t& out) {
  if (value.empty()) return false;
  out = ToInt(FirstTokenOrValue(value));
  return true;
}

bool ParseLong(std::string_view value, int32_t& out) { return ParseInt(value, out); }

bool ParseFlag(std::string_view value) {
  int32_t v = 0;
  // "2" and an empty value read as off, but a token that is no integer, such as "on", still
  // throws.
  return ParseInt(value, v) && v == 1;
}

bool ParseDouble(std::string_view value, double& out) {
  if (value.empty()) return false;
  out = ToDouble(FirstTokenOrValue(value));
  return true;
}

bool ParseDouble2(std::string_view value, double& a, double& b) {
  double v[2];
  if (!ParseReals(value, 2, v)) return false;
  a = v[0];
  b = v[1];
  return true;
}

bool ParseDouble3(std::string_view value, double out[3]) { return ParseReals(value, 3, out); }

bool ParseDouble4(std::string_view value, double out[4]) { return ParseReals(value, 4, out); }

bool ParseIntPair(std::string_view value, int32_t& a, int32_t& b) {
  std::vector<std::string> tokens;
  if (SplitValue(value, tokens) < 2) return false;
  // Both tokens convert before either output is set, so a bad second token leaves a and b
  // unchanged.
  const int32_t x = ToInt(tokens[0]), y = ToInt(tokens[1]);
  a = x;
  b = y;
  return true;
}

int ParseIntList(std::string_view value, std::vector<int32_t>& out) {
  out.clear();
  std::vector<std::string> tokens;
  SplitValue(value, tokens);
  for (const std::string& t : tokens) {
    // atoi: leading digits after an optional sign, 0 without any; saturated
    // instead of overflowing.
    long long v = std::strtoll(t.c_str(), nullptr, 10);
    // strtoll itself stops at the 64-bit limits, and these two lines narrow the result to 32 bits:
    // 99999999999 becomes 2147483647.
    if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) v = std::numeric_limits<int32_t>::min();
    out.push_back(static_cast<int32_t>(v));
  }
  return static_cast<int>(out.size());
}

std::vector<SettingBlock> SplitSettingBlocks(const std::vector<std::string>& lines) {
  std::vector<SettingBlock> blocks;
  for (const std::string& raw : lines) {
    std::string_view line = WithoutLineFeed(raw);
    if (line.empty()) continue;
    // A '#' line opens a block and is kept whole as its heading; lines ahead of the first one
    // belong to no block and are dropped.
    if (line.front() == '#') {
      blocks.push_back(SettingBlock{std::string(line), {}});
    } else if (!blocks.empty()) {
      blocks.back().Lines.emplace_back(line);
    }
  }
  return blocks;
}

bool WalkSettingSections(const std::vector<std::string>& lines, const SettingKeyHandler& onKey,
                         bool blockLineEnds, const SettingSectionHandler& onSection, SettingReadFailure* failure) {
  // Declared outside the try block so that fail can report where the walk stood when an exception
  // came.
  std::string section, key, value;
  // Returns false in both cases, so the catch clauses can return its result directly; a null
  // failure just means no details are stored.
  auto fail = [&](FailureCode what, const char* detail) {
    if (!failure) return false;
    failure->What = what;
    failure->Section = section;
    failure->Key = key;
    failure->Value = value;
    failure->Detail = detail;
    return false;
  };
  try {
    bool inSection = false;
    for (const std::string& raw : lines) {
      std::string_view line = WithoutLineFeed(raw);
      if (line.empty()) continue;
      if (line.front() == '[') {
        section.assign(line);
        inSection = true;
        // Cleared before onSection runs, so a failure there does not report the last key of the
        // previous section.
        key.clear();
        value.clear();
        if (onSection) onSection(section);
        continue;
      }
      if (!inSection) continue;
      // Ends the walk with success. Without blockLineEnds, a '#' line inside a section is tried as
      // a key line like the others.
      if (line.front() == '#' && blockLineEnds) break;
      if (!SplitKeyValue(line, key, value)) continue;
      onKey(section, key, value);
    }
    return true;
  } catch (const SettingValueError& e) {
    return fail(FailureCode::SettingBadValue, e.what());
  } catch (const SettingLimitError& e) {
    return fail(e.Code, e.what());
  } catch (...) {
    return fail(FailureCode::SettingOutOfMemory, "");
  }
}

// Adds to the running totals, so several blocks can be counted by repeated calls; the section
// state starts anew each time.
void SettingCounts::Add(const std::vector<std::string>& lines) {
  static constexpr std::string_view kMarker = "MarkerData=";
  bool selectSection = false;
  for (const std::string& raw : lines) {
    const std::string_view line = WithoutLineFeed(raw);
    if (line.empty()) continue;
    if (line.front() == '[') {
      if (line == "[SectionLine]") ++SectionLines;
      else if (line == "[MemoData]") ++Memos;
      // Set again at each section header, so MarkerData lines under other sections do not count.
      selectSection = line == "[SelectData]" || line == "[Select1]";
    } else if (selectSection && line.substr(0, kMarker.size()) == kMarker) {
      // The value is not looked at, so malformed points count too.
      ++SelectedPoints;
    }
  }
}

FailureCode SettingCounts::OverLimit(std::string& limit) const {
  const struct {
    size_t Count, Limit;
    FailureCode Code;
  } checks[] = {{SectionLines, kMaxFileSectionLines, FailureCode::SettingTooManySectionLines},
                {Memos, kMaxFileMemos, FailureCode::SettingTooManyMemos},
                {SelectedPoints, kMaxFileSelectedPoints, FailureCode::SettingTooManySelectedPoints}};
  for (const auto& c : checks) {
    // A count equal to its limit passes. The first excess in table order is the one reported, and
    // limit stays untouched when there is none.
    if (c.Count <= c.Limit) continue;
    limit = std::to_string(c.Limit);
    return c.Code;
  }
  return FailureCode::None;
}
