// The property builders and readers every settings page uses, and the grid's
// number formats.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "CSettingPropertyGridCtrl.h"
#include "GridNumberText.h"
#include "core/CGraphDrawCore.h"
#include "platform/NumberText.h"
#include "render/TextLabelTexture.h"

// Turns stored settings into grid rows, and edited rows back into values. The Add functions append
// a row to the page or to a parent and return a pointer to it, which the page still owns, so
// callers can adjust the row afterwards. The Read functions find a row by its position through
// ValueRow, return the stored value when it is missing or unedited, and otherwise convert its
// content and raise a change flag if it differs. Since the flags are only raised here, a caller
// interested in its own reads clears them first. The number formats also decide when two numbers
// count as different.
std::string FormatGridNumber(double v) {
  const double a = std::fabs(v);
  // For example, 0.00001 gives "0.000010" and 250000 gives "2.500000e+05". Zero fails the first
  // range and gets its "%f" from the DBL_MIN test.
  if ((a >= 1e-5 && a <= 1e5) || a < DBL_MIN) return mirvex::FormatC("%f", v);
  return mirvex::FormatC("%e", v);
}

std::string FormatLabelNumber(const TextLabelTexture& label, double v) { return label.FormatValue(v); }

// The group's place in page_ is the `prop` index the readers use later, so groups must be added in
// the order the apply expects. The returned pointer stays valid while page_ grows, because the
// vector holds pointers to the nodes, not the nodes themselves.
PropertyNode* CSettingPropertyGridCtrl::AddGroupProperty(const std::string& label) {
  page_.push_back(std::make_unique<PropertyNode>(PropertyKind::Group, label, std::string(), std::string()));
  return page_.back().get();
}

PropertyNode* CSettingPropertyGridCtrl::AddTextRow(PropertyNode* parent, const std::string& label,
                                                   const std::string& value, const std::string& description) {
  return parent->AddChild(std::make_unique<PropertyNode>(PropertyKind::Text, label, value, description));
}

PropertyNode* CSettingPropertyGridCtrl::AddComboRow(PropertyNode* parent, const std::string& label,
                                                    const std::string& value, std::vector<std::string> options,
                                                    const std::string& description) {
  PropertyNode* row = parent->AddChild(std::make_unique<PropertyNode>(PropertyKind::Combo, label, value, description));
  row->Options = std::move(options);
  // Searches the row's own list, as `options` has been moved from. With options "8", "10", "12"
  // and value "10" the selection becomes 1; of equal texts the first is taken, and a value not in
  // the list is still shown but leaves the selection at its default.
  const auto chosen = std::find(row->Options.begin(), row->Options.end(), row->Value);
  if (chosen != row->Options.end()) row->Selection = static_cast<int>(chosen - row->Options.begin());
  return row;
}

PropertyNode* CSettingPropertyGridCtrl::AddColourRow(PropertyNode* parent, const std::string& label,
                                                     const double colour[3], const std::string& description,
                                                     const double* automatic) {
  PropertyNode* row =
      parent->AddChild(std::make_unique<PropertyNode>(PropertyKind::Colour, label, std::string(), description));
  row->Colour = ColourBytes(colour);
  row->ColourDialogText = T("ColourOther");
  // A null `automatic` leaves both automatic fields as the node was constructed.
  if (automatic) {
    row->AutomaticText = T("ColourAutomatic");
    row->AutomaticColour = ColourBytes(automatic);
  }
  return row;
}

PropertyNode* CSettingPropertyGridCtrl::AddDisplayProperty(PropertyNode* parent, const std::string& prefix, bool shown) {
  const std::string& on = T("DisplayOn");
  const std::string& off = T("DisplayOff");
  return AddComboRow(parent, prefix + T("DisplaySuffix"), shown ? on : off, {on, off}, prefix + T("DisplayDescSuffix"));
}

PropertyNode* CSettingPropertyGridCtrl::AddDisplayFormatProperty(PropertyNode* parent, int type,
                                                                 const std::string& prefix) {
  std::vector<std::string> options{T("FormatAutomatic"), T("FormatInteger"), T("FormatReal"), T("FormatExponent")};
  // The type is the index into the list, so 2 shows the real format and a type outside 0 to 3
  // shows an empty text. The text is copied out before the list is moved into the row.
  const std::string value = type >= 0 && type <= 3 ? options[static_cast<size_t>(type)] : std::string();
  return AddComboRow(parent, prefix + T("FormatSuffix"), value, std::move(options), prefix + T("FormatDescSuffix"));
}

void CSettingPropertyGridCtrl::FillCaches() {
  if (!core_) return;
  FontNameCache = core_->FontNames;
  TextSizeCache = core_->FontSizes;
}

PropertyNode* CSettingPropertyGridCtrl::AddFontProperty(PropertyNode* parent, const std::string& face) {
  // The lists are taken from the core on first use and then kept. While a cache is empty, for
  // instance because there was no core yet, each call tries again.
  if (FontNameCache.empty()) FillCaches();
  PropertyNode* row = AddComboRow(parent, T("Font"), face, FontNameCache, T("FontDesc"));
  row->OptionList = PropertyOptionList::FontNames;
  return row;
}

PropertyNode* CSettingPropertyGridCtrl::AddTextSizeProperty(PropertyNode* parent, int size) {
  if (TextSizeCache.empty()) FillCaches();
  std::vector<std::string> options;
  options.reserve(TextSizeCache.size());
  for (int s : TextSizeCache) options.push_back(mirvex::FormatC("%d", s));
  PropertyNode* row =
      AddComboRow(parent, T("TextSize"), mirvex::FormatC("%d", size), std::move(options), T("TextSizeDesc"));
  row->OptionList = PropertyOptionList::TextSizes;
  return row;
}

// Groups are turned away here, so a reader given a group's position behaves as if the row did not
// exist.
PropertyNode* CSettingPropertyGridCtrl::ValueRow(int prop, int sub, int subsub, int subsubsub) const {
  PropertyNode* node = FindProperty(prop, sub, subsub, subsubsub);
  return node && node->Kind != PropertyKind::Group ? node : nullptr;
}

bool CSettingPropertyGridCtrl::IsRowEdited(int prop, int sub, int subsub) const {
  const PropertyNode* row = ValueRow(prop, sub, subsub);
  return row && row->IsEdited();
}

std::string CSettingPropertyGridCtrl::ReadTextProperty(int prop, int sub, const std::string& old, int subsub) {
  const PropertyNode* row = ValueRow(prop, sub, subsub);
  if (!row || !row->IsEdited()) return old;
  // A row edited back to its stored text counts as no change.
  if (row->Value != old) ValueChangedFlg = true;
  return row->Value;
}

// Texts are UTF-8 on both sides of the grid, so no conversion is left.
std::string CSettingPropertyGridCtrl::ReadStringProperty(int prop, int sub, const std::string& old, int subsub) {
  return ReadTextProperty(prop, sub, old, subsub);
}

int CSettingPropertyGridCtrl::ReadIntProperty(int prop, int sub, int old, int subsub) {
  const PropertyNode* row = ValueRow(prop, sub, subsub);
  if (!row || !row->IsEdited()) return old;
  const int v = ScanGridInt(row->Value);
  if (v != old) ValueChangedFlg = true;
  return v;
}

double CSettingPropertyGridCtrl::ReadDoubleProperty(int prop, int sub, int subsub, double old) {
  const PropertyNode* row = ValueRow(prop, sub, subsub);
  if (!row || !row->IsEdited()) return old;
  const double v = ScanGridDouble(row->Value);
  // Compared as the grid shows them, so digits the user could not see make no change. With
  // 0.12345678 stored, the row shows "0.123457"; typing that same text raises no flag, though the
  // typed value is what is returned.
  if (FormatGridNumber(v) != FormatGridNumber(old)) ValueChangedFlg = true;
  return v;
}

// Reads from top-level group 1 only. The comparison uses the label's own number format, so a
// difference that format does not show is no change.
double CSettingPropertyGridCtrl::ReadLegendValueProperty(const TextLabelTexture& label, int sub, double old) {
  const PropertyNode* row = ValueRow(1, sub, -1);
  if (!row || !row->IsEdited()) return old;
  const double v = ScanGridDouble(row->Value);
  if (FormatLabelNumber(label, v) != FormatLabelNumber(label, old)) ValueChangedFlg = true;
  return v;
}

double CSettingPropertyGridCtrl::ReadPlaneValueProperty(int prop, int sub, int subsub, double old) {
  // The path has a fixed 4 as its second step, which moves the arguments down one level: prop 2,
  // sub 0, subsub 1 reads the row at (2, 4, 0, 1).
  const PropertyNode* row = ValueRow(prop, 4, sub, subsub);
  if (!row || !row->IsEdited()) return old;
  const double v = ScanGridDouble(row->Value);
  if (FormatGridNumber(v) != FormatGridNumber(old)) ValueChangedFlg = true;
  return v;
}

void CSettingPropertyGridCtrl::ColourToDoubles(const PropertyColour& c, double out[3]) {
  out[0] = c.Red / 255.0;
  out[1] = c.Green / 255.0;
  out[2] = c.Blue / 255.0;
}

void CSettingPropertyGridCtrl::ReadColorProperty(int prop, int sub, double out[3], const double old[3], int subsub) {
  const double kept[3] = {old[0], old[1], old[2]};  // `out` may be `old`
  const PropertyNode* row = ValueRow(prop, sub, subsub);
  if (!row || row->Kind != PropertyKind::Colour || !row->IsEdited()) {
    for (int i = 0; i < 3; ++i) out[i] = kept[i];
    return;
  }
  // Compared in bytes, the precision of the row. An edited colour comes back as multiples of
  // 1/255, so a stored 0.5 can only return as a neighbour such as 128/255, about 0.502.
  if (row->Colour != ColourBytes(kept)) ValueChangedFlg = true;
  ColourToDoubles(row->Colour, out);
}

bool CSettingPropertyGridCtrl::ReadOptionProperty(int prop, int sub, bool old, const std::string& option, int subsub,
                                                  int subsubsub) {
  const PropertyNode* row = ValueRow(prop, sub, subsub, subsubsub);
  if (!row || !row->IsEdited()) return old;
  // Any text other than `option` reads as false, not just the opposite choice.
  const bool v = row->Value == option;
  if (v != old) ValueChangedFlg = true;
  return v;
}

bool CSettingPropertyGridCtrl::ReadDisplayProperty(int prop, int sub, bool old) {
  const PropertyNode* row = ValueRow(prop, sub, -1);
  if (!row || !row->IsEdited()) return old;
  const bool v = row->Value == T("DisplayOn");
  // Raises its own flag, so that showing or hiding something can be told apart from a changed
  // value.
  if (v != old) DisplayChangedFlg = true;
  return v;
}

int CSettingPropertyGridCtrl::ReadDisplayFormatProperty(int prop, int sub, int old, int subsub) {
  const PropertyNode* row = ValueRow(prop, sub, subsub);
  if (!row || !row->IsEdited()) return old;
  // Must keep the order of the options in AddDisplayFormatProperty, since the position found here
  // is returned as the type.
  static const char* const kKeys[4] = {"FormatAutomatic", "FormatInteger", "FormatReal", "FormatExponent"};
  for (int type = 0; type < 4; ++type)
    if (row->Value == T(kKeys[type])) {
      if (type != old) ValueChangedFlg = true;
      return type;
    }
  return old;  // a text of none of the options keeps the stored type
}
