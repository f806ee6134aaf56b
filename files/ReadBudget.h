#pragma once
// What one file may make, from its size. A small file can state counts, or
// hold a compressed body, that would take gigabytes and minutes; a reader
// charges what each stated count needs (in bytes of the records it makes:
// points, elements, values, lines, entities, data sets, pixels) against one
// budget per file before it allocates, and a reader of compressed bodies
// charges the bytes it inflates as well. Both totals grow with the file's
// size above a floor that small real files stay far below.
#include <algorithm>
#include <cstdint>

namespace mirvex {

class ReadBudget {
 public:
  // Records: a floor, then kRecordBytesPerFileByte per byte of the file.
  // Real meshes and tables take a few bytes of records per file byte; a
  // constant body deflates by up to 1032 and so gets no more than the floor.
  static constexpr int64_t kRecordFloorBytes = int64_t{192} << 20;
  static constexpr int64_t kRecordBytesPerFileByte = 64;
  // Inflated body bytes: a floor that holds any small file of constant
  // data, then kInflateRatio per compressed byte (zlib's ratio on real
  // tables and meshes stays below a few hundred).
  static constexpr int64_t kInflatedFloorBytes = int64_t{128} << 20;
  static constexpr int64_t kInflateRatio = 256;

  static int64_t RecordLimit(uint64_t fileBytes) { return kRecordFloorBytes + Grown(fileBytes, kRecordBytesPerFileByte); }
  static int64_t InflatedLimit(uint64_t fileBytes) { return kInflatedFloorBytes + Grown(fileBytes, kInflateRatio); }

  ReadBudget() = default;  // no file yet: nothing may be charged
  explicit ReadBudget(uint64_t fileBytes) { Reset(fileBytes); }
  void Reset(uint64_t fileBytes) {
    recordLimit_ = RecordLimit(fileBytes);
    inflatedLimit_ = InflatedLimit(fileBytes);
    records_ = inflated_ = 0;
  }

  // Charges `count` records of `bytesEach` bytes; false, nothing charged,
  // when the total would pass the limit (or the count is negative).
  bool TakeRecords(int64_t count, int64_t bytesEach) { return Take(records_, recordLimit_, count, bytesEach); }
  bool TakeInflated(int64_t bytes) { return Take(inflated_, inflatedLimit_, bytes, 1); }

  int64_t Records() const { return records_; }
  int64_t Inflated() const { return inflated_; }

 private:
  static constexpr uint64_t kMaxFileBytes = uint64_t{1} << 40;
  static int64_t Grown(uint64_t fileBytes, int64_t perByte) {
    return static_cast<int64_t>(std::min(fileBytes, kMaxFileBytes)) * perByte;
  }
  static bool Take(int64_t& total, int64_t limit, int64_t count, int64_t each) {
    if (count < 0 || each < 0) return false;
    if (count == 0 || each == 0) return true;
    // count * each may overflow; compare by division first.
    const int64_t room = limit - total;
    if (room < 0 || count > room / each) return false;
    total += count * each;
    return true;
  }

  int64_t recordLimit_ = 0;
  int64_t inflatedLimit_ = 0;
  int64_t records_ = 0;
  int64_t inflated_ = 0;
};

}  // namespace mirvex
