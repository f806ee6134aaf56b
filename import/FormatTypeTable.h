#pragma once
// The comma-separated table of one data set as the table reader reads it
// back: the "FormatType,<code>" row, the two header lines and the rows of the
// layout, from the data set's first mesh entity. Numbers are "%e" in the C
// locale; lines end in CR LF.
//
// A table always reads back: a layout that cannot hold the data set (a code
// without a table, 201 without a number per point, 53 without one label per
// point or with a separator in a label, grid counts that do not match the
// points, values that do not fit the point rows) is written as the general
// form instead: the 200 block table for a mesh with elements, the 2 or 3
// point rows otherwise. CAD data (data kind 6) is written as the 300 row
// naming its file (none when its path names a CSV file). Elements are
// written by their node count.
#include "CShapeData.h"

class MeshTextStream;

// False, writing nothing, when the data set holds no entity, no point, or is
// CAD data without its file.
// With `document` a header line starting with '#' has a blank in its place
// (it would end the block of the own text document).
bool WriteFormatTypeData(MeshTextStream& out, const CShapeData& data, bool document);

// The table alone as a file, through a safe save (an old file stays on
// failure). False for an empty path.
bool WriteFormatTypeFile(const std::string& path, const CShapeData& data);
