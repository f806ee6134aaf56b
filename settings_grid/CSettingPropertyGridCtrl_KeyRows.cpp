// The rows of the groups that show settings keys: built from and applied
// through the rows of the settings blocks' key tables.
#include <stdexcept>

#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"
#include "core/SettingFiles.h"
#include "core/SystemSettingKeys.h"
#include "files/DrawSettingBlock.h"
#include "files/GraphDataBlock.h"
#include "platform/NumberText.h"

namespace {

// The key table row of the keys a T reads into or is written from: a data
// set's from the graph block, the graph's parts from the drawing block, the
// system keys from their list, the rest from the block of the T.
const SettingKey<CShapeData>* FindKey(const char* section, const char* name, const CShapeData*) {
  return FindGraphSettingKey(section, name);
}
// AddKeyRows looks keys up by the source type and ApplyKeyRows by the target type. For the drawing
// block these differ, so this overload and the next lead to the same table.
const SettingKey<DrawSettingTargets, DrawSettingSources>* FindKey(const char* section, const char* name,
                                                                  const DrawSettingTargets*) {
  return FindDrawSettingTargetKey(section, name);
}
const SettingKey<DrawSettingTargets, DrawSettingSources>* FindKey(const char* section, const char* name,
                                                                  const DrawSettingSources*) {
  return FindDrawSettingTargetKey(section, name);
}
const SettingKey<SystemSettingTargets>* FindKey(const char* section, const char* name, const SystemSettingTargets*) {
  // The system list wraps each key in an entry of its own. A missing entry is passed on as null,
  // so that RowKey can report it.
  const SystemSettingKey* key = FindSystemSettingKey(section, name);
  return key ? &key->Key : nullptr;
}
// The plain overloads above win over a template when both match, so only the types without one
// arrive here.
template <class T>
const SettingKey<T>* FindKey(const char* section, const char* name, const T*) {
  return FindDrawSettingKey<T>(section, name);
}

template <class T>
const auto& RowKey(const char* section, const char* name) {
  // The null pointer is never read; its type alone selects the FindKey overload.
  const auto* key = FindKey(section, name, static_cast<const T*>(nullptr));
  // A key without Fetch counts as missing, because building and applying both start with a fetch.
  // The exception points to a row table that does not fit the key table.
  if (!key || !key->Fetch) throw std::logic_error(std::string("settings grid: no key ") + section + " " + name);
  return *key;
}

// What the keys of a target are written from: the target itself, or the
// core's parts for a DrawSettingTargets (always the core's).
template <class T>
const T& SourceOf(const T& target, const CGraphDrawCore&) {
  return target;
}
// The target argument is ignored and the sources come from the core, so a caller must pass the
// targets of that same core. Otherwise values would be fetched from one place and applied to
// another.
DrawSettingSources SourceOf(const DrawSettingTargets&, const CGraphDrawCore& core) {
  return GetDrawSettingSources(core);
}

// Both integer forms keep their value in Int[0]; Number and SetNumber take it from Real for the
// others.
bool IsInteger(SettingForm form) { return form == SettingForm::Int || form == SettingForm::Long; }

// The value's number `element` as its form holds it.
double Number(SettingForm form, const SettingValue& v, int element) {
  // An integer has one number, so element is ignored; for the other forms it selects the entry of
  // Real.
  if (IsInteger(form)) return v.Int[0];
  return v.Real[element];
}
void SetNumber(SettingForm form, SettingValue& v, int element, double x) {
  // The cast cuts off the fraction: 2.9 is stored as 2 and -2.9 as -2.
  if (IsInteger(form))
    v.Int[0] = static_cast<int32_t>(x);
  else
    v.Real[element] = x;
}

// A flag, or an integer of which 1 means on.
bool Truth(SettingForm form, const SettingValue& v) { return form == SettingForm::Flag ? v.Flag : v.Int[0] == 1; }
// The counterpart of Truth: an integer receives 1 or 0 and nothing else. Since Truth takes only 1
// as on, an integer of 2 is shown as off.
void SetTruth(SettingForm form, SettingValue& v, bool on) {
  if (form == SettingForm::Flag)
    v.Flag = on;
  else
    v.Int[0] = on ? 1 : 0;
}

const double kBlack[3] = {0.0, 0.0, 0.0};

// A key row's number form; its apply clamps the value to the key's range.
void MarkNumber(PropertyNode* row, PropertyNumber form) { row->Number = form; }

// The option text of a Choice row's code (1 on, 0 off).
const char* ChoiceKey(const std::vector<CSettingPropertyGridCtrl::CodeOption>& options, int code) {
  // The first entry with the code wins. ApplyKeyRows asks for code 1, whose text it compares the
  // row with.
  for (const auto& option : options)
    if (option.Code == code) return option.Key;
  throw std::logic_error("settings grid: a choice row without both codes");
}

}  // namespace

// AddKeyRows hands the font and size helpers just the value, so the labels and descriptions of
// those two rows have no effect there; only the colour row's are used.
const std::vector<CSettingPropertyGridCtrl::KeyRow> CSettingPropertyGridCtrl::ValueTextRows = {
    {"Font", "FontDesc", KeyShow::Font, "ValueFontName"},
    {"TextSize", "TextSizeDesc", KeyShow::TextSize, "ValueFontSize"},
    {"TextColor", "ScaleTextColorDesc", KeyShow::FreeColour, "ValueFontColor"},
};
const std::vector<CSettingPropertyGridCtrl::KeyRow> CSettingPropertyGridCtrl::LabelTextRows = {
    {"Font", "FontDesc", KeyShow::Font, "LabelFontName"},
    {"TextSize", "TextSizeDesc", KeyShow::TextSize, "LabelFontSize"},
    {"TextColor", "ScaleLabelColorDesc", KeyShow::FreeColour, "LabelFontColor"},
};

// Adds the rows in table order, each showing the value its key fetches from the source.
// ApplyKeyRows finds them again by this order, so both must be given the same table.
template <class Source>
void CSettingPropertyGridCtrl::AddKeyRows(PropertyNode* parent, const char* section, const std::vector<KeyRow>& rows,
                                          const Source& source) {
  for (const KeyRow& row : rows) {
    const auto& key = RowKey<Source>(section, row.Key);
    SettingValue v;
    key.Fetch(source, v);
    // Worked out for each row, but used only by the forms Fixed2, Fixed3, Whole, Number and Count.
    const double number = Number(key.Form, v, row.Element);
    switch (row.Show) {
      case KeyShow::Fixed2:
        MarkNumber(AddTextRow(parent, T(row.Label), FormatFixed2(number), T(row.Description)), PropertyNumber::Real);
        break;
      case KeyShow::Fixed3:
        MarkNumber(AddTextRow(parent, T(row.Label), mirvex::FormatC("%.3f", number), T(row.Description)),
                   PropertyNumber::Real);
        break;
      case KeyShow::Whole:
        // A precision of nothing means no decimals, so 2.6 is shown as 3. The row is still marked
        // Real, not Integer.
        MarkNumber(AddTextRow(parent, T(row.Label), mirvex::FormatC("%.f", number), T(row.Description)),
                   PropertyNumber::Real);
        break;
      case KeyShow::Int:
        // Int[0] is read directly, without a look at the form, so an Int row needs a key of an
        // integer form.
        MarkNumber(AddTextRow(parent, T(row.Label), mirvex::FormatC("%d", v.Int[0]), T(row.Description)),
                   PropertyNumber::Integer);
        break;
      case KeyShow::Number:
        MarkNumber(AddTextRow(parent, T(row.Label), FormatGridNumber(number), T(row.Description)),
                   PropertyNumber::Real);
        break;
      case KeyShow::Count:
        MarkNumber(AddTextRow(parent, T(row.Label), FormatCount(number), T(row.Description)), PropertyNumber::Real);
        break;
      case KeyShow::Colour:
        AddDataColourRow(parent, row.Label, v.Real, row.Description);
        break;
      case KeyShow::FreeColour:
        AddColourRow(parent, T(row.Label), v.Real, T(row.Description), nullptr);
        break;
      case KeyShow::TextColour:
        AddColourRow(parent, T(row.Label), v.Real, T(row.Description), kBlack);
        break;
      case KeyShow::YesNo:
        AddYesNoRow(parent, row.Label, Truth(key.Form, v), row.Description);
        break;
      case KeyShow::PresentNone:
        AddComboRow(parent, T(row.Label), Truth(key.Form, v) ? T("DrawPresent") : T("DrawNone"),
                    {T("DrawPresent"), T("DrawNone")}, T(row.Description));
        break;
      case KeyShow::OnOff:
        AddComboRow(parent, T(row.Label), Truth(key.Form, v) ? T("DisplayOn") : T("DisplayOff"),
                    {T("DisplayOn"), T("DisplayOff")}, T(row.Description));
        break;
      case KeyShow::Choice:
        // The value is reduced to 1 or 0 first, so the row's list must hold both codes.
        AddCodeCombo(parent, row.Label, Truth(key.Form, v) ? 1 : 0, *row.Codes, row.Description);
        break;
      case KeyShow::Code:
        AddCodeCombo(parent, row.Label, v.Int[0], *row.Codes, row.Description);
        break;
      case KeyShow::Display:
      case KeyShow::DisplayValue:
        // Both forms look alike when built and differ in the apply: Display goes through
        // ReadDisplayProperty, DisplayValue through ReadOptionProperty, which also takes a place
        // in a sub-group.
        AddDisplayProperty(parent, T(row.Label), Truth(key.Form, v));
        break;
      case KeyShow::Text:
        AddTextRow(parent, T(row.Label), v.Text, T(row.Description));
        break;
      case KeyShow::Font:
        AddFontProperty(parent, v.Text);
        break;
      case KeyShow::TextSize:
        AddTextSizeProperty(parent, v.Int[0]);
        break;
      case KeyShow::Format:
        AddDisplayFormatProperty(parent, v.Int[0], *row.Label ? T(row.Label) : std::string());
        break;
    }
  }
}

// For each row it fetches the stored value, replaces the part the row shows with what the grid
// holds, and applies the whole value to the target. The stored value goes to the readers as the
// current one.
template <class Target>
void CSettingPropertyGridCtrl::ApplyKeyRows(int prop, int sub, const char* section, const std::vector<KeyRow>& rows,
                                            Target& target, int first) {
  // For the drawing parts SourceOf returns a temporary; binding it to a const reference keeps it
  // alive until the method ends.
  const auto& source = SourceOf(target, *core_);
  for (size_t i = 0; i < rows.size(); ++i) {
    const KeyRow& row = rows[i];
    const auto& key = RowKey<Target>(section, row.Key);
    // The row's place: (prop, n) in a group, (prop, sub, n) in a sub-group.
    const int n = first + static_cast<int>(i);
    // With sub -1 and first 3 the first row is read at (prop, 3). With sub 1 and first 0 the third
    // row is read at (prop, 1, 2).
    const int at = sub < 0 ? n : sub;
    const int below = sub < 0 ? -1 : n;
    SettingValue v;
    // Fetched anew for each row, after the row before it was applied. Rows that share a key, such
    // as the three bar sizes, thus build on each other's result.
    key.Fetch(source, v);
    switch (row.Show) {
      case KeyShow::Fixed2:
      case KeyShow::Fixed3:
      case KeyShow::Whole:
      case KeyShow::Number:
      case KeyShow::Count:
        SetNumber(key.Form, v, row.Element, ReadDoubleProperty(prop, at, below, Number(key.Form, v, row.Element)));
        break;
      case KeyShow::Int:
      case KeyShow::TextSize:
        v.Int[0] = ReadIntProperty(prop, at, v.Int[0], below);
        break;
      case KeyShow::Colour:
      case KeyShow::FreeColour:
      case KeyShow::TextColour:
        // The same array serves as the current colour and as the place for the result.
        ReadColorProperty(prop, at, v.Real, v.Real, below);
        break;
      case KeyShow::YesNo:
        SetTruth(key.Form, v, ReadOptionProperty(prop, at, Truth(key.Form, v), T("Yes"), below));
        break;
      case KeyShow::PresentNone:
        SetTruth(key.Form, v, ReadOptionProperty(prop, at, Truth(key.Form, v), T("DrawPresent"), below));
        break;
      case KeyShow::OnOff:
      case KeyShow::DisplayValue:
        SetTruth(key.Form, v, ReadOptionProperty(prop, at, Truth(key.Form, v), T("DisplayOn"), below));
        break;
      case KeyShow::Choice:
        SetTruth(key.Form, v, ReadOptionProperty(prop, at, Truth(key.Form, v), T(ChoiceKey(*row.Codes, 1)), below));
        break;
      case KeyShow::Code:
        v.Int[0] = ReadCodeCombo(prop, at, below, v.Int[0], *row.Codes, row.Fallback);
        break;
      case KeyShow::Display:
        // The display row has no place below a sub-group.
        if (below >= 0) throw std::logic_error(std::string("settings grid: display row in a sub-group ") + row.Key);
        SetTruth(key.Form, v, ReadDisplayProperty(prop, at, Truth(key.Form, v)));
        break;
      case KeyShow::Text:
      case KeyShow::Font:
        v.Text = ReadStringProperty(prop, at, v.Text, below);
        break;
      case KeyShow::Format:
        v.Int[0] = ReadDisplayFormatProperty(prop, at, v.Int[0], below);
        break;
    }
    // Runs for unchanged rows too. If a later row's key is missing, the rows before it have
    // already been applied when the exception leaves.
    key.Apply(target, v);
  }
}

// The parts the pages show through key rows.
#define MIRVEX_KEY_ROWS(Source, Target)                                                                           \
  template void CSettingPropertyGridCtrl::AddKeyRows(PropertyNode*, const char*, const std::vector<KeyRow>&,     \
                                                     const Source&);                                              \
  template void CSettingPropertyGridCtrl::ApplyKeyRows(int, int, const char*, const std::vector<KeyRow>&, Target&, \
                                                       int);
// The template bodies stand in this file only, so a type that another file passes to AddKeyRows or
// ApplyKeyRows needs its line here, or the program does not link. Source and target differ only
// for the drawing parts.
MIRVEX_KEY_ROWS(CShapeData, CShapeData)
MIRVEX_KEY_ROWS(CTitleDraw, CTitleDraw)
MIRVEX_KEY_ROWS(SelectMarkerStyle, SelectMarkerStyle)
MIRVEX_KEY_ROWS(AxisTriad, AxisTriad)
MIRVEX_KEY_ROWS(CBackImageDraw, CBackImageDraw)
MIRVEX_KEY_ROWS(ScaleSetting, ScaleSetting)
MIRVEX_KEY_ROWS(CScalePlaneDraw, CScalePlaneDraw)
MIRVEX_KEY_ROWS(ContourLegend, ContourLegend)
MIRVEX_KEY_ROWS(DrawSettingSources, DrawSettingTargets)
MIRVEX_KEY_ROWS(SystemSettingTargets, SystemSettingTargets)
#undef MIRVEX_KEY_ROWS
