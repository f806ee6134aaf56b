#pragma once
// A data set's content as a value: the model and the facts of the file it
// came from. A read fills a fresh content; the data set takes it over only
// when the read succeeded, so a failed read leaves the data set untouched.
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

// What a copy of a drawing's model takes, roughly, in bytes: its entities
// (each about a kilobyte with its model data, empty or not) and its points.
constexpr int64_t kCopyBytesPerEntity = 1280;
constexpr int64_t kCopyBytesPerPoint = 96;
int64_t CopyCostBytes(const GeometryModel& model);
// The bytes the copies of the drawings a document names may take together:
// this many times what the distinct drawings read take, and at least
// kCopyByteFloor.
constexpr int64_t kCopyBytesPerReadByte = 8;
constexpr int64_t kCopyByteFloor = int64_t{384} << 20;
inline int64_t CopyByteBudget(int64_t readBytes) {
  return readBytes * kCopyBytesPerReadByte > kCopyByteFloor ? readBytes * kCopyBytesPerReadByte : kCopyByteFloor;
}

// Data sets that name one file hold copies of what was read: together at
// most this many times the points of the distinct files read, and at least
// kCopyPointFloor points.
constexpr int64_t kCopyPointsPerFilePoint = 8;
constexpr int64_t kCopyPointFloor = 4000000;
inline int64_t CopyPointBudget(int64_t readPoints) {
  return readPoints * kCopyPointsPerFilePoint > kCopyPointFloor ? readPoints * kCopyPointsPerFilePoint
                                                                : kCopyPointFloor;
}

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
