// The "#GroupSetting" and "#SectionSetting" blocks.
#include "CSettingTextReader.h"
#include "CSettingTextWriter.h"
#include "DrawSettingBlock.h"
#include "GroupList.h"
#include "SettingKeyTable.h"
#include "SettingText.h"
#include "render/ContourLegend.h"
#include "render/SectionLineList.h"

namespace {

// `text` without its first `n` UTF-8 characters.
std::string DropChars(const std::string& text, int n) {
  // Each step passes one lead byte and then its continuation bytes (10xxxxxx), so the cut falls
  // between characters. A text with fewer than `n` characters ends with `i` at its size, where
  // substr gives an empty string.
  size_t i = 0;
  for (int k = 0; k < n && i < text.size(); ++k) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(i);
}

using SectionLine = SettingKeysOf<SectionLineData>;
// The reader and the writer both work from this table, so a key's spelling and its field are tied
// together in one place.
const SettingKey<SectionLineData> kSectionLineKeys[] = {
    SectionLine::Field<&SectionLineData::Name>("Name"),
    SectionLine::Field<&SectionLineData::GroupIndex>("GroupIndex"),
    SectionLine::Field<&SectionLineData::DrawFlg>("DrawFlg"),
    SectionLine::Field<&SectionLineData::SectionType>("SectionType"),
    SectionLine::Field<&SectionLineData::PositionMin>("PositionMin"),
    SectionLine::Field<&SectionLineData::PositionMax>("PositionMax"),
    SectionLine::Field<&SectionLineData::PositionStep>("PositionStep"),
    SectionLine::Field<&SectionLineData::LineType>("LineType"),
    SectionLine::Field<&SectionLineData::LineWidth>("LineWidth"),
    SectionLine::Field<&SectionLineData::LineColor>("LineColor"),
    SectionLine::Field<&SectionLineData::DrawPositionTextFlg>("DrawPositionTextFlg"),
    SectionLine::Field<&SectionLineData::PlanePoint3_Point0>("PlanePoint3_Point0"),
    SectionLine::Field<&SectionLineData::PlanePoint3_Point1>("PlanePoint3_Point1"),
    SectionLine::Field<&SectionLineData::PlanePoint3_Point2>("PlanePoint3_Point2"),
    SectionLine::Field<&SectionLineData::CylindricalOrigin>("CylindricalOrigin"),
};

// A legend's name and the groups bound to it ([ContourData]).
using Legend = SettingKeysOf<ContourLegend>;
// The key "GroupIndex" fills the member `Groups`; the two names differ, unlike the pairs in the
// table above.
const SettingKey<ContourLegend> kContourDataKeys[] = {
    Legend::Field<&ContourLegend::Name>("Name"),
    Legend::Field<&ContourLegend::Groups>("GroupIndex"),
};

}  // namespace

const SettingKey<ContourLegend>* FindContourDataKey(const std::string& key) {
  return FindSettingKey(kContourDataKeys, key);
}

bool CSettingTextReader::ReadGroupSettings(GroupList& groups, ContourLegendList& legends) {
  // Old entries are dropped when the first line or section that replaces them arrives, not up
  // front. A text without "GroupData" lines therefore keeps the present groups, and one without
  // "[ContourData]" keeps the present legends.
  bool legendsCleared = false, groupsCleared = false;
  const bool ok = WalkSettingSections(
      Lines,
      [&](const std::string& section, const std::string& key, const std::string& value) {
        if (section == "[Group]") {
          if (key == "ActiveGroupIndex") {
            ParseLong(value, groups.ActiveIndex);
          } else if (key == "GroupData" && !value.empty()) {
            if (!groupsCleared) groups.Clear();
            groupsCleared = true;
            // The list was emptied, so appending in place equals AppendGroup
            // (no other entry to reset) without copying the list per line.
            GroupEntry entry;
            // The value is a flag character, a separator and the name: "1 Part A" gives a shown
            // group named "Part A". A first character other than '1' gives a hidden group.
            entry.DrawFlg = value[0] == '1';
            entry.SetName(DropChars(value, 2));
            groups.Entries.push_back(std::move(entry));
          }
        } else if (section == "[ContourData]" && !legends.Legends.empty()) {
          // Keys go to the last legend, the one the section callback below added for the current
          // "[ContourData]" heading.
          ReadSettingKey(kContourDataKeys, legends.Legends.back(), key, value);
        }
      },
      true,
      [&](const std::string& section) {
        if (section != "[ContourData]") return;
        if (!legendsCleared) {
          legends.DeleteLists();
          legends.Legends.clear();
        }
        legendsCleared = true;
        // Tested before the legend is made, so kMaxLegends sections are accepted and the next one
        // throws.
        if (legends.GetCount() >= kMaxLegends) throw SettingLimitError(std::to_string(kMaxLegends));
        CreateContourLegends(legends, 1);
      },
      &Failure);
  if (!ok) return false;
  // The drawing code picks a legend by group, so a successful read ends with at least one even
  // when the text names none and the list was empty.
  if (legends.Legends.empty()) CreateContourLegends(legends, 1);
  return true;
}

bool CSettingTextReader::ReadSectionLineSettings(SectionLineList& list) {
  // The lines are gathered aside and moved into `list` after the whole text has been read, so a
  // failed read leaves `list` as it was. A text without any "[SectionLine]" heading succeeds and
  // empties it.
  std::vector<SectionLineData> read;
  const bool ok = WalkSettingSections(
      Lines,
      [&](const std::string& section, const std::string& key, const std::string& value) {
        // back() on an empty vector is undefined, hence the test before a key is stored.
        if (section == "[SectionLine]" && !read.empty()) ReadSettingKey(kSectionLineKeys, read.back(), key, value);
      },
      true,
      [&](const std::string& section) {
        if (section != "[SectionLine]") return;
        if (read.size() >= kMaxFileSectionLines)
          throw SettingLimitError(std::to_string(kMaxFileSectionLines), FailureCode::SettingTooManySectionLines);
        read.emplace_back();
      },
      &Failure);
  if (!ok) return false;
  list.Lines = std::move(read);
  // The index is made from the new lines, so it has to follow the move.
  list.RebuildGroupIndex();
  return true;
}

void CSettingTextWriter::BuildGroupSettingLines(const GroupList& groups, const ContourLegendList& legends) {
  Lines.clear();
  AddSectionName("Group");
  AddLongLine("ActiveGroupIndex", groups.ActiveIndex);
  // The two-character prefix is exactly what ReadGroupSettings strips with DropChars(value, 2);
  // its length must change in both places together.
  for (const GroupEntry& g : groups.Entries) AddStringLine("GroupData", (g.DrawFlg ? "1 " : "0 ") + g.Name);
  for (const ContourLegend& legend : legends.Legends) {
    AddSectionName("ContourData");
    AddSettingKeys(*this, kContourDataKeys, legend);
  }
}

void CSettingTextWriter::BuildSectionLineSettingLines(int group, const SectionLineList& list) {
  Lines.clear();
  // A negative group stands for all lines, in list order; otherwise GetGroupLines picks those of
  // one group.
  if (group < 0) {
    for (const SectionLineData& line : list.Lines) AddSectionLineLines(line);
    return;
  }
  std::vector<SectionLineData> lines;
  list.GetGroupLines(group, lines);
  for (const SectionLineData& line : lines) AddSectionLineLines(line);
}

void CSettingTextWriter::AddSectionLineLines(const SectionLineData& s) {
  AddSectionName("SectionLine");
  AddSettingKeys(*this, kSectionLineKeys, s);
}
