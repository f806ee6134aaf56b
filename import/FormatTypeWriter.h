#pragma once
// The FormatType table of one data set: the "FormatType" row, the two header
// lines and the data rows of the data set's code, from its first mesh. It is
// the data part of the own document and of a data set's CSV file, and the
// table reader reads it back. Numbers are "%e" in the C locale where that
// keeps the value, else the shortest form that reads back the same double;
// lines end in CR LF.
//
// A table is only written in a form that reads back: when the data set's own
// table cannot hold its mesh (a code without a table, a grid whose counts do
// not match the points, numbered points without one number per point,
// labelled points without one label per point, values that do not fit the
// layout), the general block table (code 200) is written instead, and point
// rows when the mesh has no element for a block table.
#include <string>

#include "SaveFailure.h"

class CShapeData;
class MeshTextStream;
class ModelData;

// The mesh a table is written from: the data set's first mesh entity, or
// none.
const ModelData* FirstTableMesh(const CShapeData& data);

// The code whose rows are written for the data set (its own code or the
// fallback), 0 when nothing can be written (no mesh, no point, or more than
// one mesh with points and no CAD file to name).
int TableFormatType(const CShapeData& data);

// The CAD file a FormatType 300 table names: the drawing's file, empty when
// it is not known.
std::string CadTablePath(const CShapeData& data);

// Writes the table. `documentForm`: a header line starting with '#' is
// written with a blank in its place, so that it cannot end the document's
// block. False, writing nothing, when TableFormatType gives 0.
bool WriteFormatTypeData(MeshTextStream& out, const CShapeData& data, bool documentForm);

// The table alone as a file, through a safe save (an old file stays on
// failure). False for an empty path or a data set without a table; the
// status says why.
bool WriteFormatTypeFile(const std::string& path, const CShapeData& data, SaveStatus* status = nullptr);
