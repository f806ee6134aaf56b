#include "platform/NumberText.h"

#include <clocale>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <langinfo.h>
#include <locale.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using mirvex::FormatC;
using mirvex::ParseDoubleC;
using mirvex::ParseIntC;

// Each text parses to what strtod_l gives in the C locale (the same bits
// with `bitwise`, else the same value or NaN), with the same stop.
void ExpectStrtodResults(const std::vector<std::string>& texts, bool bitwise) {
  const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  ASSERT_NE(c, static_cast<locale_t>(0));
  size_t mismatches = 0;
  for (const std::string& t : texts) {
    char* expectedStop = nullptr;
    const double expected = strtod_l(t.c_str(), &expectedStop, c);
    const char* stop = nullptr;
    const double got = ParseDoubleC(t.data(), t.data() + t.size(), &stop);
    const bool sameValue = bitwise ? std::memcmp(&got, &expected, sizeof got) == 0
                                   : (std::isnan(expected) ? std::isnan(got) : got == expected);
    if (!(sameValue && stop - t.data() == expectedStop - t.c_str()) && ++mismatches <= 10)
      ADD_FAILURE() << "\"" << t << "\": " << got << " vs " << expected;
  }
  EXPECT_EQ(mismatches, 0u) << "of " << texts.size();
  freelocale(c);
}

TEST(NumberText, FormatsWithPrintfFormats) {
  EXPECT_EQ(FormatC("%e", 1234.5), "1.234500e+03");
  EXPECT_EQ(FormatC("%.5f", 0.1), "0.10000");
  EXPECT_EQ(FormatC(" %.8e", -2.0), " -2.00000000e+00");
  EXPECT_EQ(FormatC("%ld,%lld", 5L, -6LL), "5,-6");
  std::string longText = FormatC("%s|%d", std::string(1000, 'x').c_str(), 7);
  EXPECT_EQ(longText.size(), 1002u);
  EXPECT_EQ(longText.substr(998), "xx|7");
}

TEST(NumberText, ParsesDoublesLikeStrtodInTheCLocale) {
  struct Case {
    const char* text;
    double value;
    size_t consumed;
  };
  const std::vector<Case> cases = {
      {"1.5", 1.5, 3},     {"  -2e3", -2000.0, 6}, {"+.5", 0.5, 3},    {"1e", 1.0, 1},
      {"3.25,4", 3.25, 4}, {"abc", 0.0, 0},         {"", 0.0, 0},       {"-", 0.0, 0},
      {"0x10", 16.0, 4},   {"1e400", HUGE_VAL, 5},  {"5.", 5.0, 2},     {"\t7\r", 7.0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const char* end = c.text + std::strlen(c.text);
    const char* stop = nullptr;
    EXPECT_EQ(ParseDoubleC(c.text, end, &stop), c.value);
    EXPECT_EQ(static_cast<size_t>(stop - c.text), c.consumed);
  }
  EXPECT_TRUE(std::isnan(ParseDoubleC("nan")));
  EXPECT_EQ(ParseDoubleC("-inf"), -HUGE_VAL);
  // Parsing stops at the given end even without a terminator.
  const char digits[] = {'1', '2', '3'};
  EXPECT_EQ(ParseDoubleC(digits, digits + 2), 12.0);
}

// One C runtime's spellings of NaN and infinity, as its printf writes them
// (padded with the digits of a precision, or an exponent), read as the
// values they spell, in the Fortran form too; other texts after "1.#" read 1.
TEST(NumberText, ParsesTheRuntimeSpellingsOfNonFiniteValues) {
  const double inf = HUGE_VAL;
  const struct {
    const char* text;
    double value;  // NaN: any NaN of the sign
    bool negative;
    size_t consumed;
  } cases[] = {
      {"1.#INF", inf, false, 6},       {"-1.#INF", -inf, true, 7},        {"+1.#INF", inf, false, 7},
      {"1.#IND", NAN, false, 6},       {"-1.#IND", NAN, true, 7},         {"1.#QNAN", NAN, false, 7},
      {"-1.#SNAN", NAN, true, 8},      {"1.#INF00", inf, false, 8},       {"-1.#IND00", NAN, true, 9},
      {"1.#QNAN0", NAN, false, 8},     {"-1.#INF00e+000", -inf, true, 14}, {"1.#inf", inf, false, 6},
      {" 1.#INF,2", inf, false, 7},    {"1.#INDX", NAN, false, 6},         {"1.#", 1.0, false, 2},
      {"1.#IN", 1.0, false, 2},        {"2.#INF", 2.0, false, 2},          {"1.0#INF", 1.0, false, 3},
      {"1.#NAN", 1.0, false, 2},       {"1.#INFe", inf, false, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const char* end = c.text + std::strlen(c.text);
    const char* stop = nullptr;
    for (const double v : {ParseDoubleC(c.text, end, &stop), mirvex::ParseFortranDoubleC(c.text, end)}) {
      if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(v)) << v;
      else EXPECT_EQ(v, c.value);
      EXPECT_EQ(std::signbit(v), c.negative);
    }
    EXPECT_EQ(static_cast<size_t>(stop - c.text), c.consumed);
  }
  const char trailing[] = "-1.#IND ";
  EXPECT_TRUE(std::isnan(mirvex::ParseFortranDoubleC(trailing, trailing + std::strlen(trailing))));
}

// Every text built from a small alphabet of number characters, up to four
// long, parses to what strtod_l gives in the C locale, with the same stop.
TEST(NumberText, AgreesWithStrtodOverGeneratedTexts) {
  const std::string alphabet = "+-.e1 x0in";
  std::vector<std::string> texts = {""};
  for (size_t start = 0, length = 1; length <= 4; ++length) {
    const size_t end = texts.size();
    for (size_t i = start; i < end; ++i)
      for (char ch : alphabet) texts.push_back(texts[i] + ch);
    start = end;
  }
  for (const char* extra : {"--5", "+-2", "-+1e3", "++0", "- 5", "1e+-2", "nan(1)", "-infinity", "1e-400",
                            "0x1p3", "-0x", "4.5e+", "  +.e1"})
    texts.emplace_back(extra);
  ExpectStrtodResults(texts, false);
}

// Decimal texts near the limits of exact short forms (19 digits, 2^53,
// powers of ten up to 22), halfway cases, signed zeros and random numbers
// of every length: the same bits and the same stop as strtod_l.
TEST(NumberText, DecimalsRoundLikeStrtodBitForBit) {
  std::vector<std::string> texts = {
      "0", "-0", "+0", "-0.0", "0.0e5", "-0e-3", "00000000000000000001", "0000000000000000000.1",
      "9007199254740992", "9007199254740993", "9007199254740994", "9007199254740995", "-9007199254740993.0",
      "900719925474099.3", "1234567890123456789", "12345678901234567890", "1.234567890123456789",
      "0.1", "0.2", "0.3", "1e22", "1e23", "1e-22", "1e-23", "123e20", "123e-25", "4.35", "2.675",
      "0.0000000000000000000000001", "1.7976931348623157e308", "4.9e-324", "2.2250738585072014e-308",
      "5e-324", "1e-400", "1e400", "3.", ".25", "-.5e1", "1e+", "1e-", "1E5x", "7.5e0003", "1e0000000000000000005",
      "62.509547", "-0.526530", "99.550028e-2", "1.000000000000000111", "1.0000000000000002220446",
      "0.30000000000000004", "123456.789e-3", "1.5D3", "2.5,3", "8 9",
  };
  std::mt19937_64 random(17);
  char number[64];
  for (int i = 0; i < 20000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 19);
    uint64_t mantissa = random() % 10000000000000000000ull;
    std::string d = std::to_string(mantissa);
    d = d.substr(0, static_cast<size_t>(std::min<int>(digits, static_cast<int>(d.size()))));
    const int point = static_cast<int>(random() % (d.size() + 1));
    const int exponent = static_cast<int>(random() % 61) - 30;
    std::snprintf(number, sizeof number, "%s%s.%se%d", random() % 2 ? "-" : "", d.substr(0, static_cast<size_t>(point)).c_str(),
                  d.substr(static_cast<size_t>(point)).c_str(), exponent);
    texts.emplace_back(i % 3 == 0 ? std::string(number, std::strchr(number, 'e')) : std::string(number));
  }
  ExpectStrtodResults(texts, true);
}

TEST(NumberText, ParsesIntegersLikeStrtol) {
  EXPECT_EQ(ParseIntC("12abc"), 12);
  EXPECT_EQ(ParseIntC("  -7"), -7);
  EXPECT_EQ(ParseIntC("abc"), 0);
  EXPECT_EQ(ParseIntC("99999999999999999999"), INT64_MAX);
  EXPECT_EQ(ParseIntC("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(ParseIntC("-99999999999999999999"), INT64_MIN);
}

// A user locale with a decimal comma changes nothing.
TEST(NumberText, IgnoresTheUserLocale) {
  locale_t comma = static_cast<locale_t>(0);
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
    comma = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
    if (comma) break;
  }
  mirvex::test::TempDir dir;
  if (!comma) {
    // Compile one into a private folder when none is installed.
    std::string command = "localedef -i de_DE -f UTF-8 '" + dir.File("de_DE.UTF-8") + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) {
      mirvex::test::ScopedEnv path("LOCPATH", dir.Path().c_str());
      comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    }
  }
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma available";
  mirvex::test::ScopedThreadLocale thread(comma);
  ASSERT_STREQ(nl_langinfo_l(RADIXCHAR, comma), ",");
  char raw[16];
  std::snprintf(raw, sizeof raw, "%.2f", 1.5);
  EXPECT_STREQ(raw, "1,50");  // the plain C library follows the thread's locale
  EXPECT_EQ(FormatC("%.2f", 1.5), "1.50");
  EXPECT_EQ(ParseDoubleC("2.75"), 2.75);
  EXPECT_EQ(ParseDoubleC("1e400"), HUGE_VAL);
}

}  // namespace

namespace {

// A 'D' or 'd' exponent reads as 'e', long fields included; the text itself
// is left as it is.
TEST(NumberText, ParsesFortranExponents) {
  const std::string longField = std::string(600, ' ') + "4.5D-2";
  const std::vector<std::pair<std::string, double>> cases = {
      {"2.5d-1", 0.25}, {"1.5D+03", 1500.0}, {"-3.0E2", -300.0}, {"7", 7.0},
      {"1.0d", 1.0},    {"abc", 0.0},        {"", 0.0},          {longField, 0.045},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text.substr(text.size() > 12 ? text.size() - 12 : 0));
    const std::string copy = text;
    EXPECT_DOUBLE_EQ(mirvex::ParseFortranDoubleC(copy.data(), copy.data() + copy.size()), value);
    EXPECT_EQ(copy, text);
  }
}

}  // namespace
