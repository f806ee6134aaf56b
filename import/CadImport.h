#pragma once
// The ".igs"/".iges" and ".jww" rows of the import table: the CAD readers of
// cad/ into the content's entity list. The dispatcher tessellates the model.
#include <string>
#include <vector>

struct DataReadRequest;
struct FailureReason;
struct DataReadResult;
struct DataSetContent;
struct LeftOutContent;

bool ReadIgesData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result);
bool ReadJwwData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result);

// A failed CAD read names the file and gives the reader's reason, when the
// request wants messages: two lines, in the request's language. KIND is the
// format's name in the first line ("DXF"). The kinds of content the reader
// left out follow: a drawing of nothing but those says what it held.
bool CadReadFailed(const DataReadRequest& request, DataReadResult& result, const char* kind,
                   const FailureReason& reason, const std::vector<LeftOutContent>* leftOut = nullptr);
