/*
 * Turns selected-point settings lines into SelectDataEntry records and back into text. Reading
 * goes through WalkSettingSections, which hands over key lines, and SplitValue, which cuts the
 * value into tokens; writing emits one section with a line per entry.
 */
#include "SelectDataBlock.h"

#include <algorithm>
#include <limits>

#include "CSettingTextWriter.h"
#include "SettingText.h"
#include "platform/NumberText.h"

namespace {

// The clamp comes before the cast so that a parsed 3000000000 becomes 2147483647 rather than
// wrapping to a negative index.
int32_t AtoiToken(const std::string& token) {
  const long long v = mirvex::ParseIntC(token);
  return static_cast<int32_t>(std::clamp<long long>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

std::vector<SelectDataEntry> ReadSelectDataEntries(const std::vector<std::string>& lines) {
  std::vector<SelectDataEntry> entries;
  WalkSettingSections(lines, [&](const std::string& section, const std::string& key, const std::string& value) {
    if ((section != "[SelectData]" && section != "[Select1]") || key != "MarkerData") return;
    std::vector<std::string> tokens;
    SelectDataEntry e;
    // SplitValue also gives 0 for an overlong token; such a line is still pushed, with default
    // fields, so entries stay in step with the MarkerData lines.
    if (SplitValue(value, tokens) < 5) {
      e.Malformed = true;
    } else {
      e.DataIndex = AtoiToken(tokens[0]);
      e.PointIndex = AtoiToken(tokens[1]);
      e.Kind = AtoiToken(tokens[2]);
      e.LabelOffsetX = mirvex::ParseDoubleC(tokens[3]);
      e.LabelOffsetY = mirvex::ParseDoubleC(tokens[4]);
      if (tokens.size() > 5) e.MeshIndex = AtoiToken(tokens[5]);
    }
    entries.push_back(e);
  });
  return entries;
}

void CSettingTextWriter::AddSelectDataLines(const std::vector<SelectDataEntry>& entries) {
  // No entries, no section header.
  if (entries.empty()) return;
  AddSectionName("SelectData");
  for (const SelectDataEntry& e : entries)
    AddCharStringLine("MarkerData", mirvex::FormatC("%d %ld %d %f %f", e.DataIndex, static_cast<long>(e.PointIndex),
                                                    e.Kind, e.LabelOffsetX, e.LabelOffsetY)
                                        .c_str());
}
