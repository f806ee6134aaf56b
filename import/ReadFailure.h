#pragma once
// Why a reader could not read a file, and the message the import dispatch
// gives for it in the data set's language.
#include <string>

enum class ReadFailure {
  None,
  OpenFailed,           // missing, unreadable or a folder
  Utf16Text,            // text in UTF-16 (a byte-order mark or NUL bytes)
  OutOfMemory,
  NoStlFacets,          // neither ASCII facets nor a binary layout that fits
  NoObjVertices,        // no "v x y z" line
  NoObjFaces,           // no face or polyline on the vertices
  NoXyzPoints,          // no row of three numbers
  NoNastranCards,       // no GRID point or no element
  DuplicateGridNumber,  // detail: the number
  MissingGridNumber,    // an element names it; detail: the number
  LasHeader,            // detail: what is wrong
  NoLasPoints,
  VtkNotAscii,          // binary or appended data
  XmlSyntax,            // detail: where
  NoVtkPiece,           // no PolyData piece with points and cells
  VtkCounts,            // detail: what doesn't match
  NoFormatTypeRow,      // detail: the first row
  UnknownFormatType,    // detail: the code
  TooFewColumns,        // detail: the first row
  NoTableRows,          // detail: the first row
  NoLayoutRows,         // detail: the FormatType code
  ModelUpdate,
  SettingsTail,         // a value of the settings after a table doesn't convert
};

// A reader's result besides true/false: the reason and its detail.
struct ReadStatus {
  ReadFailure Reason = ReadFailure::None;
  std::string Detail;

  // Records the first failure only; the later ones follow from it. False,
  // so that `return status.Fail(...)` ends a read.
  bool Fail(ReadFailure reason, std::string detail = std::string()) {
    if (Reason == ReadFailure::None) {
      Reason = reason;
      Detail = std::move(detail);
    }
    return false;
  }
  void Reset() {
    Reason = ReadFailure::None;
    Detail.clear();
  }
};

// A reason in both languages; "%s" stands for its detail.
struct FailureTexts {
  const char* English;
  const char* Japanese;
};
// The text with its first "%s" replaced by the detail.
std::string FillDetail(const char* text, const std::string& detail);

// "Can't read NAME: reason." in English, or its Japanese form; NAME is the
// file-name part of the path.
std::string ReadFailureMessage(const ReadStatus& status, const std::string& path, bool japanese);

// A row of a file as a message quotes it: at most 60 characters, cut at a
// character boundary, non-UTF-8 bytes decoded as the readers decode them.
std::string QuotedRow(const std::string& row);

// True when the file starts like UTF-16 text: a UTF-16 byte-order mark, or
// a NUL in every other one of its first bytes.
bool LooksLikeUtf16(const std::string& path);
