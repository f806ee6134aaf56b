/*
 * Keeps a flat list of tree items that mirrors the legends, section lines, groups and data sets of
 * the graph core, and turns clicks, drops and commands into changes of that core. Items are known
 * by their position in the list, so a rebuild makes earlier item numbers invalid. A right click,
 * double click or drag start copies the item's record into Current, and RunCommand later acts on
 * that copy. Redrawing and rebuilding are left to the caller through returned step bits, while
 * opening pages, saving, and deleting data sets, groups or legends go back as requests.
 */
#include "FileListTreeModel.h"

#include <algorithm>
#include <cmath>

#include "core/AnimationController.h"
#include "core/CGraphDrawCore.h"
#include "resources/UiResources.h"

namespace {

bool AnyLegendShown(const CGraphDrawCore& core) {
  for (const ContourLegend& legend : core.Legends.Legends)
    if (legend.DrawFlg) return true;
  return false;
}

bool AnySectionLineShown(const CGraphDrawCore& core) {
  for (const SectionLineData& line : core.SectionLines.Lines)
    if (line.DrawFlg) return true;
  return false;
}

void StopAnimation(AnimationController* animation) {
  // The controller is optional, so a model built without one passes null here.
  if (!animation) return;
  animation->Playing = false;
  animation->ImageSequenceFlg = false;
}

}  // namespace

// Leaving the mode just clears the flag, so the data sets keep the visibility they had in it.
// Entering goes through the core's setter instead.
void ToggleSingleDataView(CGraphDrawCore& core) {
  if (core.SingleViewFlg) {
    core.SingleViewFlg = false;
    return;
  }
  core.SetSingleViewFlg(true);
}

// Turning the mode on leaves one group visible: the first one shown, or group 0 when none was.
// With groups hidden, shown, shown, the second stays and the third is hidden. Turning it off
// changes no group's visibility.
void ToggleSingleGroupView(CGraphDrawCore& core) {
  GroupList& groups = core.Groups;
  if (groups.SingleGroupFlg) {
    groups.SingleGroupFlg = false;
    return;
  }
  groups.SingleGroupFlg = true;
  // The mode stays on without groups, but there is no entry 0 to fall back on.
  if (groups.Entries.empty()) return;
  size_t shown = 0;
  while (shown < groups.Entries.size() && !groups.Entries[shown].DrawFlg) ++shown;
  if (shown == groups.Entries.size()) shown = 0;
  groups.SetAllDrawFlg(false);
  groups.Entries[shown].DrawFlg = true;
}

// The default colours are left to the scale itself. The other commands compute 20 values for each
// of the three colour channels here and then store them. A legend index outside the list is
// ignored.
void ResetLegendColors(CGraphDrawCore& core, int legend, int command) {
  if (legend < 0 || legend >= core.Legends.GetCount()) return;
  ContourScale& scale = core.Legends.Legends[static_cast<size_t>(legend)].Scale;
  if (command == kTreeResetColor) {
    scale.SetDefaultColors();
    return;
  }
  double colors[3][20];
  for (int c = 0; c < 3; ++c) {
    const double first = scale.BaseColor[c][0];
    const double last = scale.BaseColor[c][19];
    for (int j = 0; j < 20; ++j) {
      // Runs from 0.082 at j = 0 to 0.082 + 0.046 * 19 = 0.956 at j = 19. The three channels get
      // equal values, which makes the colour grey.
      if (command == kTreeResetGrayBlackWhite)
        colors[c][j] = 0.082 + 0.046 * j;
      else if (command == kTreeResetGrayWhiteBlack)
        colors[c][j] = 0.082 + 0.046 * (19 - j);
      else
        colors[c][j] = first + j * (last - first) / 19.0;
    }
  }
  bool changed = false;
  for (int c = 0; c < 3; ++c)
    for (int j = 0; j < 20; ++j) {
      // Has to compare before the old value is overwritten. The tolerance keeps rounding
      // differences from marking the scale as changed, though the new value is stored either way.
      if (std::fabs(colors[c][j] - scale.BaseColor[c][j]) > 0.001) changed = true;
      scale.BaseColor[c][j] = colors[c][j];
    }
  if (changed) scale.ChangedFlg = true;
}

FileListTreeModel::FileListTreeModel(CGraphDrawCore& core, AnimationController* animation)
    : core_(core), animation_(animation) {
  // Index -1 stands for no item, so commands that need a target do nothing until a click or drag
  // sets one.
  Current.Kind = kTreeGroup;
  Current.Index = -1;
}

// Appends an item and links it to its parent by number, so the parent has to be inserted first;
// parent -1 makes a root. Unlike pointers, the numbers stay valid when items_ reallocates while
// growing.
int FileListTreeModel::Insert(int32_t kind, const std::string& text, int image, int parent, int32_t index) {
  const int item = static_cast<int>(items_.size());
  TreeItem entry;
  entry.Record.Item = item;
  entry.Record.Kind = kind;
  entry.Record.Index = index;
  entry.Parent = parent;
  entry.Text = text;
  entry.Image = image;
  items_.push_back(std::move(entry));
  if (parent >= 0)
    items_[static_cast<size_t>(parent)].Children.push_back(item);
  else
    roots_.push_back(item);
  return item;
}

// Builds the list from nothing in a fixed order: legends, section lines, groups with their legend
// and lines, then data sets. Data sets come last because they look up their parent in groupItems.
// Without data sets the tree stays empty, even if legends or groups exist.
void FileListTreeModel::Rebuild() {
  items_.clear();
  roots_.clear();
  if (core_.GetDataCount() == 0) return;
  const int legendRoot = Insert(kTreeLegendRoot, mirvex::UiText(core_.Language, "TreeLegendRoot"), 0, -1, 0);
  for (int i = 0; i < core_.Legends.GetCount(); ++i)
    Insert(kTreeLegend, core_.Legends.Legends[static_cast<size_t>(i)].Name, 3, legendRoot, i);
  const int sectionRoot = Insert(kTreeSectionRoot, mirvex::UiText(core_.Language, "TreeSectionLineRoot"), 0, -1, 0);
  for (const SectionLineData& line : core_.SectionLines.Lines) Insert(kTreeSectionLine, line.Name, 4, sectionRoot, line.Index);

  const GroupList& groups = core_.Groups;
  std::vector<int> groupItems(groups.Entries.size());
  for (int k = 0; k < groups.GetCount(); ++k) {
    const GroupEntry& entry = groups.Entries[static_cast<size_t>(k)];
    const int item = Insert(kTreeGroup, entry.Name, 0, -1, k);
    groupItems[static_cast<size_t>(k)] = item;
    // The group's legend appears a second time here under the same index as below the legend root,
    // so a click on either item switches the same legend.
    if (entry.LegendIndex >= 0 && entry.LegendIndex < core_.Legends.GetCount())
      Insert(kTreeLegend, core_.Legends.Legends[static_cast<size_t>(entry.LegendIndex)].Name, 3, item,
             entry.LegendIndex);
    auto lines = core_.SectionLines.GroupLines.find(k);
    // Skips just the section lines; the group still gets its data sets in the loop further down.
    if (lines == core_.SectionLines.GroupLines.end()) continue;
    for (int32_t l : lines->second)
      if (l >= 0 && l < core_.SectionLines.GetCount())
        Insert(kTreeSectionLine, core_.SectionLines.Lines[static_cast<size_t>(l)].Name, 4, item,
               core_.SectionLines.Lines[static_cast<size_t>(l)].Index);
  }
  for (int j = 0; j < core_.GetDataCount(); ++j) {
    const CShapeData& data = core_.GetDataAt(j)->Data;
    int group = data.GroupIndex;
    // A data set whose group is not valid is listed under the active group: with three groups,
    // group 7 and active group 1, it appears in group 1. Its stored GroupIndex is not changed. If
    // the active group is invalid too, it gets no item.
    if (!groups.IsValidIndex(group)) group = groups.ActiveIndex;
    if (!groups.IsValidIndex(group)) continue;
    Insert(kTreeData, data.GetName(), 2, groupItems[static_cast<size_t>(group)], j);
  }
  UpdateCheckStates();
}

// Copies visibility from the core into the existing items without adding or removing one, so item
// numbers and the selection survive. Indices are tested again because the core's lists may have
// shrunk since the last rebuild; an item that no longer fits keeps its old state.
void FileListTreeModel::UpdateCheckStates() {
  const bool legendShown = AnyLegendShown(core_);
  const bool lineShown = AnySectionLineShown(core_);
  for (TreeItem& item : items_) {
    const int index = item.Record.Index;
    switch (item.Record.Kind) {
      case kTreeGroup:
        if (core_.Groups.IsValidIndex(index)) {
          item.Checked = core_.Groups.Entries[static_cast<size_t>(index)].DrawFlg;
          // The active group is told apart by its image, so this update is also needed after
          // ActiveIndex changes.
          item.Image = index == core_.Groups.ActiveIndex ? 1 : 0;
        }
        break;
      case kTreeData:
        if (const ShapeDataNode* node = core_.GetDataAt(index)) item.Checked = node->Data.GetDrawFlg();
        break;
      // A root is checked as soon as one of its entries is visible, not when all are.
      case kTreeLegendRoot: item.Checked = legendShown; break;
      case kTreeLegend:
        if (index >= 0 && index < core_.Legends.GetCount())
          item.Checked = core_.Legends.Legends[static_cast<size_t>(index)].DrawFlg;
        break;
      case kTreeSectionRoot: item.Checked = lineShown; break;
      case kTreeSectionLine:
        if (index >= 0 && index < core_.SectionLines.GetCount())
          item.Checked = core_.SectionLines.Lines[static_cast<size_t>(index)].DrawFlg;
        break;
      default: break;
    }
  }
}

// Returns the first match in insertion order, or -1. Parent -2 accepts any parent, whereas -1
// matches root items. Naming the parent tells apart the several items that one legend or section
// line can have.
int FileListTreeModel::FindItem(int32_t kind, int32_t index, int parent) const {
  for (const TreeItem& item : items_)
    if (item.Record.Kind == kind && item.Record.Index == index && (parent == -2 || item.Parent == parent))
      return item.Record.Item;
  return -1;
}

const TreeItemRecord* FileListTreeModel::RecordOf(int item) const {
  return IsItem(item) ? &items_[static_cast<size_t>(item)].Record : nullptr;
}

// Asks for more than an existing item: the index must not be negative and the core must still hold
// data. The two roots pass because they are inserted with index 0.
bool FileListTreeModel::Valid(int item) const {
  const TreeItemRecord* record = RecordOf(item);
  return record && record->Index >= 0 && core_.GetDataCount() > 0;
}

// Switches visibility for a click on the check mark and returns the steps the caller has to run,
// or 0 when the click had no effect. The marks are refreshed at the end because one click can
// change many items.
unsigned FileListTreeModel::OnStateIconClick(int item) {
  if (!Valid(item)) return 0;
  const TreeItem& node = items_[static_cast<size_t>(item)];
  const int index = node.Record.Index;
  unsigned steps = kCommandRedraw;
  switch (node.Record.Kind) {
    case kTreeGroup: {
      GroupList& groups = core_.Groups;
      if (!groups.IsValidIndex(index)) return 0;
      GroupEntry& entry = groups.Entries[static_cast<size_t>(index)];
      if (groups.SingleGroupFlg) {
        const auto shown = std::count_if(groups.Entries.begin(), groups.Entries.end(),
                                         [](const GroupEntry& e) { return e.DrawFlg; });
        // Has to be worked out before all groups are hidden. With groups 0 and 2 visible, a click
        // on 2 leaves just 2; a second click finds it alone and hides it as well.
        const bool onlyThis = shown == 1 && entry.DrawFlg;
        groups.SetAllDrawFlg(false);
        entry.DrawFlg = !onlyThis;
      } else {
        entry.DrawFlg = !entry.DrawFlg;
      }
      core_.MemoRebuildFlg = true;
      break;
    }
    case kTreeData: {
      ShapeDataNode* data = core_.GetDataAt(index);
      if (!data) return 0;
      if (core_.SingleViewFlg)
        core_.ShowSingleData(index);
      else
        data->Data.SetDrawFlg(!data->Data.GetDrawFlg());
      core_.MemoRebuildFlg = true;
      break;
    }
    case kTreeLegendRoot: {
      // One visible legend is enough for the click to hide them all; they are shown when none is
      // visible. The answer is taken once, before the loop starts to change the flags it depends
      // on.
      const bool show = !AnyLegendShown(core_);
      for (ContourLegend& legend : core_.Legends.Legends) legend.DrawFlg = show;
      break;
    }
    case kTreeLegend:
      if (index >= core_.Legends.GetCount()) return 0;
      core_.Legends.Legends[static_cast<size_t>(index)].DrawFlg =
          !core_.Legends.Legends[static_cast<size_t>(index)].DrawFlg;
      break;
    case kTreeSectionRoot: {
      const bool show = !AnySectionLineShown(core_);
      for (SectionLineData& line : core_.SectionLines.Lines) line.DrawFlg = show;
      core_.SectionLines.RebuildGroupIndex();
      // Unlike legends, section lines that appear or vanish ask for a rebuild of the graph besides
      // the redraw.
      steps |= kCommandRebuild;
      break;
    }
    case kTreeSectionLine: {
      if (index >= core_.SectionLines.GetCount()) return 0;
      SectionLineData line = core_.SectionLines.Lines[static_cast<size_t>(index)];
      line.DrawFlg = !line.DrawFlg;
      core_.SectionLines.SetAt(index, line);
      steps |= kCommandRebuild;
      break;
    }
    default: return 0;
  }
  UpdateCheckStates();
  return steps;
}

void FileListTreeModel::ClearSelection() {
  for (TreeItem& item : items_) item.Record.Selected = false;
}

// Ctrl switches the one item and wins over Shift, a plain click selects the item alone, and Shift
// selects a range among its siblings. Shift leaves selected items under other parents as they are.
void FileListTreeModel::SelectByClick(int item, bool ctrl, bool shift) {
  if (!IsItem(item)) return;
  TreeItemRecord& clicked = items_[static_cast<size_t>(item)].Record;
  if (ctrl) {
    clicked.Selected = !clicked.Selected;
    return;
  }
  if (!shift) {
    ClearSelection();
    clicked.Selected = true;
    return;
  }
  const int parent = items_[static_cast<size_t>(item)].Parent;
  const std::vector<int>& siblings = parent >= 0 ? items_[static_cast<size_t>(parent)].Children : roots_;
  int first = -1, last = -1, at = -1;
  for (int i = 0; i < static_cast<int>(siblings.size()); ++i) {
    if (siblings[static_cast<size_t>(i)] == item) at = i;
    if (items_[static_cast<size_t>(siblings[static_cast<size_t>(i)])].Record.Selected) {
      if (first < 0) first = i;
      last = i;
    }
  }
  // With nothing selected under this parent there is no start for a range, so the item is added by
  // itself.
  if (first < 0) {
    clicked.Selected = true;
    return;
  }
  // A click after the first selected sibling ends the range there; otherwise the range runs from
  // the click to the last selected one. With 2 to 5 selected, Shift on 3 leaves 2 to 3, on 7 gives
  // 2 to 7, and on 0 gives 0 to 5.
  const int from = at > first ? first : at;
  const int to = at > first ? at : last;
  for (int i = 0; i < static_cast<int>(siblings.size()); ++i)
    items_[static_cast<size_t>(siblings[static_cast<size_t>(i)])].Record.Selected = i >= from && i <= to;
}

// Lets a selection grow just among data sets. If the selected or the clicked item is of another
// kind, the old selection is cleared first, so Ctrl or Shift starts over with the clicked item.
// Ctrl on a selected legend therefore leaves it selected.
void FileListTreeModel::OnLabelClick(int item, bool ctrl, bool shift) {
  if (!Valid(item)) return;
  std::vector<TreeItemRecord> selected;
  if (GetSelectedItems(selected) &&
      (selected.front().Kind != kTreeData || items_[static_cast<size_t>(item)].Record.Kind != kTreeData))
    ClearSelection();
  SelectByClick(item, ctrl, shift);
}

// Returns copies in list order, not in the order of the clicks. False means that nothing is
// selected, and out is then empty.
bool FileListTreeModel::GetSelectedItems(std::vector<TreeItemRecord>& out) const {
  out.clear();
  for (const TreeItem& item : items_)
    if (item.Record.Selected) out.push_back(item.Record);
  return !out.empty();
}

bool FileListTreeModel::GetSelectedDataIndices(std::vector<int>& out) const {
  out.clear();
  for (const TreeItem& item : items_)
    if (item.Record.Selected && item.Record.Kind == kTreeData && item.Record.Index >= 0)
      out.push_back(item.Record.Index);
  return !out.empty();
}

// Makes the clicked item the target of the next command and returns a number that depends on its
// kind, or -1. Current loses its index first, so a click on no valid item leaves no old target
// behind.
int FileListTreeModel::OnRightClick(int item) {
  Current.Index = -1;
  if (!Valid(item)) return -1;
  TreeItemRecord& record = items_[static_cast<size_t>(item)].Record;
  // Clicking inside an existing selection keeps it, so a command can apply to all of it; clicking
  // outside replaces it.
  if (!record.Selected) {
    ClearSelection();
    record.Selected = true;
  }
  Current = record;
  switch (record.Kind) {
    case kTreeData: {
      std::vector<TreeItemRecord> selected;
      GetSelectedItems(selected);
      // Three selected data sets give 4, a single one gives 0.
      return selected.size() == 1 ? 0 : 4;
    }
    case kTreeGroup: return 1;
    case kTreeLegendRoot: return 2;
    case kTreeLegend: return 3;
    case kTreeSectionRoot: return 5;
    case kTreeSectionLine: return 6;
    default: return -1;
  }
}

// Picks the settings page for the item and makes it Current. The two root items have no page,
// though they still become Current.
TreeSettingPage FileListTreeModel::OnDoubleClick(int item) {
  Current.Index = -1;
  if (!Valid(item)) return TreeSettingPage::None;
  Current = items_[static_cast<size_t>(item)].Record;
  switch (Current.Kind) {
    case kTreeData: {
      const ShapeDataNode* node = core_.GetDataAt(Current.Index);
      if (!node) return TreeSettingPage::None;
      return node->Data.GetDataKind() == kKindCadDrawing ? TreeSettingPage::ModelData : TreeSettingPage::ShapeData;
    }
    case kTreeGroup: return TreeSettingPage::Group;
    case kTreeLegend: return TreeSettingPage::Legend;
    case kTreeSectionLine: return TreeSettingPage::SectionLine;
    default: return TreeSettingPage::None;
  }
}

// Groups and the two roots cannot be dragged. An accepted item also becomes Current, as with a
// click.
bool FileListTreeModel::CanDrag(int item) {
  const TreeItemRecord* record = RecordOf(item);
  if (!record || record->Kind == kTreeGroup || record->Kind == kTreeLegendRoot || record->Kind == kTreeSectionRoot)
    return false;
  Current = *record;
  return true;
}

// A drop on an item inside a group counts as a drop on that group, so a data set may be dropped on
// another data set. An item below the legend or section root gives -1.
int FileListTreeModel::DropGroup(int target) const {
  const TreeItemRecord* record = RecordOf(target);
  if (!record) return -1;
  if (record->Kind != kTreeGroup) {
    record = RecordOf(items_[static_cast<size_t>(target)].Parent);
    if (!record || record->Kind != kTreeGroup) return -1;
  }
  return core_.Groups.IsValidIndex(record->Index) ? record->Index : -1;
}

// The kind of the dragged item decides the effect: data sets move to a group, and a legend is
// assigned to one more. The pointers from and to lead into items_, so the tree must not be rebuilt
// in here; the returned steps leave that to the caller. A return of 0 means the drop changed
// nothing.
unsigned FileListTreeModel::OnDrop(int source, int target) {
  const TreeItemRecord* from = RecordOf(source);
  const TreeItemRecord* to = RecordOf(target);
  if (!from || !to || source == target || core_.GetDataCount() == 0) return 0;
  const unsigned changed = kCommandRebuild | kCommandRefreshTree;
  switch (from->Kind) {
    case kTreeData: {
      const int group = DropGroup(target);
      // A selected data set takes the selection along; one dragged without
      // being selected moves alone.
      std::vector<int> moved;
      if (!from->Selected)
        moved.push_back(from->Index);
      else
        GetSelectedDataIndices(moved);
      if (group < 0 || moved.empty() || from->Index < 0) return 0;
      core_.MoveDataSetsToGroup(moved, group);
      return changed;
    }
    case kTreeLegend: {
      const int group = DropGroup(target);
      if (group < 0 || from->Index < 0 || from->Index >= core_.Legends.GetCount()) return 0;
      // Extends a copy and hands the whole list to the core: a legend with groups {0, 2} dropped
      // on group 1 passes {0, 2, 1}, and dropped on group 2 it passes {0, 2} again.
      std::vector<int> groups = core_.Legends.Legends[static_cast<size_t>(from->Index)].Groups;
      // A group the legend already names is not named twice.
      if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
      core_.SetLegendGroups(from->Index, groups);
      return changed;
    }
    case kTreeSectionLine: {
      const TreeItemRecord* parent = RecordOf(items_[static_cast<size_t>(target)].Parent);
      if (!parent) return 0;
      if (parent->Kind == kTreeGroup) {
        return core_.SectionLines.AddLineToGroup(from->Index, parent->Index) ? changed : 0;
      }
      if (parent->Kind != kTreeSectionRoot) return 0;
      // Here the target lies below the section root, which means taking the line out of the group
      // it was dragged from. A line dragged from the root's own list has no such group, so nothing
      // happens.
      const TreeItemRecord* sourceParent = RecordOf(items_[static_cast<size_t>(source)].Parent);
      if (!sourceParent || sourceParent->Kind != kTreeGroup || from->Index < 0 ||
          from->Index >= core_.SectionLines.GetCount())
        return 0;
      std::vector<int32_t>& groups = core_.SectionLines.Lines[static_cast<size_t>(from->Index)].GroupIndex;
      // Removes the group wherever it occurs, so a duplicate goes too: {1, 3, 1} without group 1
      // leaves {3}. The line itself and its other groups stay.
      groups.erase(std::remove(groups.begin(), groups.end(), sourceParent->Index), groups.end());
      core_.SectionLines.RebuildGroupIndex();
      return changed;
    }
    default: return 0;
  }
}

// Runs a command on Current as the last click or drag left it. A command that needs another kind
// of item, or an index Current lacks, falls through and returns the result without steps or a
// request.
TreeCommandResult FileListTreeModel::RunCommand(int command) {
  TreeCommandResult result;
  const int32_t kind = Current.Kind;
  const int index = Current.Index;
  auto is = [&](int32_t k) { return kind == k && index >= 0; };
  // Reads Current.Index at the time of the call, not the copy in index, because adding a section
  // line sets it to -1 just before.
  auto page = [&](TreeSettingPage p) {
    result.Request = TreeRequest::OpenPage;
    result.Page = p;
    result.Index = Current.Index;
  };
  switch (command) {
    case kTreeSaveData:
      if (!is(kTreeData)) break;
      result.Request = TreeRequest::SaveData;
      result.Index = index;
      break;
    case kTreeDataSettings:
      if (!is(kTreeData)) break;
      if (const ShapeDataNode* node = core_.GetDataAt(index))
        page(node->Data.GetDataKind() == kKindCadDrawing ? TreeSettingPage::ModelData : TreeSettingPage::ShapeData);
      break;
    case kTreeDeleteData:
      // Works on the selection instead of Current, so the data sets may come from several groups.
      // Without a selected one no request is made.
      if (GetSelectedDataIndices(result.Indices)) result.Request = TreeRequest::DeleteSelectedData;
      break;
    case kTreeMakeCurrent:
      if (!is(kTreeGroup) || !core_.Groups.IsValidIndex(index)) break;
      core_.Groups.ActiveIndex = index;
      // The group images are brought up to date here, so the command returns no steps.
      UpdateCheckStates();
      break;
    case kTreeGroupSettings:
      if (is(kTreeGroup)) page(TreeSettingPage::Group);
      break;
    case kTreeSortAscending:
    case kTreeSortDescending:
      if (!is(kTreeGroup)) break;
      // Sorting can give data sets new positions, so a running animation is stopped before the
      // order changes.
      StopAnimation(animation_);
      core_.SortGroupData(index, command == kTreeSortAscending);
      // Data items hold positions in the core's list, which may be out of date after the sort
      // until the tree is rebuilt.
      result.Steps = kCommandRefreshTree | kCommandRedraw;
      break;
    case kTreeAddGroup:
      core_.AddGroup();
      result.Steps = kCommandRefreshTree;
      break;
    case kTreeDeleteGroup:
      if (!is(kTreeGroup)) break;
      result.Request = TreeRequest::DeleteGroup;
      result.Index = index;
      break;
    case kTreeShowAllGroups:
    case kTreeHideAllGroups:
      core_.Groups.SetAllDrawFlg(command == kTreeShowAllGroups);
      UpdateCheckStates();
      result.Steps = kCommandRedraw;
      break;
    case kTreeSingleGroup:
      ToggleSingleGroupView(core_);
      UpdateCheckStates();
      result.Steps = kCommandRedraw;
      break;
    case kTreeShowGroupData:
    case kTreeHideGroupData:
      if (!is(kTreeGroup)) break;
      core_.SetGroupMembersDrawFlg(index, command == kTreeShowGroupData);
      UpdateCheckStates();
      result.Steps = kCommandRedraw;
      break;
    case kTreeSingleData:
      ToggleSingleDataView(core_);
      UpdateCheckStates();
      result.Steps = kCommandRedraw;
      break;
    case kTreeAddLegend: result.Request = TreeRequest::AddLegend; break;
    case kTreeLegendSettings:
      if (is(kTreeLegend)) page(TreeSettingPage::Legend);
      break;
    case kTreeSelectLegendGroups:
      result.Steps = kCommandRemoveTabs;
      page(TreeSettingPage::LegendGroupSelect);
      break;
    case kTreeResetColor:
    case kTreeResetGrayBlackWhite:
    case kTreeResetGrayWhiteBlack:
    case kTreeResetSpecified:
      // The helper already rules out a negative index, which leaves the upper bound to test.
      if (!is(kTreeLegend) || index >= core_.Legends.GetCount()) break;
      ResetLegendColors(core_, index, command);
      core_.AddChangedSetting(kChangeLegend);
      result.Steps = kCommandRebuildWithImages;
      break;
    case kTreeDeleteLegend:
      if (!is(kTreeLegend)) break;
      result.Request = TreeRequest::DeleteLegend;
      result.Index = index;
      break;
    case kTreeAddSection:
      if (!is(kTreeSectionRoot)) break;
      Current.Index = -1;
      page(TreeSettingPage::AddSectionLine);
      break;
    case kTreeSectionSettings:
      if (is(kTreeSectionLine)) page(TreeSettingPage::SectionLine);
      break;
    case kTreeDeleteSection:
      if (!is(kTreeSectionLine) || index >= core_.SectionLines.GetCount()) break;
      core_.SectionLines.Lines.erase(core_.SectionLines.Lines.begin() + index);
      core_.SectionLines.RebuildGroupIndex();
      result.Steps = kCommandRebuild | kCommandRefreshTree;
      break;
    default: break;
  }
  return result;
}
