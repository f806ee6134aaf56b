/*
 * Links rows into a tree in which a parent owns its children, and tells edited rows from untouched
 * ones. MarkBuilt takes a snapshot of what a row shows and IsEdited compares with it later, so the
 * snapshot belongs after the last change made by the build. The free functions check typed text
 * and turn colour doubles into the bytes that are compared.
 */
#include "PropertyNode.h"

#include <algorithm>

#include "resources/UiResources.h"
#include "GridNumberText.h"

PropertyNode::PropertyNode(PropertyKind kind, std::string label, std::string value, std::string description)
    : Kind(kind), Label(std::move(label)), Value(std::move(value)), Description(std::move(description)) {}

PropertyNode* PropertyNode::AddChild(std::unique_ptr<PropertyNode> child) {
  child->parent_ = this;
  // The node itself stays in place when the vector grows, so the returned pointer holds as long as
  // the parent keeps the child.
  children_.push_back(std::move(child));
  return children_.back().get();
}

PropertyNode* PropertyNode::GetChild(int index) const {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return children_[static_cast<size_t>(index)].get();
}

void PropertyNode::MarkBuilt() {
  builtValue_ = Value;
  builtColour_ = Colour;
  builtSelection_ = Selection;
  unbuilt_ = false;
}

void PropertyNode::MarkUnbuilt() {
  unbuilt_ = true;
  // This goes down the tree, but MarkBuilt clears the mark on its own row only, so each row below
  // needs its own call.
  for (const auto& child : children_) child->MarkUnbuilt();
}

bool PropertyNode::IsEdited() const {
  if (unbuilt_) return true;
  // A colour row is judged by its bytes alone; a change of its text does not count.
  if (Kind == PropertyKind::Colour) return Colour != builtColour_;
  return Value != builtValue_ || Selection != builtSelection_;
}

bool PropertyNode::IsOffList() const {
  return Kind == PropertyKind::Combo && std::find(Options.begin(), Options.end(), Value) == Options.end();
}

bool AcceptsTypedOption(const PropertyNode& row, const std::string& text) {
  if (std::find(row.Options.begin(), row.Options.end(), text) != row.Options.end()) return true;
  if (row.OptionList != PropertyOptionList::TextSizes) return false;
  double size = 0.0;
  if (!ReadWholeGridNumber(text, true, size)) return false;
  double least = 0.0, most = 0.0;
  bool any = false;
  for (const std::string& option : row.Options) {
    double listed = 0.0;
    if (!ReadWholeGridNumber(option, true, listed)) continue;
    least = any ? std::min(least, listed) : listed;
    most = any ? std::max(most, listed) : listed;
    any = true;
  }
  // With 8, 10 and 72 listed, a typed 13 passes, while 80 and 12.5 are refused. Without a whole
  // number in the list there is no range, and only an exact option text passes.
  return any && size >= least && size <= most;
}

uint8_t ColourByte(double c) {
  if (!(c > 0.0)) return 0;  // NaN too
  if (c >= 1.0) return 255;
  // The 0.1 keeps a byte stored as n/255 from dropping to n-1 through rounding error; 0.5 gives
  // 127.6 and so 127.
  return static_cast<uint8_t>(static_cast<int>(c * 255.0 + 0.1));
}

PropertyColour ColourBytes(const double colour[3]) {
  return PropertyColour{ColourByte(colour[0]), ColourByte(colour[1]), ColourByte(colour[2])};
}

bool AcceptsRowText(const PropertyNode& row, const std::string& text, mirvex::Language language,
                    std::string& message) {
  if (row.Kind != PropertyKind::Text || row.Number == PropertyNumber::None) return true;
  // An integer row reads the leading whole number of any number ("2.5" is 2).
  double value = 0.0;
  if (ReadWholeGridNumber(text, false, value)) return true;
  const bool integer = row.Number == PropertyNumber::Integer;
  const std::string form = mirvex::UiText(language, integer ? "GridValueInteger" : "GridValueNumber");
  // A row without a name of its own (a legend value) goes by its group's.
  const std::string& name = row.Label.empty() && row.GetParent() ? row.GetParent()->Label : row.Label;
  message = mirvex::UiText(language, "GridValueAny", {name, form});
  return false;
}
