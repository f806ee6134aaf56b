/*
 * Turns a LAS point file into rows of doubles, three per point for the position and four for the
 * colour when the point format has one. Read checks the header, sizes both lists for the records
 * the file can hold, then lets worker threads read and convert blocks straight into their final
 * places. A last pass settles the colour scale, which depends on the largest value of the whole
 * file. ReadLasData runs the reader once, takes its lists over and stores them in the data set's
 * model.
 */
#include "LasReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "BinaryInputFile.h"
#include "DataSetContent.h"
#include "MeshStore.h"
#include "util/LargeVector.h"
#include "util/WorkerThreads.h"

namespace {

// Header and record fields lie at odd offsets such as 105 or 107, so the value is copied rather
// than read through a cast pointer. The caller must make sure that sizeof(T) bytes are there.
template <class T>
T Get(const unsigned char* p) {
  T value;
  std::memcpy(&value, p, sizeof value);  // little-endian host
  return value;
}

using mirvex::BinaryInputFile;

constexpr int64_t kHeaderRead = 255;  // through the 64-bit count of version 1.4
// The fixed fields taken below end at byte 179 (155 + 3 * 8), so this length covers them; only the
// 64-bit count at 247 needs the longer read.
constexpr int64_t kMinimumHeader = 227;

}  // namespace

// Gives -1 for an unknown format, which every length would satisfy, so Read must refuse formats
// above 10 before it compares.
int LasReader::MinimumRecordLength(int format) {
  static const int lengths[11] = {20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};
  return format >= 0 && format <= 10 ? lengths[format] : -1;
}

// Red, green and blue take six bytes from this offset, which the minimum length covers: format 2
// needs 20 + 6 = 26, format 7 needs 30 + 6 = 36. -1 means no colour, and no colour rows are made.
int LasReader::ColorOffset(int format) {
  switch (format) {
    case 2:
      return 20;
    case 3:
    case 5:
      return 28;
    case 7:
    case 8:
    case 10:
      return 30;
    default:
      return -1;
  }
}

// Drops the fourth value of each row. Empty once TakeBuffers has handed the rows over.
std::vector<float> LasReader::GetColors() const {
  const size_t n = colorRows_.size() / 4;
  std::vector<float> colors(3 * n);
  for (size_t i = 0; i < n; ++i)
    for (size_t c = 0; c < 3; ++c) colors[3 * i + c] = static_cast<float>(colorRows_[4 * i + c]);
  return colors;
}

// The swap hands the lists over without copying; what the caller's vectors held before lands in
// the members and is freed.
void LasReader::TakeBuffers(std::vector<double>& points, std::vector<double>& colorRows) {
  points.swap(points_);
  colorRows.swap(colorRows_);
  ReleaseBuffers();
}

// Swapping with a temporary gives the memory back, where clear() would keep the capacity.
void LasReader::ReleaseBuffers() {
  std::vector<double>().swap(points_);
  std::vector<double>().swap(colorRows_);
}

bool LasReader::Read() {
  ReleaseBuffers();
  Status.Reset();
  BinaryInputFile file(FilePath);
  if (!file.IsOpen()) return Status.Fail(ReadFailure::OpenFailed);
  const int64_t size = file.Size();
  unsigned char header[kHeaderRead] = {};
  const int64_t headerBytes = file.ReadAt(0, header, kHeaderRead);
  if (headerBytes < 4 || std::memcmp(header, "LASF", 4) != 0) return Status.Fail(ReadFailure::LasHeader, "no \"LASF\"");
  if (headerBytes < kMinimumHeader) return Status.Fail(ReadFailure::LasHeader, "too short");

  VersionMajor = header[24];
  VersionMinor = header[25];
  HeaderSize = Get<uint16_t>(header + 94);
  OffsetToPointData = Get<uint32_t>(header + 96);
  PointDataFormat = header[104];
  PointDataRecordLength = Get<uint16_t>(header + 105);
  NumberOfPointRecords = Get<uint32_t>(header + 107);
  for (int a = 0; a < 3; ++a) {
    Scale[a] = Get<double>(header + 131 + 8 * a);
    Offset[a] = Get<double>(header + 155 + 8 * a);
  }
  auto fail = [this](const std::string& what) { return Status.Fail(ReadFailure::LasHeader, what); };
  if (VersionMajor == 1 && VersionMinor == 4) {
    if (headerBytes < kHeaderRead) return fail("too short for version 1.4");
    NumberOfPointRecords = Get<uint64_t>(header + 247);
  }
  if (VersionMajor != 1 || VersionMinor > 4)
    return fail("version " + std::to_string(VersionMajor) + "." + std::to_string(VersionMinor));
  if (PointDataFormat > 10) return fail("point format " + std::to_string(PointDataFormat));
  if (NumberOfPointRecords == 0) return Status.Fail(ReadFailure::NoLasPoints);
  const int64_t recordLength = PointDataRecordLength;
  // Also keeps the divisions by the record length below from dividing by zero. Longer records are
  // accepted: the loop steps by the stated length and skips the extra bytes.
  if (recordLength < MinimumRecordLength(PointDataFormat))
    return fail("record length " + std::to_string(recordLength) + " for point format " +
                std::to_string(PointDataFormat));
  // The points start after the header, never inside it.
  if (OffsetToPointData < std::max<uint32_t>(HeaderSize, kMinimumHeader))
    return fail("offset to point data " + std::to_string(OffsetToPointData));
  if (static_cast<int64_t>(OffsetToPointData) >= size) return Status.Fail(ReadFailure::NoLasPoints);

  // No more records than the file holds.
  const uint64_t present = static_cast<uint64_t>((size - OffsetToPointData) / recordLength);
  // The division drops a cut record at the end: 1000 bytes of 34-byte records give 29, and 14
  // bytes stay unread.
  const uint64_t count = std::min<uint64_t>(NumberOfPointRecords, present);
  if (count == 0) return Status.Fail(ReadFailure::NoLasPoints);
  const int colorOffset = ColorOffset(PointDataFormat);

  // Both lists sized at once, their pages mapped on the worker threads first.
  const bool colours = colorOffset >= 0;
  mirvex::CheckLargeBlock(count * 3, sizeof(double));
  if (colours) mirvex::CheckLargeBlock(count * 4, sizeof(double));
  mirvex::ReserveMapped(points_, count * 3);
  if (colours) mirvex::ReserveMapped(colorRows_, count * 4);
  // With the room already there neither resize reallocates, so the two lists can be filled with
  // zeros side by side, one per thread.
  if (points_.capacity() >= count * 3 && (!colours || colorRows_.capacity() >= count * 4)) {
    mirvex::ParallelParts(2, 2, [&](int64_t list, int64_t, int64_t) {
      if (list == 0) points_.resize(count * 3);
      else if (colours) colorRows_.resize(count * 4);
    });
  } else {
    points_.resize(count * 3);
    if (colours) colorRows_.resize(count * 4);
  }

  // Blocks of records, read and converted on the worker threads, each part
  // through a buffer of its own. Colours are scaled for 16 bits as they come:
  // 8-bit colours written into 16-bit fields scale by 255, full 16-bit ones
  // by 65535, known after the last record; the quotient is a float's, as the
  // colours are floats.
  const uint64_t blockRecords = std::max<uint64_t>(1, (1u << 20) / static_cast<uint64_t>(recordLength));
  const int64_t blocks = static_cast<int64_t>((count + blockRecords - 1) / blockRecords);
  const int64_t parts = mirvex::ChunkCount(blocks, 1);
  std::vector<std::vector<unsigned char>> buffers(static_cast<size_t>(parts));
  for (std::vector<unsigned char>& b : buffers)
    b.resize(static_cast<size_t>(std::min(blockRecords, count) * recordLength));
  struct PartEnd {
    uint64_t done = 0;   // records converted up to here
    bool stopped = false;  // a block came short: the file shrank meanwhile
    uint16_t largest = 0;
  };
  std::vector<PartEnd> ends(static_cast<size_t>(parts));
  // The target rows follow from the block number alone, so parts write separate ranges and need no
  // lock.
  mirvex::ParallelParts(blocks, parts, [&](int64_t part, int64_t firstBlock, int64_t lastBlock) {
    unsigned char* block = buffers[static_cast<size_t>(part)].data();
    PartEnd& end = ends[static_cast<size_t>(part)];
    for (int64_t b = firstBlock; b < lastBlock; ++b) {
      const uint64_t first = static_cast<uint64_t>(b) * blockRecords;
      const uint64_t n = std::min(blockRecords, count - first);
      const int64_t got = file.ReadAt(OffsetToPointData + static_cast<int64_t>(first) * recordLength, block,
                                      static_cast<int64_t>(n) * recordLength);
      const uint64_t whole = static_cast<uint64_t>(got / recordLength);
      double* p = points_.data() + first * 3;
      double* c = colours ? colorRows_.data() + first * 4 : nullptr;
      for (uint64_t k = 0; k < whole; ++k) {
        const unsigned char* r = block + k * recordLength;
        // Coordinates are stored as integers: 12345 with scale 0.01 and offset 100 becomes 223.45.
        p[0] = Get<int32_t>(r) * Scale[0] + Offset[0];
        p[1] = Get<int32_t>(r + 4) * Scale[1] + Offset[1];
        p[2] = Get<int32_t>(r + 8) * Scale[2] + Offset[2];
        p += 3;
        if (c) {
          for (int i = 0; i < 3; ++i) {
            const uint16_t value = Get<uint16_t>(r + colorOffset + 2 * i);
            end.largest = std::max(end.largest, value);
            c[i] = static_cast<float>(value) / 65535.0f;
          }
          c[3] = 1.0;
          c += 4;
        }
      }
      // Counted from the start of the file, not of the part, so it can serve as the total below.
      end.done = first + whole;
      if (whole < n) {
        end.stopped = true;
        return;
      }
    }
  });
  // The records before the first short block.
  uint64_t done = 0;
  uint16_t largest = 0;
  // Parts stand in file order. Rows after the first short block are dropped even if a later part
  // filled them, since a gap of zero points would lie between.
  for (const PartEnd& end : ends) {
    done = end.done;
    largest = std::max(largest, end.largest);
    if (end.stopped) break;
  }
  std::vector<std::vector<unsigned char>>().swap(buffers);
  points_.resize(done * 3);
  if (colours) {
    colorRows_.resize(done * 4);
    // A stored 200 is held as 200 / 65535; multiplying and rounding gives 200 again, and 200 / 255
    // is about 0.784. The fourth value stays 1.
    if (largest <= 255) {
      // 8-bit colours: each quotient by 65535 gives back its value exactly.
      mirvex::ParallelChunks(static_cast<int64_t>(done), int64_t(1) << 16, [&](int64_t first, int64_t last) {
        for (double* c = colorRows_.data() + first * 4; c != colorRows_.data() + last * 4; c += 4)
          for (int i = 0; i < 3; ++i) c[i] = static_cast<float>(std::lround(c[i] * 65535.0)) / 255.0f;
      });
    }
  }
  return !points_.empty() || Status.Fail(ReadFailure::NoLasPoints);
}

bool ReadLasData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result) {
  LasReader reader;
  reader.FilePath = request.Path;
  const bool read = reader.Read();
  result.Status = reader.Status;
  if (!read) return result.Status.Fail(ReadFailure::NoLasPoints);
  std::vector<double> points, colorRows;
  reader.TakeBuffers(points, colorRows);
  return StoreLasPoints(content.Model, points, colorRows) || result.Status.Fail(ReadFailure::OutOfMemory);
}
