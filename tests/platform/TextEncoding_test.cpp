/*
 * Covers conversion between UTF-8, CP932 and wide strings, and cutting UTF-8 without splitting a
 * character. Validity as UTF-8 decides how DecodeToUtf8 reads its bytes, with CP932 as the
 * fallback, while DecodeCp932ToUtf8 skips that choice.
 */
#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

namespace {

using mirvex::DecodeCp932ToUtf8;
using mirvex::DecodeToUtf8;
using mirvex::IsValidUtf8;
using mirvex::Utf8PrefixLength;
using mirvex::Utf8ToWide;
using mirvex::Utf8Truncate;
using mirvex::WideToUtf8;

TEST(TextEncoding, Utf8PassesAndCp932IsDecoded) {
  struct Case {
    std::string bytes, utf8;
  };
  const std::vector<Case> cases = {
      {"plain,ascii", "plain,ascii"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},  // UTF-8 stays as it is
      {"\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC"},          // CP932 of the same text
      {"X=\x82\xA0", "X=\xE3\x81\x82"},
      {"\xB1", "\xEF\xBD\xB1"},                                   // half-width katakana
      {"a\x82", "a\xEF\xBF\xBD"},                                 // truncated lead byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(DecodeToUtf8(c.bytes), c.utf8);
    EXPECT_TRUE(IsValidUtf8(DecodeToUtf8(c.bytes)));
  }
  // Half-width katakana that also read as UTF-8: decoded as CP932 on request.
  EXPECT_EQ(DecodeToUtf8("\xDB\xB1"), "\xDB\xB1");
  // As UTF-8 these two bytes are the single character U+06F1; as CP932 they are U+FF9B and U+FF71.
  EXPECT_EQ(DecodeCp932ToUtf8("\xDB\xB1"), "\xEF\xBE\x9B\xEF\xBD\xB1");
  EXPECT_EQ(DecodeCp932ToUtf8("\x93\xFA"), "\xE6\x97\xA5");
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));          // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(IsValidUtf8("\xE3\x81"));          // cut short
  EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80"));
}

TEST(TextEncoding, CutsOnlyAtCharacterBoundaries) {
  // The literal is split because a following b would be taken as another digit of the hex escape.
  const std::string text = "a\xE3\x81\x82" "b";  // a, U+3042, b
  EXPECT_EQ(Utf8PrefixLength(text, 10), 5u);
  EXPECT_EQ(Utf8PrefixLength(text, 4), 4u);
  // The limit is in bytes: U+3042 fills bytes 1 to 3, so a limit of 3 falls inside it and backs up
  // to 1.
  EXPECT_EQ(Utf8PrefixLength(text, 3), 1u);
  EXPECT_EQ(Utf8PrefixLength(text, 2), 1u);
  EXPECT_EQ(Utf8PrefixLength(text, 0), 0u);
  // Here the limit counts characters, so 2 keeps four bytes.
  EXPECT_EQ(Utf8Truncate(text, 2), "a\xE3\x81\x82");
  EXPECT_EQ(Utf8Truncate(text, 99), text);
}

TEST(TextEncoding, WideRoundTrip) {
  const std::wstring wide = L"x\u3042\U0001F600";
  EXPECT_EQ(WideToUtf8(wide), "x\xE3\x81\x82\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToWide(WideToUtf8(wide)), wide);
  // The invalid byte becomes one U+FFFD and decoding resumes at the next byte.
  EXPECT_EQ(Utf8ToWide("\xFF" "a"), L"\uFFFD" L"a");
}

}  // namespace
