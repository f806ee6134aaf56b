#pragma once
// Reader of NASTRAN bulk data (".nas"): GRID points and CROD, CTRIA3 and
// CQUAD4 elements, in small-field (8 columns), large-field (16 columns, name
// ending in '*', one continuation line starting with '*') or free-field
// (comma-separated) form. Grid point numbers become the point numbers of the
// mesh; elements refer to points by 0-based index.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ReadFailure.h"
#include "cad/GeometryModel.h"
#include "util/ElementRecord.h"

class CGeometry;

class NastranReader {
 public:
  std::string FilePath;
  ReadStatus Status;  // why Read or StoreToMesh failed

  // After Read: the coordinates in ascending grid point number order, the
  // numbers themselves, and the elements in file order (type code 10 rod,
  // 20 triangle, 30 quadrilateral in Z order) on 0-based point indices.
  std::vector<double> Points;
  std::vector<int64_t> PointNumbers;
  std::vector<ElementRecord> Elements;
  // Element cards of other kinds, by name, in the order first met.
  std::vector<LeftOutContent> LeftOut;

  // Reads and renumbers. False when the file can't be opened, two grid
  // points share a number or an element names a number without grid point.
  bool Read();
  bool StoreToMesh(CGeometry& mesh);
  // Appends one element on grid point numbers (unused slots 0).
  void AddElement(const int64_t nodes[4], int32_t typeCode);

 private:
  struct Grid {
    int64_t Number;
    double X, Y, Z;
  };
  struct RawElement {
    int32_t Type;
    int64_t Nodes[4];
  };
  std::vector<Grid> grids_;
  std::vector<RawElement> rawElements_;
  void AddCard(const std::string_view* fields, size_t count);
};

// One real field: blanks dropped, 'D' for the exponent, and the exponent
// letter implied before a sign that follows the mantissa ("1.5-3" is
// 0.0015, "1.5+3" is 1500).
double ParseNastranReal(std::string_view field);

struct DataReadRequest;
struct DataReadResult;
struct DataSetContent;
// The ".nas" row of the import table: the grid points and elements into the content's mesh.
bool ReadNastranData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result);
