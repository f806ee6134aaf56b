#pragma once
// Text is UTF-8 in memory. Bytes read from files are passed through when they
// are valid UTF-8 and otherwise decoded as CP932 (Windows-31J).
#include <string>
#include <string_view>

namespace mirvex {

bool IsValidUtf8(std::string_view text);

// UTF-8 as is; otherwise CP932 decoded to UTF-8 (undecodable bytes become U+FFFD).
std::string DecodeToUtf8(std::string_view bytes);
// CP932 decoded to UTF-8 whatever the bytes (undecodable bytes become U+FFFD).
std::string DecodeCp932ToUtf8(std::string_view bytes);
// Bytes of an iconv code page (such as "CP1252") as UTF-8; undecodable bytes
// become U+FFFD, and without a converter for the page only ASCII is kept.
std::string DecodeCodePageToUtf8(std::string_view bytes, const char* codePage);

// Half-width cells of UTF-8 `text` as its CP932 form counts them: 1 for a
// single-byte character, 2 for a double-byte one; a character CP932 lacks
// counts 2 when it is East-Asian wide or full-width, else 1. Counting stops
// once the total passes `limit`.
int Cp932DisplayWidth(std::string_view text, int limit);

// The longest prefix of `text` of at most `maxBytes` bytes that does not cut a
// UTF-8 character.
size_t Utf8PrefixLength(std::string_view text, size_t maxBytes);

// The first `maxChars` characters of UTF-8 `text`.
std::string Utf8Truncate(std::string_view text, size_t maxChars);

// Appends code point `cp` (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, unsigned cp);
// Decodes the character at byte `i` of UTF-8 `text` into `codePoint` and
// returns its length in bytes; an invalid byte gives U+FFFD and length 1.
// `i` must be inside the text.
size_t DecodeUtf8At(std::string_view text, size_t i, char32_t& codePoint);

// The characters of UTF-8 `text` as code points (invalid bytes: U+FFFD).
std::u32string Utf8ToCodePoints(std::string_view text);

std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

}  // namespace mirvex
