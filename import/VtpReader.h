#pragma once
// Reader of VTK XML PolyData files (".vtp") in ASCII form: the points of
// every piece, their cells (Verts as points, Lines as segments of their
// polylines, Polys and Strips as triangles) and the scalar point or cell
// arrays that every piece has. The XML is read as a stream over the file in
// memory.
#include <string>
#include <string_view>
#include <vector>

#include "ReadFailure.h"

class CGeometry;

// True when the mesh then has at least one point and one element; `status`
// (when given) tells why not.
bool ReadVtpFile(const std::string& path, CGeometry& mesh, ReadStatus* status = nullptr);
// Tokens at blank, comma, double quote, semicolon, TAB, CR and LF.
bool SplitVtpTokens(std::string_view text, std::vector<std::string_view>& tokens);

struct DataReadRequest;
struct DataReadResult;
struct DataSetContent;
// The ".vtp" row of the import table: the pieces into the content's mesh; FormatType 210 when its first data array is element data (kind 5).
bool ReadVtpData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result);
