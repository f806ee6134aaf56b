#pragma once
// Reader of ".xyz" point lists: one point per line, x y z or name x y z,
// separated by blanks, TABs or commas.
#include <string>
#include <string_view>
#include <vector>

#include "ReadFailure.h"

class CGeometry;

class XyzReader {
 public:
  std::string FilePath;
  ReadStatus Status;  // why Read or StoreToMesh failed
  std::vector<double> Points;  // x, y, z per point, in file order

  // Reads the file into Points. True when it could be opened and read to its
  // end, also when it holds no point.
  bool Read();
  // Copies the points into the mesh's model data; false without a point.
  bool StoreToMesh(CGeometry& mesh);
};

// One line: true, with the point, when it holds 3 numbers or a name and 3
// numbers. A line of words only (a column header) gives no point.
bool ParseXyzLine(std::string_view line, double point[3]);

struct DataReadRequest;
struct DataReadResult;
struct DataSetContent;
// The ".xyz" row of the import table: the points into the content's mesh.
bool ReadPointsData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result);
