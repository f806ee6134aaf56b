#pragma once
// The own text document: the settings blocks of the graph and one
// "#GraphData" block (FormatType table, then the data set's graph settings)
// per data set. The writer is here; the reader is CGraphDrawCore::
// LoadDocumentFile.
#include <cstdint>
#include <string>
#include <vector>

#include "import/SaveFailure.h"

class CGraphDrawCore;
class CShapeData;
class TextLineReader;

// Writes the document of the graph through a safe save, CR LF line ends.
// False for an empty path, a data set without a table, a name with a line
// break or a failed write; the old file then stays and the status says why.
bool WriteDocument(const std::string& path, const CGraphDrawCore& core, SaveStatus* status = nullptr);

// Where the blocks of a document lie: byte offsets, -1 for a missing block.
struct DocumentBlocks {
  int64_t DrawStart = -1, DrawEnd = -1;
  int64_t GroupStart = -1, GroupEnd = -1;
  int64_t SectionStart = -1, SectionEnd = -1;
  int64_t SelectStart = -1, SelectEnd = -1;
  std::vector<int64_t> Contours;  // head lines
  std::vector<int64_t> Data;      // the line after each "#GraphData" head
  int64_t Size = 0;
};

// Finds the blocks of the open reader's file (unbounded). False when a
// "#GraphData" head is the last line.
bool ScanDocumentBlocks(TextLineReader& reader, DocumentBlocks& blocks);

// Reads the data (not the settings) of the index-th "#GraphData" block into
// a data set that holds nothing yet. False, with `messages` replaced by the
// reasons, when the file, the block or its table fails.
bool ReadGraphDataDocument(CShapeData& data, const std::string& path, int index, std::vector<std::string>& messages);
