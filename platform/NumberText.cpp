#include "NumberText.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <vector>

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
