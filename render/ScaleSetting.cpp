/*
 * Repairs an axis's range and steps until marks can be listed, then derives the scale and offset
 * that map it to graph space. RecomputeSteps picks the linear or logarithmic rules, keeps usable
 * manual input and otherwise falls back to the data range; UpdateAxisMapping relies on its flat
 * flag and on AxisWidth and AxisCentre being set. An axis whose marks can't advance becomes flat,
 * with zero steps. Both end by listing all values once as a trial, and the Collect methods deliver
 * them for drawing.
 */
#include "ScaleSetting.h"

#include <cfloat>
#include <cmath>

#include "LogAxisValue.h"

namespace {

// Decades of the whole-decade fallback stay where 10^n is a normal double.
constexpr double kLowestDecade = -307.0;
constexpr double kHighestDecade = 308.0;
// Budget of the sub-step values that CheckStepValues lists in all.
constexpr size_t kMaxCheckedSubValues = 1000000;

// A step that is not finite is unusable, like a negative one.
double UsableStep(double step) { return std::isfinite(step) ? step : -1.0; }

}  // namespace

double ScaleSetting::UsableEnd(double v) {
  // A quarter of the largest double, so the difference of two ends stays finite. Infinities are
  // clamped to it, while NaN becomes 0.
  constexpr double kLargestEnd = DBL_MAX / 4.0;
  if (std::isnan(v)) return 0.0;
  return std::fmax(-kLargestEnd, std::fmin(kLargestEnd, v));
}

std::string ScaleSetting::FilterNumericText(const std::string& text) {
  if (text.empty()) return std::string();
  const size_t first = text.find_first_not_of("1234567890.");
  // The text is returned whole or not at all, and just its characters are checked. "12.5" and
  // "1e-5" pass, also "1.2.3"; "1e", "1E5" and "-3" give an empty string.
  if (first == std::string::npos) return text;
  if (text[first] == 'e' && first + 1 < text.size() &&
      text.find_first_not_of("1234567890.-+", first + 1) == std::string::npos)
    return text;
  return std::string();
}

void ScaleSetting::ClearTexts() {
  ScaleMinText.clear();
  ScaleMaxText.clear();
  ScaleStepText.clear();
  ScaleSubStepText.clear();
}

void ScaleSetting::MakeFlat() {
  FlatAxisFlg = true;
  // Zero steps make both Collect methods return false, so a flat axis has no marks. ScaleMin and
  // ScaleMax are kept.
  ScaleStep = ScaleCountStep = ScaleSubStep = ScaleCountSubStep = 0.0;
  ClearTexts();
}

void ScaleSetting::RecomputeSteps() {
  double a = UsableEnd(DataMin), b = UsableEnd(DataMax);
  FlatAxisFlg = false;
  if (!LogAllowedFlg) LogScaleFlg = false;
  if (DegenerateRangeFlg) {
    // A single data value gets room on both sides: 5 becomes 4 to 6. For 0.5 the lower end is
    // -0.5, which has no logarithm, so such an axis turns linear below.
    a = UsableEnd(a - 1.0);
    b = UsableEnd(b + 1.0);
    if (!(ScaleMax - ScaleMin >= DBL_MIN)) {
      LogScaleFlg = false;
      MakeFlat();
      CheckStepValues();
      return;
    }
  }
  // A logarithmic axis needs fallback ends with a logarithm.
  if (LogScaleFlg && (!IsFiniteLog(a) || !IsFiniteLog(b))) LogScaleFlg = false;
  if (LogScaleFlg)
    RecomputeLogarithmic(a, b);
  else
    RecomputeLinear(a, b);
  CheckStepValues();
}

void ScaleSetting::RecomputeLinear(double a, double b) {
  if (!AutoScaleFlg) {
    // Ends that are not finite, or too far apart for a finite width, are
    // unusable like reversed ones.
    if (!std::isfinite(ScaleMin) || !std::isfinite(ScaleMax) || !std::isfinite(ScaleMax - ScaleMin) ||
        ScaleMin > ScaleMax) {
      ScaleMin = a;
      ScaleMax = b;
      ScaleMinText.clear();
      ScaleMaxText.clear();
    }
    const double range = ScaleMax - ScaleMin;
    // Type 0 takes the steps as given and derives the counts: 0 to 10 with steps 2 and 0.5 gives 5
    // and 4. Type 1 goes the other way, from the counts to the steps.
    if (ScaleInputTypeStep == 0) {
      if (ScaleStep > 0) {
        ScaleCountStep = range / ScaleStep;
        if (ScaleSubStep > 0) ScaleCountSubStep = ScaleStep / ScaleSubStep;
      }
    } else if (ScaleInputTypeStep == 1) {
      // The negated test catches zero, negative and NaN counts alike. The -1 marks the steps as
      // unusable, and the default branches below replace it.
      if (!(ScaleCountStep >= DBL_MIN)) {
        ScaleStep = ScaleSubStep = -1.0;
      } else {
        ScaleStep = range / ScaleCountStep;
        ScaleSubStep = !(ScaleCountSubStep >= DBL_MIN) ? -1.0 : ScaleStep / ScaleCountSubStep;
      }
      ScaleStepText.clear();
      ScaleSubStepText.clear();
    }
    ScaleStep = UsableStep(ScaleStep);
    ScaleSubStep = UsableStep(ScaleSubStep);
    // A zero step over a positive range divides to infinity and so also takes the default. Over a
    // zero range it gives NaN, passes, and ends as a flat axis at the last test.
    if (ScaleStep < 0 || range / ScaleStep > MaxCountStep) {
      ScaleCountStep = DefaultCountStep;
      ScaleStep = range / DefaultCountStep;
      ScaleStepText.clear();
    }
    if (ScaleSubStep < 0 || ScaleStep / ScaleSubStep > MaxCountStep) {
      ScaleCountSubStep = DefaultCountSubStep;
      ScaleSubStep = ScaleStep / DefaultCountSubStep;
      ScaleSubStepText.clear();
    }
  }
  const double range = ScaleMax - ScaleMin;
  // This catches what the manual repairs left unusable, and is the whole path for an automatic
  // scale. Comparisons written as !(x >= 0) are true for NaN too.
  if (AutoScaleFlg || ScaleMin > ScaleMax || !(ScaleStep >= 0) || !(ScaleSubStep >= 0) ||
      range / ScaleStep > MaxCountStep || ScaleStep / ScaleSubStep > MaxCountStep) {
    ScaleMin = a;
    ScaleMax = b;
    ScaleCountStep = DefaultCountStep;
    ScaleStep = (b - a) / DefaultCountStep;
    ScaleCountSubStep = DefaultCountSubStep;
    ScaleSubStep = ScaleStep / DefaultCountSubStep;
    ClearTexts();
  }
  // A step lost to rounding would never advance the marks: at ScaleMin 1e17 a step of 1 gives the
  // same double again. Such an axis is made flat.
  if (std::fabs((ScaleMin + ScaleStep) - ScaleMin) < DBL_MIN ||
      std::fabs((ScaleMin + ScaleSubStep) - ScaleMin) < DBL_MIN) {
    LogScaleFlg = false;
    MakeFlat();
  }
}

void ScaleSetting::RecomputeLogarithmic(double a, double b) {
  if (!AutoScaleFlg) {
    if (!IsFiniteLog(ScaleMin)) {
      ScaleMin = a;
      ScaleMinText.clear();
    }
    if (!IsFiniteLog(ScaleMax)) {
      ScaleMax = b;
      ScaleMaxText.clear();
    }
    if (ScaleMin > ScaleMax) {
      ScaleMin = a;
      ScaleMax = b;
      ScaleMinText.clear();
      ScaleMaxText.clear();
    }
    const double decades = std::log10(ScaleMax) - std::log10(ScaleMin);
    if (ScaleInputTypeStep == 0) {
      // The step is a factor here, so its logarithm is what divides the range: 1 to 1000 with step
      // 10 gives 3 / 1 = 3. A factor of 1 has logarithm 0, the result is not finite and the old
      // counts stay.
      const double n = decades / std::log10(ScaleStep);
      if (std::isfinite(n)) {
        ScaleCountStep = n;
        const double m = ScaleStep / ScaleSubStep;
        if (std::isfinite(m)) ScaleCountSubStep = m;
      }
    } else if (ScaleInputTypeStep == 1) {
      if (!(ScaleCountStep >= DBL_MIN)) {
        ScaleStep = ScaleSubStep = -1.0;
      } else {
        ScaleStep = std::pow(10.0, decades / ScaleCountStep);
        ScaleSubStep = !(ScaleCountSubStep >= DBL_MIN) ? -1.0 : ScaleStep / ScaleCountSubStep;
      }
      ScaleStepText.clear();
      ScaleSubStepText.clear();
    }
    ScaleStep = UsableStep(ScaleStep);
    ScaleSubStep = UsableStep(ScaleSubStep);
    const double stepLog = std::log10(ScaleStep);
    // Factors below 1, zero and negative ones all end here, since their logarithm is negative or
    // not finite.
    if (!std::isfinite(stepLog) || stepLog < 0 || decades / stepLog > MaxCountStep) {
      ScaleStep = std::pow(10.0, decades / DefaultLogCountStep);
      ScaleCountStep = DefaultLogCountStep;
      ScaleStepText.clear();
    }
    if (ScaleSubStep < 0 || ScaleStep / ScaleSubStep > MaxCountStep) {
      ScaleCountSubStep = DefaultLogCountSubStep;
      ScaleSubStep = ScaleStep / DefaultLogCountSubStep;
      ScaleSubStepText.clear();
    }
  }
  const double stepLog = std::log10(ScaleStep);
  const double decades = std::log10(ScaleMax) - std::log10(ScaleMin);
  if (AutoScaleFlg || !IsFiniteLog(ScaleMin) || !IsFiniteLog(ScaleMax) || !std::isfinite(stepLog) ||
      ScaleMin > ScaleMax || stepLog < 0 || !(ScaleSubStep >= 0) || decades / stepLog > MaxCountStep ||
      1.0 / ScaleSubStep > MaxCountStep) {
    // The range widens to whole decades: data from 3 to 2500 gives 1 to 10000 and a count of 4.
    // RecomputeSteps has already made sure that a and b have logarithms.
    const double lo = std::fmax(kLowestDecade, std::floor(std::log10(a)));
    const double hi = std::fmin(kHighestDecade, std::ceil(std::log10(b)));
    ScaleMin = std::pow(10.0, lo);
    ScaleMax = std::pow(10.0, hi);
    ScaleStep = 10.0;
    ScaleCountStep = hi - lo;
    ScaleSubStep = 1.0;
    ScaleCountSubStep = 10.0;
    ClearTexts();
  }
  if (std::fabs(std::pow(10.0, std::log10(ScaleMin) + std::log10(ScaleStep)) - ScaleMin) < DBL_MIN) MakeFlat();
}

void ScaleSetting::UpdateAxisMapping() {
  if (FlatAxisFlg) {
    MapScale = Size / 100.0 / AxisWidth;
    if (!std::isfinite(MapScale)) MapScale = 1.0;
    ScaleStep = ScaleCountStep = ScaleSubStep = ScaleCountSubStep = 0.0;
    // The offset cancels DataMin times the scale, which puts the data's lower end at zero in graph
    // space.
    MapOffset = -UsableEnd(DataMin) * MapScale;
    if (!std::isfinite(MapOffset)) {
      MapScale = 1.0;
      MapOffset = -UsableEnd(DataMin);
    }
    CheckStepValues();
    return;
  }
  const double s = ReverseFlg ? -Size : Size;
  // Size 100, width 10 and centre 5 give a scale of 0.1 and an offset of -0.5, so 0 to 10 spans
  // -0.5 to 0.5. ReverseFlg changes both signs.
  MapScale = s / 100.0 / AxisWidth;
  if (!std::isfinite(MapScale)) {
    LogScaleFlg = false;
    ScaleMin = UsableEnd(DataMin);
    ScaleMax = UsableEnd(DataMax);
    ClearTexts();
    // A width of zero ends here and is rebuilt from the data with two steps of two sub steps each:
    // 0 to 8 gives steps of 4 and 2. If the data has no width either, the axis goes flat below.
    ScaleCountStep = ScaleCountSubStep = 2.0;
    AxisWidth = ScaleMax - ScaleMin;
    ScaleStep = AxisWidth / 2.0;
    ScaleSubStep = ScaleStep / 2.0;
    AxisCentre = (ScaleMin + ScaleMax) / 2.0;
    MapScale = s / 100.0 / AxisWidth;
  }
  MapOffset = -AxisCentre * MapScale;
  // An offset out of range counts like a scale that is not finite.
  if (!std::isfinite(MapScale) || !std::isfinite(MapOffset)) {
    MapScale = 1.0;
    ScaleStep = ScaleCountStep = ScaleSubStep = ScaleCountSubStep = 0.0;
    FlatAxisFlg = true;
    MapOffset = -UsableEnd(DataMin);
  }
  CheckStepValues();
}

bool ScaleSetting::CollectMainStepValues(std::vector<double>& values) const {
  values.clear();
  if (FlatAxisFlg || !(ScaleStep > 0)) return false;
  // The tenth of a step beyond the end keeps rounding from losing the last mark. From 1 to 1000
  // with factor 10 the limit is about 1259, so 1000 is listed.
  const double end = LogScaleFlg ? ScaleMax * std::pow(ScaleStep, 0.1) : ScaleMax + ScaleStep / 10.0;
  // Linear marks are ScaleMin + k * ScaleStep, not sums that gather rounding
  // noise; a mark within a millionth of a step of zero is zero.
  double k = 0.0;
  for (double v = ScaleMin; v < end;) {
    const double next = LogScaleFlg ? v * ScaleStep : ScaleMin + (k + 1.0) * ScaleStep;
    // Stops a step that no longer advances, a NaN, or too many marks. The list is then emptied, so
    // callers get all values or none.
    if (!(next > v) || values.size() >= static_cast<size_t>(kMaxStepValues)) {
      values.clear();
      return false;
    }
    values.push_back(!LogScaleFlg && std::fabs(v) < ScaleStep * 1e-6 ? 0.0 : v);
    v = next;
    k += 1.0;
  }
  return true;
}

bool ScaleSetting::CollectSubStepValues(double value, double next, std::vector<double>& values) const {
  values.clear();
  if (FlatAxisFlg || !(ScaleSubStep > 0) || !(ScaleStep > 0)) return false;
  double d = ScaleSubStep, end = ScaleMax + ScaleSubStep / 10.0;
  if (LogScaleFlg) {
    // The interval is cut into equal linear parts: from 10 to 100 with step 10 and sub step 1, d
    // is 90 / 10 = 9.
    d = (next - value) / (ScaleStep / ScaleSubStep);
    end = std::pow(10.0, std::log10(ScaleMax));
  }
  double j = 1.0, previous = value;
  // The next main value is kept out by a tenth of d: from 0 to 2 in steps of 0.5, the limit 1.95
  // gives 0.5, 1 and 1.5. After the last main mark, end stops the sub steps at the range's end.
  for (double u = value + d; u < next - d / 10.0 && u < end;) {
    const double following = value + (j + 1.0) * d;
    if (!(u > previous) || !(following > u) || values.size() >= static_cast<size_t>(kMaxStepValues)) {
      values.clear();
      return false;
    }
    values.push_back(!LogScaleFlg && std::fabs(u) < d * 1e-6 ? 0.0 : u);
    previous = u;
    u = following;
    j += 1.0;
  }
  return true;
}

void ScaleSetting::CheckStepValues() {
  std::vector<double> mains, subs;
  StepValuesValidFlg = CollectMainStepValues(mains);
  size_t listed = 0;
  for (size_t i = 0; StepValuesValidFlg && i < mains.size(); ++i) {
    // The next value is formed as the drawing code forms it, so the intervals tried here are those
    // drawn later. The first failure ends the loop.
    const double next = LogScaleFlg ? mains[i] * ScaleStep : mains[i] + ScaleStep;
    StepValuesValidFlg = CollectSubStepValues(mains[i], next, subs);
    listed += subs.size();
    if (listed > kMaxCheckedSubValues) StepValuesValidFlg = false;
  }
}
