/*
 * Converts between UTF-8, code points, wide strings and iconv code pages, and measures or cuts
 * UTF-8 text. Utf8SequenceLength is the one judge of what is well formed: IsValidUtf8,
 * Utf8Truncate and DecodeUtf8At rely on it, and the conversions to code points and wide strings go
 * through DecodeUtf8At. Loops over possibly invalid text step one byte past a bad one, so they
 * always reach the end. In the other direction, AppendUtf8 does the encoding.
 */
#include "TextEncoding.h"

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace mirvex {
namespace {

// Length of the UTF-8 sequence starting at s[i], or 0 when it is invalid.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return 1;
  size_t n;
  unsigned cp;
  // C0 and C1 could only begin overlong two-byte forms, and F5 upwards would pass U+10FFFF, so
  // neither is accepted as a lead byte.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid, and the bytes read below stay within it.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Refuses overlong forms, surrogates and values past the Unicode range. For example E0 80 80
  // gives 0, below 0x800, and ED A0 80 gives the surrogate 0xD800.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

}  // namespace

void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+3042 becomes E3 81 82: the top 4 bits go into the lead byte, then 6 bits into each of the
    // other two.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    // Fast skip over ASCII.
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t n = Utf8SequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string DecodeToUtf8(std::string_view bytes) {
  // UTF-8 wins when both readings are possible: C2 A9 is two half-width katakana in CP932, but is
  // kept here as U+00A9.
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return DecodeCp932ToUtf8(bytes);
}

std::string DecodeCp932ToUtf8(std::string_view bytes) { return DecodeCodePageToUtf8(bytes, "CP932"); }

std::string DecodeCodePageToUtf8(std::string_view bytes, const char* codePage) {
  std::string out;
  out.reserve(bytes.size() * 3 / 2 + 4);
  iconv_t cd = iconv_open("UTF-8", codePage);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // No converter: keep ASCII, replace the rest.
    for (unsigned char c : bytes) {
      if (c < 0x80) out += static_cast<char>(c);
      else AppendUtf8(out, 0xFFFD);
    }
    return out;
  }
  std::vector<char> chunk(4096);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* o = chunk.data();
    size_t oLeft = chunk.size();
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(chunk.data(), chunk.size() - oLeft);
    if (r == static_cast<size_t>(-1)) {
      // Only the chunk is full; iconv has already advanced `in` and `inLeft`, so the next round
      // carries on from there.
      if (errno == E2BIG) continue;
      // Invalid or incomplete sequence: one replacement character per byte.
      AppendUtf8(out, 0xFFFD);
      ++in;
      --inLeft;
      // Puts the converter back in its initial state, so the bad byte does not affect what
      // follows.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

namespace {

// East-Asian wide and full-width blocks.
bool IsWideCodePoint(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
         (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

int Cp932DisplayWidth(std::string_view text, int limit) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  int total = 0;
  // The total may end above `limit`, since the character that passes it is counted whole; callers
  // can only tell that the limit was exceeded.
  for (size_t i = 0; i < text.size() && total <= limit;) {
    char32_t cp = 0;
    const size_t n = DecodeUtf8At(text, i, cp);
    int cells = 1;
    if (cp >= 0x80) {
      size_t bytes = 0;
      if (cd != reinterpret_cast<iconv_t>(-1)) {
        char out[8];
        char* in = const_cast<char*>(text.data() + i);
        size_t inLeft = n, outLeft = sizeof out;
        char* o = out;
        // The output length is the width: U+3042 takes two bytes in CP932, half-width U+FF71 takes
        // one. An invalid byte fails here and ends up as one cell.
        if (iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1)) bytes = sizeof out - outLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
      }
      cells = bytes > 0 ? static_cast<int>(bytes) : (IsWideCodePoint(cp) ? 2 : 1);
    }
    total += cells;
    i += n;
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return total;
}

size_t Utf8PrefixLength(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  size_t n = maxBytes;
  // Step back over continuation bytes to the start of the cut character.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  // With 61 C3 A9 and maxBytes 2, text[2] is a continuation byte, so n steps back to 1 and the
  // two-byte character is dropped whole.
  return n;
}

std::string Utf8Truncate(std::string_view text, size_t maxChars) {
  size_t i = 0, chars = 0;
  while (i < text.size() && chars < maxChars) {
    size_t n = Utf8SequenceLength(text, i);
    // An invalid byte counts as one character and is copied unchanged.
    i += n == 0 ? 1 : n;
    ++chars;
  }
  return std::string(text.substr(0, i));
}

std::string WideToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t w : text) {
    unsigned cp = static_cast<unsigned>(w);
    // Surrogates and out-of-range values have no UTF-8 form; a negative wchar_t turns into a huge
    // unsigned value and is caught here too.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    AppendUtf8(out, cp);
  }
  return out;
}

size_t DecodeUtf8At(std::string_view text, size_t i, char32_t& codePoint) {
  const size_t n = Utf8SequenceLength(text, i);
  if (n == 0) {
    codePoint = 0xFFFD;
    return 1;
  }
  const auto b = [&](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(text[i + k])); };
  switch (n) {
    case 1: codePoint = b(0); break;
    case 2: codePoint = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F); break;
    case 3: codePoint = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F); break;
    default: codePoint = ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F); break;
  }
  return n;
}

std::u32string Utf8ToCodePoints(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    i += DecodeUtf8At(text, i, cp);
    out += cp;
  }
  return out;
}

std::wstring Utf8ToWide(std::string_view text) {
  const std::u32string codePoints = Utf8ToCodePoints(text);
  // Each code point becomes one wchar_t, which needs the 32-bit wchar_t of Linux.
  return std::wstring(codePoints.begin(), codePoints.end());
}

}  // namespace mirvex
