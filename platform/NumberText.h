#pragma once
// Locale-independent number text: '.' is the decimal point whatever the
// user's locale. The process locale is never changed.
#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

namespace mirvex {

// printf-style formatting under the C locale.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatCV(const char* format, va_list args);

// strtod semantics under the C locale: leading white space, an optional sign,
// the longest valid prefix. Returns 0 when no number starts the text; `stop`
// (when given) receives the end of the parsed prefix (== begin on failure).
// One C runtime's spellings of non-finite values read as what they spell:
// "1.#INF" infinity, "1.#IND", "1.#QNAN" and "1.#SNAN" NaN (signed, with the
// digits and exponent its printf pads them with, as "-1.#IND00").
double ParseDoubleC(const char* begin, const char* end, const char** stop = nullptr);
double ParseDoubleC(std::string_view text);
// As ParseDoubleC with every 'D'/'d' read as 'e' (a Fortran exponent); the
// text is copied only when the number stops at one.
double ParseFortranDoubleC(const char* begin, const char* end);

// strtol semantics (base 10) under the C locale; saturates like strtoll.
long long ParseIntC(const char* begin, const char* end, const char** stop = nullptr);
long long ParseIntC(std::string_view text);

}  // namespace mirvex
