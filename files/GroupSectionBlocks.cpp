// The "#GroupSetting" and "#SectionSetting" blocks.
#include "CSettingTextReader.h"
#include "CSettingTextWriter.h"
#include "GroupList.h"
#include "SettingText.h"
#include "render/ContourLegend.h"
#include "render/SectionLineList.h"

namespace {

// `text` without its first `n` UTF-8 characters.
std::string DropChars(const std::string& text, int n) {
  size_t i = 0;
  for (int k = 0; k < n && i < text.size(); ++k) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(i);
}

void ReadSectionLineKey(SectionLineData& s, const std::string& key, const std::string& value) {
  if (key == "Name") s.Name = value;
  else if (key == "GroupIndex") ParseIntList(value, s.GroupIndex);
  else if (key == "DrawFlg") s.DrawFlg = ParseFlag(value);
  else if (key == "SectionType") ParseInt(value, s.SectionType);
  else if (key == "PositionMin") ParseDouble(value, s.PositionMin);
  else if (key == "PositionMax") ParseDouble(value, s.PositionMax);
  else if (key == "PositionStep") ParseDouble(value, s.PositionStep);
  else if (key == "LineType") ParseInt(value, s.LineType);
  else if (key == "LineWidth") ParseDouble(value, s.LineWidth);
  else if (key == "LineColor") ParseDouble3(value, s.LineColor);
  else if (key == "DrawPositionTextFlg") s.DrawPositionTextFlg = ParseFlag(value);
  else if (key == "PlanePoint3_Point0") ParseDouble3(value, s.PlanePoint3_Point0);
  else if (key == "PlanePoint3_Point1") ParseDouble3(value, s.PlanePoint3_Point1);
  else if (key == "PlanePoint3_Point2") ParseDouble3(value, s.PlanePoint3_Point2);
  else if (key == "CylindricalOrigin") ParseDouble3(value, s.CylindricalOrigin);
}

}  // namespace

bool CSettingTextReader::ReadGroupSettings(GroupList& groups, ContourLegendList& legends) {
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
            entry.DrawFlg = value[0] == '1';
            entry.SetName(DropChars(value, 2));
            groups.Entries.push_back(std::move(entry));
          }
        } else if (section == "[ContourData]" && !legends.Legends.empty()) {
          ContourLegend& legend = legends.Legends.back();
          if (key == "Name") legend.Name = value;
          else if (key == "GroupIndex") ParseIntList(value, legend.Groups);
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
        if (legends.GetCount() >= kMaxLegends) throw SettingLimitError(std::to_string(kMaxLegends));
        CreateContourLegends(legends, 1);
      },
      &Failure);
  if (!ok) return false;
  if (legends.Legends.empty()) CreateContourLegends(legends, 1);
  return true;
}

bool CSettingTextReader::ReadSectionLineSettings(SectionLineList& list) {
  std::vector<SectionLineData> read;
  const bool ok = WalkSettingSections(
      Lines,
      [&](const std::string& section, const std::string& key, const std::string& value) {
        if (section == "[SectionLine]" && !read.empty()) ReadSectionLineKey(read.back(), key, value);
      },
      true,
      [&](const std::string& section) {
        if (section == "[SectionLine]") read.emplace_back();
      },
      &Failure);
  if (!ok) return false;
  list.Lines = std::move(read);
  list.RebuildGroupIndex();
  return true;
}

void CSettingTextWriter::BuildGroupSettingLines(const GroupList& groups, const ContourLegendList& legends) {
  Lines.clear();
  AddSectionName("Group");
  AddLongLine("ActiveGroupIndex", groups.ActiveIndex);
  for (const GroupEntry& g : groups.Entries) AddStringLine("GroupData", (g.DrawFlg ? "1 " : "0 ") + g.Name);
  for (const ContourLegend& legend : legends.Legends) {
    AddSectionName("ContourData");
    AddStringLine("Name", legend.Name);
    AddIntListLine("GroupIndex", legend.Groups);
  }
}

void CSettingTextWriter::BuildSectionLineSettingLines(int group, const SectionLineList& list) {
  Lines.clear();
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
  AddStringLine("Name", s.Name);
  AddIntListLine("GroupIndex", s.GroupIndex);
  AddFlagLine("DrawFlg", s.DrawFlg);
  AddIntLine("SectionType", s.SectionType);
  AddRealLine("PositionMin", s.PositionMin);
  AddRealLine("PositionMax", s.PositionMax);
  AddRealLine("PositionStep", s.PositionStep);
  AddIntLine("LineType", s.LineType);
  AddRealLine("LineWidth", s.LineWidth);
  AddDouble3Line("LineColor", s.LineColor);
  AddFlagLine("DrawPositionTextFlg", s.DrawPositionTextFlg);
  AddDouble3Line("PlanePoint3_Point0", s.PlanePoint3_Point0);
  AddDouble3Line("PlanePoint3_Point1", s.PlanePoint3_Point1);
  AddDouble3Line("PlanePoint3_Point2", s.PlanePoint3_Point2);
  AddDouble3Line("CylindricalOrigin", s.CylindricalOrigin);
}
