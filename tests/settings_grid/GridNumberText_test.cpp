/*
 * Checks that both scanners read the number at the start of a text, ignore what follows and give 0
 * when there is none, but differ out of range: the double reads 0, the int is clamped.
 */
#include "settings_grid/GridNumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct DoubleCase {
  const char* Text;
  double Value;
};

// An exponent mark without digits is left out, so "1e+" reads 1 while "2E-1x" reads 0.2.
// Hexadecimal is not understood: "0x1p3" ends after its first 0.
TEST(GridNumberText, DoubleReadsOnlyTheLeadingDecimalNumber) {
  const DoubleCase cases[] = {
      {"12abc", 12.0},    {"-5", -5.0},       {"1e400", 0.0},      {"", 0.0},          {"inf", 0.0},
      {"-infinity", 0.0}, {"nan", 0.0},       {"0x1p3", 0.0},      {"  3.5", 3.5},     {"+2.25e2", 225.0},
      {"1e", 1.0},        {"1e+", 1.0},       {"2E-1x", 0.2},      {".5", 0.5},        {"5.", 5.0},
      {".", 0.0},         {"-", 0.0},         {"1,5", 1.0},        {"１２", 0.0},       {"1e-400", 0.0},
      {"abc12", 0.0},     {"0.1", 0.1},       {"-0.000009", -0.000009},
  };
  for (const DoubleCase& c : cases) EXPECT_EQ(ScanGridDouble(c.Text), c.Value) << '"' << c.Text << '"';
  // A thousand Japanese characters are no number.
  std::string japanese;
  for (int i = 0; i < 1000; ++i) japanese += "数";
  EXPECT_EQ(ScanGridDouble(japanese), 0.0);
  // As many digits as a text may hold: overflow reads 0, not infinity.
  EXPECT_EQ(ScanGridDouble(std::string(400, '9')), 0.0);
}

// Reading stops at the first character that is no digit, so "1e3" gives 1 and "12.7" gives 12
// without rounding.
TEST(GridNumberText, IntReadsLeadingDigitsClamped) {
  const struct {
    const char* Text;
    int Value;
  } cases[] = {
      {"12abc", 12}, {"-5", -5}, {"12.7", 12}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
      {"", 0},       {"abc", 0}, {"1e3", 1},   {"0x10", 0},             {" +7", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(ScanGridInt(c.Text), c.Value) << '"' << c.Text << '"';
}

}  // namespace
