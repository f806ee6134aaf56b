#pragma once
// The program's own settings text: '#' block lines, "[Section]" lines and
// "key=value" lines. Names and keys are compared whole and case-sensitively;
// nothing is trimmed. These helpers split key lines and values and convert
// value tokens; every block reader and the key-file reader use them.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cad/FailureReason.h"
#include "render/MemoData.h"
#include "render/SectionLineList.h"
#include "render/SelectPointRecord.h"

// The block names of a blocked settings text.
namespace SettingBlockName {
inline constexpr const char* kDrawSetting = "#DrawSetting";
inline constexpr const char* kGraphData = "#GraphData";
inline constexpr const char* kContourSetting = "#ContourSetting";
inline constexpr const char* kGroupSetting = "#GroupSetting";
inline constexpr const char* kSectionSetting = "#SectionSetting";
inline constexpr const char* kSelectData = "#SelectData";
}  // namespace SettingBlockName

// A value token that does not convert ends the block being read.
class SettingValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that asks for more than a limit allows ends the read; what() is the
// limit, Code names what passed it.
class SettingLimitError : public std::runtime_error {
 public:
  explicit SettingLimitError(const std::string& limit, FailureCode code = FailureCode::SettingTooManyLegends)
      : std::runtime_error(limit), Code(code) {}
  FailureCode Code;
};

// Why a block reader stopped: the key line it was reading and the reason
// (OpenFailed, SettingBadValue, SettingOutOfMemory, or the limit passed:
// IsSettingLimit).
struct SettingReadFailure {
  FailureCode What = FailureCode::None;
  std::string Section, Key, Value;
  std::string Detail;  // the token that does not convert, or the limit passed
};

// The codes of a count past a file's limit; the failure's Detail is the limit.
inline bool IsSettingLimit(FailureCode code) {
  return code == FailureCode::SettingTooManyLegends || code == FailureCode::SettingTooManySectionLines ||
         code == FailureCode::SettingTooManyMemos || code == FailureCode::SettingTooManySelectedPoints;
}

// The section lines, memos and selected points the lines of a file would
// build ("[SectionLine]" and "[MemoData]" sections, "MarkerData" keys of
// "[SelectData]" and "[Select1]"), added up over every block of a file.
struct SettingCounts {
  size_t SectionLines = 0;
  size_t Memos = 0;
  size_t SelectedPoints = 0;

  void Add(const std::vector<std::string>& lines);
  // FailureCode::None, or the first count past its limit, with the limit in
  // `limit`.
  FailureCode OverLimit(std::string& limit) const;
};

// A key holds at most this many characters.
constexpr size_t kSettingFieldChars = 511;
// A value (and a token of it) holds at most this many characters: far above
// the system's path limit (PATH_MAX) and a memo's text line, so that what the
// writers write reads back; the writers refuse a longer one.
constexpr size_t kSettingValueChars = 65536;

// Splits at the first '=' that follows at least one character. False when the
// key is empty (no '=', or '=' first), the key holds more than 511 characters
// or the value more than kSettingValueChars; `key` and `value` hold what was
// taken.
bool SplitKeyValue(std::string_view line, std::string& key, std::string& value);
// Tokens are runs of characters other than blank, comma and tab. A token of
// more than kSettingValueChars characters empties the list. Returns the
// token count.
int SplitValue(std::string_view value, std::vector<std::string>& tokens);

// Parsers of one value. False (target unchanged) for an empty value or too
// few tokens; a token that is no number, or no finite one, throws
// SettingValueError. Extra tokens are ignored.
bool ParseInt(std::string_view value, int32_t& out);
bool ParseLong(std::string_view value, int32_t& out);
// True only for the integer 1.
bool ParseFlag(std::string_view value);
bool ParseDouble(std::string_view value, double& out);
bool ParseDouble2(std::string_view value, double& a, double& b);
bool ParseDouble3(std::string_view value, double out[3]);
bool ParseDouble4(std::string_view value, double out[4]);
bool ParseIntPair(std::string_view value, int32_t& a, int32_t& b);
// Every token by the C library's atoi rules; never fails. Returns the count.
int ParseIntList(std::string_view value, std::vector<int32_t>& out);

// One block of a blocked text: the block line and the lines up to the next
// block line, empty lines left out.
struct SettingBlock {
  std::string Name;
  std::vector<std::string> Lines;
};

// Splits lines into blocks; lines before the first block line are dropped.
// Empty when the text holds no block line (a plain text).
std::vector<SettingBlock> SplitSettingBlocks(const std::vector<std::string>& lines);

// The walk every block reader makes: for each key line of a section (lines
// before the first section line skipped, a block line after one ends the
// walk, lines SplitKeyValue refuses skipped) `onKey` gets the section line,
// the key and the value. False when `onKey` throws (a value that does not
// convert, or memory), with what it applied before kept.
using SettingKeyHandler = std::function<void(const std::string& section, const std::string& key,
                                             const std::string& value)>;
// With `blockLineEnds` false a block line is split like any other line (and
// refused for want of '='), so the sections of several blocks all apply.
// `onSection`, when given, gets every section line as it is met.
using SettingSectionHandler = std::function<void(const std::string& section)>;
// `failure`, when given, gets the key line and the reason of a false return.
bool WalkSettingSections(const std::vector<std::string>& lines, const SettingKeyHandler& onKey,
                         bool blockLineEnds = true, const SettingSectionHandler& onSection = nullptr,
                         SettingReadFailure* failure = nullptr);

// The text as a message shows it: line breaks and tabs as "\n", "\r" and
// "\t", other control characters as "\xNN", and, in text that is not UTF-8,
// every byte from 0x80 as "\xNN".
std::string ShownSettingText(std::string_view text);

// The line without one trailing line feed.
std::string_view WithoutLineFeed(std::string_view line);
