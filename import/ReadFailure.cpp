#include "ReadFailure.h"

#include <cstring>

#include "BinaryInputFile.h"
#include "platform/TextEncoding.h"
#include "util/StringHelpers.h"

std::string QuotedRow(const std::string& row) {
  std::string text = mirvex::DecodeToUtf8(row);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  constexpr size_t kMax = 60;
  std::string cut = mirvex::Utf8Truncate(text, kMax);
  if (cut.size() < text.size()) cut += "...";
  return cut;
}

namespace {

// A wide encoding: its code-unit width and byte order, its byte-order mark
// and the reason that names it.
struct WideForm {
  int Width;
  bool LittleEndian;
  const char* Mark;
  FailureCode Code;
};

// True when every whole unit of the bytes is a code unit from 1 to `highest`.
bool AllUnitsText(const unsigned char* bytes, int64_t n, const WideForm& form, uint32_t highest) {
  for (int64_t at = 0; at + form.Width <= n; at += form.Width) {
    uint32_t unit = 0;
    for (int k = 0; k < form.Width; ++k) {
      const int shift = 8 * (form.LittleEndian ? k : form.Width - 1 - k);
      unit |= static_cast<uint32_t>(bytes[at + k]) << shift;
    }
    if (unit == 0 || unit > highest) return false;
  }
  return true;
}

}  // namespace

FailureCode WideTextFailure(const std::string& path) {
  // UTF-32 first: its little-endian mark starts like UTF-16's.
  static const WideForm kForms[] = {{4, true, "\xFF\xFE\0\0", FailureCode::Utf32Text},
                                    {4, false, "\0\0\xFE\xFF", FailureCode::Utf32Text},
                                    {2, true, "\xFF\xFE", FailureCode::Utf16Text},
                                    {2, false, "\xFE\xFF", FailureCode::Utf16Text}};
  mirvex::BinaryInputFile file(path);
  unsigned char head[64] = {};
  const int64_t n = file.IsOpen() ? file.ReadAt(0, head, sizeof head) : 0;
  // A mark followed by characters (no NUL): a binary file may start with
  // the mark's bytes, but not with text after them.
  for (const WideForm& form : kForms)
    if (n >= form.Width && std::memcmp(head, form.Mark, static_cast<size_t>(form.Width)) == 0 &&
        AllUnitsText(head + form.Width, n - form.Width, form, form.Width == 4 ? 0x10FFFF : 0xFFFF))
      return form.Code;
  // No mark: ASCII text with NULs between its characters, two at least.
  for (const WideForm& form : kForms)
    if (n >= 2 * form.Width && AllUnitsText(head, n, form, 0x7F)) return form.Code;
  return FailureCode::None;
}

FailureCode TextContentFailure(const std::string& path) {
  mirvex::BinaryInputFile file(path);
  if (!file.IsOpen()) return FailureCode::None;
  unsigned char head[4096];
  const int64_t n = file.ReadAt(0, head, sizeof head);
  if (n < 0) return FailureCode::None;
  int64_t at = n >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF ? 3 : 0;
  int64_t blanks = at, controls = 0;
  for (; at < n; ++at) {
    const unsigned char c = head[at];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') ++blanks;
    else if (c == 0) return FailureCode::NotText;
    else if (c < 0x20 && c != '\f' && c != '\v' && c != 0x1A) ++controls;
  }
  if (blanks == n && n < static_cast<int64_t>(sizeof head)) return FailureCode::EmptyFile;
  return controls * 32 > n ? FailureCode::NotText : FailureCode::None;
}
