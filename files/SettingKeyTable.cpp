/*
 * Pairs each SettingForm with its parser and its writer call, so a key table row only has to name
 * a form. ReadSettingKey passes the parsed SettingValue on to Apply, and AddSettingKeys passes
 * what Fetch filled in to AddSettingLine. Both switches must use the same part of SettingValue for
 * a form, or a written key would not read back.
 */
#include "SettingKeyTable.h"

#include "CSettingTextWriter.h"
#include "SettingText.h"

bool ParseSettingValue(SettingForm form, std::string_view text, SettingValue& out) {
  switch (form) {
    case SettingForm::Flag:
      // An empty value is applied as off, whereas an empty number returns false and leaves the
      // target alone.
      out.Flag = ParseFlag(text);
      return true;
    case SettingForm::Int:
    case SettingForm::Long:
      // Int and Long share one 32-bit slot and differ only in how they are written.
      return ParseInt(text, out.Int[0]);
    case SettingForm::Real:
    case SettingForm::ExactReal:
      return ParseDouble(text, out.Real[0]);
    case SettingForm::Pair:
      return ParseDouble2(text, out.Real[0], out.Real[1]);
    case SettingForm::Triple:
      return ParseDouble3(text, out.Real);
    case SettingForm::Quad:
      return ParseDouble4(text, out.Real);
    case SettingForm::IntPair:
      return ParseIntPair(text, out.Int[0], out.Int[1]);
    case SettingForm::Text:
      // Empty text counts as a value, so it clears the field.
      out.Text.assign(text);
      return true;
    case SettingForm::IntList:
      ParseIntList(text, out.List);
      return true;
  }
  return false;
}

void AddSettingLine(CSettingTextWriter& w, const std::string& key, SettingForm form, const SettingValue& v) {
  switch (form) {
    case SettingForm::Flag:
      return w.AddFlagLine(key, v.Flag);
    case SettingForm::Int:
      return w.AddIntLine(key, v.Int[0]);
    case SettingForm::Long:
      return w.AddLongLine(key, v.Int[0]);
    case SettingForm::Real:
      return w.AddRealLine(key, v.Real[0]);
    case SettingForm::ExactReal:
      return w.AddStringLine(key, ShortestSettingReal(v.Real[0]));
    case SettingForm::Pair:
      return w.AddDouble2Line(key, v.Real[0], v.Real[1]);
    case SettingForm::Triple:
      return w.AddDouble3Line(key, v.Real);
    case SettingForm::Quad:
      return w.AddDouble4Line(key, v.Real);
    case SettingForm::IntPair:
      return w.AddIntPairLine(key, v.Int[0], v.Int[1]);
    case SettingForm::Text:
      return w.AddStringLine(key, v.Text);
    case SettingForm::IntList:
      return w.AddIntListLine(key, v.List);
  }
}
