#pragma once
// The ".dxf" row of the import table: the drawing into the content's model
// (the DXF reader tessellates it), a single 3DFACE mesh as mesh data.
#include <string>
#include <vector>

struct DataReadRequest;
struct DataReadResult;
struct DataSetContent;

// False when the drawing can't be read; the reason goes to the result's
// messages when the request wants them.
bool ReadDxfData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result);
