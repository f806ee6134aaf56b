#pragma once
// How a settings grid row shows the value of a settings key, in words the
// key tables can name: the tables that declare where a key shows (the system
// keys) live below the grids.
#include <vector>

// One option of a coded combo: its text key and the code it stands for.
struct SettingCodeOption {
  const char* Key;
  int Code;
};

// "Yes" for 1 and "No" for 0: the options of a yes/no Choice row.
inline const std::vector<SettingCodeOption> kYesNoOptions = {{"Yes", 1}, {"No", 0}};

enum class SettingKeyShow {
  Fixed2,        // text, "%.2f"
  Fixed3,        // text, "%.3f"
  Whole,         // text, "%.f"
  Int,           // text, "%d"
  Number,        // text, FormatGridNumber
  Count,         // text, FormatCount (a count kept as a real)
  Colour,        // colour with the automatic white
  FreeColour,    // colour without an automatic colour
  TextColour,    // colour with the automatic black
  YesNo,         // "Yes"/"No" of a flag (of an integer: 1 or not)
  PresentNone,   // "DrawPresent"/"DrawNone" likewise
  OnOff,         // "DisplayOn"/"DisplayOff" of a flag
  // The two options of Codes, coded 1 and 0, of a flag or of an integer
  // of which 1 means on: another integer shows as the option of 0 and
  // becomes 0 at the next apply, without counting as a change.
  Choice,
  // The coded options Codes: a code without an option shows empty and,
  // like a text of none, becomes Fallback at the next apply, without
  // counting as a change.
  Code,
  Display,       // the display row, Label its prefix
  DisplayValue,  // the display row read as a value (ValueChangedFlg)
  Text,          // text as it stands
  Font,          // the font combo
  TextSize,      // the text size combo
  Format,        // the display format combo of a type code, Label its prefix
};
