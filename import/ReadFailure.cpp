#include "ReadFailure.h"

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

bool LooksLikeUtf16(const std::string& path) {
  mirvex::BinaryInputFile file(path);
  unsigned char head[64] = {};
  const int64_t n = file.IsOpen() ? file.ReadAt(0, head, sizeof head) : 0;
  if (n >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF))) return true;
  if (n < 4) return false;
  // ASCII text in UTF-16: every other byte NUL, in either byte order.
  int evenNul = 0, oddNul = 0;
  for (int64_t i = 0; i + 1 < n; i += 2) {
    evenNul += head[i] == 0;
    oddNul += head[i + 1] == 0;
  }
  const int pairs = static_cast<int>(n / 2);
  return (evenNul == pairs && oddNul == 0) || (oddNul == pairs && evenNul == 0);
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
