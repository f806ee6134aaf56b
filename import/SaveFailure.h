#pragma once
// Why a writer could not save a file, and the message the saving caller
// gives for it in the graph's language.
#include <string>

enum class SaveFailure {
  None,
  System,          // the file system refused; detail: the system's error text
  NoPath,
  NoFaces,         // STL: no element of three or more nodes
  NoLinesOrFaces,  // DXF, OBJ: no line, triangle or quadrilateral
  NoTable,         // a data set whose table can't be written; detail: its number
  NothingToSave,   // an empty graph would replace an existing file
  LineBreak,       // a name the file can't hold; detail: the name
  OutOfMemory,
};

struct SaveStatus {
  SaveFailure Reason = SaveFailure::None;
  std::string Detail;

  // Records the first failure only. False, so that `return status.Fail(...)`
  // ends a save.
  bool Fail(SaveFailure reason, std::string detail = std::string()) {
    if (Reason == SaveFailure::None) {
      Reason = reason;
      Detail = std::move(detail);
    }
    return false;
  }
};

// "Can't save NAME: reason." in English, or its Japanese form; NAME is the
// file-name part of the path.
std::string SaveFailureMessage(const SaveStatus& status, const std::string& path, bool japanese);
