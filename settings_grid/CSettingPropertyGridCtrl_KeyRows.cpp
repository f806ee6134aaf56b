// The rows of the data groups that show a data set's settings keys: built
// from and applied through the rows of the graph block's key tables.
#include <stdexcept>

#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"
#include "files/GraphDataBlock.h"
#include "platform/NumberText.h"

namespace {

using Key = SettingKey<CShapeData>;

const Key& GraphKey(const char* section, const char* name) {
  const Key* key = FindGraphSettingKey(section, name);
  if (!key || !key->Fetch) throw std::logic_error(std::string("settings grid: no key ") + section + " " + name);
  return *key;
}

// The value's number `element` as its form holds it.
double Number(const Key& key, const SettingValue& v, int element) {
  if (key.Form == SettingForm::Int || key.Form == SettingForm::Long) return v.Int[0];
  return v.Real[element];
}
void SetNumber(const Key& key, SettingValue& v, int element, double x) {
  if (key.Form == SettingForm::Int || key.Form == SettingForm::Long)
    v.Int[0] = static_cast<int32_t>(x);
  else
    v.Real[element] = x;
}

// A flag, or an integer of which 1 means on.
bool Truth(const Key& key, const SettingValue& v) { return key.Form == SettingForm::Flag ? v.Flag : v.Int[0] == 1; }
void SetTruth(const Key& key, SettingValue& v, bool on) {
  if (key.Form == SettingForm::Flag)
    v.Flag = on;
  else
    v.Int[0] = on ? 1 : 0;
}

}  // namespace

void CSettingPropertyGridCtrl::AddKeyRows(PropertyNode* parent, const char* section, const std::vector<KeyRow>& rows,
                                          const CShapeData& data) {
  for (const KeyRow& row : rows) {
    const Key& key = GraphKey(section, row.Key);
    SettingValue v;
    key.Fetch(data, v);
    const double number = Number(key, v, row.Element);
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
        AddYesNoRow(parent, row.Label, Truth(key, v), row.Description);
        break;
      case KeyShow::PresentNone:
        AddComboRow(parent, T(row.Label), Truth(key, v) ? T("DrawPresent") : T("DrawNone"),
                    {T("DrawPresent"), T("DrawNone")}, T(row.Description));
        break;
      case KeyShow::Code:
        AddCodeCombo(parent, row.Label, v.Int[0], *row.Codes, row.Description);
        break;
    }
  }
}

void CSettingPropertyGridCtrl::ApplyKeyRows(int prop, int sub, const char* section, const std::vector<KeyRow>& rows,
                                            CShapeData& data, int first) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const KeyRow& row = rows[i];
    const Key& key = GraphKey(section, row.Key);
    // The row's place: (prop, n) in a group, (prop, sub, n) in a sub-group.
    const int n = first + static_cast<int>(i);
    const int at = sub < 0 ? n : sub;
    const int below = sub < 0 ? -1 : n;
    SettingValue v;
    key.Fetch(data, v);
    switch (row.Show) {
      case KeyShow::Fixed2:
      case KeyShow::Whole:
      case KeyShow::Number:
        SetNumber(key, v, row.Element, ReadDoubleProperty(prop, at, below, Number(key, v, row.Element)));
        break;
      case KeyShow::Int:
        v.Int[0] = ReadIntProperty(prop, at, v.Int[0], below);
        break;
      case KeyShow::Colour:
        ReadColorProperty(prop, at, v.Real, v.Real, below);
        break;
      case KeyShow::YesNo:
        SetTruth(key, v, ReadOptionProperty(prop, at, Truth(key, v), T("Yes"), below));
        break;
      case KeyShow::PresentNone:
        SetTruth(key, v, ReadOptionProperty(prop, at, Truth(key, v), T("DrawPresent"), below));
        break;
      case KeyShow::Code:
        v.Int[0] = ReadCodeCombo(prop, at, below, v.Int[0], *row.Codes, row.Fallback);
        break;
    }
    key.Apply(data, v);
  }
}
