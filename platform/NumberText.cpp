#include "NumberText.h"

#include <cerrno>
#include <cmath>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string_view>
#include <vector>

#include "AsciiText.h"

namespace mirvex {
namespace {

locale_t CLocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

// Switches the calling thread to the C locale for one scope.
class ScopedCLocale {
 public:
  ScopedCLocale() : previous_(uselocale(CLocale())) {}
  ~ScopedCLocale() { uselocale(previous_); }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

 private:
  locale_t previous_;
};

inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Powers of ten that doubles hold exactly.
constexpr double kExactPowers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Unsigned decimal text (digits, a point, digits, an exponent) whose digits
// form an integer w of at most 2^53 and whose power of ten is within 22:
// w and the power are exact, so one multiplication or division rounds
// correctly. False for any other text, which the general parser takes.
bool ParseShortDecimal(const char* p, const char* end, double& value, const char*& stop) {
  uint64_t w = 0;
  int digits = 0, fraction = 0;
  for (; p < end && IsDigit(*p) && digits < 20; ++p, ++digits) w = w * 10 + static_cast<unsigned>(*p - '0');
  if (p < end && *p == '.') {
    ++p;
    for (; p < end && IsDigit(*p) && digits + fraction < 20; ++p, ++fraction) w = w * 10 + static_cast<unsigned>(*p - '0');
  }
  if (digits + fraction == 0 || digits + fraction > 19 || (p < end && IsDigit(*p))) return false;
  int exponent = 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    const bool negative = q < end && *q == '-';
    if (q < end && (*q == '+' || *q == '-')) ++q;
    if (q < end && IsDigit(*q)) {  // else the 'e' is no part of the number
      for (; q < end && IsDigit(*q); ++q)
        if (exponent < 10000) exponent = exponent * 10 + (*q - '0');
      if (negative) exponent = -exponent;
      p = q;
    }
  }
  const int scale = exponent - fraction;
  if (w > (uint64_t(1) << 53) || scale < -22 || scale > 22) return false;
  const double v = static_cast<double>(w);
  value = scale < 0 ? v / kExactPowers[-scale] : v * kExactPowers[scale];
  stop = p;
  return true;
}

// One C runtime's spellings of non-finite values, as its printf writes them:
// "1.#INF" (infinity), "1.#IND" (the indefinite NaN), "1.#QNAN", "1.#SNAN",
// with the digits a precision pads them with ("1.#INF00") and an exponent
// ("1.#INF00e+000"). `p` is past the sign.
bool ParseRuntimeNonFinite(const char* p, const char* end, double& value, const char*& stop) {
  if (end - p < 6 || p[0] != '1' || p[1] != '.' || p[2] != '#') return false;
  p += 3;
  struct Spelling {
    std::string_view text;
    bool infinite;
  };
  static constexpr Spelling kSpellings[] = {{"INF", true}, {"IND", false}, {"QNAN", false}, {"SNAN", false}};
  for (const Spelling& s : kSpellings) {
    if (static_cast<size_t>(end - p) < s.text.size() ||
        !mirvex::EqualsNoCase(std::string_view(p, s.text.size()), s.text))
      continue;
    p += s.text.size();
    while (p < end && IsDigit(*p)) ++p;
    if (p < end && (*p == 'e' || *p == 'E')) {
      const char* q = p + 1;
      if (q < end && (*q == '+' || *q == '-')) ++q;
      if (q < end && IsDigit(*q)) {
        while (q < end && IsDigit(*q)) ++q;
        p = q;
      }
    }
    value = s.infinite ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    stop = p;
    return true;
  }
  return false;
}

// Slow path with strtod_l on a NUL-terminated copy (overflow, hex forms).
double StrtodFallback(const char* begin, const char* end, const char** stop) {
  std::string copy(begin, end);
  char* s = nullptr;
  double v = strtod_l(copy.c_str(), &s, CLocale());
  if (stop) *stop = begin + (s - copy.c_str());
  return v;
}

}  // namespace

std::string FormatCV(const char* format, va_list args) {
  ScopedCLocale scope;
  char small[256];
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string FormatC(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = FormatCV(format, args);
  va_end(args);
  return s;
}

double ParseDoubleC(const char* begin, const char* end, const char** stop) {
  const char* p = begin;
  while (p < end && IsSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = (*p == '-');
    ++p;
  }
  // One sign only: from_chars would read a second '-' as its own.
  if (p < end && (*p == '+' || *p == '-')) {
    if (stop) *stop = begin;
    return 0.0;
  }
  // from_chars takes no sign of its own and no hex prefix; those go to strtod.
  if (p + 1 < end && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return StrtodFallback(begin, end, stop);
  double value = 0.0;
  const char* shortStop = nullptr;
  if (ParseShortDecimal(p, end, value, shortStop)) {
    if (value == 1.0 && shortStop < end && *shortStop == '#' && ParseRuntimeNonFinite(p, end, value, shortStop)) {
      if (stop) *stop = shortStop;
      return std::copysign(value, negative ? -1.0 : 1.0);
    }
    if (stop) *stop = shortStop;
    return negative ? -value : value;
  }
  auto result = std::from_chars(p, end, value, std::chars_format::general);
  if (result.ec == std::errc()) {
    if (stop) *stop = result.ptr;
    return negative ? -value : value;
  }
  if (result.ec == std::errc::result_out_of_range) return StrtodFallback(begin, end, stop);
  if (stop) *stop = begin;
  return 0.0;
}

double ParseDoubleC(std::string_view text) { return ParseDoubleC(text.data(), text.data() + text.size()); }

double ParseFortranDoubleC(const char* begin, const char* end) {
  const char* stop = nullptr;
  const double v = ParseDoubleC(begin, end, &stop);
  const size_t n = static_cast<size_t>(end - begin);
  // Only a 'D' where the number stopped is an exponent ("1.#IND" holds one too).
  if (stop == end || (*stop != 'D' && *stop != 'd')) return v;
  constexpr size_t kOnStack = 512;
  char onStack[kOnStack];
  std::string onHeap;
  char* copy = onStack;
  if (n > kOnStack) {
    onHeap.resize(n);
    copy = onHeap.data();
  }
  for (size_t i = 0; i < n; ++i) copy[i] = (begin[i] == 'D' || begin[i] == 'd') ? 'e' : begin[i];
  return ParseDoubleC(copy, copy + n);
}

long long ParseIntC(const char* begin, const char* end, const char** stop) {
  const char* p = begin;
  while (p < end && IsSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = (*p == '-');
    ++p;
  }
  const char* digits = p;
  unsigned long long magnitude = 0;
  bool overflow = false;
  const unsigned long long limit =
      negative ? static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1ULL
               : static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  while (p < end && *p >= '0' && *p <= '9') {
    unsigned d = static_cast<unsigned>(*p - '0');
    if (!overflow) {
      if (magnitude > (limit - d) / 10ULL) overflow = true;
      else magnitude = magnitude * 10ULL + d;
    }
    ++p;
  }
  if (p == digits) {
    if (stop) *stop = begin;
    return 0;
  }
  if (stop) *stop = p;
  if (overflow) return negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
  if (negative) return magnitude == limit ? std::numeric_limits<long long>::min() : -static_cast<long long>(magnitude);
  return static_cast<long long>(magnitude);
}

long long ParseIntC(std::string_view text) { return ParseIntC(text.data(), text.data() + text.size()); }

}  // namespace mirvex
