/*
 * Edits the group list and looks groups up in it. Removing and appending both go through
 * RebuildEntries, which fills a second vector and swaps it in when it is complete. A rebuilt entry
 * takes over only the show flag and the name, so callers must fill member lists and legend indices
 * again after either call.
 */
#include "GroupList.h"

#include <new>

#include "resources/UiResources.h"
#include "platform/TextEncoding.h"

void GroupEntry::SetName(const std::string& name) { Name = name.substr(0, mirvex::Utf8PrefixLength(name, kNameBytes)); }

void GroupList::Clear() { Entries.clear(); }

// `skip` is the index to leave out; AppendGroup passes -1, which no loop index equals, so every
// entry is kept.
bool GroupList::RebuildEntries(int skip, const GroupEntry* appended) {
  try {
    std::vector<GroupEntry> rebuilt;
    rebuilt.reserve(Entries.size() + (appended ? 1 : 0));
    for (int i = 0; i < GetCount(); ++i) {
      if (i == skip) continue;
      GroupEntry entry;
      entry.DrawFlg = Entries[static_cast<size_t>(i)].DrawFlg;
      entry.SetName(Entries[static_cast<size_t>(i)].Name);
      rebuilt.push_back(std::move(entry));
    }
    if (appended) rebuilt.push_back(*appended);
    Entries.swap(rebuilt);
    return true;
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  }
}

void GroupList::RemoveGroup(int index) {
  if (!IsValidIndex(index)) return;
  RebuildEntries(index, nullptr);
}

bool GroupList::AddGroup() {
  // The number comes from the count, so names can repeat: after one of three groups is removed,
  // the next one is number 3 again.
  const int number = GetCount() + 1;
  return AppendGroup(true, number == 1 ? mirvex::UiText(Language, "GroupFirstName")
                                       : mirvex::UiText(Language, "GroupName", {std::to_string(number)}));
}

bool GroupList::AppendGroup(bool drawFlg, const std::string& name) {
  GroupEntry entry;
  entry.DrawFlg = drawFlg;
  entry.SetName(name);
  return RebuildEntries(-1, &entry);
}

void GroupList::SetAllDrawFlg(bool drawFlg) {
  for (GroupEntry& entry : Entries) entry.DrawFlg = drawFlg;
}

std::string GroupList::GetGroupName(int index) const {
  if (!IsValidIndex(index)) return std::string();
  return Entries[static_cast<size_t>(index)].Name;
}

int GroupList::FindGroupByName(const std::string& name) const {
  for (int i = 0; i < GetCount(); ++i)
    if (Entries[static_cast<size_t>(i)].Name == name) return i;
  return 0;
}

void GroupList::GetAllMembers(std::vector<int>& out) const {
  out.clear();
  for (const GroupEntry& entry : Entries) out.insert(out.end(), entry.Members.begin(), entry.Members.end());
}
