/*
 * Edits the chain of data sets together with the groups and legends that refer to it by position.
 * Two sources decide the bindings: each data set's GroupIndex and each legend's Groups list.
 * Member lists and LegendIndex values are derived from them in RebuildGroupMembers. An edit
 * therefore changes the chain or a source first, then rebuilds the members, and only then updates
 * the legend and axis ranges computed from them. The rest passes axis boxes, point mapping and
 * clip planes on to the render helpers.
 */
#include "CGraphDrawCore.h"

#include <algorithm>
#include <new>

#include "files/CSettingTextReader.h"
#include "render/GraphAxisRanges.h"
#include "render/GraphSpaceMapping.h"

namespace {

// Binds every group to one legend: the legend whose list names it (the last
// such), the target legend for `targetGroups`, else the first; then each
// legend's list is rebuilt from the groups in their order. The target's own
// list is left out of the first step (-1: none).
void BindGroupsToLegends(GroupList& groups, ContourLegendList& legends, int target,
                         const std::vector<int>& targetGroups) {
  // Legend 0 is the fallback for a group that no list names. With four groups and the lists {0,1}
  // and {1,2}, group 1 ends on legend 1 and group 3 on legend 0, giving {0,3} and {1,2}.
  for (GroupEntry& entry : groups.Entries) entry.LegendIndex = 0;
  for (int c = 0; c < legends.GetCount(); ++c) {
    if (c == target) continue;
    ContourLegend& legend = legends.Legends[static_cast<size_t>(c)];
    for (int g : legend.Groups)
      if (groups.IsValidIndex(g)) groups.Entries[static_cast<size_t>(g)].LegendIndex = c;
    // Emptied only after it was read, since the last loop appends to it. The target's list is
    // skipped here, so the caller must have emptied it.
    legend.Groups.clear();
  }
  for (int g : targetGroups)
    if (groups.IsValidIndex(g)) groups.Entries[static_cast<size_t>(g)].LegendIndex = target;
  // Needs at least one legend, because the result of GetLegend is used unchecked; both callers
  // return early when there is none.
  for (int i = 0; i < groups.GetCount(); ++i)
    legends.GetLegend(groups.Entries[static_cast<size_t>(i)].LegendIndex)->Groups.push_back(i);
}

}  // namespace

CGraphDrawCore::CGraphDrawCore() {
  for (int i = 0; i < 3; ++i) ScalePlanes[i].Plane = i;
  // The camera a new view starts with, also for a graph that is saved
  // before any view showed it; nothing has changed yet.
  View.SetPresetView(0);
  drawnViewRevision_ = View.Revision();
}

CGraphDrawCore::~CGraphDrawCore() { DeleteAllData(); }

void CGraphDrawCore::FreeNode(std::unique_ptr<ShapeDataNode>& node) {
  if (!node) return;
  node->Data.Clear();
  node.reset();
}

// Groups and legends stay untouched, so member lists hold outdated positions until
// RebuildGroupMembers runs.
void CGraphDrawCore::DeleteAllData() {
  for (std::unique_ptr<ShapeDataNode>& node : chain_) FreeNode(node);
  chain_.clear();
  DocumentPath.clear();
}

void CGraphDrawCore::DeleteDataAt(int index) {
  if (!IsValidDataIndex(index)) return;
  auto it = chain_.begin() + index;
  FreeNode(*it);
  chain_.erase(it);
}

void CGraphDrawCore::MoveData(int a, int b) {
  if (a == b || !IsValidDataIndex(a) || !IsValidDataIndex(b)) return;
  // Only the owning pointers change places. The nodes stay at their addresses, and each data set
  // takes its GroupIndex along.
  std::swap(chain_[static_cast<size_t>(a)], chain_[static_cast<size_t>(b)]);
}

ShapeDataNode* CGraphDrawCore::GetDataAt(int index) {
  return IsValidDataIndex(index) ? chain_[static_cast<size_t>(index)].get() : nullptr;
}

const ShapeDataNode* CGraphDrawCore::GetDataAt(int index) const {
  return IsValidDataIndex(index) ? chain_[static_cast<size_t>(index)].get() : nullptr;
}

bool CGraphDrawCore::AddData() {
  try {
    auto node = std::make_unique<ShapeDataNode>();
    node->Data.Language = Language;
    // If the append throws, the chain is unchanged and `node` still owns the data set, which is
    // freed on the way out.
    chain_.push_back(std::move(node));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void CGraphDrawCore::GetDataNames(std::vector<std::string>& names) const {
  names.clear();
  for (const std::unique_ptr<ShapeDataNode>& node : chain_) names.push_back(node->Data.GetName());
}

void CGraphDrawCore::RebuildGroupMembers() {
  if (Groups.GetCount() == 0) {
    Groups.ActiveIndex = 0;
    Groups.AddGroup();
    if (Groups.GetCount() == 0) return;  // out of memory
  } else {
    // Must be valid before the loop below, which sends data sets without a valid group there.
    if (!Groups.IsValidIndex(Groups.ActiveIndex)) Groups.ActiveIndex = 0;
    for (GroupEntry& entry : Groups.Entries) entry.Members.clear();
  }

  // Walking the chain upwards leaves each member list in ascending order without duplicates.
  for (int j = 0; j < GetDataCount(); ++j) {
    CShapeData& data = chain_[static_cast<size_t>(j)]->Data;
    if (!Groups.IsValidIndex(data.GroupIndex)) data.GroupIndex = Groups.ActiveIndex;
    Groups.Entries[static_cast<size_t>(data.GroupIndex)].Members.push_back(j);
  }

  if (Legends.GetCount() == 0) return;
  BindGroupsToLegends(Groups, Legends, -1, {});
}

void CGraphDrawCore::DeleteGroup(int group) {
  if (!Groups.IsValidIndex(group)) return;
  std::vector<int> members = Groups.Entries[static_cast<size_t>(group)].Members;
  std::sort(members.begin(), members.end());
  // A position listed twice would, on its second turn, delete the data set that had moved into the
  // freed place.
  members.erase(std::unique(members.begin(), members.end()), members.end());
  // From the highest position down, so that the remaining positions stay valid.
  for (auto it = members.rbegin(); it != members.rend(); ++it) DeleteDataAt(*it);
  Groups.RemoveGroup(group);

  // The data sets of later groups follow their group down by one.
  for (std::unique_ptr<ShapeDataNode>& node : chain_)
    if (node->Data.GroupIndex > group) --node->Data.GroupIndex;

  // These lists decide the binding at the next rebuild, so they need the new numbers: deleting
  // group 1 turns {0,1,3} into {0,2}.
  for (ContourLegend& legend : Legends.Legends) {
    std::vector<int> kept;
    for (int g : legend.Groups) {
      if (g == group) continue;
      kept.push_back(g > group ? g - 1 : g);
    }
    legend.Groups.swap(kept);
  }
}

void CGraphDrawCore::DeleteLegend(int legend) {
  if (legend < 0 || legend >= Legends.GetCount()) return;
  // The remaining legends move in the list: their lists are built again.
  Legends.DeleteLists();
  // The legend's group list goes with it. The next rebinding puts groups that no other list names
  // on legend 0, as the loop below does already.
  Legends.Legends.erase(Legends.Legends.begin() + legend);
  for (GroupEntry& entry : Groups.Entries) {
    if (entry.LegendIndex == legend)
      entry.LegendIndex = 0;
    else if (entry.LegendIndex > legend)
      --entry.LegendIndex;
  }
}

void CGraphDrawCore::SetLegendGroups(int legend, const std::vector<int>& groups) {
  if (Legends.GetCount() == 0) return;
  // A position past the end names the last legend.
  const int target = std::clamp(legend, 0, Legends.GetCount() - 1);
  // Groups that were on the target and are not in `groups` are now named by no list and fall back
  // to legend 0.
  Legends.Legends[static_cast<size_t>(target)].Groups.clear();
  BindGroupsToLegends(Groups, Legends, target, groups);
  UpdateLegendRanges();
}

void CGraphDrawCore::DeleteDataSets(std::vector<int> indices, bool legendRanges) {
  std::sort(indices.begin(), indices.end());
  // Highest position first, because a deletion shifts only the positions above it.
  for (auto i = indices.rbegin(); i != indices.rend(); ++i) {
    DeleteDataAt(*i);
    RebuildGroupMembers();
  }
  if (legendRanges) UpdateLegendRanges();
  RecalculateAxisRanges();
}

void CGraphDrawCore::DeleteGroupWithData(int group) {
  DeleteGroup(group);
  // Also creates a default group again when the last one was deleted, and must come before the
  // legend ranges, which read the member lists.
  RebuildGroupMembers();
  UpdateLegendRanges();
  RecalculateAxisRanges();
}

void CGraphDrawCore::DeleteLegendAt(int legend) {
  DeleteLegend(legend);
  RebuildGroupMembers();
  UpdateLegendRanges();
  RecalculateAxisRanges();
}

void CGraphDrawCore::AddLegend() {
  Legends.CreateContourLegend(1);
  RebuildGroupMembers();
  UpdateLegendRanges();
  RecalculateAxisRanges();
}

void CGraphDrawCore::AddGroup() {
  Groups.AddGroup();
  RebuildGroupMembers();
}

void CGraphDrawCore::MoveDataSetsToGroup(const std::vector<int>& indices, int group) {
  for (int index : indices)
    if (ShapeDataNode* node = GetDataAt(index)) node->Data.GroupIndex = group;
  // `group` is not checked above; a data set given an invalid one is moved to the active group
  // here.
  RebuildGroupMembers();
  UpdateLegendRanges();
}

void CGraphDrawCore::SortGroupData(int group, bool ascending) {
  if (!Groups.IsValidIndex(group)) return;
  const std::vector<int> p = Groups.Entries[static_cast<size_t>(group)].Members;
  const size_t n = p.size();
  if (n < 2) return;
  // Exchange sort over the group's own positions. Members at 1, 4 and 6 named C, A, B become A, C,
  // B and then A, B, C in those same places. Names are read anew for each pair because an exchange
  // changes what p[i] holds.
  for (size_t i = 0; i + 1 < n; ++i) {
    for (size_t k = i + 1; k < n; ++k) {
      const ShapeDataNode* a = GetDataAt(p[i]);
      const ShapeDataNode* b = GetDataAt(p[k]);
      if (!a || !b) continue;
      const std::string nameA = a->Data.GetName();
      const std::string nameB = b->Data.GetName();
      if ((ascending && nameA > nameB) || (!ascending && nameA < nameB)) MoveData(p[i], p[k]);
    }
  }
  RebuildGroupMembers();
}

void CGraphDrawCore::SetAllDataDrawFlg(bool drawFlg) {
  for (std::unique_ptr<ShapeDataNode>& node : chain_) node->Data.SetDrawFlg(drawFlg);
}

void CGraphDrawCore::SetGroupMembersDrawFlg(int group, bool drawFlg) {
  if (!Groups.IsValidIndex(group)) return;
  for (int member : Groups.Entries[static_cast<size_t>(group)].Members)
    if (ShapeDataNode* node = GetDataAt(member)) node->Data.SetDrawFlg(drawFlg);
}

void CGraphDrawCore::SetSingleViewFlg(bool on) {
  SingleViewFlg = on;
  if (!on || chain_.empty()) return;
  // Stays 0 when no data set is shown, so the first one becomes visible.
  int shown = 0;
  for (int i = 0; i < GetDataCount(); ++i) {
    if (chain_[static_cast<size_t>(i)]->Data.GetDrawFlg()) {
      shown = i;
      break;
    }
  }
  SetAllDataDrawFlg(false);
  chain_[static_cast<size_t>(shown)]->Data.SetDrawFlg(true);
}

void CGraphDrawCore::ShowSingleData(int index) {
  if (!SingleViewFlg || !IsValidDataIndex(index)) return;
  int shownCount = 0;
  for (const std::unique_ptr<ShapeDataNode>& node : chain_)
    if (node->Data.GetDrawFlg()) ++shownCount;
  // Count and flag are taken before everything is hidden. If two sets are shown and `index` is one
  // of them, it remains alone; if it was the only one, nothing stays visible.
  const bool wasShown = chain_[static_cast<size_t>(index)]->Data.GetDrawFlg();
  SetAllDataDrawFlg(false);
  if (!(shownCount == 1 && wasShown)) chain_[static_cast<size_t>(index)]->Data.SetDrawFlg(true);
}

void CGraphDrawCore::SetLanguage(mirvex::Language language) {
  // Data sets already in the chain keep their language; AddData gives the new one to later sets.
  Language = language;
  Groups.Language = language;
  Legends.Language = language;
}

void CGraphDrawCore::ResetAxisScales(const double box[6]) {
  // The scales now come from the data again, so the note that a reload left data outside them no
  // longer applies.
  ReloadedDataOutsideFlg = false;
  for (int i = 0; i < 3; ++i) ResetAxisRange(AxisScales[i], box[2 * i], box[2 * i + 1]);
}

bool CGraphDrawCore::SetDataBox(const double box[6]) {
  for (int i = 0; i < 3; ++i) SetAxisDataRange(AxisScales[i], box[2 * i], box[2 * i + 1]);
  return true;
}

void CGraphDrawCore::ExtendAxisScales(const double box[6]) {
  for (int i = 0; i < 3; ++i) ExtendAxisRange(AxisScales[i], box[2 * i], box[2 * i + 1]);
}

void CGraphDrawCore::ExtendDataBox(const double box[6]) {
  for (int i = 0; i < 3; ++i) ExtendAxisDataRange(AxisScales[i], box[2 * i], box[2 * i + 1]);
}

void CGraphDrawCore::SetupAxisRanges() {
  // The leading :: selects the free function; without it the name would find this member, which
  // takes no arguments.
  FlatAxisCount = ::SetupAxisRanges(AxisScales, SameDataScaleFlg, ViewSection, GraphTransform);
  axisSetupPending_ = false;
}

bool CGraphDrawCore::MapToGraphSpace(const double point[3], double out[3]) const {
  // Uses the array form with one point, so both forms give the same result; a count of 1 means the
  // point is inside.
  return MapToGraphSpace(point, out, 1) == 1;
}

size_t CGraphDrawCore::MapToGraphSpace(const double* points, double* out, size_t count, uint8_t* inside) const {
  // The mapping is built from AxisScales on every call, so it follows the current scales, and
  // passing many points at once builds it just once.
  return GraphSpaceMapping(AxisScales).Map(points, out, count, inside);
}

void CGraphDrawCore::EnableSectionClipPlane() const { ::EnableSectionClipPlane(GetDrawState()); }

void CGraphDrawCore::EnableBoxClipPlanes() const { ::EnableBoxClipPlanes(GetDrawState()); }

void CGraphDrawCore::DisableClipPlanes() const { ::DisableClipPlanes(GetDrawState()); }
