// Loading data into the graph: data files as new data sets, reloading and
// replacing data sets, and the axis, group and legend steps that keep the
// derived state consistent. Files are read into a data set outside the chain
// first, so a failed read leaves the graph as it was.
#include <cfloat>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>

#include "CGraphDrawCore.h"
#include "CGraphDrawCoreSnapshot.h"
#include "GraphDocument.h"
#include "SettingFiles.h"
#include "import/DataSetContent.h"
#include "import/FileFormats.h"
#include "import/ReadFailure.h"
#include "render/ContourScale.h"
#include "util/StringHelpers.h"

namespace {

// Turns files, clipboard tables and content read beforehand into entries of chain_, and keeps
// axes, group members and legend ranges in step with that chain. A new data set passes through
// LoadNewDataSet: it is read, appended, given defaults, and then its box goes to the axes and its
// values to the active group's legend. Reloading and replacing go through ReadIntoDataSet, which
// swaps the content of an existing entry. DataMin and DataMax tell what the data span, ScaleMin
// and ScaleMax what an axis or legend shows. ReadAfterScaleResetFlg mostly decides whether further
// data may move the shown range.
std::vector<std::string>& MessagesOr(std::vector<std::string>* messages, std::vector<std::string>& scratch) {
  return messages ? *messages : scratch;
}

// False, with the message that the memory to read `path` can't be had.
bool FailOutOfMemory(std::vector<std::string>& messages, const std::string& path, mirvex::Language language) {
  messages.push_back(ReadFailureMessage(ReadStatus(ReadFailure::OutOfMemory), path, language));
  return false;
}

}  // namespace

// Of the legends only the Scale is kept, by position in the list; their size, place and drawing
// lists are not part of the snapshot.
void CGraphDrawCore::TakeSnapshot(AxisSnapshot& s) const {
  for (int i = 0; i < 3; ++i) s.Axes[i] = AxisScales[i];
  s.View = View;
  s.Section = ViewSection;
  s.SameDataScaleFlg = SameDataScaleFlg;
  s.FlatAxisCount = FlatAxisCount;
  s.AxisSetupPending = axisSetupPending_;
  for (int i = 0; i < 16; ++i) s.GraphTransform[i] = GraphTransform[i];
  s.Groups = Groups;
  s.Scales.clear();
  for (const ContourLegend& legend : Legends.Legends) s.Scales.push_back(legend.Scale);
}

// Puts the saved values back and then derives the rest from chain_, so the chain must already hold
// the data sets that belong to the snapshot when this runs.
void CGraphDrawCore::RestoreSnapshot(const AxisSnapshot& s) {
  for (int i = 0; i < 3; ++i) AxisScales[i] = s.Axes[i];
  View = s.View;
  ViewSection = s.Section;
  SameDataScaleFlg = s.SameDataScaleFlg;
  FlatAxisCount = s.FlatAxisCount;
  axisSetupPending_ = s.AxisSetupPending;
  for (int i = 0; i < 16; ++i) GraphTransform[i] = s.GraphTransform[i];
  Groups = s.Groups;
  // Stops at the shorter of the two lists. With three saved scales and two legends left, the first
  // two are restored; a legend added since the snapshot keeps its scale.
  for (size_t i = 0; i < s.Scales.size() && i < Legends.Legends.size(); ++i) Legends.Legends[i].Scale = s.Scales[i];
  // The copied Groups carry the member lists of the time of the snapshot. They are rebuilt from
  // the chain before the legend ranges are worked out.
  RebuildGroupMembers();
  UpdateLegendRanges();
}

// Makes sure that a legend exists before data join a group: without one GroupLegend returns null
// and the value range of the new data would reach no scale.
void CGraphDrawCore::OpenLoad() {
  SingleViewFlg = false;
  Groups.SingleGroupFlg = false;
  if (Legends.GetCount() == 0) {
    Legends.CreateContourLegend(1);
  }
}

// Takes the axis ranges as they stand, so it belongs after SetupAxisRanges, as in TakeNewDataBox.
// Data other than a grid have no step to offer and pass -1 for both sizes.
void CGraphDrawCore::SetDefaultBarSizes(CShapeData& data) const {
  // Bars of a grid span one grid step.
  if (data.GetDataKind() == kKindTable)
    data.Draw.LineDraw.SetDefaultBarSize(data.GridSizeX, data.GridSizeY, AxisScales);
  else
    data.Draw.LineDraw.SetDefaultBarSize(-1, -1, AxisScales);
}

// Maps the middle of the shown axis ranges through graph space and the model-view matrix. An axis
// from 0 to 10 contributes 5. The result is in view units, before the projection, and not in
// pixels.
void CGraphDrawCore::AxisBoxCentreOnScreen(double out[2]) const {
  double centre[3];
  for (int i = 0; i < 3; ++i) centre[i] = (AxisScales[i].ScaleMin + AxisScales[i].ScaleMax) * 0.5;
  double g[3];
  MapToGraphSpace(centre, g);
  double m[16];
  View.GetModelViewMatrix(Render.DpiFactor, m);
  // OpenGL stores matrices by column, so the row for x is m[0], m[4], m[8], m[12]. The depth row
  // is left out because only the place on the screen counts.
  out[0] = m[0] * g[0] + m[4] * g[1] + m[8] * g[2] + m[12];
  out[1] = m[1] * g[0] + m[5] * g[1] + m[9] * g[2] + m[13];
}

// The format is tested on the stored form of the path. A document goes to its own loader, and any
// other file becomes one new data set.
bool CGraphDrawCore::LoadDataFile(const std::string& given, std::vector<std::string>* messages, bool replace) {
  // A data set keeps its path from the root, as files store it.
  const std::string path = StoredPathForm(given);
  if (IsFileFormat(path, FileFormatId::Document)) return LoadDocumentFile(path, messages, replace);
  return LoadNewDataSet(path, messages, replace, false);
}

// For content that the caller has read already. It is handed over to the new data set, so the
// caller should not count on it afterwards. With a null tail the settings text is still read from
// the file.
bool CGraphDrawCore::LoadReadDataFile(const std::string& given, DataSetContent& content,
                                      const std::vector<std::string>* tail, std::vector<std::string>* messages) {
  // Holds only pointers to the caller's objects, which is enough because the load ends before this
  // call returns.
  const ReadDataSource source{&content, tail};
  return LoadNewDataSet(StoredPathForm(given), messages, false, false, &source);
}

bool CGraphDrawCore::LoadClipboardData(std::vector<std::string>* messages, bool replace) {
  return LoadNewDataSet(std::string(), messages, replace, true);
}

// The way shared by files, prepared content and the clipboard. Each step needs the one before it:
// the box and group steps work on a data set in the chain, and the table settings come last. A
// return before Commit leaves the undoing to the LoadTransaction.
bool CGraphDrawCore::LoadNewDataSet(const std::string& path, std::vector<std::string>* messages, bool replace,
                                    bool fromClipboard, const ReadDataSource* source) {
  std::vector<std::string> scratch;
  std::vector<std::string>& msgs = MessagesOr(messages, scratch);
  OpenLoad();
  const bool isCsv = fromClipboard || IsFileFormat(path, FileFormatId::Table);

  // Read outside the chain; the graph is untouched until the read succeeded.
  // The clipboard's table is named as its data set would be.
  const std::string readName = fromClipboard ? std::string(kClipboardName) : path;
  std::unique_ptr<ShapeDataNode> node;
  try {
    node = std::make_unique<ShapeDataNode>();
  } catch (const std::bad_alloc&) {
    return FailOutOfMemory(msgs, readName, Language);
  }
  // Set before the read.
  node->Data.Language = Language;
  // The clipboard's temporary table goes whatever the outcome.
  std::string tablePath = path;
  // Keeps a reference to tablePath, because the name of the temporary table is known only after
  // ReadNewDataSet. The file must last until ReadTableSettings has read its settings text, hence
  // removal at the end of the scope. Paths shorter than four characters, the empty one included,
  // are left alone, and so is a file the user loaded.
  struct RemoveTable {
    const std::string& Path;
    bool Temporary;
    ~RemoveTable() {
      if (Temporary && Path.size() >= 4) std::remove(Path.c_str());
    }
  } removeTable{tablePath, fromClipboard};
  if (!ReadNewDataSet(node->Data, path, fromClipboard, source, msgs, tablePath)) {
    FreeNode(node);
    return false;
  }

  // The data sets replaced come back when the new one is rolled back.
  LoadTransaction load(*this, replace);
  // Asked after the transaction has begun and before the append, so it tells whether the new data
  // set will have company in the chain.
  const bool hadData = !chain_.empty();
  try {
    // When the vector can't grow, push_back throws before it moves from the argument, so node
    // still owns the data set and can be freed below.
    chain_.push_back(std::move(node));
  } catch (const std::bad_alloc&) {
    FreeNode(node);
    return FailOutOfMemory(msgs, readName, Language);
  }
  const int index = GetDataCount() - 1;
  CShapeData& data = chain_.back()->Data;

  ApplyNewDataDefaults(data, index, path, isCsv, fromClipboard);
  const std::array<double, 6> box = data.GetBoundingBox();
  TakeNewDataBox(data, index, box, hadData);
  JoinActiveGroup(data, hadData);
  // Runs after the box and group steps, so settings stored with the table are applied on top of
  // the derived values. A failure returns without Commit and the new data set is rolled back.
  if (isCsv && !ReadTableSettings(data, index, path, tablePath, fromClipboard, source, msgs)) return false;
  // DBL_MIN is the smallest normal positive double, so an extent of 0 between the last two box
  // values passes and one of 0.001 does not. Only a drawing that is alone in the graph may change
  // the view and hide the axes.
  if (!hadData && !isCsv && data.GetDataKind() == kKindCadDrawing && box[5] - box[4] < DBL_MIN)
    ShowFlatDrawingFromAbove();
  load.Commit();
  return true;
}

// Fills data from one of three sources: the clipboard, content read beforehand, or the file at
// path. tablePath changes only for the clipboard.
bool CGraphDrawCore::ReadNewDataSet(CShapeData& data, const std::string& path, bool fromClipboard,
                                    const ReadDataSource* source, std::vector<std::string>& msgs,
                                    std::string& tablePath) {
  bool read;
  if (fromClipboard) {
    read = data.ReadClipboardText(msgs);
  } else if (source) {
    // As LoadFile takes what it read.
    data.SetFilePath(path, true);
    data.TakeContent(*source->Content);
    data.SetDefaultDrawTypes();
    read = true;
  } else {
    read = data.LoadFile(path, msgs, true, true);
  }
  // The temporary table passes from the data set to the caller, which removes it. This happens
  // after a failed read too, so that a table already written does not stay behind.
  if (fromClipboard) {
    tablePath = data.TempFilePath;
    data.TempFilePath.clear();
  }
  return read;
}

// Works from the special to the general: first what the table format suggests, then the graph-wide
// scale flag, last the default graph settings, which therefore have the final word. A pasted table
// gets none of them.
void CGraphDrawCore::ApplyNewDataDefaults(CShapeData& data, int index, const std::string& path, bool isCsv,
                                          bool fromClipboard) {
  // Drawing defaults by the kind of table (a pasted table keeps its own).
  if (isCsv && !fromClipboard) {
    if (data.FormatType == kFormatVectors || data.FormatType == kFormatVectorValues) {
      data.Draw.VectorDraw.VectorSizeType = 1;
      data.Draw.VectorDraw.ArrowSize = 100.0;
    } else if (data.FormatType == kFormatTwoValues) {
      data.Draw.PointDraw.SetPointType(4);  // bubbles in contour colours
      data.Draw.PointDraw.BubbleRadiusType = 1;
    } else if (data.FormatType == kFormatEllipsoids) {
      data.Draw.EllipseDraw.EllipseType = 2;
    }
  }
  // The flag belongs to the whole graph, so only the first data set may set it. A mesh or drawing
  // read from a file other than a table sets it; a mesh built from a table does not, unless
  // another test applies. It is never cleared here.
  if (index == 0 && !fromClipboard) {
    const int kind = data.GetDataKind();
    if ((!isCsv && (kind == kKindMesh || kind == kKindCadDrawing)) || IsFileFormat(path, FileFormatId::Las) ||
        kind == kKindEllipses)
      SameDataScaleFlg = true;
  }
  if (!fromClipboard) DefaultGraphSettings.ApplyTo(data);
}

// Three cases: the first data set resets the axes to its box; a further one with
// ReadAfterScaleResetFlg extends them and the view is shifted to make up for it; a further one
// without the flag only extends the data range and leaves the axes alone.
void CGraphDrawCore::TakeNewDataBox(CShapeData& data, int index, const std::array<double, 6>& box, bool hadData) {
  double centreBefore[2] = {0.0, 0.0};
  // Has to be measured before the box is taken, since the centre moves with the axis ranges.
  if (hadData && ReadAfterScaleResetFlg) AxisBoxCentreOnScreen(centreBefore);
  if (!hadData || ReadAfterScaleResetFlg) {
    TakeDataBox(index == 0, box.data(), true);
    SetupAxisRanges();
    // Added without rescaling, a data set keeps the bar sizes it has.
    SetDefaultBarSizes(data);
    data.SetDefaultColor(index);
  } else {
    TakeDataBox(index == 0, box.data(), false);
  }
  if (hadData && ReadAfterScaleResetFlg) {
    SetupAxisRanges();
    // With the translation at zero, the distance between old and new centre is just the shift
    // needed. If the centre was at x 0.30 and now falls on 0.10, the view is panned by 0.20 and
    // the graph stays in its place on the screen.
    View.Translation[0] = View.Translation[1] = View.Translation[2] = 0.0;
    double centreAfter[2];
    AxisBoxCentreOnScreen(centreAfter);
    View.Pan(centreBefore[0] - centreAfter[0], centreBefore[1] - centreAfter[1]);
  }
}

// Puts the data set into the active group and updates that group's legend. An invalid active index
// is stored as it is; the data set then has no legend.
void CGraphDrawCore::JoinActiveGroup(CShapeData& data, bool hadData) {
  const int g = Groups.ActiveIndex;
  // Asked before RebuildGroupMembers, after which the group would count the new data set as well.
  const bool groupHadMembers = Groups.IsValidIndex(g) && !Groups.Entries[static_cast<size_t>(g)].Members.empty();
  data.GroupIndex = g;
  RebuildGroupMembers();
  UpdateGroupLegendRange(g);
  // The shown range is kept only when the group had members, other data were there and rescaling
  // is off. Example: a legend showing 0 to 50 gets data up to 80; its data range grows to 80 but
  // it goes on showing 0 to 50. In the other cases it shows the full data range.
  if (!(groupHadMembers && hadData && !ReadAfterScaleResetFlg) && Groups.IsValidIndex(g)) {
    if (ContourLegend* legend = GroupLegend(g)) legend->Scale.ResetScaleToDataRange();
  }
}

// Applies the settings text that may follow the table. The settings functions receive the graph
// and an index, so the data set has to be in the chain by now.
bool CGraphDrawCore::ReadTableSettings(CShapeData& data, int index, const std::string& path,
                                       const std::string& tablePath, bool fromClipboard, const ReadDataSource* source,
                                       std::vector<std::string>& msgs) {
  if (ReadCsvSettingDataFlg) {
    CSettingTextReader settings;
    settings.FileName = tablePath;
    // Lines that came along with prepared content are used directly; otherwise the text is read
    // from tablePath, which for a pasted table is the temporary file.
    const bool tailRead = source && source->Tail ? ApplySettingTextForData(settings, *source->Tail, index, *this)
                                                 : ReadSettingTextForData(settings, index, *this);
    if (!tailRead) {
      ReadStatus status;
      status.Fail(ReadFailure::SettingsTail);
      msgs.push_back(
          ReadFailureMessage(status, fromClipboard ? data.GetName() : path, Language));
      return false;
    }
    // Set once more after the settings, so the data set ends up with the path it was loaded from,
    // whatever the settings text did.
    if (!fromClipboard) data.SetFilePath(path, false);
    data.Model.Meshes.BuildFeatureEdges();
  } else {
    data.Model.Meshes.BuildFeatureEdges();
  }
  return true;
}

void CGraphDrawCore::ShowFlatDrawingFromAbove() {
  // A flat drawing as first data: seen from above, without axes.
  ScaleAxes.DrawFlg = false;
  Axis.DrawFlg = false;
  View.SetPresetView(2);
  View.FitToWindow(Render.DpiFactor, AxisScales);
}

// Reads a new file when path is given, the data set's own file when documentBlock is negative, or
// else that data block of its own document. The content is gathered apart and taken only on
// success, so after a failure data still has its old content and path.
bool CGraphDrawCore::ReadIntoDataSet(CShapeData& data, const std::string& path, std::vector<std::string>& messages,
                                     int documentBlock) {
  DataSetContent content;
  bool ok;
  if (!path.empty()) {
    ok = data.ReadContent(path, false, true, content, messages);
  } else if (documentBlock < 0) {
    ok = data.ReloadContent(content, messages);
  } else {
    // A data block of the own document is read into a data set of its own.
    std::unique_ptr<ShapeDataNode> scratch;
    try {
      scratch = std::make_unique<ShapeDataNode>();
    } catch (const std::bad_alloc&) {
      return FailOutOfMemory(messages, data.GetFilePath(), data.Language);
    }
    CShapeData& fresh = scratch->Data;
    // The scratch data set starts with defaults, so the settings wanted for this read are carried
    // over one by one.
    fresh.Language = data.Language;
    fresh.Draw.SurfaceNormalShadeType = data.Draw.SurfaceNormalShadeType;
    fresh.SetFilePath(data.GetFilePath(), false);
    ok = ReadGraphDataDocument(fresh, data.GetFilePath(), documentBlock, messages);
    // The content must leave the scratch data set before that is freed.
    if (ok) fresh.MoveDataTo(content);
    FreeNode(scratch);
  }
  if (!ok) return false;
  // The old display lists name the old content; the caller rebuilds.
  data.TakeData(content);
  if (!path.empty()) data.SetFilePath(StoredPathForm(path), true);
  return true;
}

// Reads each data set again from its source in chain order and stops at the first failure. True
// means that everything was read, also when the new data lie outside the axes.
bool CGraphDrawCore::ReloadDataFiles(std::vector<std::string>* messages) {
  std::vector<std::string> scratch;
  std::vector<std::string>& msgs = MessagesOr(messages, scratch);
  if (chain_.empty()) {
    UpdateLegendRanges();
    return true;
  }
  // Data sets that follow one another from one own document take its data
  // blocks 0, 1, 2, ... in turn.
  std::string lastDocument;
  int block = -1;
  for (int i = 0; i < GetDataCount(); ++i) {
    CShapeData& data = chain_[static_cast<size_t>(i)]->Data;
    int documentBlock = -1;
    if (IsFileFormat(data.GetFilePath(), FileFormatId::Document)) {
      // The count restarts when the path differs from the last document's: data sets from
      // documents A, A, B, A take blocks 0, 1, 0, 0. A data set of another format in between does
      // not restart it, so A, table, A take 0, none and 1.
      block = data.GetFilePath() == lastDocument ? block + 1 : 0;
      lastDocument = data.GetFilePath();
      documentBlock = block;
    }
    if (!ReadIntoDataSet(data, std::string(), msgs, documentBlock)) return false;
    TakeDataBox(i == 0, data.GetBoundingBox().data(), false);
  }
  UpdateLegendRanges();
  // Data that stay within the axes and the legends' ranges keep them. Data
  // beyond them: with ReadAfterScaleResetFlg the axes and those legends
  // take the data's ranges, as a load does; without it the axes stay and
  // the data wait for the fit command.
  if (!ReadAfterScaleResetFlg) {
    // Remembered for FitAxesToReloadedData, which does the rescaling when it is asked for.
    if (DataOutsideAxes()) ReloadedDataOutsideFlg = true;
    return true;
  }
  if (DataOutsideAxes()) {
    // The boxes are taken a second time, now for the axes as well. Starting over from the first
    // one lets the axes shrink as well as grow.
    TakeAllDataBoxes(true);
    SetupAxisRanges();
  }
  for (ContourLegend& legend : Legends.Legends) {
    const ContourScale& scale = legend.Scale;
    // A scale keeps separate ranges for its data types; only those of the type in use are
    // compared. With a shown range of 0 to 50, new data up to 62 reset the scale and data up to 48
    // leave it.
    const int slot = ScaleDataTypeIndex(scale.ScaleDataType);
    if (scale.DataMin[slot] < scale.ScaleMin[slot] || scale.DataMax[slot] > scale.ScaleMax[slot])
      legend.Scale.ResetScaleToDataRange();
  }
  return true;
}

// Data that end exactly on an axis limit count as inside. One axis exceeded at either end is
// enough.
bool CGraphDrawCore::DataOutsideAxes() const {
  for (const ScaleSetting& axis : AxisScales)
    if (axis.DataMin < axis.ScaleMin || axis.DataMax > axis.ScaleMax) return true;
  return false;
}

// Uses up the request even when nothing is fitted, and tests the data again because they may have
// changed since the reload. True tells the caller that the axes have moved.
bool CGraphDrawCore::FitAxesToReloadedData() {
  if (!ReloadedDataOutsideFlg) return false;
  ReloadedDataOutsideFlg = false;
  if (chain_.empty() || !DataOutsideAxes()) return false;
  TakeAllDataBoxes(true);
  SetupAxisRanges();
  return true;
}

// A document or a bad index is refused without a message. The data set keeps its place, group and
// drawing settings, except that segment formats get default draw types again.
bool CGraphDrawCore::ReplaceDataFromFile(int index, const std::string& path, std::vector<std::string>* messages) {
  std::vector<std::string> scratch;
  std::vector<std::string>& msgs = MessagesOr(messages, scratch);
  if (IsFileFormat(path, FileFormatId::Document) || !IsValidDataIndex(index)) return false;
  CShapeData& data = chain_[static_cast<size_t>(index)]->Data;
  if (!ReadIntoDataSet(data, path, msgs)) return false;
  if (IsSegmentFormat(data.FormatType)) data.SetDefaultDrawTypes();
  // All boxes are taken anew, since extending the old range could never make it smaller when the
  // replaced data were the widest. The shown axis ranges stay.
  TakeAllDataBoxes(false);
  UpdateLegendRanges();
  return true;
}

// The box with first set starts the range over and the following ones widen it, so callers begin
// with data set 0. resetAxes selects whether the axis scales follow or just the data range.
void CGraphDrawCore::TakeDataBox(bool first, const double box[6], bool resetAxes) {
  if (resetAxes)
    first ? ResetAxisScales(box) : ExtendAxisScales(box);
  else
    first ? (void)SetDataBox(box) : ExtendDataBox(box);
  axisSetupPending_ = true;
}

// Example: x boxes of 0 to 10 and 5 to 20 give 0 to 20.
void CGraphDrawCore::TakeAllDataBoxes(bool resetAxes) {
  for (int i = 0; i < GetDataCount(); ++i)
    TakeDataBox(i == 0, chain_[static_cast<size_t>(i)]->Data.GetBoundingBox().data(), resetAxes);
}

// The axes follow the box for the first data set or when ReadAfterScaleResetFlg is set. The result
// tells the caller which way was taken.
bool CGraphDrawCore::TakeLoadedDataBox(int index, bool hadData) {
  const bool resetAxes = !(hadData && !ReadAfterScaleResetFlg);
  TakeDataBox(index == 0, chain_[static_cast<size_t>(index)]->Data.GetBoundingBox().data(), resetAxes);
  if (resetAxes) SetupAxisRanges();
  return resetAxes;
}

// Does nothing unless DeleteAfterScaleResetFlg is set. The view is handled first, while AxisScales
// still has the old ranges.
void CGraphDrawCore::RecalculateAxisRanges() {
  if (!DeleteAfterScaleResetFlg || chain_.empty()) return;
  View.KeepCenterOnRotate(Render.DpiFactor, AxisScales);
  TakeAllDataBoxes(true);
  RecalculateLegends();
  SetupAxisRanges();
}

// Null for an invalid group or when there are no legends, so callers test the result.
ContourLegend* CGraphDrawCore::GroupLegend(int group) {
  if (!Groups.IsValidIndex(group) || Legends.GetCount() == 0) return nullptr;
  return Legends.GetLegend(Groups.Entries[static_cast<size_t>(group)].LegendIndex);
}

const ContourScale* CGraphDrawCore::GroupScale(int group) {
  ContourLegend* legend = GroupLegend(group);
  return legend ? &legend->Scale : nullptr;
}

// touched records which legends have met their first data set. That one replaces the old range and
// later ones widen it: values 2 to 8 and 5 to 12 give 2 to 12. A legend that no data set reaches
// keeps its range.
void CGraphDrawCore::UpdateLegendRanges() {
  if (Legends.GetCount() == 0) return;
  std::vector<bool> touched(static_cast<size_t>(Legends.GetCount()), false);
  for (const std::unique_ptr<ShapeDataNode>& node : chain_) {
    const int g = node->Data.GroupIndex;
    if (!Groups.IsValidIndex(g)) continue;
    const int legendIndex = Groups.Entries[static_cast<size_t>(g)].LegendIndex;
    if (legendIndex < 0 || legendIndex >= Legends.GetCount()) break;
    ContourLegend& legend = Legends.Legends[static_cast<size_t>(legendIndex)];
    if (!touched[static_cast<size_t>(legendIndex)]) {
      legend.Scale.SetDataRange(node->Data.Model);
      touched[static_cast<size_t>(legendIndex)] = true;
    } else {
      legend.Scale.ExtendDataRange(node->Data.Model);
    }
  }
}

// The tolerance limits are saved and put back by position, so they come out unchanged whatever the
// new data range does to them.
void CGraphDrawCore::UpdateLegendRangesKeepingBands() {
  std::vector<std::pair<double, double>> bands;
  for (const ContourLegend& legend : Legends.Legends)
    bands.emplace_back(legend.Scale.ContourToleranceMin, legend.Scale.ContourToleranceMax);
  UpdateLegendRanges();
  for (size_t i = 0; i < bands.size() && i < Legends.Legends.size(); ++i) {
    Legends.Legends[i].Scale.ContourToleranceMin = bands[i].first;
    Legends.Legends[i].Scale.ContourToleranceMax = bands[i].second;
  }
}

// Unlike UpdateLegendRanges alone, this also makes each legend show its full data range and so
// drops a range set by hand.
void CGraphDrawCore::RecalculateLegends() {
  UpdateLegendRanges();
  for (ContourLegend& legend : Legends.Legends) legend.Scale.ResetScaleToDataRange();
}

// The same first-replaces, rest-widen rule for a single group. A group without members leaves the
// range as it is.
void CGraphDrawCore::UpdateGroupLegendRange(int group) {
  ContourLegend* legend = GroupLegend(group);
  if (!legend) return;
  bool first = true;
  for (int member : Groups.Entries[static_cast<size_t>(group)].Members) {
    const ShapeDataNode* node = GetDataAt(member);
    if (!node) continue;
    if (first)
      legend->Scale.SetDataRange(node->Data.Model);
    else
      legend->Scale.ExtendDataRange(node->Data.Model);
    first = false;
  }
}

void CGraphDrawCore::SelectLegendDataArrays() {
  for (int i = 0; i < Legends.GetCount(); ++i) SelectLegendDataArrays(i);
}

// Points each model of the legend's groups at the array the legend has selected. The match is by
// name, since the same array may be first in one data set and third in another.
void CGraphDrawCore::SelectLegendDataArrays(int legend) {
  const ContourScale& scale = Legends.Legends[static_cast<size_t>(legend)].Scale;
  // Stands in when the legend has no valid selection. Unnamed arrays go by the same word below, so
  // the two find each other.
  std::string name = "Data";
  const int selected = scale.SelectValueIndex;
  if (selected >= 0 && selected < static_cast<int>(scale.DataItems.size()))
    name = scale.DataItems[static_cast<size_t>(selected)].Name;
  for (const GroupEntry& group : Groups.Entries) {
    if (group.LegendIndex != legend) continue;
    for (int member : group.Members) {
      ShapeDataNode* node = GetDataAt(member);
      if (!node) continue;
      for (CGeometry* entity : node->Data.Model.Meshes.Entities) {
        if (!entity) continue;
        ModelData& model = entity->Model;
        int found = -1;
        for (size_t a = 0; a < model.DataArrays.Items.size(); ++a) {
          const std::string& arrayName = model.DataArrays.Items[a].Name;
          if ((arrayName.empty() ? std::string("Data") : arrayName) == name) {
            found = static_cast<int>(a);
            break;
          }
        }
        // The first array of that name wins; -1 marks a model that has none.
        model.CurrentDataArrayIndex = found;
      }
    }
  }
}
