#pragma once
// The scale of one axis of the data box: the data range, the shown axis range,
// the steps of the scale marks (given as sizes or as counts), the typed texts
// of the four numbers, and the mapping from data values to graph coordinates.
// The graph core holds three of them (X, Y, Z) and keeps them usable through
// RecomputeSteps and UpdateAxisMapping.
#include <functional>
#include <string>
#include <vector>

class ScaleSetting {
 public:
  // Formats a number for the getters when no typed text is kept (the value
  // labels' number format).
  using NumberFormatter = std::function<std::string(double)>;

  // Most values one step loop may list; a loop that would go on is refused.
  static constexpr int kMaxStepValues = 10000;

  // A range end brought within +-DBL_MAX / 4, so that the width of any range
  // and of its steps stays finite; NaN gives 0.
  static double UsableEnd(double v);

  void SetScaleMinText(const std::string& text) { ScaleMinText = FilterNumericText(text); }
  void SetScaleMaxText(const std::string& text) { ScaleMaxText = FilterNumericText(text); }
  void SetScaleStepText(const std::string& text) { ScaleStepText = FilterNumericText(text); }
  void SetScaleSubStepText(const std::string& text) { ScaleSubStepText = FilterNumericText(text); }
  // The typed text, or the number formatted by `format` when none is kept.
  std::string GetScaleMinText(const NumberFormatter& format) const { return TextOr(ScaleMinText, ScaleMin, format); }
  std::string GetScaleMaxText(const NumberFormatter& format) const { return TextOr(ScaleMaxText, ScaleMax, format); }
  std::string GetScaleStepText(const NumberFormatter& format) const { return TextOr(ScaleStepText, ScaleStep, format); }
  std::string GetScaleSubStepText(const NumberFormatter& format) const {
    return TextOr(ScaleSubStepText, ScaleSubStep, format);
  }

  // Unsigned decimal numbers, plain or with an exponent, stay as typed;
  // anything else gives an empty text.
  static std::string FilterNumericText(const std::string& text);

  // Brings the axis range and the steps into a usable state, or makes the
  // axis flat. Never leaves a value that is not finite.
  void RecomputeSteps();
  // MapScale and MapOffset from Size, ReverseFlg, AxisWidth and AxisCentre.
  void UpdateAxisMapping();

  // The values of the main marks from ScaleMin upward. False (and nothing
  // listed) when the axis is flat or a step does not advance the value or
  // more than kMaxStepValues would result.
  bool CollectMainStepValues(std::vector<double>& values) const;
  // The sub-step values between the main values `value` and `next`, under
  // the same guard.
  bool CollectSubStepValues(double value, double next, std::vector<double>& values) const;

  bool LogScaleFlg = false;
  bool ReverseFlg = false;
  bool DrawSubScaleFlg = false;
  bool LogAllowedFlg = false;
  bool AutoScaleFlg = false;
  bool FlatAxisFlg = true;
  bool DegenerateRangeFlg = true;
  bool DrawValueFlg = true;
  // The step loops of the marks end: set by RecomputeSteps and
  // UpdateAxisMapping; the scale draws no marks while it is clear.
  bool StepValuesValidFlg = false;
  double DataMin = 0.0;
  double DataMax = 0.0;
  double ScaleMin = 0.0;
  double ScaleMax = 0.0;
  double ScaleStep = 0.0;
  double ScaleSubStep = 0.0;
  double ScaleColor[3] = {0.5, 0.5, 0.5};
  double ScaleSubColor[3] = {0.7, 0.7, 0.7};
  std::string ScaleMinText;
  std::string ScaleMaxText;
  std::string ScaleStepText;
  std::string ScaleSubStepText;
  double Size = 100.0;
  double AxisWidth = 1.0;
  double AxisCentre = 0.0;
  double MapScale = 0.0;
  double MapOffset = 0.0;
  double DefaultCountStep = 5.0;
  double DefaultCountSubStep = 2.0;
  double DefaultLogCountStep = 2.0;
  double DefaultLogCountSubStep = 10.0;
  double MaxCountStep = 50.0;
  int ScaleInputTypeStep = 1;  // 0 sizes, 1 counts
  double ScaleCountStep = 5.0;
  double ScaleCountSubStep = 2.0;
  std::string Label;
  std::string Unit;

 private:
  static std::string TextOr(const std::string& text, double value, const NumberFormatter& format) {
    return !text.empty() || !format ? text : format(value);
  }
  void ClearTexts();
  void MakeFlat();
  void RecomputeLinear(double a, double b);
  void RecomputeLogarithmic(double a, double b);
  void CheckStepValues();
};
