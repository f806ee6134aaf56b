#include "GraphDocument.h"

#include <exception>
#include <memory>

#include "CGraphDrawCore.h"
#include "CGraphDrawCoreSnapshot.h"
#include "SettingFiles.h"
#include "files/BinaryContainerFile.h"
#include "files/SettingText.h"
#include "cad/CGeometry.h"
#include "import/CCSVReader.h"
#include "import/CadDrawingCache.h"
#include "import/DataSetContent.h"
#include "import/FormatTypeWriter.h"
#include "import/MeshExport.h"
#include "import/ReadFailure.h"
#include "platform/SafeFileWriter.h"
#include "platform/TextEncoding.h"
#include "util/StringHelpers.h"

namespace {

constexpr const char* kEol = "\r\n";

// A block line, then the writer's lines ("\n" each) with CR LF.
void PutLines(MeshTextStream& out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const bool lf = !line.empty() && line.back() == '\n';
    out.Put(std::string_view(line).substr(0, line.size() - (lf ? 1 : 0)));
    if (lf) out.Put(kEol);
  }
}

void PutBlock(MeshTextStream& out, const char* name, const std::vector<std::string>& lines) {
  out.Put(name);
  out.Put(kEol);
  PutLines(out, lines);
}

}  // namespace

bool WriteDocument(const std::string& path, const CGraphDrawCore& core, SaveStatus* status) {
  SaveStatus scratch;
  SaveStatus& s = status ? *status : scratch;
  if (path.empty()) return s.Fail(SaveFailure::NoPath);
  // Every data set must have a table before anything is opened: a document
  // cut short at a data set would not be the graph.
  for (int i = 0; i < core.GetDataCount(); ++i) {
    const CShapeData& data = core.GetDataAt(i)->Data;
    if (data.FormatType == kFormatCadFile && !SettingLinesFit({CadTablePath(data)}, s)) return false;
    if (TableFormatType(data) == 0) return s.Fail(SaveFailure::NoTable, std::to_string(i + 1));
  }
  try {
    mirvex::SafeFileWriter file;
    if (!file.Open(path)) return s.Fail(SaveFailure::System, file.ErrorText());
    MeshTextStream out(&file);
    CSettingTextWriter writer;
    // A block whose lines the file can't hold ends the save; the old file stays.
    auto putBlock = [&](const char* name) {
      if (!SettingLinesFit(writer.Lines, s)) return false;
      PutBlock(out, name, writer.Lines);
      return true;
    };
    writer.BuildDrawSettingLines(GetDrawSettingSources(core));
    if (!putBlock(SettingBlockName::kDrawSetting)) return false;
    writer.BuildGroupSettingLines(core.Groups, core.Legends);
    if (!putBlock(SettingBlockName::kGroupSetting)) return false;
    writer.BuildSectionLineSettingLines(-1, core.SectionLines);
    if (!putBlock(SettingBlockName::kSectionSetting)) return false;
    for (const ContourLegend& legend : core.Legends.Legends) {
      writer.AddContourLines(legend);
      if (!putBlock(SettingBlockName::kContourSetting)) return false;
    }
    for (int i = 0; i < core.GetDataCount(); ++i) {
      const CShapeData& data = core.GetDataAt(i)->Data;
      writer.AddGraphDrawLines(data);
      if (!SettingLinesFit(writer.Lines, s)) return false;
      out.Put(kEol);
      out.Put(SettingBlockName::kGraphData);
      out.Put(kEol);
      if (!WriteFormatTypeData(out, data, true)) return s.Fail(SaveFailure::NoTable, std::to_string(i + 1));
      out.Put(kEol);
      PutLines(out, writer.Lines);
    }
    const std::vector<std::string> selected = core.BuildSelectDataLines();
    if (!selected.empty()) PutBlock(out, SettingBlockName::kSelectData, selected);
    if (!out.Flush() || !file.Commit()) return s.Fail(SaveFailure::System, file.ErrorText());
    return true;
  } catch (const std::exception&) {
    return s.Fail(SaveFailure::OutOfMemory);
  }
}

bool ScanDocumentBlocks(TextLineReader& reader, DocumentBlocks& blocks) {
  blocks = DocumentBlocks();
  blocks.Size = reader.Size;
  int64_t* ends[4] = {&blocks.DrawEnd, &blocks.GroupEnd, &blocks.SectionEnd, &blocks.SelectEnd};
  const int64_t* starts[4] = {&blocks.DrawStart, &blocks.GroupStart, &blocks.SectionStart, &blocks.SelectStart};
  reader.Rewind();
  std::string_view line;
  while (reader.NextLine(line)) {
    if (line.empty() || line.front() != '#') continue;
    const int64_t at = reader.LineStart;
    for (int b = 0; b < 4; ++b)
      if (*starts[b] >= 0 && *ends[b] < 0) *ends[b] = at;
    if (line == SettingBlockName::kDrawSetting) {
      blocks.DrawStart = at;
    } else if (line == SettingBlockName::kGroupSetting) {
      blocks.GroupStart = at;
    } else if (line == SettingBlockName::kSectionSetting) {
      blocks.SectionStart = at;
    } else if (line == SettingBlockName::kSelectData) {
      blocks.SelectStart = at;
    } else if (line == SettingBlockName::kContourSetting) {
      blocks.Contours.push_back(at);
    } else if (line == SettingBlockName::kGraphData) {
      std::string_view row;
      if (!reader.NextLine(row)) return false;
      blocks.Data.push_back(reader.LineStart);
    }
  }
  for (int b = 0; b < 4; ++b)
    if (*starts[b] >= 0 && *ends[b] < 0) *ends[b] = blocks.Size;
  return true;
}

namespace {

// The non-empty lines of [start, end), decoded.
std::vector<std::string> BlockLines(TextLineReader& reader, int64_t start, int64_t end) {
  std::vector<std::string> lines;
  if (start < 0) return lines;
  reader.Bounded = true;
  reader.BoundStart = start;
  reader.BoundEnd = end;
  reader.Rewind();
  std::string line;
  while (reader.GetNextLine(line))
    if (!line.empty()) lines.push_back(mirvex::DecodeToUtf8(line));
  return lines;
}

// The first line of [start, end) after the table's FormatType and header
// rows that starts with `mark` (its offset), or `end`.
int64_t FirstLineStartingWith(TextLineReader& reader, int64_t start, int64_t end, char mark) {
  reader.Bounded = true;
  reader.BoundStart = start;
  reader.BoundEnd = end;
  reader.Rewind();
  std::string_view line;
  int n = 0;
  while (reader.NextLine(line)) {
    // Without a FormatType row the table has no header rows.
    if (n++ == 0 && !line.empty() && line[0] != 'F' && line[0] != 'f') n = 3;
    if (n > 3 && !line.empty() && line.front() == mark) return reader.LineStart;
  }
  return end;
}

// The settings lines of a data block: from its first line starting with '['
// after the table's FormatType and header rows to the block's end.
std::vector<std::string> DataSettingLines(TextLineReader& reader, int64_t start, int64_t end) {
  return BlockLines(reader, FirstLineStartingWith(reader, start, end, '['), end);
}

// The end of a data block's table: the first line starting with '#' after
// the FormatType and header rows, or the block's end.
int64_t TableEnd(TextLineReader& reader, int64_t start, int64_t end) {
  return FirstLineStartingWith(reader, start, end, '#');
}

// Bounds the reader to the table of the index-th data block (with `whole`,
// to the whole block) and rewinds it.
void BoundToTable(TextLineReader& lines, const DocumentBlocks& blocks, size_t index, bool whole = false) {
  const int64_t start = blocks.Data[index];
  const int64_t end = index + 1 < blocks.Data.size() ? blocks.Data[index + 1] : blocks.Size;
  lines.Bounded = true;
  lines.BoundStart = start;
  lines.BoundEnd = whole ? end : TableEnd(lines, start, end);
  lines.Rewind();
}

// Tells the cache which drawings the document's tables name, and how often.
void ExpectCadTables(CCSVReader& reader, const DocumentBlocks& blocks, CadDrawingCache& drawings) {
  for (size_t i = 0; i < blocks.Data.size(); ++i) {
    // The block's first rows say whether it names a drawing; only then is
    // its table's end looked for.
    BoundToTable(reader.LineReader, blocks, i, true);
    if (reader.ReadCadTablePath().empty()) continue;
    BoundToTable(reader.LineReader, blocks, i);
    const std::string path = reader.ReadCadTablePath();
    if (!path.empty()) drawings.Expect(path);
  }
  reader.Status.Reset();
}

// Reads the table of the index-th data block into the data set (its model
// emptied first): the data, the mesh tables and the default draw types.
// False with the reasons in `why` (the reader's, or its own).
bool ReadDataBlock(CCSVReader& reader, const DocumentBlocks& blocks, size_t index, CShapeData& data,
                   std::vector<std::string>& why, bool* drawingFailed = nullptr) {
  TextLineReader& lines = reader.LineReader;
  BoundToTable(lines, blocks, index);
  reader.Status.Reset();
  auto reasons = [&] {
    reader.GetMessages(why);
    if (why.empty()) {
      const ReadStatus status = reader.Status.Code == ReadFailure::None
                                    ? ReadStatus{ReadFailure::NoTableRows, QuotedRow(reader.FirstRow)}
                                    : reader.Status;
      why.push_back(ReadFailureMessage(status, lines.FileName, data.Language));
    }
    return false;
  };
  if (!reader.ReadFormatTypeData()) return reasons();
  DataSetContent content;
  content.SurfaceNormalShadeType = data.Draw.SurfaceNormalShadeType;
  if (!content.Model.Entities.AddNew(GeometryMesh)) return reasons();
  if (!reader.StoreToContent(content)) {
    // The table named a CAD file that can't be read (not for want of memory:
    // that refuses the document).
    if (drawingFailed)
      *drawingFailed = reader.DataKind == kKindCadDrawing && reader.Status.Code != ReadFailure::OutOfMemory;
    return reasons();
  }
  why = std::move(content.Notes);
  data.TakeContent(content);
  // A CAD drawing was read and built from its own file.
  if (data.GetDataKind() != kKindCadDrawing && !data.Model.Update(false, &data.Draw.SurfaceNormalShadeType)) {
    reader.Status.Fail(ReadFailure::ModelUpdate);
    return reasons();
  }
  data.Model.CollectDataRanges(data.Model.Meshes.DataRanges);
  data.SetDefaultDrawTypes();
  return true;
}

// "Can't read NAME: the table of data set N can't be read." and the reasons.
std::vector<std::string> DataBlockFailure(mirvex::Language language, const std::string& path, size_t index,
                                          std::vector<std::string> why) {
  why.insert(why.begin(), ReadFailureMessage(FailureReason(FailureCode::DataSetTable, std::to_string(index + 1)),
                                             path, language));
  return why;
}

// Opens the document and finds its blocks. Refused before the graph
// changes: a file that can't be opened or is cut after a data block head,
// no data block, and more legends, section lines, memos or selected points
// than a file may carry. False with the reason in `why`.
bool OpenDocumentBlocks(CCSVReader& reader, const std::string& path, mirvex::Language language,
                        DocumentBlocks& blocks, std::vector<std::string>& why) {
  auto fail = [&](const FailureReason& reason) {
    // A UTF-16 or UTF-32 text holds no block line the scan can see.
    const FailureCode wide = reason.Code != FailureCode::DocumentOutOfMemory ? WideTextFailure(path) : FailureCode::None;
    why = {ReadFailureMessage(wide != FailureCode::None ? FailureReason(wide) : reason, path, language)};
    return false;
  };
  reader.SetLanguage(language);
  reader.LineReader.FileName = path;
  TextLineReader& lines = reader.LineReader;
  if (!FileExists(path, false) || !lines.Open()) {
    why = {ReadFailureMessage(ReadStatus{ReadFailure::OpenFailed}, path, language)};
    return false;
  }
  if (!ScanDocumentBlocks(lines, blocks)) return fail(FailureReason(FailureCode::DocumentCutAfterGraphData));
  if (blocks.Data.empty()) return fail(FailureReason(FailureCode::NoGraphDataBlock));
  // Each legend block makes a legend; past the limit the file is refused before any is made.
  if (blocks.Contours.size() > static_cast<size_t>(CSettingTextReader::kMaxLegends))
    return fail(FailureReason(FailureCode::SettingTooManyLegends, std::to_string(CSettingTextReader::kMaxLegends)));
  // So does a document naming more section lines, memos or selected points
  // than a file may carry.
  SettingCounts counts;
  std::string limit;
  FailureCode over = FailureCode::None;
  try {
    counts.Add(BlockLines(lines, blocks.DrawStart, blocks.DrawEnd));
    counts.Add(BlockLines(lines, blocks.SectionStart, blocks.SectionEnd));
    counts.Add(BlockLines(lines, blocks.SelectStart, blocks.SelectEnd));
    over = counts.OverLimit(limit);
  } catch (const std::exception&) {
    return fail(FailureReason(FailureCode::DocumentOutOfMemory));
  }
  if (over != FailureCode::None) return fail(FailureReason(over, limit));
  return true;
}

// The legends of the contour blocks (as many legends as blocks), or the
// first legend from the draw block's lines when there is none.
void ReadContourBlocks(CSettingTextReader& settings, TextLineReader& lines, const DocumentBlocks& blocks,
                       const std::vector<std::string>& drawLines, ContourLegendList& legends) {
  if (blocks.Contours.empty()) {
    settings.Lines = drawLines;
    settings.ReadContourSettings(legends.GetLegend(0));
    return;
  }
  const int n = static_cast<int>(blocks.Contours.size());
  if (n != legends.GetCount()) {
    legends.DeleteLists();
    legends.Legends.clear();
    CreateContourLegends(legends, n);
  }
  for (int j = 0; j < n; ++j) {
    const int64_t end = j + 1 < n ? blocks.Contours[static_cast<size_t>(j) + 1] : blocks.Size;
    settings.Lines = BlockLines(lines, blocks.Contours[static_cast<size_t>(j)], end);
    settings.ReadContourSettings(legends.GetLegend(j));
  }
}

}  // namespace

bool ReadGraphDataDocument(CShapeData& data, const std::string& path, int index, std::vector<std::string>& messages) {
  CCSVReader reader;
  reader.SetLanguage(data.Language);
  reader.LineReader.FileName = path;
  if (!FileExists(path, false) || !reader.LineReader.Open()) {
    messages.push_back(ReadFailureMessage(ReadStatus{ReadFailure::OpenFailed}, path, data.Language));
    return false;
  }
  DocumentBlocks blocks;
  if (!ScanDocumentBlocks(reader.LineReader, blocks) || index < 0 || static_cast<size_t>(index) >= blocks.Data.size()) {
    const FailureCode wide = WideTextFailure(path);
    const FailureReason reason = wide != FailureCode::None
                                     ? FailureReason(wide)
                                     : FailureReason(FailureCode::NoDocumentDataSet, std::to_string(index + 1));
    messages.push_back(ReadFailureMessage(reason, path, data.Language));
    return false;
  }
  std::vector<std::string> why;
  if (!ReadDataBlock(reader, blocks, static_cast<size_t>(index), data, why)) {
    const std::vector<std::string> failure = DataBlockFailure(data.Language, path, static_cast<size_t>(index), why);
    messages.insert(messages.end(), failure.begin(), failure.end());
    return false;
  }
  data.Model.Meshes.BuildFeatureEdges();
  return true;
}

bool CGraphDrawCore::LoadDocumentFile(const std::string& path, std::vector<std::string>* messages, bool replace) {
  std::vector<std::string> scratch;
  std::vector<std::string>& msgs = messages ? *messages : scratch;
  // The reasons follow what the caller's list already holds.
  auto fail = [&](const std::vector<std::string>& why) {
    msgs.insert(msgs.end(), why.begin(), why.end());
    return false;
  };
  // Binary bytes never go to the text reader.
  if (HasBinaryMagic(path, kBinaryDocumentMagic)) return LoadBinaryDocument(path, msgs, replace);

  CCSVReader reader;
  // Each CAD file the tables name is read once; the tables repeating it get copies.
  CadDrawingCache drawings;
  reader.SharedCadDrawings = &drawings;
  DocumentBlocks blocks;
  std::vector<std::string> reasons;
  if (!OpenDocumentBlocks(reader, path, Language, blocks, reasons)) return fail(reasons);
  drawings.AddInput(blocks.Size);
  ExpectCadTables(reader, blocks, drawings);

  OpenLoad();
  // The graph as it was comes back when a data block fails.
  const bool hadData = !chain_.empty();
  LoadTransaction load(*this, replace);
  const int firstNew = load.FirstNew();
  if (hadData) View.KeepCenterOnRotate(Render.DpiFactor, AxisScales);
  auto rollback = [&](std::vector<std::string> why) {
    load.Rollback();
    return fail(std::move(why));
  };
  std::vector<std::string> skipped;
  try {
    if (!ReadDocumentDataSets(reader, blocks, path, hadData, skipped, reasons)) return rollback(std::move(reasons));
    if (GetDataCount() == firstNew) return rollback(skipped);
    ReadDocumentSettings(reader.LineReader, blocks, hadData, replace, skipped);
  } catch (const std::exception&) {
    return rollback({ReadFailureMessage(FailureReason(FailureCode::DocumentOutOfMemory), path, Language)});
  }
  reader.LineReader.Close();
  msgs.insert(msgs.end(), skipped.begin(), skipped.end());
  if (replace || !hadData) DocumentPath = path;
  load.Commit();
  return true;
}

bool CGraphDrawCore::ReadDocumentDataSets(CCSVReader& reader, const DocumentBlocks& blocks, const std::string& path,
                                          bool hadData, std::vector<std::string>& skipped,
                                          std::vector<std::string>& failure) {
  TextLineReader& lines = reader.LineReader;
  auto fail = [&](std::vector<std::string> why) {
    failure = std::move(why);
    return false;
  };
  // The line names the document and the data set.
  auto blockFailed = [&](size_t i, FailureCode code) -> std::vector<std::string> {
    return {ReadFailureMessage(FailureReason(code, std::to_string(i + 1)), path, Language)};
  };
  for (size_t i = 0; i < blocks.Data.size(); ++i) {
    const int64_t start = blocks.Data[i];
    const int64_t end = i + 1 < blocks.Data.size() ? blocks.Data[i + 1] : blocks.Size;
    if (!AddData()) return fail(blockFailed(i, FailureCode::DataSetOutOfMemory));
    const int k = GetDataCount() - 1;
    CShapeData& data = chain_.back()->Data;
    std::vector<std::string> why;
    bool drawingFailed = false;
    if (!ReadDataBlock(reader, blocks, i, data, why, &drawingFailed)) {
      if (const CadDrawingCache::Refusal* refused =
              reader.SharedCadDrawings ? reader.SharedCadDrawings->Refused() : nullptr) {
        // The drawing held by every table naming it would pass the ceiling:
        // the document is refused at once, with one reason.
        const std::string name = GetFileName(refused->Path), ceiling = std::to_string(refused->CeilingMiB);
        const FailureReason reason =
            refused->Tables > 1
                ? FailureReason(FailureCode::DocumentDrawingCopies,
                                name + "\n" + std::to_string(refused->Tables) + "\n" + ceiling)
                : FailureReason(FailureCode::DocumentLoadCeiling, name + "\n" + ceiling);
        return fail({ReadFailureMessage(reason, path, Language)});
      }
      if (!drawingFailed) return fail(DataBlockFailure(Language, path, i, why));
      // A drawing whose file is gone fails alone; the rest of the document opens.
      const std::vector<std::string> lost = DataBlockFailure(Language, path, i, why);
      skipped.insert(skipped.end(), lost.begin(), lost.end());
      DeleteDataAt(k);
      continue;
    }
    skipped.insert(skipped.end(), why.begin(), why.end());
    const bool cad = data.GetDataKind() == kKindCadDrawing;
    // A CAD drawing is read from its own file; the document names it.
    if (!cad) data.SetFilePath(path, true);
    // Bar sizes of the line drawing come with the drop lines and bars.
    if (TakeLoadedDataBox(k, hadData)) {
      SetDefaultBarSizes(data);
      data.SetDefaultColor(k);
    }
    CSettingTextReader settings;
    settings.Lines = DataSettingLines(lines, start, end);
    if (!settings.ReadGraphDrawSettings(&data)) return fail(blockFailed(i, FailureCode::DataSetBadSetting));
    data.Model.Meshes.BuildFeatureEdges();
  }
  return true;
}

void CGraphDrawCore::ReadDocumentSettings(TextLineReader& lines, const DocumentBlocks& blocks, bool hadData,
                                          bool replace, std::vector<std::string>& skipped) {
  CSettingTextReader settings;
  const DrawSettingTargets draw = GetDrawSettingTargets(*this);
  settings.Lines = BlockLines(lines, blocks.DrawStart, blocks.DrawEnd);
  const std::vector<std::string> drawLines = settings.Lines;
  settings.ReadDrawSettings(draw);
  settings.Lines = blocks.GroupStart >= 0 ? BlockLines(lines, blocks.GroupStart, blocks.GroupEnd) : drawLines;
  settings.ReadGroupSettings(Groups, Legends);
  if (Legends.GetCount() == 0) CreateContourLegends(Legends, 1);
  RebuildGroupMembers();
  if (hadData && !ReadAfterScaleResetFlg) UpdateLegendRanges();
  else RecalculateLegends();
  ReadContourBlocks(settings, lines, blocks, drawLines, Legends);
  if ((replace || !hadData) && blocks.SelectStart >= 0)
    ReadSelectData(BlockLines(lines, blocks.SelectStart, blocks.SelectEnd), &skipped);
  // An empty graph takes the document whole, as a replaced one does: the
  // command line and drops add their files.
  if ((replace || !hadData) && blocks.SectionStart >= 0) {
    settings.Lines = BlockLines(lines, blocks.SectionStart, blocks.SectionEnd);
    settings.ReadSectionLineSettings(SectionLines);
  }
}
