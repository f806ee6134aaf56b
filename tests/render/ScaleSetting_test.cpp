#include "render/ScaleSetting.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "TestNumbers.h"

namespace {

// An axis with the data range [a, b] as the core leaves it before set-up.
ScaleSetting Axis(double a, double b, bool log = false) {
  ScaleSetting s;
  s.DataMin = a;
  s.DataMax = b;
  s.ScaleMin = a;
  s.ScaleMax = b;
  s.DegenerateRangeFlg = !(b - a >= DBL_MIN);
  s.LogAllowedFlg = !s.DegenerateRangeFlg && std::isfinite(std::log10(a)) && std::isfinite(std::log10(b));
  s.LogScaleFlg = log;
  return s;
}

// RecomputeSteps, then the width and centre the core sets, then the mapping.
void Prepare(ScaleSetting& s) {
  s.RecomputeSteps();
  const double lo = s.LogScaleFlg ? std::log10(s.ScaleMin) : s.ScaleMin;
  const double hi = s.LogScaleFlg ? std::log10(s.ScaleMax) : s.ScaleMax;
  s.AxisWidth = hi - lo;
  s.AxisCentre = (hi + lo) * 0.5;
  s.UpdateAxisMapping();
}

void ExpectAllFinite(const ScaleSetting& s) {
  for (double v : {s.ScaleMin, s.ScaleMax, s.ScaleStep, s.ScaleSubStep, s.ScaleCountStep, s.ScaleCountSubStep,
                   s.AxisWidth, s.AxisCentre, s.MapScale, s.MapOffset})
    EXPECT_TRUE(std::isfinite(v)) << v;
}

// A new axis has no data range yet: flat and degenerate, and no logarithm is
// allowed on it. Its stored settings are checked against the values the
// settings format states by SettingFiles.NewGraphWritesTheStatedNewValues,
// its fallback counts by the step-choice tests below.
TEST(ScaleSetting, NewAxisHasNoRangeYet) {
  ScaleSetting s;
  EXPECT_TRUE(s.FlatAxisFlg && s.DegenerateRangeFlg);
  EXPECT_FALSE(s.LogAllowedFlg);
}

TEST(ScaleSetting, FilterNumericTextKeepsOnlyUnsignedNumbers) {
  const struct {
    const char* typed;
    const char* kept;
  } cases[] = {{"1.5e-3", "1.5e-3"}, {"250", "250"}, {"2e+10", "2e+10"}, {"0.5", "0.5"}, {"-5", ""},
               {"abc", ""},          {"3e", ""},       {"", ""},           {"1,5", ""},   {"1.5E3", ""}};
  for (const auto& c : cases) EXPECT_EQ(ScaleSetting::FilterNumericText(c.typed), c.kept) << c.typed;
}

TEST(ScaleSetting, GettersShowTheTypedTextOrTheFormattedNumber) {
  ScaleSetting s;
  s.ScaleMin = 2.5;
  s.ScaleMax = 7.0;
  const ScaleSetting::NumberFormatter format = [](double v) { return std::to_string(static_cast<int>(v * 10)); };
  s.SetScaleMinText("1.5e-3");
  s.SetScaleMaxText("-5");
  EXPECT_EQ(s.GetScaleMinText(format), "1.5e-3");
  EXPECT_EQ(s.GetScaleMaxText(format), "70");
  EXPECT_EQ(s.GetScaleStepText(format), "0");
  EXPECT_EQ(s.GetScaleMaxText(nullptr), "");
}

TEST(ScaleSetting, LinearStepChoice) {
  {  // Automatic 0..10.
    ScaleSetting s = Axis(0, 10);
    s.AutoScaleFlg = true;
    Prepare(s);
    EXPECT_EQ(s.ScaleMin, 0.0);
    EXPECT_EQ(s.ScaleMax, 10.0);
    EXPECT_EQ(s.ScaleStep, 2.0);
    EXPECT_EQ(s.ScaleSubStep, 1.0);
    EXPECT_EQ(s.ScaleCountStep, 5.0);
    EXPECT_EQ(s.ScaleCountSubStep, 2.0);
    EXPECT_FALSE(s.FlatAxisFlg);
    EXPECT_DOUBLE_EQ(s.MapScale, 0.1);
    EXPECT_DOUBLE_EQ(s.MapOffset, -0.5);
  }
  {  // Given as sizes: 1000 steps of 0.1 fall back to 5 steps of 20.
    ScaleSetting s = Axis(0, 100);
    s.ScaleInputTypeStep = 0;
    s.ScaleStep = 0.1;
    s.ScaleSubStep = 0.05;
    Prepare(s);
    EXPECT_EQ(s.ScaleStep, 20.0);
    EXPECT_EQ(s.ScaleCountStep, 5.0);
    EXPECT_EQ(s.ScaleSubStep, 10.0);
  }
  {  // Given as counts: 4 steps of 3 sub-steps.
    ScaleSetting s = Axis(0, 12);
    s.ScaleCountStep = 4;
    s.ScaleCountSubStep = 3;
    Prepare(s);
    EXPECT_EQ(s.ScaleStep, 3.0);
    EXPECT_EQ(s.ScaleSubStep, 1.0);
  }
  {  // A reversed axis range falls back to the data range.
    ScaleSetting s = Axis(0, 10);
    s.ScaleMin = 8;
    s.ScaleMax = 2;
    s.SetScaleMinText("8");
    Prepare(s);
    EXPECT_EQ(s.ScaleMin, 0.0);
    EXPECT_EQ(s.ScaleMax, 10.0);
    EXPECT_EQ(s.ScaleMinText, "");
  }
}

TEST(ScaleSetting, TypedTextSurvivesOnlyWhileItsNumberStays) {
  ScaleSetting s = Axis(0, 10);
  s.ScaleInputTypeStep = 0;
  s.ScaleStep = 2.5;
  s.ScaleSubStep = 0.5;
  s.SetScaleMinText("0");
  s.SetScaleStepText("2.5");
  s.SetScaleSubStepText("0.001");  // 2500 sub-steps per step: replaced
  Prepare(s);
  EXPECT_EQ(s.ScaleMinText, "0");
  EXPECT_EQ(s.ScaleStepText, "2.5");
  EXPECT_EQ(s.ScaleSubStep, 0.5);
  EXPECT_EQ(s.ScaleSubStepText, "0.001");
  s.ScaleSubStep = 0.001;
  Prepare(s);
  EXPECT_EQ(s.ScaleSubStep, 1.25);
  EXPECT_EQ(s.ScaleSubStepText, "");
  EXPECT_EQ(s.ScaleStepText, "2.5");
}

TEST(ScaleSetting, FlatAndDegenerateAxes) {
  {  // All data 3 and the axis range 3..3.
    ScaleSetting s = Axis(3, 3);
    Prepare(s);
    EXPECT_TRUE(s.FlatAxisFlg);
    EXPECT_EQ(s.ScaleStep + s.ScaleSubStep + s.ScaleCountStep + s.ScaleCountSubStep, 0.0);
    EXPECT_EQ(s.MapScale, 1.0);
    EXPECT_EQ(s.MapOffset, -3.0);
    EXPECT_FALSE(s.StepValuesValidFlg);
  }
  {  // All data 3 while the axis range is still 0..10, automatic.
    ScaleSetting s = Axis(3, 3);
    s.ScaleMin = 0;
    s.ScaleMax = 10;
    s.AutoScaleFlg = true;
    Prepare(s);
    EXPECT_FALSE(s.FlatAxisFlg);
    EXPECT_EQ(s.ScaleMin, 2.0);
    EXPECT_EQ(s.ScaleMax, 4.0);
    EXPECT_DOUBLE_EQ(s.ScaleStep, 0.4);
    EXPECT_DOUBLE_EQ(s.ScaleSubStep, 0.2);
  }
  {  // Steps too small to move ScaleMin make the axis flat.
    ScaleSetting s = Axis(1e20, 1e20 + 16384);
    Prepare(s);
    EXPECT_TRUE(s.FlatAxisFlg);
    ExpectAllFinite(s);
  }
}

TEST(ScaleSetting, LogarithmicStepChoice) {
  {  // Automatic whole decades.
    ScaleSetting s = Axis(3, 4500, true);
    s.AutoScaleFlg = true;
    Prepare(s);
    EXPECT_TRUE(s.LogScaleFlg);
    EXPECT_EQ(s.ScaleMin, 1.0);
    EXPECT_EQ(s.ScaleMax, 10000.0);
    EXPECT_EQ(s.ScaleStep, 10.0);
    EXPECT_EQ(s.ScaleCountStep, 4.0);
    EXPECT_EQ(s.ScaleSubStep, 1.0);
    EXPECT_EQ(s.ScaleCountSubStep, 10.0);
    EXPECT_DOUBLE_EQ(s.MapScale, 0.25);
    EXPECT_DOUBLE_EQ(s.MapOffset, -0.5);
  }
  {  // Counts over 1..10000: 2 steps of a factor 100.
    ScaleSetting s = Axis(1, 10000, true);
    s.ScaleCountStep = 2;
    s.ScaleCountSubStep = 10;
    Prepare(s);
    EXPECT_DOUBLE_EQ(s.ScaleStep, 100.0);
    EXPECT_DOUBLE_EQ(s.ScaleSubStep, 10.0);
  }
  {  // Data reaching zero: computed as a linear axis.
    ScaleSetting s = Axis(0, 100, true);
    Prepare(s);
    EXPECT_FALSE(s.LogScaleFlg);
    EXPECT_EQ(s.ScaleStep, 20.0);
  }
}

TEST(ScaleSetting, ReverseAndSizeShapeTheMapping) {
  ScaleSetting s = Axis(0, 10);
  s.ReverseFlg = true;
  Prepare(s);
  EXPECT_DOUBLE_EQ(s.MapScale, -0.1);
  EXPECT_DOUBLE_EQ(s.MapOffset, 0.5);
  s.ReverseFlg = false;
  s.Size = 50;
  Prepare(s);
  EXPECT_DOUBLE_EQ(s.MapScale, 0.05);
}

// Settings values out of range give usable axes without a value that is not
// finite.
TEST(ScaleSetting, BadSettingsGiveFiniteAxes) {
  struct Case {
    const char* what;
    double dataMin, dataMax, scaleMin, scaleMax, step, subStep, count;
    int inputType;
    bool log;
    double size;
  };
  const Case cases[] = {
      {"NaN step as size", 0, 10, 0, 10, kNaN, 1, 5, 0, false, 100},
      {"infinite step", 0, 10, 0, 10, kInf, kInf, 5, 0, false, 100},
      {"NaN count", 0, 10, 0, 10, 0, 0, kNaN, 1, false, 100},
      {"NaN ends", 0, 10, kNaN, kNaN, 1, 1, 5, 0, false, 100},
      {"infinite end", 0, 10, 0, kInf, 1, 1, 5, 0, false, 100},
      {"ends too far apart", 0, 10, -1e308, 1e308, 1, 1, 5, 1, false, 100},
      {"data too far apart", -1e308, 1e308, -1e308, 1e308, 1, 1, 5, 1, false, 100},
      {"log over zero end", 1, 100, 0, 100, 10, 1, 5, 1, true, 100},
      {"log over negative ends", 1, 100, -5, -1, 10, 1, 5, 0, true, 100},
      {"log reversed", 1, 100, 100, 1, 10, 1, 5, 0, true, 100},
      {"log NaN step", 1, 100, 1, 100, kNaN, kNaN, 5, 0, true, 100},
      {"log NaN count", 1, 100, 1, 100, 10, 1, kNaN, 1, true, 100},
      {"log over the double range", 1e-300, 1e300, 1e-300, 1e300, 10, 1, 5, 1, true, 100},
      {"NaN size", 0, 10, 0, 10, 1, 1, 5, 0, false, kNaN},
      {"zero size", 0, 10, 0, 10, 1, 1, 5, 0, false, 0},
      {"NaN data", kNaN, kNaN, 0, 10, 1, 1, 5, 0, false, 100},
  };
  for (const Case& c : cases) {
    for (bool automatic : {false, true}) {
      ScaleSetting s = Axis(c.dataMin, c.dataMax, c.log);
      s.ScaleMin = c.scaleMin;
      s.ScaleMax = c.scaleMax;
      s.ScaleStep = c.step;
      s.ScaleSubStep = c.subStep;
      s.ScaleCountStep = c.count;
      s.ScaleCountSubStep = c.count;
      s.ScaleInputTypeStep = c.inputType;
      s.Size = c.size;
      s.AutoScaleFlg = automatic;
      Prepare(s);
      SCOPED_TRACE(std::string(c.what) + (automatic ? " (automatic)" : ""));
      ExpectAllFinite(s);
      EXPECT_TRUE(s.FlatAxisFlg || s.ScaleMin <= s.ScaleMax);
    }
  }
}

TEST(ScaleSetting, MainAndSubStepValues) {
  ScaleSetting s = Axis(0, 10);
  s.AutoScaleFlg = true;
  Prepare(s);
  std::vector<double> values;
  ASSERT_TRUE(s.CollectMainStepValues(values));
  EXPECT_EQ(values, (std::vector<double>{0, 2, 4, 6, 8, 10}));
  ASSERT_TRUE(s.CollectSubStepValues(4, 6, values));
  EXPECT_EQ(values, (std::vector<double>{5}));
  EXPECT_TRUE(s.StepValuesValidFlg);

  ScaleSetting log = Axis(1, 10000, true);
  log.AutoScaleFlg = true;
  Prepare(log);
  ASSERT_TRUE(log.CollectMainStepValues(values));
  EXPECT_EQ(values, (std::vector<double>{1, 10, 100, 1000, 10000}));
  ASSERT_TRUE(log.CollectSubStepValues(1, 10, values));
  ASSERT_EQ(values.size(), 9u);
  EXPECT_DOUBLE_EQ(values[0], 1.9);
  EXPECT_DOUBLE_EQ(values[8], 9.1);
}

// Marks over a long run of decimal steps stay within a rounding of their
// exact value (long double reference), and the mark at zero is zero.
TEST(ScaleSetting, StepValuesCarryNoRoundingNoise) {
  const struct {
    double min, max, step, sub;
  } cases[] = {{-1.5, 1.5, 0.1, 0.05}, {-0.3, 0.3, 0.1, 0.02}, {0.0, 500.0, 0.1, 0.01}, {-7.7, 7.7, 1.1, 0.11}};
  for (const auto& c : cases) {
    ScaleSetting s = Axis(c.min, c.max);
    Prepare(s);
    s.ScaleMin = c.min;
    s.ScaleMax = c.max;
    s.ScaleStep = c.step;
    s.ScaleSubStep = c.sub;
    std::vector<double> values, subs;
    ASSERT_TRUE(s.CollectMainStepValues(values)) << c.min;
    ASSERT_EQ(values.size(), static_cast<size_t>(std::llround((c.max - c.min) / c.step)) + 1) << c.min;
    bool zero = false;
    for (size_t k = 0; k < values.size(); ++k) {
      const long double exact = static_cast<long double>(c.min) + static_cast<long double>(k) * c.step;
      if (std::fabs(static_cast<double>(exact)) < c.step * 1e-6) {
        EXPECT_EQ(values[k], 0.0) << c.min << " mark " << k;
        EXPECT_FALSE(std::signbit(values[k]));
        zero = true;
      } else {
        EXPECT_LE(std::fabs(static_cast<long double>(values[k]) - exact), 4 * std::numeric_limits<double>::epsilon() *
                                                                              std::fabs(exact) + 1e-300L)
            << c.min << " mark " << k;
      }
    }
    EXPECT_EQ(zero, c.min <= 0) << c.min;
    // The sub-steps below the mark before zero end on zero's neighbourhood cleanly.
    if (c.min < 0) {
      ASSERT_TRUE(s.CollectSubStepValues(-c.step, 0.0, subs));
      for (double u : subs) EXPECT_LT(u, 0.0);
      ASSERT_TRUE(s.CollectSubStepValues(0.0, c.step, subs));
      ASSERT_FALSE(subs.empty());
      EXPECT_NEAR(subs.back(), c.step - c.sub, c.sub * 1e-9);
    }
  }
}

// Around 2.0 the spacing of doubles doubles: a sub-step that moves values
// just below 2 no longer moves 2 itself. The plain loop never ends there.
TEST(ScaleSetting, StepLoopsThatStopAdvancingEndAndMarkTheScale) {
  const double lo = std::nextafter(std::nextafter(2.0, 0.0), 0.0);
  const double hi = std::nextafter(std::nextafter(2.0, 4.0), 4.0);
  ScaleSetting s = Axis(lo, hi);
  Prepare(s);
  ASSERT_FALSE(s.FlatAxisFlg);
  ASSERT_GT(s.ScaleSubStep, 0.0);

  // The plain sub-step loop from the main value 2: stuck.
  int rounds = 0;
  for (double u = 2.0 + s.ScaleSubStep; u < 2.0 + s.ScaleStep - s.ScaleSubStep / 10 && rounds < 100000;
       u += s.ScaleSubStep)
    ++rounds;
  EXPECT_EQ(rounds, 100000);

  std::vector<double> values;
  EXPECT_FALSE(s.CollectSubStepValues(2.0, 2.0 + s.ScaleStep, values));
  EXPECT_TRUE(values.empty());
  EXPECT_FALSE(s.StepValuesValidFlg);

  // A main step that does not move at all.
  ScaleSetting still = Axis(0, 10);
  Prepare(still);
  still.ScaleMin = 1e17;
  still.ScaleMax = 2e17;
  still.ScaleStep = 1.0;
  EXPECT_FALSE(still.CollectMainStepValues(values));
}

}  // namespace
