#pragma once
// The data tree of a graph window without its widget: the items of the
// legends, section lines, groups and data sets with their check marks and
// images, the tree's own multiple selection, and what a check-box click, a
// label click, a right or double click, a drop and each context command do
// to the graph. The view maps every item to a tree-control item and carries
// out what a call asks of the window (redraw, rebuild, a settings page, a
// deletion with its question). No wx header is needed, so the model runs in
// plain tests and benchmarks.
#include <cstdint>
#include <string>
#include <vector>

#include "CommandStep.h"

class AnimationController;
class CGraphDrawCore;

enum TreeItemKind : int32_t {
  kTreeGroup = 0,
  kTreeData = 1,
  kTreeLegendRoot = 2,
  kTreeLegend = 3,
  kTreeSectionRoot = 4,
  kTreeSectionLine = 5,
};

// One tree item: its handle (the model's item number), kind and index (the
// group, chain position, legend or section line it stands for).
struct TreeItemRecord {
  int Item = -1;
  int32_t Kind = kTreeGroup;
  int32_t Index = -1;
  bool Selected = false;
};

struct TreeItem {
  TreeItemRecord Record;
  int Parent = -1;  // -1: the root level
  std::vector<int> Children;
  std::string Text;
  int Image = 0;  // 0 folder, 1 current group's folder, 2 bar chart, 3 colour bar, 4 zigzag line
  bool Checked = false;
};

// The settings pages the tree opens.
enum class TreeSettingPage {
  None,
  ModelData,         // a data set of CAD data
  ShapeData,         // any other data set
  Group,
  Legend,
  LegendGroupSelect,
  AddSectionLine,
  SectionLine,
};

// A context command's request to the window beyond the steps.
enum class TreeRequest {
  None,
  OpenPage,            // Page with Index
  SaveData,            // the save dialog of data set Index
  DeleteSelectedData,  // Indices, after the draw view's question
  DeleteGroup,         // Index, after the question
  DeleteLegend,        // Index, after the question
  AddLegend,           // with the window's context and timer steps
};

// A tree operation's result: its after-steps (`CommandStep` bits: redraw,
// rebuild, rebuild with images, refresh the tree, close the settings tabs)
// and its request.
struct TreeCommandResult : CommandResult {
  TreeRequest Request = TreeRequest::None;
  TreeSettingPage Page = TreeSettingPage::None;
  int Index = -1;
  std::vector<int> Indices;
};

// Context-menu commands (the system's numbers).
enum TreeCommand : int {
  kTreeSaveData = 32772,
  kTreeDeleteData = 32775,
  kTreeDataSettings = 32777,
  kTreeDeleteGroup = 32875,
  kTreeGroupSettings = 32876,
  kTreeMakeCurrent = 32877,
  kTreeShowGroupData = 32878,
  kTreeHideGroupData = 32879,
  kTreeSortAscending = 32880,
  kTreeSortDescending = 32881,
  kTreeDeleteLegend = 32918,
  kTreeLegendSettings = 32919,
  kTreeAddLegend = 32920,
  kTreeSelectLegendGroups = 32922,
  kTreeResetColor = 32928,
  kTreeResetGrayBlackWhite = 32930,
  kTreeResetGrayWhiteBlack = 32931,
  kTreeResetSpecified = 32933,
  kTreeAddGroup = 32940,
  kTreeShowAllGroups = 32942,
  kTreeHideAllGroups = 32943,
  kTreeSingleGroup = 32944,
  kTreeSingleData = 32945,
  kTreeSectionSettings = 32960,
  kTreeDeleteSection = 32961,
  kTreeAddSection = 32962,
};

// The single-data and single-group display switches of the graph window
// (its ribbon and the tree). Setting single-data display keeps only the
// first shown data set; single-group display shows only the first shown
// group (group 0 when none is). Switching either off changes no flag.
void ToggleSingleDataView(CGraphDrawCore& core);
void ToggleSingleGroupView(CGraphDrawCore& core);

// Legend colour resets: the built-in ramp, the gray ramps from black or from
// white at the minimum, or the colours between the first and last one
// interpolated. The scale's change flag is set when a colour moved by more
// than 0.001 (by SetDefaultColors' own rule for the ramp).
void ResetLegendColors(CGraphDrawCore& core, int legend, int command);

class FileListTreeModel {
 public:
  // `animation` (may be null) is stopped before a sort. The roots' texts are
  // in the core's language.
  FileListTreeModel(CGraphDrawCore& core, AnimationController* animation);

  // Every item again from the graph, in O(items): the legend root with the
  // legends, the section-line root with the lines, then each group with its
  // legend, its section lines and its data sets (a data set naming no group
  // goes under the current group). An empty graph gives no item. The
  // selection is lost; the current record stays.
  void Rebuild();
  // The check marks and the groups' images from the graph.
  void UpdateCheckStates();

  const std::vector<TreeItem>& Items() const { return items_; }
  const std::vector<int>& RootItems() const { return roots_; }
  bool IsItem(int item) const { return item >= 0 && item < static_cast<int>(items_.size()); }
  // The first item of `kind` and `index`, or -1.
  int FindItem(int32_t kind, int32_t index, int parent = -2) const;

  // A click on the item's check box: shows or hides what it stands for.
  unsigned OnStateIconClick(int item);
  // A click on the item's label: Ctrl toggles, Shift extends among its
  // siblings, a plain click selects it alone. Only data sets form a
  // multiple selection.
  void OnLabelClick(int item, bool ctrl, bool shift);
  // A right click: the item becomes the current record (selected alone when
  // it was not selected). The context sub-menu to show, -1 for none.
  int OnRightClick(int item);
  // A double click: the item becomes the current record; its page.
  TreeSettingPage OnDoubleClick(int item);
  // Whether a drag may start at the item (groups and roots may not); the
  // item becomes the current record when it may.
  bool CanDrag(int item);
  // Dropping `source` on `target`: data sets (the selected ones) move to
  // the target's group, a legend is bound to it, a section line joins it or
  // leaves the group it was dragged from.
  unsigned OnDrop(int source, int target);
  // A context command on the current record.
  TreeCommandResult RunCommand(int command);

  void ClearSelection();
  void SelectByClick(int item, bool ctrl, bool shift);
  bool GetSelectedItems(std::vector<TreeItemRecord>& out) const;
  bool GetSelectedDataIndices(std::vector<int>& out) const;
  bool IsSelected(int item) const { return IsItem(item) && items_[static_cast<size_t>(item)].Record.Selected; }

  // The record of the item last right-clicked, double-clicked or dragged;
  // the settings pages read which thing they edit from it.
  TreeItemRecord Current;

 private:
  int Insert(int32_t kind, const std::string& text, int image, int parent, int32_t index);
  // The group a drop on `target` lands in, or -1.
  int DropGroup(int target) const;
  const TreeItemRecord* RecordOf(int item) const;
  bool Valid(int item) const;

  CGraphDrawCore& core_;
  AnimationController* animation_;
  std::vector<TreeItem> items_;
  std::vector<int> roots_;
};
