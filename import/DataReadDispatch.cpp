#include "DataReadDispatch.h"

#include <sys/stat.h>

#include <cstdint>
#include <utility>

#include "FailureMessage.h"
#include "FileFormats.h"
#include "ReadFailure.h"
#include "cad/CGeometry.h"
#include "platform/RegularFile.h"
#include "util/StageTimes.h"
#include "util/StringHelpers.h"

namespace {

// The row's read with its preparation and its finish.
bool ReadByFormat(const FileFormat& format, const DataReadRequest& request, DataSetContent& content,
                  DataReadResult& result) {
  // Text in a wide encoding is refused before a reader could take its
  // bytes for something else.
  if (IsTextFile(format, request.Path)) {
    const FailureCode wide = WideTextFailure(request.Path);
    if (wide != ReadFailure::None) {
      // As every failure of the table reader, it replaces the caller's messages.
      result.ReplacesMessages = format.Id == FileFormatId::Table;
      return result.Status.Fail(wide);
    }
  }
  content.DataKind = format.DataKind;
  content.FormatType = format.FormatType;
  GeometryModel& model = content.Model;
  if (format.CadDrawing) {
    if (request.Path.size() < 3) return false;
    struct stat info {};
    model.TessellationPointBudget = GeometryModel::TessellationBudget(
        ::stat(request.Path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0);
    if (!format.Read(request, content, result)) return false;
    // A model that the drawing tables can't be built for, or of which no
    // entity can be drawn, fails the read; the entities that can't be drawn
    // are named and the rest is shown.
    if (format.Finish == ReadFinish::Tessellate && !model.UpdateDrawable(&content.SurfaceNormalShadeType)) {
      const FailureReason why = model.DrawableFailure();
      return result.Status.Fail(why.Code, why.Detail);
    }
    AppendLeftOutEntityMessages(content.Notes, model, request.Path, request.Language);
    content.CadFilePath = StoredPathForm(request.Path);
    return true;
  }
  model.Meshes.Times.Clear();
  StageClock clock;
  if (!model.Entities.AddNew(GeometryMesh)) return result.Status.Fail(ReadFailure::OutOfMemory);
  if (!format.Read(request, content, result)) return false;
  model.Meshes.Times.Add("read", clock.Lap());
  // A table opened for its picture leaves its normals and feature edges to
  // their first use: the default drawing of a table needs neither.
  const bool defer =
      request.DeferFeatureEdges && format.Id == FileFormatId::Table && content.DataKind != kKindCadDrawing;
  if (!model.Update(false, &content.SurfaceNormalShadeType, defer))
    return result.Status.Fail(ReadFailure::ModelUpdate);
  if (!defer) model.Meshes.BuildFeatureEdges();
  clock.Lap();
  model.CollectDataRanges(model.Meshes.DataRanges);
  model.Meshes.Times.Add("data_ranges", clock.Lap());
  return true;
}

}  // namespace

bool ReadDataContent(const DataReadRequest& request, DataSetContent& content, std::vector<std::string>& messages) {
  if (request.Path.empty()) return false;
  const FileFormat& format = DataReadFormat(request.Path);
  DataReadResult result;
  bool ok = false;
  try {
    // A FIFO or device is refused before any reader comes near it.
    ok = mirvex::IsIrregularFile(request.Path) ? result.Status.Fail(ReadFailure::NotRegularFile)
                                               : ReadByFormat(format, request, content, result);
  } catch (...) {
    ok = result.Status.Fail(CaughtExceptionFailure());
  }
  if (ok) {
    messages.insert(messages.end(), content.Notes.begin(), content.Notes.end());
    return true;
  }
  // A reader that failed without a reason or a message of its own failed
  // in a way it did not foresee.
  if (!result.Status.Failed() && result.Messages.empty()) result.Status.Fail(ReadFailure::Unexpected);
  if (result.ReplacesMessages)
    messages = result.Messages;
  else
    messages.insert(messages.end(), result.Messages.begin(), result.Messages.end());
  // A failed read always says why: the reader's reason in the request's
  // language, unless the table reader said it already.
  ReadStatus& status = result.Status;
  if (status.Code != ReadFailure::None) {
    const bool quotesRow = status.Code == ReadFailure::NoFormatTypeRow || status.Code == ReadFailure::TooFewColumns ||
                           status.Code == ReadFailure::NoTableRows;
    // A text reader that found nothing in an empty file says it is empty;
    // binary data is not quoted as a table's first row.
    const bool wide = status.Code == ReadFailure::Utf16Text || status.Code == ReadFailure::Utf32Text;
    if (!format.BinaryForm && !wide && status.Code != ReadFailure::OpenFailed &&
        status.Code != ReadFailure::OutOfMemory && request.ShownText.empty()) {
      const FailureCode content = TextContentFailure(request.Path);
      if (content == ReadFailure::EmptyFile || (content == ReadFailure::NotText && quotesRow))
        status = ReadStatus{content, std::string()};
    }
    if (quotesRow && !request.ShownText.empty())
      status.Detail = QuotedRow(request.ShownText.substr(0, request.ShownText.find_first_of("\r\n")));
    if (!result.ReplacesMessages || messages.empty())
      messages.push_back(
          ReadFailureMessage(status, request.ShownName.empty() ? request.Path : request.ShownName, request.Language));
  }
  return false;
}

bool ReadNamedCadFile(DataSetContent& content, mirvex::Language language, ReadStatus* why) {
  DataSetContent drawing;
  if (!ReadCadDrawing(content.SourcePath, content.SurfaceNormalShadeType, language, drawing, why)) return false;
  TakeCadDrawing(content, drawing);
  return true;
}

bool ReadCadDrawing(const std::string& path, int shade, mirvex::Language language, DataSetContent& drawing,
                    ReadStatus* why) {
  const FileFormat* format = FindFileFormat(path);
  // A table row may name any file: one that is no CAD drawing is not read
  // as an empty drawing.
  if (!format || !format->CadDrawing) return false;
  drawing.SurfaceNormalShadeType = shade;
  DataReadRequest request;
  request.Path = path;
  request.WantMessages = false;
  request.Language = language;
  DataReadResult result;
  if (ReadByFormat(*format, request, drawing, result)) return true;
  if (why) *why = result.Status;
  return false;
}

void TakeCadDrawing(DataSetContent& content, DataSetContent& drawing) {
  content.Model.Swap(drawing.Model);
  content.CadFilePath = drawing.CadFilePath;
  content.Notes = std::move(drawing.Notes);
  content.SurfaceNormalShadeType = drawing.SurfaceNormalShadeType;
  content.SurfaceType = drawing.SurfaceType;
  content.SurfaceShadeType = drawing.SurfaceShadeType;
  content.DefaultDrawKind = drawing.DataKind;
  content.DefaultDrawFormatType = drawing.FormatType;
}
