#pragma once
// A data set's content as a value: the model and the facts of the file it
// came from. A read fills a fresh content; the data set takes it over only
// when the read succeeded, so a failed read leaves the data set untouched.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DataKind.h"
#include "FormatTypeCode.h"
#include "ReadFailure.h"
#include "cad/GeometryModel.h"
#include "platform/Language.h"

class CGeometry;

struct DataSetContent {
  GeometryModel Model;
  int DataKind = kKindTable;
  int FormatType = 1;
  std::string HeaderLine1, HeaderLine2;
  int GridSizeX = 0, GridSizeY = 0;  // x and y values of a grid table
  // The CAD file a drawing was read from (absolute), also when a table named it.
  std::string CadFilePath;
  // In: the data set's setting; out: as the model update leaves it.
  int SurfaceNormalShadeType = 0;

  // What the read asks of a data set that is loaded anew (a reload or a
  // replace keeps the data set's drawing and path): surface and shading
  // types (-1 leaves them), default draw types as for a data set of this
  // kind and FormatType (kind 0: none), and the path the data set shows
  // when a table named a CAD file (empty: the file read).
  int SurfaceType = -1;
  int SurfaceShadeType = -1;
  int DefaultDrawKind = 0;
  int DefaultDrawFormatType = 0;
  std::string SourcePath;
  // What a read that succeeded has to say (a drawing's entities left out).
  std::vector<std::string> Notes;

  // The mesh entity a point, mesh or table reader fills (null for CAD).
  CGeometry* Mesh() { return Model.Entities.First(); }
};

// The content again, for a data set of its own (its notes left out); null
// when the memory can't be had.
std::unique_ptr<DataSetContent> CopyDataSetContent(const DataSetContent& from);

// What a loaded model takes, roughly, in bytes: its entities (each about a
// kilobyte with its model data, empty or not) and the tables of its leaves,
// twice over: the lists that draw it take about as much again.
constexpr int64_t kLoadBytesPerEntity = 1280;
int64_t LoadCostBytes(const GeometryModel& model);
// What one load may take together: a document or a settings text with every
// data set it makes, the copies of a file it repeats and the distinct files
// alike, as one file may. kLoadCeilingFloor for inputs (the text and each
// distinct file it names) under a mebibyte, kLoadBytesPerInputByte for each
// of their bytes above.
constexpr int64_t kLoadCeilingFloor = int64_t{1} << 30;
constexpr int64_t kLoadBytesPerInputByte = 1024;
inline int64_t LoadCeiling(int64_t inputBytes) {
  const int64_t grown = std::min<int64_t>(std::max<int64_t>(inputBytes, 0), int64_t{1} << 40) * kLoadBytesPerInputByte;
  return std::max(kLoadCeilingFloor, grown);
}
// What one load has made so far against its ceiling.
class LoadLedger {
 public:
  // The inputs' bytes set the ceiling: the text's, and each distinct
  // file's size once (AddInputFile; nothing for a file that isn't there).
  void AddInput(int64_t bytes) { inputBytes_ += std::max<int64_t>(bytes, 0); }
  void AddInputFile(const std::string& path);
  int64_t Ceiling() const { return LoadCeiling(inputBytes_); }
  int64_t CeilingMiB() const { return Ceiling() >> 20; }
  // Books `count` more data sets of `bytesEach` bytes when they fit below
  // the ceiling with what is booked; false, nothing booked, otherwise.
  bool Hold(int64_t count, int64_t bytesEach) {
    if (count <= 0 || bytesEach <= 0) return true;
    if ((Ceiling() - heldBytes_) / bytesEach < count) return false;
    heldBytes_ += count * bytesEach;
    return true;
  }

 private:
  int64_t inputBytes_ = 0;
  int64_t heldBytes_ = 0;
};

// What a read is asked to do.
struct DataReadRequest {
  std::string Path;
  mirvex::Language Language = mirvex::Language::Japanese;
  bool ReportOpenErrors = true;  // the table reader's messages for a missing or locked file
  bool WantMessages = true;      // the CAD readers' messages (a drawing a table names has none)
  // A table's feature edges are left to the caller, and its normals wait
  // for their first use (MeshTable::BuildDeferredData).
  bool DeferFeatureEdges = false;
  // A read of a temporary copy (the pasted table): the name a failure gives
  // instead of the copy's, and the text whose start it quotes instead of a
  // row of the copy. Empty: the file's own.
  std::string ShownName;
  std::string ShownText;
};

// What a read says besides true/false: the reason and the reader's own
// message lines (the table reader's replace the caller's list).
struct DataReadResult {
  ReadStatus Status;
  std::vector<std::string> Messages;
  bool ReplacesMessages = false;
};

// The one shape of every reader: fill the content from the request's file.
// Readers of the point, mesh and table formats fill content.Mesh(); the
// dispatcher (DataReadDispatch.h) prepares the content and finishes the read.
// A reader lets std::bad_alloc pass: the dispatcher reports it as the read's
// out-of-memory failure.
using DataReadFunction = bool (*)(const DataReadRequest& request, DataSetContent& content, DataReadResult& result);

// The end of a point or mesh reader's row: read the file, store it in the
// content's mesh and give the reader's reason, or FALLBACK when it has none.
template <class Reader>
bool StoreReaderMesh(Reader& reader, DataSetContent& content, DataReadResult& result, ReadFailure fallback) {
  const bool read = reader.Read() && reader.StoreToMesh(*content.Mesh());
  result.Status = reader.Status;
  return read || result.Status.Fail(fallback);
}
