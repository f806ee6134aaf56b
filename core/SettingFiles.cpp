/*
 * Applies setting texts to a graph and writes a graph's settings back out. A load reads the lines,
 * refuses a text that holds no settings, splits it into named blocks, tries the lines on a scratch
 * graph and only then changes the real one; reading the default settings skips these trials. The
 * reader's Lines are shared working state: a block is copied into them before a section reader or
 * NamedDataFile looks at them, and removing keys edits them in place. Saving runs the other way,
 * each build step replacing the writer's Lines, which are gathered into one list. Failures travel
 * as codes in the reader or a status and become messages in the graph's load and save methods.
 */
#include "SettingFiles.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <new>

#include "BinaryGraphFiles.h"
#include "CGraphDrawCore.h"
#include "CGraphDrawCoreSnapshot.h"
#include "GraphDocument.h"
#include "SettingDataFiles.h"
#include "files/SettingText.h"
#include "import/FailureMessage.h"
#include "import/FormatTypeWriter.h"
#include "import/ReadFailure.h"
#include "import/MeshExport.h"
#include "platform/SafeFileWriter.h"
#include "util/StringHelpers.h"

namespace {

// One body serves the const and the mutable graph: the return type follows what GetLegend gives
// for that kind of Core, so a const graph can't hand out a legend to write to.
template <class Core>
auto GroupLegendOf(Core& core, int group) -> decltype(core.Legends.GetLegend(0)) {
  // Must come before the lookup, because a group of -1 cast to size_t would index far past
  // Entries.
  if (!core.Groups.IsValidIndex(group)) return nullptr;
  return core.Legends.GetLegend(core.Groups.Entries[static_cast<size_t>(group)].LegendIndex);
}

}  // namespace

ContourLegend* GroupLegend(CGraphDrawCore& core, int group) { return GroupLegendOf(core, group); }

const ContourLegend* GroupLegend(const CGraphDrawCore& core, int group) { return GroupLegendOf(core, group); }

// The answer comes from whatever lines the reader holds now. When a text has several graph blocks,
// the wanted block must be put in the reader first, or the name belongs to another data set.
std::string NamedDataFile(const CSettingTextReader& reader) {
  return reader.GetSectionValue("[GraphDraw]", "FileName");
}

// Null when the index names no data set. Callers lean on this: they pass -1 or a stale group
// member and test the pointer instead of the range.
CShapeData* DataAt(CGraphDrawCore& core, int index) {
  ShapeDataNode* node = core.GetDataAt(index);
  return node ? &node->Data : nullptr;
}

const CShapeData* DataAt(const CGraphDrawCore& core, int index) {
  const ShapeDataNode* node = core.GetDataAt(index);
  return node ? &node->Data : nullptr;
}

// Picks one reason, the most telling first: a wide text encoding, then a text that was read but
// gave nothing, then the failure the reader recorded. `read` means the reading itself succeeded,
// so true here leads to the empty-file message.
std::string SettingFailureMessage(CSettingTextReader& reader, bool read, mirvex::Language language) {
  const SettingReadFailure& f = reader.Failure;
  FailureReason reason;
  // A file that didn't open, or a load that ran out of memory, already has its reason, so the
  // encoding is not looked into for these two.
  const FailureCode wide = f.What != FailureCode::OpenFailed && f.What != FailureCode::SettingOutOfMemory
                               ? WideTextFailure(reader.FileName)
                               : FailureCode::None;
  if (wide != FailureCode::None) {
    // Its lines read as nothing: the encoding is the reason.
    reason.Fail(wide);
  } else if (read) {
    reason.Fail(FailureCode::SettingEmpty);
  } else if (f.What == FailureCode::SettingBadValue) {
    // The text quotes the value, the key, the section, the line and the
    // converter's detail (escaped already), in its language's order; control
    // characters are shown escaped, so that no NUL cuts the message short.
    const int64_t number = reader.FindLineNumber(f.Section, f.Key + "=" + f.Value);
    // A line number of zero or less means the key and value were not found as one line of the
    // text; the message then shows a question mark.
    const std::string at = number > 0 ? std::to_string(number) : std::string("?");
    reason.Fail(FailureCode::SettingBadValue, ShownSettingText(f.Value) + "\n" + ShownSettingText(f.Key) + "\n" +
                                                  ShownSettingText(f.Section) + "\n" + at + "\n" + f.Detail);
  } else if (IsSettingLimit(f.What)) {
    reason.Fail(f.What, f.Detail);
  } else if (f.What != FailureCode::None) {
    reason.Fail(f.What);
  } else {
    // Reached when the apply returned false without recording a code, as when the index names no
    // data set in a graph that has some.
    reason.Fail(FailureCode::SettingNoTarget);
  }
  return SettingFileFailureMessage(reason, reader.FileName, language);
}

namespace {

// Copies the block instead of moving it, because the same block may be read up to three times: by
// the check, when data files are announced, and by the apply.
void ReadBlock(CSettingTextReader& reader, const SettingBlock& block) { reader.Lines = block.Lines; }

// The [GraphDraw] keys an apply takes from a text; a data set keeps its own
// values of the others.
enum class GraphDrawKeys { All, NotFileOrName, NotFileOrGroup, None };

// Works on the reader's current lines and can't be undone there, so it runs after the block is put
// in and before the graph settings are read. A caller that needs the removed keys again must put
// the lines back.
void KeepGraphDrawKeys(CSettingTextReader& reader, GraphDrawKeys keys) {
  switch (keys) {
    case GraphDrawKeys::All:
      break;
    case GraphDrawKeys::NotFileOrName:
      reader.RemoveSectionKeys("[GraphDraw]", {"FileName", "Name"});
      break;
    case GraphDrawKeys::NotFileOrGroup:
      reader.RemoveSectionKeys("[GraphDraw]", {"GroupIndex", "FileName"});
      break;
    case GraphDrawKeys::None:
      reader.RemoveSection("[GraphDraw]");
      break;
  }
}

// One text without blocks goes to each data set in turn. The whole [GraphDraw] section is dropped
// first, since one file name, name or group would otherwise be stamped on them all.
bool ReadPlainForAll(CSettingTextReader& reader, CGraphDrawCore& core) {
  KeepGraphDrawKeys(reader, GraphDrawKeys::None);
  for (int i = 0; i < core.GetDataCount(); ++i)
    if (!reader.ReadGraphDrawSettings(DataAt(core, i))) return false;
  reader.ReadContourSettings(GroupLegend(core, core.Groups.ActiveIndex));
  return true;
}

// With a data set at the index, the text is applied to it. Without one, a graph that already had
// data fails, while an empty graph first loads the file the text names and applies the text to the
// result.
bool ReadPlainForOne(CSettingTextReader& reader, int index, bool hadData, SettingDataFiles& files,
                     CGraphDrawCore& core) {
  CShapeData* target = DataAt(core, index);
  if (!target) {
    if (hadData) return false;
    // Announced before the load, as SettingDataFiles needs, so that it knows this is the last data
    // set to name the file.
    files.Expect(NamedDataFile(reader));
    if (!files.Load(NamedDataFile(reader))) return false;
    // A load adds its data set as the newest, so it is the last in the list.
    target = DataAt(core, core.GetDataCount() - 1);
    if (!target) return false;
    // The load took the axis ranges from the data; the text's ranges hold.
    if (!reader.ReadDrawSettings(GetDrawSettingTargets(core))) return false;
  }
  if (!reader.ReadGraphDrawSettings(target)) return false;
  // The text may hold a GroupIndex, so the legend is looked up only after the graph settings are
  // in; asking earlier could change the legend of the group the data set has just left.
  reader.ReadContourSettings(GroupLegend(core, target->GroupIndex));
  return true;
}

// Takes each draw block but only the first graph block and the first legend block; group and
// section-line blocks are passed over. CheckSettingLines follows the same choice when OneDataSet
// is set, so the two must be changed together.
bool ReadBlockedForOne(CSettingTextReader& reader, const std::vector<SettingBlock>& blocks, int index,
                       CGraphDrawCore& core) {
  CShapeData* target = DataAt(core, index);
  if (!target) return false;
  bool graphRead = false, contourRead = false;
  const DrawSettingTargets draw = GetDrawSettingTargets(core);
  for (const SettingBlock& block : blocks) {
    if (block.Name == SettingBlockName::kDrawSetting) {
      ReadBlock(reader, block);
      if (!reader.ReadDrawSettings(draw)) return false;
    } else if (block.Name == SettingBlockName::kGraphData && !graphRead) {
      graphRead = true;
      ReadBlock(reader, block);
      if (!reader.ReadGraphDrawSettings(target)) return false;
    } else if (block.Name == SettingBlockName::kContourSetting && !contourRead) {
      contourRead = true;
      ReadBlock(reader, block);
      reader.ReadContourSettings(GroupLegend(core, target->GroupIndex));
    }
  }
  return true;
}

// Leaves the last group block in the reader's lines, so the caller must put its own block in again
// afterwards.
bool ReadGroupBlocks(CSettingTextReader& reader, const std::vector<SettingBlock>& blocks, CGraphDrawCore& core) {
  for (const SettingBlock& block : blocks) {
    if (block.Name != SettingBlockName::kGroupSetting) continue;
    ReadBlock(reader, block);
    if (!reader.ReadGroupSettings(core.Groups, core.Legends)) return false;
  }
  return true;
}

// Legend m, one legend added when the list holds m or fewer.
ContourLegend* LegendForBlock(CGraphDrawCore& core, int m) {
  // Adding one is enough because the caller raises m by one per legend block: with 2 legends, m =
  // 2 adds the third and returns it. A jump to m = 5 would leave only 3 legends and return null.
  if (core.Legends.GetCount() <= m) CreateContourLegends(core.Legends, 1);
  return m < core.Legends.GetCount() ? &core.Legends.Legends[static_cast<size_t>(m)] : nullptr;
}

// Groups first, then the blocks in file order; graph blocks go to the data
// sets by group member order (skipped without `graphBlocks`), legends by
// position.
bool ReadBlockedForAll(CSettingTextReader& reader, const std::vector<SettingBlock>& blocks, bool hadData,
                       bool graphBlocks, SettingDataFiles* files, CGraphDrawCore& core) {
  // Legend blocks and the groups' legend sections each make a legend: past
  // the limit the text is refused before any is made.
  size_t contourBlocks = 0, contourSections = 0;
  for (const SettingBlock& block : blocks) {
    if (block.Name == SettingBlockName::kContourSetting) ++contourBlocks;
    if (block.Name != SettingBlockName::kGroupSetting) continue;
    size_t sections = 0;
    // Adds 1 for each matching line. Lines may come with or without their line end, so both
    // spellings count.
    for (const std::string& line : block.Lines) sections += line == "[ContourData]" || line == "[ContourData]\n";
    // The largest group block counts, not the sum: blocks with 3 and 5 legend sections give 5.
    // Legend blocks are compared with this number and not added to it, because they fill existing
    // legends by position before adding more.
    contourSections = std::max(contourSections, sections);
  }
  if (std::max(contourBlocks, contourSections) > static_cast<size_t>(CSettingTextReader::kMaxLegends)) {
    reader.Failure.What = FailureCode::SettingTooManyLegends;
    // Names the kind of block with the higher count; on a tie the group block is named.
    reader.Failure.Section = contourBlocks > contourSections ? SettingBlockName::kContourSetting
                                                             : SettingBlockName::kGroupSetting;
    reader.Failure.Detail = std::to_string(CSettingTextReader::kMaxLegends);
    return false;
  }
  // Taken before the group blocks are read, since those may rearrange the groups. Graph blocks
  // thus go to the data sets in the order the graph had, the same order the check used.
  std::vector<int> members;
  core.Groups.GetAllMembers(members);
  // Into an empty graph every graph block loads its data file: too many
  // refuse the file before anything changes.
  const bool loads = graphBlocks && !hadData && files;
  if (loads) {
    for (const SettingBlock& block : blocks) {
      if (block.Name != SettingBlockName::kGraphData) continue;
      ReadBlock(reader, block);
      // Called once per graph block even when two name the same file, because both the data-set
      // limit and the sharing of one read depend on the count.
      files->Expect(NamedDataFile(reader));
    }
    // Past the load ceiling the file is refused before anything applies.
    if (files->TooMany() || !files->ReadAll()) return false;
  }
  if (!ReadGroupBlocks(reader, blocks, core)) return false;
  const DrawSettingTargets draw = GetDrawSettingTargets(core);
  // n is the position among the graph blocks and m among the legend blocks; they advance
  // separately, however the two kinds are mixed in the text.
  size_t n = 0;
  int m = 0;
  for (const SettingBlock& block : blocks) {
    ReadBlock(reader, block);
    if (block.Name == SettingBlockName::kDrawSetting) {
      if (!reader.ReadDrawSettings(draw)) return false;
    } else if (block.Name == SettingBlockName::kGraphData && graphBlocks) {
      // A block past the members gets -1 and so no data set: with 3 members, blocks 0 to 2 reach
      // one and block 3 does not.
      CShapeData* target = DataAt(core, n < members.size() ? members[n] : -1);
      if (!target && loads) {
        // A data set whose file can't be had is left out alone.
        if (!files->Load(NamedDataFile(reader))) {
          // The position still moves on, so n stays equal to the number of graph blocks passed.
          ++n;
          continue;
        }
        target = DataAt(core, core.GetDataCount() - 1);
        if (!target) return false;
      }
      // The data set already has its file and name, so the text's are dropped. GroupIndex stays in
      // and can place the data set in its group.
      KeepGraphDrawKeys(reader, GraphDrawKeys::NotFileOrName);
      if (!reader.ReadGraphDrawSettings(target)) return false;
      ++n;
    } else if (block.Name == SettingBlockName::kContourSetting) {
      if (m >= CSettingTextReader::kMaxLegends) {
        reader.Failure.What = FailureCode::SettingTooManyLegends;
        reader.Failure.Section = block.Name;
        reader.Failure.Detail = std::to_string(CSettingTextReader::kMaxLegends);
        return false;
      }
      // Legend blocks go by position, so a legend the group blocks made is filled here instead of
      // gaining a duplicate.
      if (!reader.ReadContourSettings(LegendForBlock(core, m))) return false;
      ++m;
    } else if (block.Name == SettingBlockName::kSectionSetting) {
      if (!reader.ReadSectionLineSettings(core.SectionLines)) return false;
    }
  }
  return true;
}

// A text of no "[section]" line holds no settings (a script, a table), and
// one of sections and keys no reader takes holds none the program reads:
// either is refused rather than applied as nothing.
bool HoldsSettings(CSettingTextReader& reader) {
  // Tells two refusals apart: no line starting with a bracket is an empty setting text, while
  // sections without a known key are a text from which nothing would be read.
  bool sections = false;
  for (const std::string& line : reader.Lines)
    if (!line.empty() && line.front() == '[') sections = true;
  if (sections && reader.HoldsReadSetting()) return true;
  // Starts from a blank failure, so that no key, value or section of an earlier one shows up in
  // the message.
  reader.Failure = SettingReadFailure();
  reader.Failure.What = sections ? FailureCode::SettingNothingRead : FailureCode::SettingEmpty;
  return false;
}

// What an apply reads of a text, for the check to read the same.
struct AppliedSettings {
  // Of blocks: the draw blocks and the first graph and legend blocks only.
  bool OneDataSet = false;
  // Draw and Contour count only for a text without blocks; the check reads draw and legend blocks
  // whatever these say. Graph holds for both kinds of text.
  bool Draw = true;
  bool Graph = true;
  bool Contour = true;
  // Must match what the apply removes. If the check kept more keys, a bad value in a line the
  // apply drops would refuse the text.
  GraphDrawKeys Keys = GraphDrawKeys::All;
  // Whether the graph block at a position (in file order) reaches a data
  // set; null: each does.
  std::function<bool(size_t)> GraphBlock;
};

// Every line the apply will read through its block reader into a graph of
// its own first: a text with a value that does not convert is refused before
// any line of it reaches the graph, and lines the apply passes over refuse
// nothing. False with the reader's Failure set.
bool CheckSettingLines(CSettingTextReader& reader, const std::vector<SettingBlock>& blocks,
                       const AppliedSettings& applied = AppliedSettings()) {
  // The values land in this throwaway graph and a loose data set; only whether they convert
  // matters, and the real graph stays untouched.
  auto scratch = std::make_unique<CGraphDrawCore>();
  CShapeData data;
  const DrawSettingTargets draw = GetDrawSettingTargets(*scratch);
  // Makes a legend only when none exists, since a group block may have made some already. All
  // legend blocks are tried on legend 0, each overwriting the one before.
  auto legend = [&scratch] {
    if (scratch->Legends.GetCount() == 0) CreateContourLegends(scratch->Legends, 1);
    return scratch->Legends.GetLegend(0);
  };
  auto graph = [&] {
    KeepGraphDrawKeys(reader, applied.Keys);
    return reader.ReadGraphDrawSettings(&data);
  };
  std::vector<std::string> all;
  // Sets the full text aside, because each block read and each key removal overwrites the reader's
  // lines. It goes back at the end.
  all.swap(reader.Lines);
  bool ok = true;
  if (blocks.empty()) {
    reader.Lines = all;
    // Stops at the first part that fails, so the recorded failure is that of the first bad value
    // in the order draw, graph, legend.
    ok = (!applied.Draw || reader.ReadDrawSettings(draw)) && (!applied.Graph || graph()) &&
         (!applied.Contour || reader.ReadContourSettings(legend()));
  }
  const bool one = applied.OneDataSet;
  bool graphRead = false, contourRead = false;
  size_t graphBlock = 0;
  for (const SettingBlock& block : blocks) {
    if (!ok) break;
    const std::string& name = block.Name;
    if (name == SettingBlockName::kDrawSetting) {
      ReadBlock(reader, block);
      ok = reader.ReadDrawSettings(draw);
    } else if (name == SettingBlockName::kGraphData && applied.Graph && !(one && graphRead)) {
      graphRead = true;
      // The position advances for skipped blocks too. With 2 members and 3 graph blocks, positions
      // 0 and 1 may pass and position 2 is skipped, so a bad value there refuses nothing.
      if (applied.GraphBlock && !applied.GraphBlock(graphBlock++)) continue;
      ReadBlock(reader, block);
      ok = graph();
    } else if (name == SettingBlockName::kContourSetting && !(one && contourRead)) {
      contourRead = true;
      ReadBlock(reader, block);
      ok = reader.ReadContourSettings(legend());
    } else if (name == SettingBlockName::kGroupSetting && !one) {
      ReadBlock(reader, block);
      ok = reader.ReadGroupSettings(scratch->Groups, scratch->Legends);
    } else if (name == SettingBlockName::kSectionSetting && !one) {
      ReadBlock(reader, block);
      ok = reader.ReadSectionLineSettings(scratch->SectionLines);
    }
  }
  // Done on success and failure alike, so the apply that follows starts from the whole text, with
  // the keys removed for the check back in place.
  reader.Lines.swap(all);
  return ok;
}

// The name line in front is what lets a later load split the text into blocks again. The lines are
// copied, so the writer can be reused at once for the next block.
void AppendBlock(std::vector<std::string>& out, const char* name, const std::vector<std::string>& lines) {
  out.push_back(std::string(name) + "\n");
  out.insert(out.end(), lines.begin(), lines.end());
}

void Append(std::vector<std::string>& out, const std::vector<std::string>& lines) {
  out.insert(out.end(), lines.begin(), lines.end());
}

// The legend, section-line, group and draw blocks, in this order.
void AppendCommonBlocks(CSettingTextWriter& writer, const CGraphDrawCore& core, std::vector<std::string>& out);

}  // namespace

namespace {

// Targets decides whether the parts can be written or only read; the list of parts is kept once
// for both. It holds addresses inside the graph, so it must not outlive it, and what a reader
// stores through it changes the graph directly.
template <class Targets, class Core>
Targets DrawSettingPartsOf(Core& core) {
  Targets t;
  t.View = &core.View;
  t.BackColor = core.BackColor;
  t.Memos = &core.Memos;
  t.Axes = core.AxisScales;
  t.SameDataScaleFlg = &core.SameDataScaleFlg;
  t.BackImage = &core.BackImage;
  t.Planes = core.ScalePlanes;
  t.Axis = &core.Axis;
  t.Title = &core.Title;
  t.ScaleAxes = &core.ScaleAxes;
  t.Marker = &core.SelectPoints[0];
  return t;
}

}  // namespace

DrawSettingTargets GetDrawSettingTargets(CGraphDrawCore& core) {
  return DrawSettingPartsOf<DrawSettingTargets>(core);
}

DrawSettingSources GetDrawSettingSources(const CGraphDrawCore& core) {
  return DrawSettingPartsOf<DrawSettingSources>(core);
}

// A negative index means the whole graph. With data present, an index of 0 or more limits the
// apply to that data set; in an empty graph a text with blocks is loaded whole, whatever the
// index. The checks come before the first change to the graph.
bool ReadSettingFile(CSettingTextReader& reader, int index, CGraphDrawCore& core, SettingDataFiles* files) {
  if (!reader.LoadAllLines() || !HoldsSettings(reader)) return false;
  // Remembered before any load, since loading raises the count and the later choices depend on how
  // the graph started.
  const bool hadData = core.GetDataCount() > 0;
  std::unique_ptr<SettingDataFiles> own;
  if (!files) {
    // A caller that passes no file set gets one for this call only; the reasons for data sets left
    // out go away with it.
    own = std::make_unique<SettingDataFiles>(core, reader.FileName);
    files = own.get();
  }
  const std::vector<SettingBlock> blocks = SplitSettingBlocks(reader.Lines);
  // From here to the check, the conditions mirror the dispatch at the end of the method. A new way
  // to apply a text needs its counterpart in both places.
  AppliedSettings applied;
  if (blocks.empty()) {
    if (index < 0 && hadData) applied.Keys = GraphDrawKeys::None;
  } else if (index >= 0 && hadData) {
    applied.OneDataSet = true;
  } else if (hadData) {
    // Graph blocks go to the data sets by group member order; those past
    // them, or naming no data set, are passed over.
    std::vector<int> members;
    core.Groups.GetAllMembers(members);
    applied.Keys = GraphDrawKeys::NotFileOrName;
    // The member list is copied into the function because the local one ends with this branch,
    // before the check runs.
    applied.GraphBlock = [members, &core](size_t n) { return n < members.size() && DataAt(core, members[n]); };
  } else {
    applied.Keys = GraphDrawKeys::NotFileOrName;
  }
  if (!CheckSettingLines(reader, blocks, applied)) return false;
  if (blocks.empty()) {
    if (!reader.ReadDrawSettings(GetDrawSettingTargets(core))) return false;
    if (index < 0 && hadData) return ReadPlainForAll(reader, core);
    return ReadPlainForOne(reader, index, hadData, *files, core);
  }
  if (index >= 0 && hadData) return ReadBlockedForOne(reader, blocks, index, core);
  return ReadBlockedForAll(reader, blocks, hadData, true, files, core);
}

bool ReadSettingTextForData(CSettingTextReader& reader, int index, CGraphDrawCore& core) {
  if (!reader.LoadLinesFromFirstSection()) return false;
  return ApplySettingTextForData(reader, reader.Lines, index, core);
}

bool ApplySettingTextForData(CSettingTextReader& reader, const std::vector<std::string>& lines, int index,
                             CGraphDrawCore& core) {
  // The caller may pass the reader's own lines, which are then already in place.
  if (&lines != &reader.Lines) reader.Lines = lines;
  // The data set keeps the file it was opened from and the group it joined.
  AppliedSettings applied;
  applied.Keys = GraphDrawKeys::NotFileOrGroup;
  if (!CheckSettingLines(reader, {}, applied) || !reader.ReadDrawSettings(GetDrawSettingTargets(core))) return false;
  CShapeData* data = DataAt(core, index);
  if (!data) return false;
  // The check put the full text back, so the file and group keys have to be removed a second time,
  // now for the real data set.
  KeepGraphDrawKeys(reader, applied.Keys);
  if (!reader.ReadGraphDrawSettings(data)) return false;
  reader.ReadContourSettings(GroupLegend(core, data->GroupIndex));
  return true;
}

bool ReadDataSettingFile(CSettingTextReader& reader, int index, CGraphDrawCore& core) {
  CShapeData* data = DataAt(core, index);
  AppliedSettings applied;
  // Only the graph settings of this file are used, so a bad value among its draw or legend lines
  // must not refuse it.
  applied.Draw = applied.Contour = false;
  if (!data || !reader.LoadLinesFromFirstSection()) return false;
  // A file that yields no lines at all is let through; one with lines but no known setting is
  // refused.
  if (!reader.Lines.empty() && !HoldsSettings(reader)) return false;
  if (!CheckSettingLines(reader, {}, applied)) return false;
  return reader.ReadGraphDrawSettings(data);
}

bool ReadDrawSettingFile(CSettingTextReader& reader, CGraphDrawCore& core) {
  if (!reader.LoadAllLines() || !HoldsSettings(reader)) return false;
  const std::vector<SettingBlock> blocks = SplitSettingBlocks(reader.Lines);
  AppliedSettings applied;
  // Graph blocks are passed over by this apply, so their values are not checked either.
  applied.Graph = false;
  if (!CheckSettingLines(reader, blocks, applied)) return false;
  const DrawSettingTargets draw = GetDrawSettingTargets(core);
  if (blocks.empty()) {
    if (!reader.ReadDrawSettings(draw)) return false;
    reader.ReadContourSettings(GroupLegend(core, core.Groups.ActiveIndex));
    return true;
  }
  // Passing true for data present, false for graph blocks and no file set keeps this path from
  // loading data files: groups, legends, section lines and draw settings are applied, data sets
  // are not.
  return ReadBlockedForAll(reader, blocks, true, false, nullptr, core);
}

// Doesn't refuse a text without settings, because resetting the defaults leaves an empty file
// behind. The caller that needs values tests for empty lines itself.
bool ReadDefaultSettingFile(CSettingTextReader& reader, CGraphDrawCore& core) {
  if (!reader.LoadLinesFromFirstSection()) return false;
  return reader.ReadDrawSettings(GetDrawSettingTargets(core));
}

namespace {

// Each build call replaces the writer's lines, so they are appended before the next call. Legends
// go out in list order, which is how a load matches them again.
void AppendCommonBlocks(CSettingTextWriter& writer, const CGraphDrawCore& core, std::vector<std::string>& out) {
  for (const ContourLegend& legend : core.Legends.Legends) {
    writer.AddContourLines(legend);
    AppendBlock(out, SettingBlockName::kContourSetting, writer.Lines);
  }
  writer.BuildSectionLineSettingLines(-1, core.SectionLines);
  AppendBlock(out, SettingBlockName::kSectionSetting, writer.Lines);
  writer.BuildGroupSettingLines(core.Groups, core.Legends);
  AppendBlock(out, SettingBlockName::kGroupSetting, writer.Lines);
  writer.BuildDrawSettingLines(GetDrawSettingSources(core));
  AppendBlock(out, SettingBlockName::kDrawSetting, writer.Lines);
}

}  // namespace

bool BuildSettingLines(CSettingTextWriter& writer, const CGraphDrawCore& core, SaveStatus* status) {
  std::vector<std::string> out;
  AppendCommonBlocks(writer, core, out);
  // WriteLines writes what the writer holds, and that is still only the last block built until
  // this swap.
  writer.Lines.swap(out);
  return writer.WriteLines(status);
}

// Writes a plain text without block names: graph, legend, then draw settings. If the index names
// no data set, the graph part is left out and the active group's legend is used, so the text can
// still be made for an empty graph.
void BuildDataSettingLines(CSettingTextWriter& writer, int index, const CGraphDrawCore& core) {
  std::vector<std::string> out;
  const CShapeData* data = DataAt(core, index);
  const int group = data ? data->GroupIndex : core.Groups.ActiveIndex;
  if (data) {
    writer.AddGraphDrawLines(*data);
    Append(out, writer.Lines);
  }
  if (const ContourLegend* legend = GroupLegend(core, group)) {
    writer.AddContourLines(*legend);
    Append(out, writer.Lines);
  }
  writer.BuildDrawSettingLines(GetDrawSettingSources(core));
  Append(out, writer.Lines);
  writer.Lines.swap(out);
}

void BuildAllSettingLines(CSettingTextWriter& writer, const CGraphDrawCore& core) {
  std::vector<std::string> out;
  std::vector<int> members;
  core.Groups.GetAllMembers(members);
  // Follows group member order because a load hands the graph blocks out in that order: members 2,
  // 0, 1 make data set 2 the first block.
  for (int index : members) {
    const CShapeData* data = DataAt(core, index);
    if (!data) continue;  // a stale member names no data set
    writer.AddGraphDrawLines(*data);
    AppendBlock(out, SettingBlockName::kGraphData, writer.Lines);
  }
  AppendCommonBlocks(writer, core, out);
  writer.Lines.swap(out);
}

bool CGraphDrawCore::LoadSettingFile(int index, const std::string& path, std::vector<std::string>* messages) {
  CSettingTextReader reader;
  reader.FileName = path;
  SettingDataFiles files(*this, path);
  // Data sets past the load ceiling refuse the file whole: the graph as it was.
  LoadTransaction load(*this, false);
  // The data sets left out come first; the file's own failure after them.
  auto fail = [&](const std::string& why) {
    // A refusal by the load ceiling undoes the load and is the only message given. Other failures
    // keep what has reached the graph and report the left-out data sets before their own reason.
    if (const FailureReason* refused = files.Refused()) {
      load.Rollback();
      if (messages) messages->push_back(SettingFileFailureMessage(*refused, path, Language));
      return false;
    }
    load.Commit();
    if (messages) {
      files.AppendMessages(*messages);
      messages->push_back(why);
    }
    return false;
  };
  try {
    if (Legends.GetCount() == 0) CreateContourLegends(Legends, 1);
    View.KeepCenterOnRotate(1.0, AxisScales);
    const bool hadData = GetDataCount() > 0;
    if (HasBinaryMagic(path, kBinarySettingMagic)) {
      // Binary bytes never go to the text reader.
      BinaryContainerFile file;
      file.FilePath = path;
      if (!ReadBinarySettingFile(file, index, *this, &files) || files.Refused())
        return fail(file.Message(Language, false));
      // Data files named, none of them loaded: nothing to apply to.
      if (!hadData && GetDataCount() == 0 && files.LeftOutCount() > 0) {
        file.Fail(BinaryFailure::SettingNoTarget);
        return fail(file.Message(Language, false));
      }
    } else {
      const bool read = ReadSettingFile(reader, index, *this, &files);
      // The text passed is not used: with a refusal present, fail builds the message from that.
      if (files.Refused()) return fail(std::string());
      // Too many data sets stop the read without a code in the reader, so the reason is made here;
      // otherwise the message would say that there was no target.
      if (!read && files.TooMany()) {
        const FailureReason reason(FailureCode::SettingTooManyDataSets, std::to_string(SettingDataFiles::kMaxDataSets));
        return fail(SettingFileFailureMessage(reason, path, Language));
      }
      // Three cases fail here: the read itself, a read that used no lines, and an empty graph in
      // which not one named data file could be loaded. Only the second passes true and gets the
      // empty-file message.
      if (!read || reader.LinesRead == 0 || (!hadData && GetDataCount() == 0 && files.LeftOutCount() > 0))
        return fail(SettingFailureMessage(reader, read && reader.LinesRead == 0, Language));
    }
    // Data sets left out are named; the rest of the file applied.
    load.Commit();
    if (messages) files.AppendMessages(*messages);
    // The settings may have moved data sets to other groups, so the member lists are rebuilt
    // before the legend ranges are updated.
    RebuildGroupMembers();
    UpdateLegendRangesKeepingBands();
    MemoRebuildFlg = true;
    for (int i = 0; i < GetDataCount(); ++i)
      if (index < 0 || i == index) GetDataAt(i)->Data.Model.Meshes.BuildFeatureEdges();
    return true;
  } catch (const std::bad_alloc&) {
    load.Commit();
    // The reader lives outside the try block so that it can carry this code. It also serves a
    // binary file, for which the reader holds only the path.
    reader.Failure.What = FailureCode::SettingOutOfMemory;
    if (messages) messages->push_back(SettingFailureMessage(reader, false, Language));
    return false;
  }
}

bool CGraphDrawCore::SaveSettingFile(int index, const std::string& path, std::vector<std::string>* messages) {
  try {
    PrepareFirstFrame();
    // The stored view must reproduce the picture (output magnification 1).
    View.KeepCenterOnRotate(1.0, AxisScales);
    // The extension alone chooses the format when saving, whereas loading looks at the first bytes
    // of the file.
    if (GetLowerExtension(path) == ".mirvexsetting") {
      BinaryContainerFile file;
      file.FilePath = path;
      if (WriteBinarySettingFile(file, index, *this)) return true;
      if (messages) messages->push_back(file.Message(Language, true));
      return false;
    }
    CSettingTextWriter writer;
    // A negative index writes the blocked text of the whole graph; any other writes the plain text
    // of one data set.
    if (index < 0) BuildAllSettingLines(writer, *this);
    else BuildDataSettingLines(writer, index, *this);
    writer.FilePath = path;
    SaveStatus status;
    if (writer.WriteLines(&status)) return true;
    if (messages) messages->push_back(SaveFailureMessage(status, path, Language));
    return false;
  } catch (const std::bad_alloc&) {
    if (messages) messages->push_back(SaveFailureMessage(SaveStatus(SaveFailure::OutOfMemory), path, Language));
    return false;
  }
}

bool CGraphDrawCore::LoadDefaultGraphSettings() {
  try {
    CSettingTextReader reader;
    reader.FileName = DefaultSettingPath;
    // An empty default file ends here with false, leaving the defaults held in memory as they are.
    if (!ReadDefaultSettingFile(reader, *this) || reader.Lines.empty()) return false;
    // Name, file and group belong to each data set, not to the defaults.
    reader.RemoveSection("[GraphDraw]");
    GraphSettingValues graph;
    graph.Parse(reader.Lines);
    ContourLegend legend;
    // Filled with defaults first, so that scale values the file doesn't mention still have a
    // value.
    legend.Scale.SetDefaults();
    reader.ReadContourSettings(&legend);
    // Both sets are built in locals and handed over only now, so running out of memory while
    // parsing leaves the former defaults in place.
    DefaultGraphSettings = std::move(graph);
    Legends.SetDefaultLegend(std::move(legend));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CGraphDrawCore::SaveDefaultSettingFile(int index, std::vector<std::string>* messages) {
  SaveStatus status;
  try {
    CSettingTextWriter writer;
    BuildDataSettingLines(writer, index, *this);
    writer.FilePath = DefaultSettingPath;
    if (!writer.WriteLines(&status)) {
      if (messages) messages->push_back(SaveFailureMessage(status, DefaultSettingPath, Language));
      return false;
    }
  } catch (const std::bad_alloc&) {
    if (messages) messages->push_back(SaveFailureMessage(SaveStatus(SaveFailure::OutOfMemory), DefaultSettingPath, Language));
    return false;
  }
  // Reads the new file back, so the defaults in memory come from what was written and not from the
  // graph itself.
  return LoadDefaultGraphSettings();
}

bool CGraphDrawCore::ResetDefaultSettingFile(std::vector<std::string>* messages) {
  // The defaults in memory are cleared first and stay cleared even when the file can't be emptied;
  // the return value speaks only of the file.
  DefaultGraphSettings.Clear();
  Legends.SetDefaultLegend(std::nullopt);
  SaveStatus status;
  std::string why;
  if (DefaultSettingPath.empty()) status.Fail(SaveFailure::NoPath);
  else if (!mirvex::WriteFileSafely(DefaultSettingPath, std::string_view(), &why)) status.Fail(SaveFailure::System, why);
  if (status.Failed() && messages) messages->push_back(SaveFailureMessage(status, DefaultSettingPath, Language));
  return !status.Failed();
}

// Writes the data set's table, a blank line and then its plain setting lines into one file. What
// can be refused beforehand is tested before the file is opened.
bool WriteDataDocument(const std::string& path, int index, const CGraphDrawCore& core, SaveStatus* status) {
  SaveStatus scratch;
  // Lets the rest of the method record failures without asking whether the caller wanted a status.
  SaveStatus& s = status ? *status : scratch;
  const ShapeDataNode* node = core.GetDataAt(index);
  if (path.empty()) return s.Fail(SaveFailure::NoPath);
  // Messages number data sets from 1, so index 4 is reported as 5.
  if (!node || TableFormatType(node->Data) == 0) return s.Fail(SaveFailure::NoTable, std::to_string(index + 1));
  try {
    CSettingTextWriter writer;
    BuildDataSettingLines(writer, index, core);
    // For a CAD file the table path must pass the same line test as the settings, as it is written
    // to the document too.
    if (node->Data.FormatType == kFormatCadFile && !SettingLinesFit({CadTablePath(node->Data)}, s)) return false;
    if (!SettingLinesFit(writer.Lines, s)) return false;
    mirvex::SafeFileWriter file;
    if (!file.Open(path)) return s.Fail(SaveFailure::System, file.ErrorText());
    MeshTextStream out(&file);
    if (!WriteFormatTypeData(out, node->Data, false)) return s.Fail(SaveFailure::NoTable, std::to_string(index + 1));
    out.Put("\r\n");
    // The table goes through a buffering stream and the settings straight to the file, so the
    // buffer must be emptied first or the two would end up out of order.
    if (!out.Flush()) return s.Fail(SaveFailure::System, file.ErrorText());
    writer.WriteLinesTo(file);
    // Completes the write; each earlier return leaves the file uncommitted.
    if (!file.Commit()) return s.Fail(SaveFailure::System, file.ErrorText());
    return true;
  } catch (const std::bad_alloc&) {
    return s.Fail(SaveFailure::OutOfMemory);
  }
}
