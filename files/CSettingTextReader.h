#pragma once
// The reader of the settings text: a line reader with the current line list
// that every block reader works on, and the line operations the entry points
// use. Lines are UTF-8 (each line that is not decodes as CP932). One reader
// serves one operation.
#include <string>
#include <vector>

#include "DrawSettingBlock.h"
#include "SettingText.h"
#include "util/TextLineReader.h"

class CShapeData;
class ContourLegend;
class ContourLegendList;
class GroupList;
class SectionLineList;

class CSettingTextReader : public TextLineReader {
 public:
  // Replaces the line list with every non-empty line of FileName. False, with
  // the list empty, when the name is empty or the file cannot be opened, or
  // when the lines hold more section lines, memos or selected points than a
  // file may carry (SettingCounts; Failure says which).
  bool LoadAllLines();
  // As LoadAllLines, without the lines before the first line starting '['.
  bool LoadLinesFromFirstSection();
  // Keeps only the lines of sections other than `section` (lines before the
  // first section line go too).
  void RemoveSection(const std::string& section);
  // Removes the key lines of `keys` from every section named `section`;
  // lines before the first section line go too.
  void RemoveSectionKeys(const std::string& section, const std::vector<std::string>& keys);
  // Whether a line of the list is one a block reader reads: a key of a
  // section it reads (of its table where it has one), or a section line
  // that builds something of its own ("[MemoData]").
  bool HoldsReadSetting() const;
  // The value of the first line of `key` in a section named `section`; empty
  // when there is none.
  std::string GetSectionValue(const std::string& section, const std::string& key) const;

  // Block readers on the line list. Each returns false when a value does not
  // convert; what was applied before stays.
  // The graph sections of one data set; several blocks in the list all
  // apply. A null data set reads nothing.
  bool ReadGraphDrawSettings(CShapeData* data);
  // [Group] and [ContourData]: the groups (their member lists left empty) and
  // the legends with their bound groups.
  bool ReadGroupSettings(GroupList& groups, ContourLegendList& legends);

  // The sections of one section line each; the list is replaced only when
  // every value converted.
  bool ReadSectionLineSettings(SectionLineList& list);
  // The "#DrawSetting" sections; the memo list is emptied first.
  bool ReadDrawSettings(const DrawSettingTargets& targets);

  // The sections of one legend; a null legend reads nothing.
  bool ReadContourSettings(ContourLegend* legend);

  // The most legends a text may create ([ContourData] sections, legend
  // blocks); each costs tens of kilobytes.
  static constexpr int kMaxLegends = 1024;

  std::vector<std::string> Lines;
  // Non-empty lines the latest load kept (Lines may hold one block since).
  size_t LinesRead = 0;
  // Why the latest block reader returned false.
  SettingReadFailure Failure;
  // The number (from 1) of the first line of FileName that reads `line`
  // within `section` (any section for an empty one); 0 when none does.
  int64_t FindLineNumber(const std::string& section, const std::string& line);

 private:
  bool LoadLines(bool fromFirstSection);
  // Keeps the lines after the first section line for which `keep(section,
  // line)` holds.
  template <class Keep>
  void FilterSectionLines(Keep keep);
};

// Appends n legends (ContourLegendList::CreateContourLegend).
void CreateContourLegends(ContourLegendList& legends, int n);
