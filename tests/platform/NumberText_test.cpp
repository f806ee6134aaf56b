#include "platform/NumberText.h"

#include <clocale>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using mirvex::FormatC;
using mirvex::ParseDoubleC;
using mirvex::ParseIntC;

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

// Every text built from a small alphabet of number characters, up to four
// long, parses to what strtod_l gives in the C locale, with the same stop.
TEST(NumberText, AgreesWithStrtodOverGeneratedTexts) {
  const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  ASSERT_NE(c, static_cast<locale_t>(0));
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
  size_t mismatches = 0;
  for (const std::string& t : texts) {
    char* expectedStop = nullptr;
    const double expected = strtod_l(t.c_str(), &expectedStop, c);
    const char* stop = nullptr;
    const double got = ParseDoubleC(t.data(), t.data() + t.size(), &stop);
    const bool same = (std::isnan(expected) ? std::isnan(got) : got == expected) &&
                      stop - t.data() == expectedStop - t.c_str();
    if (!same && ++mismatches <= 10) ADD_FAILURE() << "\"" << t << "\": " << got << " vs " << expected;
  }
  EXPECT_EQ(mismatches, 0u) << "of " << texts.size();
  freelocale(c);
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
      setenv("LOCPATH", dir.Path().c_str(), 1);
      comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
      unsetenv("LOCPATH");
    }
  }
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma available";
  ASSERT_STREQ(nl_langinfo_l(RADIXCHAR, comma), ",");
  locale_t previous = uselocale(comma);
  char raw[16];
  std::snprintf(raw, sizeof raw, "%.2f", 1.5);
  EXPECT_STREQ(raw, "1,50");  // the plain C library follows the thread's locale
  EXPECT_EQ(FormatC("%.2f", 1.5), "1.50");
  EXPECT_EQ(ParseDoubleC("2.75"), 2.75);
  EXPECT_EQ(ParseDoubleC("1e400"), HUGE_VAL);
  uselocale(previous);
  freelocale(comma);
}

}  // namespace
