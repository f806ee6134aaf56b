#pragma once
// What a file extension means: one row per file format the program opens or
// writes, with its extensions, its kind, its reader and how its reads end,
// its data-set writer and the texts of its open and save dialog entries.
// The import dispatch, the open dialog, the start-up classification, the
// exports, the probe and the fuzz targets all read this table; the graph
// writers of the core are a second table keyed by the same id.
#include <string>
#include <vector>

#include "DataSetContent.h"
#include "SaveFailure.h"

class CShapeData;

enum class FileFormatId {
  Table,     // ".csv" (any data file of no other extension is read as one)
  Document,  // ".mirvex", the own document
  Points,    // ".xyz"
  Stl,
  Dxf,
  Obj,
  Nastran,
  Iges,
  Jww,
  Vrml,
  Vtp,
  Las,
  Png,
  Jpeg,
  Gif,
  Bmp,
  Tiff,
  Settings,  // ".mirvexsetting"
  Glb,
};

enum class FileKind {
  Data,      // read into a data set
  Document,  // read into the whole graph
  Picture,
  Settings,
  Model,     // a 3-D model export
};

// How the dispatcher ends a read: the mesh tables, feature edges and data
// ranges of point, mesh and table data; the tessellation of a CAD model; or
// nothing (the DXF reader builds its own).
enum class ReadFinish { None, MeshTables, Tessellate };

// A data set written in a format; false with the reason in `status`.
using DataSetWriteFunction = bool (*)(const std::string& path, CShapeData& data, SaveStatus& status);

struct FileFormat {
  FileFormatId Id;
  const char* Extensions[2];  // lower case with the dot; the first is the one written
  FileKind Kind;
  bool Opens;  // opened by the program (the open dialog, start-up, drops), not only written
  DataReadFunction Read;  // data formats only
  ReadFinish Finish;
  bool CadDrawing;     // read into the entity list (no mesh entity prepared)
  bool BinaryForm;     // a binary layout, never taken for UTF-16 or UTF-32 text
  // For a format of both a text and a binary layout (STL): whether a file
  // is in the binary one. Null: every file of the row is in its one form.
  bool (*IsBinaryFile)(const std::string& path);
  int DataKind;        // a DataKindCode: what a read sets before the reader runs (it may change them)
  int FormatType;
  DataSetWriteFunction WriteDataSet;  // the data tree's Save; null: not written
  const char* OpenFilter;  // the open dialog's entry (null: none)
  const char* SaveFilter;  // the save dialogs' entry (null: none)
  // The fuzz target and corpus folder of a reader (null: none).
  const char* FuzzName;
};

// Every row, in the open dialog's order.
const std::vector<FileFormat>& FileFormats();
// The row of a path's extension (any letter case); null when none has it.
const FileFormat* FindFileFormat(const std::string& path);
const FileFormat& FileFormatOf(FileFormatId id);
// True when the path's extension is one of the format's.
bool IsFileFormat(const std::string& path, FileFormatId id);
// The row a data file is read by: its extension's, or the table's.
const FileFormat& DataReadFormat(const std::string& path);
// True when the file is read as text: a file of a text format, or one not
// in the binary layout of a format of both.
bool IsTextFile(const FileFormat& format, const std::string& path);
// True for ".ext" of a row (lower case with the dot).
bool HasFormatExtension(const FileFormat& format, const std::string& lowerExtension);
// The save dialog's filter entries and the extension each writes, of the
// given formats in order: description, pattern, ...
void SaveDialogEntries(const std::vector<FileFormatId>& formats, std::vector<std::string>& filter,
                       std::vector<std::string>& extensions);
