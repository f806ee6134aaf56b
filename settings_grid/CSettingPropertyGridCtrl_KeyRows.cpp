// The rows of the groups that show settings keys: built from and applied
// through the rows of the settings blocks' key tables.
#include <stdexcept>

#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"
#include "files/DrawSettingBlock.h"
#include "files/GraphDataBlock.h"
#include "platform/NumberText.h"

namespace {

// The key table row of a T: a data set's from the graph block, the rest
// from the drawing block.
const SettingKey<CShapeData>* FindKey(const char* section, const char* name, const CShapeData*) {
  return FindGraphSettingKey(section, name);
}
template <class T>
const SettingKey<T>* FindKey(const char* section, const char* name, const T*) {
  return FindDrawSettingKey<T>(section, name);
}

template <class T>
const SettingKey<T>& RowKey(const char* section, const char* name) {
  const SettingKey<T>* key = FindKey(section, name, static_cast<const T*>(nullptr));
  if (!key || !key->Fetch) throw std::logic_error(std::string("settings grid: no key ") + section + " " + name);
  return *key;
}

bool IsInteger(SettingForm form) { return form == SettingForm::Int || form == SettingForm::Long; }

// The value's number `element` as its form holds it.
double Number(SettingForm form, const SettingValue& v, int element) {
  if (IsInteger(form)) return v.Int[0];
  return v.Real[element];
}
void SetNumber(SettingForm form, SettingValue& v, int element, double x) {
  if (IsInteger(form))
    v.Int[0] = static_cast<int32_t>(x);
  else
    v.Real[element] = x;
}

// A flag, or an integer of which 1 means on.
bool Truth(SettingForm form, const SettingValue& v) { return form == SettingForm::Flag ? v.Flag : v.Int[0] == 1; }
void SetTruth(SettingForm form, SettingValue& v, bool on) {
  if (form == SettingForm::Flag)
    v.Flag = on;
  else
    v.Int[0] = on ? 1 : 0;
}

const double kBlack[3] = {0.0, 0.0, 0.0};

}  // namespace

template <class Target>
void CSettingPropertyGridCtrl::AddKeyRows(PropertyNode* parent, const char* section, const std::vector<KeyRow>& rows,
                                          const Target& target) {
  for (const KeyRow& row : rows) {
    const SettingKey<Target>& key = RowKey<Target>(section, row.Key);
    SettingValue v;
    key.Fetch(target, v);
    const double number = Number(key.Form, v, row.Element);
    switch (row.Show) {
      case KeyShow::Fixed2:
        AddTextRow(parent, T(row.Label), FormatFixed2(number), T(row.Description));
        break;
      case KeyShow::Whole:
        AddTextRow(parent, T(row.Label), mirvex::FormatC("%.f", number), T(row.Description));
        break;
      case KeyShow::Int:
        AddTextRow(parent, T(row.Label), mirvex::FormatC("%d", v.Int[0]), T(row.Description));
        break;
      case KeyShow::Number:
        AddTextRow(parent, T(row.Label), FormatGridNumber(number), T(row.Description));
        break;
      case KeyShow::Colour:
        AddDataColourRow(parent, row.Label, v.Real, row.Description);
        break;
      case KeyShow::YesNo:
        AddYesNoRow(parent, row.Label, Truth(key.Form, v), row.Description);
        break;
      case KeyShow::PresentNone:
        AddComboRow(parent, T(row.Label), Truth(key.Form, v) ? T("DrawPresent") : T("DrawNone"),
                    {T("DrawPresent"), T("DrawNone")}, T(row.Description));
        break;
      case KeyShow::Code:
        AddCodeCombo(parent, row.Label, v.Int[0], *row.Codes, row.Description);
        break;
      case KeyShow::Display:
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
      case KeyShow::TextColour:
        AddColourRow(parent, T(row.Label), v.Real, T(row.Description), kBlack);
        break;
      case KeyShow::OnOff:
        AddComboRow(parent, T(row.Label), Truth(key.Form, v) ? T("DisplayOn") : T("DisplayOff"),
                    {T("DisplayOn"), T("DisplayOff")}, T(row.Description));
        break;
      case KeyShow::Format:
        AddDisplayFormatProperty(parent, v.Int[0], std::string());
        break;
    }
  }
}

template <class Target>
void CSettingPropertyGridCtrl::ApplyKeyRows(int prop, int sub, const char* section, const std::vector<KeyRow>& rows,
                                            Target& target, int first) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const KeyRow& row = rows[i];
    const SettingKey<Target>& key = RowKey<Target>(section, row.Key);
    // The row's place: (prop, n) in a group, (prop, sub, n) in a sub-group.
    const int n = first + static_cast<int>(i);
    const int at = sub < 0 ? n : sub;
    const int below = sub < 0 ? -1 : n;
    SettingValue v;
    key.Fetch(target, v);
    switch (row.Show) {
      case KeyShow::Fixed2:
      case KeyShow::Whole:
      case KeyShow::Number:
        SetNumber(key.Form, v, row.Element, ReadDoubleProperty(prop, at, below, Number(key.Form, v, row.Element)));
        break;
      case KeyShow::Int:
      case KeyShow::TextSize:
        v.Int[0] = ReadIntProperty(prop, at, v.Int[0], below);
        break;
      case KeyShow::Colour:
      case KeyShow::TextColour:
        ReadColorProperty(prop, at, v.Real, v.Real, below);
        break;
      case KeyShow::YesNo:
        SetTruth(key.Form, v, ReadOptionProperty(prop, at, Truth(key.Form, v), T("Yes"), below));
        break;
      case KeyShow::PresentNone:
        SetTruth(key.Form, v, ReadOptionProperty(prop, at, Truth(key.Form, v), T("DrawPresent"), below));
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
      case KeyShow::OnOff:
        SetTruth(key.Form, v, ReadOptionProperty(prop, at, Truth(key.Form, v), T("DisplayOn"), below));
        break;
      case KeyShow::Format:
        v.Int[0] = ReadDisplayFormatProperty(prop, at, v.Int[0], below);
        break;
    }
    key.Apply(target, v);
  }
}

template void CSettingPropertyGridCtrl::AddKeyRows(PropertyNode*, const char*, const std::vector<KeyRow>&,
                                                   const CShapeData&);
template void CSettingPropertyGridCtrl::ApplyKeyRows(int, int, const char*, const std::vector<KeyRow>&, CShapeData&,
                                                     int);
template void CSettingPropertyGridCtrl::AddKeyRows(PropertyNode*, const char*, const std::vector<KeyRow>&,
                                                   const CTitleDraw&);
template void CSettingPropertyGridCtrl::ApplyKeyRows(int, int, const char*, const std::vector<KeyRow>&, CTitleDraw&,
                                                     int);
template void CSettingPropertyGridCtrl::AddKeyRows(PropertyNode*, const char*, const std::vector<KeyRow>&,
                                                   const SelectMarkerStyle&);
template void CSettingPropertyGridCtrl::ApplyKeyRows(int, int, const char*, const std::vector<KeyRow>&,
                                                     SelectMarkerStyle&, int);
