#pragma once
// The groups of a graph. Every data set belongs to one group by its group
// index; a group is shown or hidden as a whole, has a name and is bound to
// one contour legend. Member lists and legend indices are derived data that
// the graph core rebuilds after every change of data indices.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/Language.h"

struct GroupEntry {
  // The name field holds 255 bytes of text and the terminator.
  static constexpr size_t kNameBytes = 255;

  // Stores `name`, cut at a character boundary to kNameBytes.
  void SetName(const std::string& name);

  std::string Name;
  bool DrawFlg = false;
  std::vector<int> Members;  // data indices (chain positions), in list order
  int LegendIndex = 0;
};

class GroupList {
 public:
  int GetCount() const { return static_cast<int>(Entries.size()); }
  bool IsValidIndex(int index) const { return index >= 0 && index < GetCount(); }

  // Frees every member list and the entries.
  void Clear();
  // Rebuilds the entries without the one at `index`; nothing for an invalid
  // index. Member lists and legend indices of the others are reset.
  void RemoveGroup(int index);
  // Appends a shown group with the default name: "グラフ" / "Graph" for the
  // first group, "グラフ%ld" / "Graph%ld" with count + 1 for later ones.
  bool AddGroup();
  // Appends one entry after rebuilding the others (member lists emptied,
  // legend indices 0). False when memory runs out; the list is then empty.
  bool AppendGroup(bool drawFlg, const std::string& name);
  void SetAllDrawFlg(bool drawFlg);
  // The name; empty for an invalid index.
  std::string GetGroupName(int index) const;
  // Index of the first group with exactly this name; 0 when none has it.
  int FindGroupByName(const std::string& name) const;
  // Empties `out`, then appends the members of every group, group by group.
  void GetAllMembers(std::vector<int>& out) const;

  int ActiveIndex = 0;          // the group new data sets join
  bool SingleGroupFlg = false;  // only one group shown at a time
  std::vector<GroupEntry> Entries;
  mirvex::Language Language = mirvex::Language::Japanese;  // of the default group names (the core's)

 private:
  // Rebuilds the entries from the kept ones, optionally without `skip`.
  bool RebuildEntries(int skip, const GroupEntry* appended);
};
