#include "GridNumberText.h"

#include <climits>
#include <cmath>

#include "platform/NumberText.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Index past the blanks and an optional sign.
size_t SkipLead(std::string_view t, size_t i) {
  while (i < t.size() && IsBlank(t[i])) ++i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  return i;
}

size_t SkipDigits(std::string_view t, size_t i) {
  while (i < t.size() && IsDigit(t[i])) ++i;
  return i;
}

}  // namespace

namespace {

// The length of the leading real number of the text (0: none).
size_t RealLength(std::string_view text) {
  const size_t begin = SkipLead(text, 0);
  size_t i = SkipDigits(text, begin);
  bool digits = i > begin;
  if (i < text.size() && text[i] == '.') {
    const size_t f = SkipDigits(text, i + 1);
    if (f > i + 1 || digits) {
      digits = digits || f > i + 1;
      i = f;
    }
  }
  if (!digits) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t e = i + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    const size_t end = SkipDigits(text, e);
    if (end > e) i = end;  // else the 'e' is no part of the number
  }
  return i;
}

size_t IntLength(std::string_view text) {
  const size_t begin = SkipLead(text, 0);
  const size_t end = SkipDigits(text, begin);
  return end == begin ? 0 : end;
}

}  // namespace

double ScanGridDouble(std::string_view text) {
  const size_t i = RealLength(text);
  if (i == 0) return 0.0;
  // Only the checked prefix reaches the converter, so nothing of the
  // converter's wider grammar (inf, nan, hex) can be read.
  const double v = mirvex::ParseDoubleC(text.substr(0, i));
  return std::isfinite(v) ? v : 0.0;
}

bool ReadWholeGridNumber(std::string_view text, bool integer, double& value) {
  const size_t length = integer ? IntLength(text) : RealLength(text);
  if (length == 0) return false;
  for (size_t i = length; i < text.size(); ++i)
    if (!IsBlank(text[i])) return false;
  value = integer ? static_cast<double>(ScanGridInt(text)) : mirvex::ParseDoubleC(text.substr(0, length));
  return std::isfinite(value);
}

int ScanGridInt(std::string_view text) {
  const size_t end = IntLength(text);
  if (end == 0) return 0;
  const long long v = mirvex::ParseIntC(text.substr(0, end));
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}
