#pragma once
// Reader of ASPRS LAS point clouds (".las", versions 1.0 to 1.4): the points
// and, for the point formats that carry them (2, 3, 5, 7, 8, 10), their RGB
// colours. The records are read in
// blocks; counts, offsets and record lengths are checked against the file.
#include <cstdint>
#include <string>
#include <vector>

#include "ReadFailure.h"

class LasReader {
 public:
  std::string FilePath;
  ReadStatus Status;  // why Read failed

  uint8_t VersionMajor = 0;
  uint8_t VersionMinor = 0;
  uint16_t HeaderSize = 0;
  uint32_t OffsetToPointData = 0;
  uint8_t PointDataFormat = 0;
  uint16_t PointDataRecordLength = 0;
  uint64_t NumberOfPointRecords = 0;
  double Scale[3] = {1.0, 1.0, 1.0};
  double Offset[3] = {0.0, 0.0, 0.0};

  // True when the header is accepted and at least one point was read. A file
  // that ends early gives the whole records it holds.
  bool Read();
  // Copies of the points (x, y, z each) and colours (red, green, blue in
  // 0..1 each; empty unless the format carries them).
  std::vector<double> GetPoints() const { return points_; }
  std::vector<float> GetColors() const;
  // Moves the lists out, leaving the reader empty: the points, and the
  // colours as the rows of a colour array (red, green, blue as GetColors
  // gives them, widened to double, then 1).
  void TakeBuffers(std::vector<double>& points, std::vector<double>& colorRows);
  void ReleaseBuffers();

  // Smallest record length of a point format (0 to 10).
  static int MinimumRecordLength(int format);
  // Offset of red, green, blue in a record of a format with colours, else -1.
  static int ColorOffset(int format);

 private:
  std::vector<double> points_;
  std::vector<double> colorRows_;  // red, green, blue, 1 per point
};

struct DataReadRequest;
struct DataReadResult;
struct DataSetContent;
// The ".las" row of the import table: the points and their colours into the
// content's mesh.
bool ReadLasData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result);
