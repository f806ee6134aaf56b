#pragma once
// Reader of ".stl" triangle meshes, ASCII or binary. The corners of every
// facet are read in file order, then coincident corners are welded into
// shared points. Facet normals are not read.
#include <cstdint>
#include <string>
#include <vector>

#include "ReadFailure.h"
#include "util/TextLineReader.h"

class CGeometry;

class StlReader {
 public:
  TextLineReader LineReader;  // holds the file name
  ReadStatus Status;          // why Read failed

  // Corners in file order, three per facet: floats from a binary file,
  // doubles from an ASCII one (only one of them is filled).
  std::vector<float> BinaryVertices;
  std::vector<double> AsciiVertices;

  // After Weld: the welded points (x, y, z each), three point indices per
  // triangle, and the box over all corners (x min, x max, y min, ...).
  std::vector<double> Points;
  std::vector<int32_t> Triangles;
  double BoundingBox[6] = {0.0, 1.0, 0.0, 1.0, 0.0, 1.0};

  // False when the file can't be opened; otherwise `ascii` tells whether
  // more than two CR or LF bytes lie among its first 512.
  bool IsAscii(bool& ascii);
  // True when at least one corner was read: the word "vertex" and three
  // numbers, wherever the line breaks fall.
  bool ReadAscii();
  // True when the first word of the file begins with "solid".
  bool StartsWithSolid();
  // True when at least one facet was read. A file shorter than its facet
  // count says gives the whole facets it holds.
  bool ReadBinary();
  // True when the file's size agrees with the facet count in its header,
  // within a few facets; what a file must meet to be read as binary.
  bool FitsBinaryLayout();
  // The ASCII form when the file looks like text (IsAscii) or starts with
  // "solid", else or when that finds no corner the binary form if it fits
  // the layout, then Weld. The steps alone throw std::bad_alloc when memory runs out;
  // Read gives false.
  bool Read();
  // Welds the corners (tolerance a hundred-thousandth of each axis extent)
  // and rebuilds the triangles on the welded points; false when there is
  // nothing to weld.
  bool Weld();
  // Copies the welded points and triangles into the mesh's model data.
  bool StoreToMesh(CGeometry& mesh);
};

// True when the file is a binary STL file by its size (FitsBinaryLayout).
bool IsBinaryStl(const std::string& path);

struct DataReadRequest;
struct DataReadResult;
struct DataSetContent;
// The ".stl" row of the import table: the facets into the content's mesh.
bool ReadStlData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result);
