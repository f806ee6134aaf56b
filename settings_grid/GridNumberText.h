#pragma once
// The one reader of numbers typed into the settings grids: the leading
// number of the text under the C locale, of the form
// [blanks][sign]digits[.digits][e[sign]digits] (digits on at least one side
// of the point). Text that does not begin with such a number reads as 0, and
// so do results that are not finite: "inf", "nan" and an overflowing
// exponent give 0, a hex float gives its leading "0".
#include <string_view>

double ScanGridDouble(std::string_view text);
// [blanks][sign]digits, clamped to the int range; the rest of the text is
// ignored ("12.7" reads 12, "12abc" 12).
int ScanGridInt(std::string_view text);
// Whether the whole text (blanks around it allowed) is one number of that
// form: an integer ([sign]digits) or a real; `value` is its number.
bool ReadWholeGridNumber(std::string_view text, bool integer, double& value);
