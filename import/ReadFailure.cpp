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
