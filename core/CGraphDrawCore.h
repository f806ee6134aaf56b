#pragma once
// The graph of one document window: the chain of data sets, the groups and
// the graph-wide settings. Every command, reader, writer and link request
// reaches the graph through it. Data sets are addressed by their 0-based
// position in the chain; the chain order is the order of the data sets
// everywhere (tree, settings files, link indices, colours).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "import/CShapeData.h"
#include "render/ContourLegend.h"
#include "render/ScaleSetting.h"
#include "render/ViewSectionSetting.h"
#include "render/ViewTransform.h"
#include "GroupList.h"

namespace mirvex {
class GlContext;
}

// One link of the data chain; it owns its data set.
struct ShapeDataNode {
  CShapeData Data;
};

// What every drawing call gets: the window's OpenGL context (held, not owned)
// and the ratio of device pixels to logical pixels.
struct RenderContext {
  mirvex::GlContext* Context = nullptr;
  double DpiFactor = 1.0;
};

class CGraphDrawCore {
 public:
  CGraphDrawCore();
  // Frees the data sets that are still in the chain.
  ~CGraphDrawCore();
  CGraphDrawCore(const CGraphDrawCore&) = delete;
  CGraphDrawCore& operator=(const CGraphDrawCore&) = delete;

  // Data chain.
  int GetDataCount() const { return static_cast<int>(chain_.size()); }
  // Clears and frees every data set; the document path is emptied.
  void DeleteAllData();
  // Clears and frees the data set at `index`; nothing for an invalid index.
  // Group member lists are left for RebuildGroupMembers.
  void DeleteDataAt(int index);
  // Exchanges the data sets at `a` and `b`; nothing when they are equal or
  // either is not a position of the chain.
  void MoveData(int a, int b);
  // The node at `index`, or null for a position outside the chain.
  ShapeDataNode* GetDataAt(int index);
  const ShapeDataNode* GetDataAt(int index) const;
  // Appends a fresh data set with the core's language name. False when
  // memory runs out; nothing is appended then.
  bool AddData();
  // Empties `names`, then appends the display name of every data set.
  void GetDataNames(std::vector<std::string>& names) const;

  // Groups.
  // Rebuilds every member list from the data sets' group indices (a data set
  // naming no group joins the active group), creating the default group when
  // there is none, and rebinds the groups to the legends.
  void RebuildGroupMembers();
  // Deletes the group's data sets and the group; the legends' group lists
  // follow the renumbering. Nothing for an invalid group. The caller then
  // runs RebuildGroupMembers.
  void DeleteGroup(int group);
  // Removes the legend at `legend`; its groups fall back to legend 0 and the
  // later legends move down by one. Nothing for an invalid legend.
  void DeleteLegend(int legend);
  // Binds the given groups to the legend at `legend` (the last one when the
  // list is shorter); the other groups keep their legends.
  void SetLegendGroups(int legend, const std::vector<int>& groups);
  // Orders the group's data sets by display name (byte-wise) by exchanging
  // chain positions; data sets of other groups keep their places. Nothing
  // for an invalid group.
  void SortGroupData(int group, bool ascending);
  void SetAllDataDrawFlg(bool drawFlg);
  void SetGroupMembersDrawFlg(int group, bool drawFlg);
  // Switching on keeps only the first shown data set (the first one when
  // none is shown) visible.
  void SetSingleViewFlg(bool on);
  // In single-view mode shows only the data set at `index`, or hides it when
  // it was the only one shown.
  void ShowSingleData(int index);

  // The language name of the core, its groups and its legends.
  void SetLanguageName(std::string name);

  // Axis ranges from the data sets' bounding boxes (x min, x max, y min,
  // y max, z min, z max): the first box resets, each further one extends.
  // ResetAxisScales and ExtendAxisScales also reset the axis ranges, texts
  // and steps from the data; SetDataBox and ExtendDataBox keep them.
  void ResetAxisScales(const double box[6]);
  bool SetDataBox(const double box[6]);
  void ExtendAxisScales(const double box[6]);
  void ExtendDataBox(const double box[6]);
  // Steps, widths and mapping of each axis, the view section's ranges, the
  // data-to-graph matrix and the flat-axis count; after any range change.
  void SetupAxisRanges();
  // Data point to graph point; true when it lies in the axis box.
  bool MapToGraphSpace(const double point[3], double out[3]) const;
  // `count` points (x, y, z each) into `out` (which may be `points`), with
  // the same results as the single-point form. `inside`, when given, gets 1
  // per point in the axis box, else 0. Returns the number in the box.
  size_t MapToGraphSpace(const double* points, double* out, size_t count, uint8_t* inside = nullptr) const;
  // Clip planes of one drawing pass, with the context current: the section
  // plane, then the box planes; after drawing the box planes are disabled
  // and the caller disables the section's plane.
  void EnableSectionClipPlane() const;
  void EnableBoxClipPlanes() const;
  void DisableClipPlanes() const;

  bool SameDataScaleFlg = false;
  ScaleSetting AxisScales[3];  // X, Y, Z
  ViewTransform View;
  ViewSectionSetting ViewSection;
  int FlatAxisCount = 0;
  // Data-to-graph matrix, column-major.
  double GraphTransform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  RenderContext Render;
  GroupList Groups;
  int AnimationFrame = 0;
  ContourLegendList Legends;
  std::string DocumentPath;
  std::string GlVersion;
  double BackColor[3] = {1.0, 1.0, 1.0};
  int WindowWidth = 10;
  int WindowHeight = 10;
  bool DragFlg = false;
  int MouseMode = 1;  // 1 rotate
  bool ReadCsvSettingDataFlg = true;
  bool ReadAfterScaleResetFlg = true;
  bool DeleteAfterScaleResetFlg = true;
  bool RunMultiAppFlg = true;
  bool SingleViewFlg = false;
  bool ImageTransparentFlg = false;
  std::vector<std::string> FontNames;
  std::vector<int> FontSizes;
  std::set<int> ChangedSettings;
  int EditedDataIndex = 0;
  int EditedGroupIndex = 0;
  std::string DefaultSettingPath;
  std::vector<std::string> DefaultGraphLines;
  std::string LanguageName = "Japanese";

 private:
  bool IsValidDataIndex(int index) const { return index >= 0 && index < GetDataCount(); }
  static void FreeNode(std::unique_ptr<ShapeDataNode>& node);

  std::vector<std::unique_ptr<ShapeDataNode>> chain_;
};
