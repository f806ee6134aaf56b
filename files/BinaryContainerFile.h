#pragma once
// The program's two binary files, the binary document and the binary
// settings file, share one container: a 25-byte marker field, a format
// version and a few header integers written directly on the file, then one
// zlib stream (RFC 1950, default level, window 15, memory level 8) that holds
// marker strings and section bodies. Numbers are little-endian 32-bit
// integers and IEEE doubles; strings are a byte count and the bytes.
//
// The readers trust nothing in the file: every count is checked to be
// non-negative, arrays grow only as their bytes arrive (a short stream fails
// before a huge allocation), and a stream cut before its zlib trailer fails.
// What the counts need and the bytes inflated are charged to the file's
// ReadBudget: past it the read fails with TooLarge before it allocates.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

#include "ReadBudget.h"
#include "cad/FailureReason.h"
#include "platform/Language.h"
#include "util/LargeVector.h"

class ImagePixelBuffer;

// Numbers and arrays are copied as they lie in memory.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the containers are little-endian");

namespace mirvex {
class SafeFileWriter;
}

// Why a binary file could not be read or written: the one failure reason's
// codes (cad/FailureReason.h).
using BinaryFailure = FailureCode;

// Little-endian writer: the header fields go straight to the file, then
// BeginBody starts the zlib stream that every later write goes through.
// The body is deflated in 1 MiB chunks on the worker threads, each on its
// own, and joined into the one stream (see BinaryInStream for the reading).
// Writes are not checked one by one; Finish reports any failure.
class BinaryOutStream {
 public:
  explicit BinaryOutStream(mirvex::SafeFileWriter& file);
  ~BinaryOutStream();
  BinaryOutStream(const BinaryOutStream&) = delete;
  BinaryOutStream& operator=(const BinaryOutStream&) = delete;

  bool BeginBody();
  void WriteBytes(const void* data, size_t size) {
    if (in_.size() + size > kBufferBytes) Spill(data, size);
    else in_.insert(in_.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  }
  void WriteInt(int32_t value);
  void WriteByte(uint8_t value) { WriteBytes(&value, 1); }
  void WriteReal(double value);
  void WriteReals(const double* values, size_t count);
  void WriteString(std::string_view text);
  void WriteStringList(const std::vector<std::string>& lines);
  // The text's bytes, a NUL, then blanks up to 25 bytes.
  void WriteMarkerField(const char* text);
  // Ends the zlib stream and hands every byte to the file. False when any
  // write or the compression failed.
  bool Finish();
  bool Failed() const { return failed_; }
  // Why what was written would not read back as it is (the first reason
  // kept): the save is to fail with it. None when all does.
  void Refuse(const FailureReason& reason) {
    if (!refused_.Failed()) refused_ = reason;
  }
  const FailureReason& Refused() const { return refused_; }

 private:
  static constexpr size_t kBufferBytes = 1 << 20;
  void Spill(const void* data, size_t size);
  // Before the body, copies the bytes at hand to the file; in the body, puts
  // them aside as a chunk and compresses the chunks put aside once there are
  // enough for the threads, or all of them, ending the stream, when `last`.
  void Drain(bool last = false);

  mirvex::SafeFileWriter& file_;
  bool body_ = false;
  bool failed_ = false;
  FailureReason refused_;
  std::vector<uint8_t> in_;
  std::vector<std::vector<uint8_t>> pending_;
  uLong check_ = 1;              // Adler-32 of the body so far
};

// Little-endian reader of a container: the header fields from the file, then
// the decompressed body. Every read returns false on failure, with the
// reason in Failure (the first failure is kept). A big body is inflated on
// the worker threads, piece by piece between the writer's flush markers.
class BinaryInStream {
 public:
  BinaryInStream();
  ~BinaryInStream();
  BinaryInStream(const BinaryInStream&) = delete;
  BinaryInStream& operator=(const BinaryInStream&) = delete;

  bool Open(const std::string& path);
  bool BeginBody();
  bool ReadBytes(void* data, size_t size) {
    if (outEnd_ - outPos_ >= size) {
      std::memcpy(data, outData_ + outPos_, size);
      outPos_ += size;
      return true;
    }
    return ReadSlow(static_cast<uint8_t*>(data), size);
  }
  bool ReadInt(int32_t& value);
  bool ReadByte(uint8_t& value) { return ReadBytes(&value, 1); }
  bool ReadReal(double& value);
  // A count: an integer that must not be negative (`what` names it).
  bool ReadCount(int32_t& count, const char* what);
  // `count` reals appended to `out`; the array grows as the bytes arrive.
  template <class Vector>
  bool ReadReals(Vector& out, int64_t count);
  bool ReadString(std::string& text);
  // Appends the strings of a string list to `lines`.
  bool ReadStringList(std::vector<std::string>& lines);
  // 25 bytes; the text up to the first NUL (all 25 without one).
  bool ReadMarkerField(std::string& text);
  // True while body bytes remain; false at a clean end of the zlib stream
  // and on failure (see Failed).
  bool MoreData();
  // Passes over the body bytes at hand.
  void Skip() { outPos_ = outEnd_; }

  // Records the first failure; always false.
  bool Fail(BinaryFailure failure, std::string detail = std::string());
  // Charges `count` records of `bytesEach` bytes to the file's budget;
  // false with TooLarge past it.
  bool Charge(int64_t count, size_t bytesEach);
  const mirvex::ReadBudget& Budget() const { return budget_; }
  bool Failed() const { return Failure != BinaryFailure::None; }
  // Elements that a first allocation may take for `count` claimed elements
  // of `bytes` each: bounded by what the file could decompress to soon.
  size_t FirstChunk(int64_t count, size_t bytes) const;
  // Room in `v` for the FirstChunk of `count` more items, its pages mapped
  // ahead by the worker threads: faults on first writes, not the parsing,
  // would otherwise dominate reading millions of items. Only as much as
  // real data of the file's size fills is mapped, not a claim's whole room.
  template <class Vector>
  void Reserve(Vector& v, int64_t count) const {
    const size_t had = v.capacity();
    mirvex::ReserveLarge(v, v.size() + FirstChunk(count, sizeof(v[0])));
    if (v.capacity() == had) return;
    const size_t ahead = static_cast<size_t>(std::max<int64_t>(fileSize_, 0)) * kMappedPerFileByte;
    mirvex::PopulateInParallel(v.data() + v.size(), std::min((v.capacity() - v.size()) * sizeof(v[0]), ahead));
  }

  BinaryFailure Failure = BinaryFailure::None;
  std::string Detail;

 private:
  static constexpr size_t kBufferBytes = 1 << 18;
  static constexpr size_t kMappedPerFileByte = 4;
  // Bodies from this size on are inflated on the worker threads.
  static constexpr int64_t kChunkedBytes = int64_t(1) << 20;
  bool ReadSlow(uint8_t* data, size_t size);
  // Decompresses more bytes into the buffer; false at the end or on failure.
  bool Refill();
  // Decompresses at least one byte and at most `capacity` into `target`.
  bool Inflate(uint8_t* target, size_t capacity, size_t& produced);

  class ChunkInflater;
  std::unique_ptr<ChunkInflater> chunked_;
  std::FILE* file_ = nullptr;
  int64_t fileSize_ = 0;
  mirvex::ReadBudget budget_;
  z_stream zs_{};
  bool body_ = false;
  bool streamEnd_ = false;
  bool fileEnd_ = false;
  std::vector<uint8_t> in_;
  std::vector<uint8_t> out_;
  const uint8_t* outData_ = nullptr;  // the bytes at hand: out_'s or the inflater's
  size_t outPos_ = 0;
  size_t outEnd_ = 0;
};

template <class Vector>
bool BinaryInStream::ReadReals(Vector& out, int64_t count) {
  if (count < 0) return Fail(BinaryFailure::BadCount, "array");
  if (!Charge(count, 8)) return false;
  try {
    Reserve(out, count);
    // Chunks of at most 64 K reals, each read straight into the array.
    int64_t left = count;
    while (left > 0) {
      const size_t n = static_cast<size_t>(left < 65536 ? left : 65536);
      const size_t at = out.size();
      out.resize(at + n);
      if (!ReadBytes(out.data() + at, n * 8)) return false;
      left -= static_cast<int64_t>(n);
    }
  } catch (const std::exception&) {
    return Fail(BinaryFailure::OutOfMemory);
  }
  return true;
}

// One container file: its path, the version the last read took from it,
// and why the last operation failed.
class BinaryContainerFile {
 public:
  std::string FilePath;
  int32_t Version = 0;
  FailureReason Reason;

  // Takes the failure of a stream (the first one kept); false.
  bool Fail(const BinaryInStream& in);
  bool Fail(BinaryFailure failure, std::string detail = std::string());
  // "Can't read NAME: reason." (or "Can't save ..." when `saving`) in the language.
  std::string Message(mirvex::Language language, bool saving) const;
};

// Magic texts and versions of the two containers.
inline constexpr const char* kBinaryDocumentMagic = "Mirvex Binary";
inline constexpr const char* kBinarySettingMagic = "Mirvex Setting Binary";
inline constexpr int32_t kBinaryDocumentVersion = 5;
inline constexpr int32_t kBinarySettingVersion = 4;

// True when the file's first 25 bytes are the marker field of `magic` (the
// text up to the first NUL equal to it).
bool HasBinaryMagic(const std::string& path, const char* magic);

// A settings section: "NAME Begin", the lines as a string list, "NAME End".
// Lines the settings text could not hold as they are (SettingLinesFit)
// refuse the save through the stream.
void WriteSettingSection(BinaryOutStream& out, const char* name, const std::vector<std::string>& lines);

// One ImagePixelBuffer: name, tag 1, width, height, then the pixels when
// both are non-zero.
void WriteImageRecord(BinaryOutStream& out, const ImagePixelBuffer& image);
// Empties the image, then reads one record into it. A negative size, or one
// whose pixels the record does not hold, fails.
bool ReadImageRecord(BinaryInStream& in, ImagePixelBuffer& image);

// The ImageData section: background, then the XY, XZ and YZ scale planes.
void WriteImageDataSection(BinaryOutStream& out, const ImagePixelBuffer* const images[4]);
// Reads the records after "ImageData Begin" up to "ImageData End" (a stream
// that ends first fails, RecordCut) into the images of their names;
// `present[i]` tells which were read.
bool ReadImageDataSection(BinaryInStream& in, ImagePixelBuffer images[4], bool present[4]);
