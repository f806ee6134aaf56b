#pragma once
// The graph of one document window: the chain of data sets, the groups and
// the graph-wide settings. Every command, reader, writer and link request
// reaches the graph through it. Data sets are addressed by their 0-based
// position in the chain; the chain order is the order of the data sets
// everywhere (tree, settings files, link indices, colours).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "import/CShapeData.h"
#include "render/AxisTriad.h"
#include "render/CBackImageDraw.h"
#include "render/CScalePlaneDraw.h"
#include "render/CTitleDraw.h"
#include "render/ContourLegend.h"
#include "render/CTextureLabelDraw.h"
#include "render/GraphDrawState.h"
#include "render/MemoData.h"
#include "render/OverlayListCache.h"
#include "render/RenderContext.h"
#include "render/ScaleAxesDraw.h"
#include "render/ScaleSetting.h"
#include "render/SectionLineList.h"
#include "render/ViewSectionSetting.h"
#include "render/ViewTransform.h"
#include "files/GraphDataBlock.h"
#include "files/GroupList.h"
#include "files/ModelMeshPart.h"
#include "CSelectTool.h"
#include "CSelectPointList.h"
#include "FailureLatch.h"
#include "SettingChangeCode.h"

class CCSVReader;
struct DocumentBlocks;
class TextLineReader;
struct LinkCopyData;

// One row of the specified-point dialog.
struct InputInformation {
  bool Shown = false;  // the group and the data set are drawn
  bool DataDrawFlg = false;
  std::string DataName;
  int32_t DataIndex = 0;
  bool GroupDrawFlg = false;
  std::string GroupName;
  int32_t GroupIndex = 0;
  int32_t LegendIndex = 0;
};

// One link of the data chain; it owns its data set.
struct ShapeDataNode {
  CShapeData Data;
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

  // The graph's verbs: each keeps the groups' members, the legend ranges and
  // the axis ranges as its command needs them; rebuilding the lists is the
  // caller's.
  // Deletes the data sets at `indices` (any order) from the last position
  // down, rebuilding the members after each, then the axis ranges. The
  // window's delete leaves the legend ranges; the link's (`legendRanges`)
  // updates them before the axis ranges.
  void DeleteDataSets(std::vector<int> indices, bool legendRanges = false);
  // The group with its data sets, then the members, legend and axis ranges.
  void DeleteGroupWithData(int group);
  // The legend, then the members, legend and axis ranges.
  void DeleteLegendAt(int legend);
  // A new legend, then the members, legend and axis ranges.
  void AddLegend();
  // A new group of the default name, then the members.
  void AddGroup();
  // The data sets join `group`, then the members and the legend ranges.
  void MoveDataSetsToGroup(const std::vector<int>& indices, int group);

  // Settings files. A negative index applies to or writes all data sets.
  // Loading tries the settings text and rebuilds the group members; the
  // caller rebuilds the display lists. False when the file cannot be read,
  // holds no line, or a value does not convert (what was read before stays);
  // `messages`, when given, gets why. A binary settings file (by its marker)
  // is read by the binary reader only.
  bool LoadSettingFile(int index, const std::string& path, std::vector<std::string>* messages = nullptr);
  // The settings text of one data set or of the whole graph, with CR LF
  // line ends, through a safe save; a ".mirvexsetting" name gets the binary
  // settings file. A graph never drawn is saved as its first frame shows it.
  bool SaveSettingFile(int index, const std::string& path, std::vector<std::string>* messages = nullptr);

  // Default settings: the settings text of one data set in the file at
  // DefaultSettingPath. Loading applies its draw sections to the core and
  // keeps every section but [GraphDraw], parsed once, as what new data sets
  // get (DefaultGraphSettings) and as the legend new legends copy
  // (Legends.DefaultLegend); false, keeping the old defaults, for a
  // missing, unreadable or empty file. Saving writes the settings of the
  // data set at `index` (the active group's legend and the draw sections
  // without data) through a safe save, then loads them. Resetting forgets
  // the defaults and empties the file; false when the file could not be
  // emptied (the defaults are forgotten all the same). A failed save or
  // reset puts its reason into `messages` when given.
  bool LoadDefaultGraphSettings();
  bool SaveDefaultSettingFile(int index, std::vector<std::string>* messages = nullptr);
  bool ResetDefaultSettingFile(std::vector<std::string>* messages = nullptr);

  // The language of the core, its groups and its legends.
  void SetLanguage(mirvex::Language language);

  // True for an extension SaveGraphFile writes in its own format (any
  // other is written as the points).
  static bool IsGraphFileFormat(const std::string& path);
  // Saving. The whole graph by lower-cased extension: ".stl", ".dxf", ".obj"
  // meshes, ".mirvex" the own document, any other xyz points. On success the
  // document path becomes `path`; a failure changes nothing (an old file
  // stays) and, where more is known than false, says why in `messages`.
  bool SaveGraphFile(const std::string& path, bool binary, std::vector<std::string>* messages = nullptr);
  // The 3-D model as a glTF binary file; `options` are the model export
  // dialog's values (ModelExportSettings::ToList). A failure leaves an old
  // file and says why in `messages`; `summary`, when given, gets the counts
  // and box of the exported parts.
  bool SaveGlbFile(const std::string& path, const std::vector<double>& options,
                   std::vector<std::string>* messages = nullptr, ModelPartSummary* summary = nullptr);
  // Before the export's options are asked: false, with the reason SaveGlbFile
  // would give for `path`, when nothing shown is a mesh or a curve drawn as a
  // line (a drawing of surfaces alone).
  bool GlbModelMayHoldParts(const std::string& path, std::vector<std::string>* messages = nullptr) const;
  // The rows of the specified-point dialog: every existing member of every
  // group, group by group.
  void CollectInputInformation(std::vector<InputInformation>& out) const;
  // What the first frame computes and the saves store, for a graph saved
  // before it was ever drawn (a batch save, a key file, the link): the
  // scales the rebuild derives (UpdatePendingScales), the legends' colour
  // tables, and the default window size for a graph without a window.
  void PrepareFirstFrame();
  // The size in device pixels of a picture of the view: the size of the
  // view's context where it has one (a stored window size the screen could
  // not give the window does not count), else the camera window size times
  // the DPI factor; 0 x 0 for a graph whose camera was never given a size.
  void PictureSize(int& width, int& height) const;
  // Draws one frame at width x height device pixels, the viewport set to
  // that size, into a framebuffer object of its own where the context has
  // them (else into the back buffer), and reads it back as RGBA rows from
  // the bottom up into `pixels`; the context must be current. False with
  // `reason` (OutOfMemory) when the block cannot be had.
  bool CapturePicture(int width, int height, std::vector<uint8_t>& pixels, FailureReason* reason = nullptr);
  // Captures the view's picture (PictureSize) and saves it in the format
  // of the extension; the context must be current. A failure (no picture
  // format, an empty view, no memory, a failed write) puts its reason into
  // `messages` when given.
  bool SaveImageFile(const std::string& path, std::vector<std::string>* messages = nullptr);
  // One data set by its file's extension (CShapeData::WriteShapeFile); with
  // `asSource` a ".csv" path gets the one-data CSV (its table, an empty line,
  // its settings), after which the data set is read from there. False for an
  // index outside the chain or a failed write (an old file stays).
  bool SaveShapeDataFile(int index, const std::string& path, bool asSource,
                         std::vector<std::string>* messages = nullptr);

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
  // The state the drawing objects read (axes, view section, camera).
  GraphDrawState GetDrawState() const;

  // Loading. Every operation takes the caller's message list (may be null);
  // the readers append their reasons to it, but for the table reader, whose
  // failure replaces the list with its own messages; the caller shows them.
  // On failure the graph is as it was before the call.
  // Reads one data file as a new data set, added to the graph or, with
  // `replace`, replacing its data sets (only once the file has been read).
  bool LoadDataFile(const std::string& path, std::vector<std::string>* messages, bool replace);
  // Adds a data set of a data file read already (a settings file naming it
  // again), as LoadDataFile adds it: `content` is taken over, `tail` stands
  // for the settings after a table (null: read from the file).
  bool LoadReadDataFile(const std::string& path, DataSetContent& content, const std::vector<std::string>* tail,
                        std::vector<std::string>* messages);
  // Reads an own text document: one data set per data block, then the graph
  // settings; with `replace` its data sets replace the graph's. A document
  // that fails part-way adds nothing and changes nothing (GraphDocument.cpp).
  bool LoadDocumentFile(const std::string& path, std::vector<std::string>* messages, bool replace);
  // The clipboard's table as a new data set (added, or replacing the graph's
  // data sets), read through a temporary table file with the settings that
  // follow the table; the file is removed. No FormatType defaults, no
  // default graph lines, no same-scale or flat-drawing rule.
  bool LoadClipboardData(std::vector<std::string>* messages, bool replace);
  // Re-reads every data set from its file; a data set whose file fails keeps
  // its content and the walk stops there (false).
  bool ReloadDataFiles(std::vector<std::string>* messages);
  // Re-reads the data set at `index` from `path`; on failure it keeps its
  // content. False without a message for an own document or a bad index.
  bool ReplaceDataFromFile(int index, const std::string& path, std::vector<std::string>* messages);
  // After data sets were deleted: axis scales and legends from the remaining
  // data when DeleteAfterScaleResetFlg is on.
  void RecalculateAxisRanges();
  // The fit command's step before the camera fits the axis box: when a
  // reload left data outside the axis ranges (the box's clip planes cut them
  // away), the axis scales are taken from all data again. True when they
  // changed (the caller rebuilds the display lists).
  bool FitAxesToReloadedData();
  // True when some data set's box lies outside the axis ranges shown.
  bool DataOutsideAxes() const;
  // Legend steps: data ranges of the legends from their groups' data sets.
  void UpdateLegendRanges();
  // UpdateLegendRanges after a document's or settings file's legends were
  // read: the tolerance bands stay as the file gave them, as the text
  // document keeps them.
  void UpdateLegendRangesKeepingBands();
  void RecalculateLegends();
  void UpdateGroupLegendRange(int group);
  void SelectLegendDataArrays();
  // The data arrays of the members of the groups of one legend.
  void SelectLegendDataArrays(int legend);

  // A request of the link library, run like the matching user command; the
  // context must be current. The reply goes into the request's reply slot,
  // except for a null request or a record of the wrong size (false, no
  // reply). `messages` gets the reasons of failed loads and saves;
  // `dataChanged` asks the view to refresh its tree and panes; `requestText`
  // is the request's text; `videoRequested` asks the view to record the
  // animation to that path.
  bool ExecuteLinkCommand(const LinkCopyData* copyData, std::vector<std::string>& messages, bool& dataChanged,
                          std::string& requestText, bool& videoRequested);

  // Frame rendering; the window's context must be current for each.
  // Lighting and depth state; after the context is made and before rebuilds.
  void InitLighting();
  // Viewport and projection for a window of width x height logical pixels;
  // 0 x 0 is allowed.
  void SetViewport(int width, int height);
  // Draws one frame from the built lists. A failure sets the display-error
  // flag once (TakeDisplayError) instead of reporting from every paint.
  void RenderScene();
  // Rebuilds every display list. A failure sets the creation-error flag.
  void RebuildDisplayLists();
  // What the rebuild derives from the settings before it draws: the legends'
  // current scales and colour tables, the axis ranges and the data arrays
  // the legends colour by. No OpenGL.
  void UpdateDrawnScales();
  // Rebuilds what the collected change codes name, then empties them; a
  // failure sets the creation-error flag.
  void ApplyChangedSettings(std::vector<std::string>* messages);
  void AddChangedSetting(int code) { ChangedSettings.insert(code); }  // a SettingChangeCode
  // Rebuilds the view-section lines of every data set and the section's clip
  // matrix; nothing when the cut's inputs (type, position, range, plane,
  // axis ranges, data) are as at the last build. A failure sets the
  // section-error flag and stops.
  void BuildSections();
  // Asks for BuildSections before the next frame: scroll steps between two
  // frames cost one cut, at the latest position.
  void RequestSections() { sectionsRequested_ = true; }
  // True once after a view-section build failed ("Section Creation Error");
  // a cut that a frame asked for fails silently again until one succeeds.
  bool TakeSectionError();
  // Deletes every list and texture and empties the graph.
  void ReleaseAll();
  // True when some data set draws something coloured by a contour scale.
  bool UsesContourColours() const;
  // True once after a frame failed ("Graph Display Error" is to be shown);
  // further failing frames stay silent until a frame succeeds again.
  bool TakeDisplayError();
  bool IsDisplayErrorPending() const { return displayError_.IsPending(); }
  // True once after a rebuild failed ("Graph Creation Error").
  bool TakeCreationError();
  // True once after a rebuild or a frame failed for want of memory, or a
  // frame was not tried because the driver would have too little ("not
  // enough memory"); the creation or display error is pending too.
  bool TakeOutOfMemory();

  // Frame decorations; the context must be current for each.
  // Reloads the background and plane pictures, trying each stored file name
  // in the folder of `path` (a document or settings file) when it fails.
  // False when a named picture could not be read; each such picture adds
  // "Image Open Error" and its name to `messages`.
  bool ReloadImages(std::string path, std::vector<std::string>* messages = nullptr);
  // Rewrites the texts of the automatic memos; true when one was rewritten.
  bool UpdateAutomaticMemos();
  // Memo overlays, one per memo in list order.
  void RebuildMemoOverlays();
  // The name label of the data set at `index` (nothing for no data set).
  void RebuildGraphLabel(int index);
  void RebuildGraphLabels();
  // Positions and drawn flags of the name labels for the current view.
  void LayoutGraphLabels();
  // The memo or name label under window pixel (x, y): sets the hit flag and
  // picked index of the memos or labels and builds the highlight frame of a
  // hit (the highlight is deleted on a miss).
  bool HitTestMemo(int x, int y);
  bool HitTestGraphLabel(int x, int y);
  OverlayListCache GraphLabels;
  bool GraphLabelHitFlg = false;
  int PickedGraphLabel = -1;

  // Installed font names (sorted) and the offered font sizes.
  void InitFontNames();
  // OpenGL version text and the free-texture-size flag, from the current
  // context; once after the context is made.
  void CheckGlVersion();
  // The free-texture-size decision: `maxTextureSize` is asked only for a
  // 1.x version.
  static bool AllowsFreeTextureSize(const std::string& versionWord, int (*maxTextureSize)());
  bool FreeTextureSizeFlg = false;
  TextRasterContext TextContext;

  // Mouse and key operations of the draw view, interpreted by MouseMode:
  // 0 zoom, 1 rotate, 3 pan (the camera), 4 and 5 resize and move the axis
  // triad, 6 and 7 resize and move the nearest legend, 8 move the title,
  // 9 the selection tool; 2 does nothing. Each does nothing without data.
  // A mouse-mode command: sets the mode and ends the running operation.
  void SetMouseMode(int mode);
  // x, y window pixels; `down` the decoded left button (false for any other
  // button combination, which ends the operation).
  void OnLButtonDown(int x, int y, bool down, bool ctrl);
  // Acts only while a left drag runs; without the left button it ends it.
  void OnMouseMove(int x, int y, bool left, bool right);
  // One arrow key: dx -1 left, +1 right; dy -1 up, +1 down.
  void OnKeyDown(bool ctrl, bool shift, int dy, int dx);
  void ResetMouseOperation();
  // The legend a drag in modes 6 and 7 acts on (-1 none: the last one).
  int PickedLegendIndex = -1;

  // Selection tools: one per graph for point selection (the active one
  // takes select-mode clicks) and the global one for window zoom and the
  // rotation-centre pick, which takes every click first while active.
  static constexpr int kGraphToolCount = 2;
  CSelectTool GraphTools[kGraphToolCount];
  int ActiveGraphTool = 0;
  CSelectTool GlobalTool;
  CSelectTool& ActiveTool() { return GraphTools[ActiveGraphTool == 1 ? 1 : 0]; }
  // Every graph tool cancelled, then the global tool to window zoom, or
  // off when it zoomed already.
  void ToggleWindowZoom();
  // The global tool to the rotation-centre pick, or off when it picked
  // already; nothing without data or while the rotation keeps to the axes.
  void ToggleRotationCenter();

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
  SectionLineList SectionLines;
  MemoList Memos;
  CBackImageDraw BackImage;
  CScalePlaneDraw ScalePlanes[3];  // XY, XZ, YZ
  AxisTriad Axis;
  CTitleDraw Title;
  ScaleAxesDraw ScaleAxes;
  // Point selection of the two graph tools (CGraphDrawCore_Select.cpp):
  // each tool's selected points with their marker and label style; the
  // commands act on the active tool's.
  CSelectPointList SelectPoints[kGraphToolCount];
  CSelectPointList& ActivePointList() { return SelectPoints[ActiveGraphTool == 1 ? 1 : 0]; }
  const CSelectPointList& ActivePointList() const { return SelectPoints[ActiveGraphTool == 1 ? 1 : 0]; }
  bool IsPointSelecting() const { return GraphTools[ActiveGraphTool == 1 ? 1 : 0].Kind == CSelectTool::kPointSelect; }
  // Every graph tool cancelled, the first one active in point select with
  // an empty list, the mouse mode select (9).
  void StartPointSelection();
  // Ends a running point selection (its points dropped; the mouse mode back
  // from select to move); false when none ran.
  bool EndPointSelection();
  // The record of a point of a data set: its coordinates and values; false
  // for a data set, entity or point that does not exist.
  bool MakeSelectRecord(int dataIndex, int entityIndex, int pointIndex, SelectPointRecord& record) const;
  // A picked point: added to the active list, or with `ctrl` removed (the
  // point, else the listed point nearest to it on the screen). Starts point
  // selection when none runs. False when nothing changed; a point refused
  // because the list is full says so in `messages`, or without them in
  // SelectionMessages.
  bool OnPointPicked(int dataIndex, int entityIndex, int pointIndex, bool ctrl,
                     std::vector<std::string>* messages = nullptr);
  // The minimum and maximum markers added to (point selection started when
  // none runs) or removed from the active list. Markers that would pass
  // kMaxFileSelectedPoints are refused with the reason in `messages`; the
  // list stays as it was.
  bool AddMinMaxPoints(std::vector<std::string>* messages = nullptr);
  void RemoveMinMaxPoints();
  // The selected points as comma-separated text (sorted value-name columns);
  // false for no points or a failed write.
  bool SaveSelectionList(const std::string& path) const;
  // The points of the chosen data sets by point number ("ID"), grouped by
  // number; false when the file cannot be written.
  bool SaveSpecifiedPoints(const std::string& path, const std::vector<InputInformation>& inputs,
                           const std::vector<int64_t>& ids) const;
  // The "#SelectData" lines of the first tool (none for no points), and
  // their reading: entries naming data sets or points that do not exist are
  // dropped, with one message in `messages`; entries past a full list too.
  std::vector<std::string> BuildSelectDataLines() const;
  bool ReadSelectData(const std::vector<std::string>& lines, std::vector<std::string>* messages);
  // Set when a document load brought selected points along: the view's end
  // of point selection after the load keeps them (once). Cleared by a frame.
  bool SelectDataReadFlg = false;
  // Why picks by the mouse were refused; the view shows and clears them.
  std::vector<std::string> SelectionMessages;
  // Builds the lists of the point-select tools whose lists are dirty, and
  // draws their markers and labels; the context current.
  void BuildSelectLists();
  void DrawSelectMarkers() const;
  bool MemoRebuildFlg = false;
  std::string DocumentPath;
  std::string GlVersion;
  double BackColor[3] = {1.0, 1.0, 1.0};
  int WindowWidth = 10;
  int WindowHeight = 10;
  bool DragFlg = false;
  int MouseMode = 1;  // 1 rotate
  bool ReadCsvSettingDataFlg = true;
  bool ReadAfterScaleResetFlg = true;
  // A reload kept the axis scales but the data left them (FitAxesToReloadedData).
  bool ReloadedDataOutsideFlg = false;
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
  GraphSettingValues DefaultGraphSettings;
  // The UI language, set by the document; the messages of the graph, the
  // data tree's roots, and each new data set, group and legend take it.
  mirvex::Language Language = mirvex::Language::Japanese;

 private:
  // The triad's size changed by a drag or key step s, its list rebuilt.
  void ResizeTriad(double s);
  bool IsValidDataIndex(int index) const { return index >= 0 && index < GetDataCount(); }
  static void FreeNode(std::unique_ptr<ShapeDataNode>& node);
  // The legend bound to group `group`, or null.
  ContourLegend* GroupLegend(int group);
  const ContourScale* GroupScale(int group);
  // Deletes and rebuilds the lists of the data set at `index`, with its
  // group's section lines.
  void BuildDataLists(int index);
  // A list past its budget (ListMemoryError) is not "not enough memory";
  // any other failed allocation is.
  void NoteListFailure(const std::bad_alloc& error);
  // What the view-section lines were built from; equal inputs skip the cut.
  std::vector<double> SectionInputs() const;
  void RebuildAllDataLists();
  // Frequency counts and bars of the legends, or their lists deleted when
  // nothing uses contour colours.
  void RebuildLegendLists();
  bool HasDrawableGroups() const;
  // Title, memo and name overlays, scale planes and axes from scratch.
  void RebuildFrameDecorations();
  // Scale planes and axes (with labels) after scale or plane changes.
  void RebuildScaleAxes(bool withLabels);
  void ReleaseFrameDecorations();
  // Draw steps of a frame around the data passes.
  void DrawBackDecorations();
  void DrawMiddleDecorations();
  // Rebuilds the selection tools' lists that are dirty, then draws the
  // graph tools and the global tool.
  void DrawSelectTools();
  // Ends an unfinished window zoom or rotation-centre pick and the corners
  // of a point selection (its points stay); the markers are rebuilt at the
  // next frame.
  void CancelSelectTools();
  // The part of UpdateDrawnScales a save before any frame still needs: each
  // legend whose ranges a load reset from the data (UpdatePendingFlg) with
  // the data arrays it colours by, and the axes after data boxes were taken
  // or while a shared scale mixes logarithmic and linear axes. A legend's
  // type and range that a document or settings file stated stay as read.
  void UpdatePendingScales();

  struct AxisSnapshot;
  void TakeSnapshot(AxisSnapshot& s) const;
  void RestoreSnapshot(const AxisSnapshot& s);
  class LoadTransaction;
  // Common opening of the loads: single-view and single-group off, a first
  // legend when there is none.
  void OpenLoad();
  // LoadDataFile's steps for a data file (`path`) or the clipboard.
  // What a load takes instead of reading the file: its content, and the
  // settings lines after its table (null: read from the file when wanted).
  struct ReadDataSource {
    DataSetContent* Content;
    const std::vector<std::string>* Tail;
  };
  bool LoadNewDataSet(const std::string& path, std::vector<std::string>* messages, bool replace, bool fromClipboard,
                      const ReadDataSource* source = nullptr);
  // Its steps. The read into a data set outside the chain (`tablePath`: the
  // clipboard's temporary table).
  static bool ReadNewDataSet(CShapeData& data, const std::string& path, bool fromClipboard,
                             const ReadDataSource* source, std::vector<std::string>& msgs, std::string& tablePath);
  // Drawing defaults by FormatType, the same-scale flag of a first data set
  // and the default graph lines.
  void ApplyNewDataDefaults(CShapeData& data, int index, const std::string& path, bool isCsv, bool fromClipboard);
  // The axis ranges (the picture's centre kept when they reset on a graph
  // with data), bar sizes and colour.
  void TakeNewDataBox(CShapeData& data, int index, const std::array<double, 6>& box, bool hadData);
  // Into the active group, its legend range updated (and reset, but for a
  // data set added to a filled group without rescaling).
  void JoinActiveGroup(CShapeData& data, bool hadData);
  // A table's settings lines after it (when wanted) and its feature edges;
  // false, with the message, when the settings can't be read.
  bool ReadTableSettings(CShapeData& data, int index, const std::string& path, const std::string& tablePath,
                         bool fromClipboard, const ReadDataSource* source, std::vector<std::string>& msgs);
  // A flat drawing as first data: seen from above, without axes.
  void ShowFlatDrawingFromAbove();
  // The bar sizes of a new data set's line drawing from the axis ranges: a
  // grid's step along x and y, else a twentieth of each range.
  void SetDefaultBarSizes(CShapeData& data) const;
  // Screen x, y of the centre of the axis box.
  void AxisBoxCentreOnScreen(double out[2]) const;

  // One data set's box into the data ranges (or, with resetAxes, the whole
  // axis scales): the first box of a walk resets them, later ones extend.
  void TakeDataBox(bool first, const double box[6], bool resetAxes);
  // TakeDataBox of every data set in chain order.
  void TakeAllDataBoxes(bool resetAxes);
  // The box of a data set a document load just appended at `index`: only
  // the data box grows when the graph had data and ReadAfterScaleResetFlg is
  // off (false); else the axis scales reset (first data set) or widen (true).
  bool TakeLoadedDataBox(int index, bool hadData);
  // Reads the data set's own file again (empty path; `documentBlock` >= 0:
  // that data block of the own document it came from) or `path` into a
  // scratch data set and, on success only, moves the new content in; the
  // data set's settings, name (unless a new path) and group stay.
  static bool ReadIntoDataSet(CShapeData& data, const std::string& path, std::vector<std::string>& messages,
                              int documentBlock = -1);

  // The binary form of LoadDocumentFile (BinaryDocument.cpp): the whole
  // file is read before the graph changes.
  bool LoadBinaryDocument(const std::string& path, std::vector<std::string>& messages, bool replace);
  // The text form's steps (GraphDocument.cpp). Each data block as a new data
  // set: a drawing whose file is gone is left out with its reasons in
  // `skipped`; any other failure stops with the reasons in `failure`.
  bool ReadDocumentDataSets(CCSVReader& reader, const DocumentBlocks& blocks, const std::string& path, bool hadData,
                            std::vector<std::string>& skipped, std::vector<std::string>& failure);
  // The graph settings once every data set is read: drawing, groups and
  // legend ranges, contour legends, and (replacing or on an empty graph)
  // the selected points and section lines.
  void ReadDocumentSettings(TextLineReader& lines, const DocumentBlocks& blocks, bool hadData, bool replace,
                            std::vector<std::string>& skipped);

  FailureLatch displayError_;
  bool creationErrorPending_ = false;
  bool outOfMemoryPending_ = false;
  // The camera's revision the view-dependent lists were last built for.
  uint64_t drawnViewRevision_ = 0;
  // Data boxes were taken since the last SetupAxisRanges.
  bool axisSetupPending_ = false;
  bool sectionErrorPending_ = false;
  // Cuts a frame asked for (RequestSections): reported once until one
  // succeeds.
  FailureLatch sectionFrameError_;
  bool sectionsRequested_ = false;
  // Counts the data-list rebuilds: the view-section lines go with them.
  uint64_t dataGeneration_ = 0;
  std::vector<double> sectionInputs_;

  std::vector<std::unique_ptr<ShapeDataNode>> chain_;
};
