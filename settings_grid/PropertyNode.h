#pragma once
// One row of a settings page, without any toolkit: a group or a value row
// with its label, value text, options, colour bytes, state and description.
// A page is a list of top-level groups; rows are found by position, so a
// page reads back in exactly the structure it built. Every value row keeps
// the value it was built with, so that a reader can tell a row the user
// edited from one that still shows the stored setting.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Language.h"

enum class PropertyKind {
  Group,   // a titled group of rows, no value
  Combo,   // a choice among fixed option texts (editing of the text off)
  Text,    // free text
  File,    // a path with an open-file dialog
  Colour,  // red, green, blue bytes with a colour dialog
};

// Where a combo's options come from: its own list, or the grid's font-name
// or text-size list (a window shares one option set among those rows).
enum class PropertyOptionList { Own, FontNames, TextSizes };

// What a text row holds: any text, or a number (a real, or an integer of
// which the page reads the leading whole number). Values out of a row's
// range are the page's to clamp or round.
enum class PropertyNumber { None, Real, Integer };

struct PropertyColour {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  bool operator==(const PropertyColour& o) const { return Red == o.Red && Green == o.Green && Blue == o.Blue; }
  bool operator!=(const PropertyColour& o) const { return !(*this == o); }
};

class PropertyNode {
 public:
  PropertyNode(PropertyKind kind, std::string label, std::string value, std::string description);

  // Appends `child` and returns it.
  PropertyNode* AddChild(std::unique_ptr<PropertyNode> child);
  // The sub-item at `index`, or null.
  PropertyNode* GetChild(int index) const;
  int GetChildCount() const { return static_cast<int>(children_.size()); }
  PropertyNode* GetParent() const { return parent_; }

  // The value as the build showed it; a reader compares against it.
  void MarkBuilt();
  // Until the next MarkBuilt the row and every row below it read as edited,
  // so that a reader takes the shown value whatever is stored (the group
  // page writing its values into every member).
  void MarkUnbuilt();
  // True when the shown value (text, colour bytes, or the chosen option)
  // differs from the built one.
  bool IsEdited() const;
  // True when the value is none of the options (a stored face that is not
  // installed, a stored code outside the list).
  bool IsOffList() const;

  PropertyKind Kind;
  std::string Label;
  std::string Value;
  std::string Description;
  std::vector<std::string> Options;
  PropertyOptionList OptionList = PropertyOptionList::Own;
  // Combo rows: the index of the chosen option (-1 none), which tells apart
  // options of the same text.
  int Selection = -1;
  PropertyColour Colour;
  bool Enabled = true;
  bool Shown = true;
  // Colour rows: the dialog button's text and the automatic button (always
  // disabled; empty text when the row has none) with its colour.
  std::string ColourDialogText;
  std::string AutomaticText;
  PropertyColour AutomaticColour;
  // File rows: the dialog's filter ("text|patterns|...").
  std::string FileFilter;
  // Text rows of a number: its form.
  PropertyNumber Number = PropertyNumber::None;

 private:
  std::vector<std::unique_ptr<PropertyNode>> children_;
  PropertyNode* parent_ = nullptr;
  std::string builtValue_;
  PropertyColour builtColour_;
  int builtSelection_ = -1;
  bool unbuilt_ = false;
};

// The colour bytes of three doubles 0..1: (int)(c x 255 + 0.1) per channel.
PropertyColour ColourBytes(const double colour[3]);
// Whether `text` may replace the value of a text row: any text for a row
// that holds no number, else a number. A refused text gives the message
// that names the row and what it takes.
bool AcceptsRowText(const PropertyNode& row, const std::string& text, mirvex::Language language,
                    std::string& message);
// Whether `text`, typed into a combo, counts as one of its options: an
// option's own text, or for a text-size row a whole number within the
// listed sizes' range.
bool AcceptsTypedOption(const PropertyNode& row, const std::string& text);
// One channel by the same rule; values outside 0..1 are clamped first, so
// a stored colour out of range cannot wrap around a byte.
uint8_t ColourByte(double c);
