#pragma once
// The import dispatch: a data file is read by the row of its extension
// (FileFormats.h) into a fresh content, which the dispatcher prepares and
// finishes the one way the row says. Readers only fill the content; a data
// set takes it over when the read succeeded and drops it otherwise.
#include <string>
#include <vector>

#include "DataSetContent.h"

// Reads request.Path into `content` (fresh; its SurfaceNormalShadeType the
// data set's). True when the content holds the file's data; otherwise
// `messages` says why (the table reader's lines replace the list, the
// others' are appended) and the content is to be dropped.
bool ReadDataContent(const DataReadRequest& request, DataSetContent& content, std::vector<std::string>& messages);

// A table's content that names a CAD file (SourcePath): the drawing read
// from that file without messages, with the table's kind, FormatType,
// headers and grid over it, and its notes in the language. False when it
// can't be read, with the read's reason in `why` when given.
bool ReadNamedCadFile(DataSetContent& content, mirvex::Language language, ReadStatus* why = nullptr);
// Its two steps: the drawing `path` names read as it stands, with the shading
// `shade`; then the drawing put into the table's content (the drawing's
// model and notes move over).
bool ReadCadDrawing(const std::string& path, int shade, mirvex::Language language, DataSetContent& drawing,
                    ReadStatus* why = nullptr);
void TakeCadDrawing(DataSetContent& content, DataSetContent& drawing);
