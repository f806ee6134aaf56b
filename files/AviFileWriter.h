#pragma once
// An uncompressed AVI video: one stream of 24-bit bottom-up DIB frames, each
// a key frame. The first RIFF chunk is a plain AVI with its idx1 index; a
// video that does not fit in it goes on in OpenDML 'AVIX' chunks, with an
// ix00 index of each chunk's frames, the indx super index of those in the
// stream header and the total frame count in the dmlh header. The file is
// written through the safe writer: it replaces the target only when Close
// completes it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/SafeFileWriter.h"

class AviFileWriter {
 public:
  // Largest RIFF chunk: readers of plain RIFF AVI stop at 1 GiB.
  static constexpr uint64_t kMaxRiffBytes = uint64_t(1) << 30;
  // RIFF chunks a file can hold: the super index reserved in the header has
  // one entry for each.
  static constexpr uint32_t kMaxRiffChunks = 1024;

  // `riffBytes`: the largest RIFF chunk (smaller ones only for tests).
  explicit AviFileWriter(uint64_t riffBytes = kMaxRiffBytes) : riffLimit_(riffBytes) {}

  // Starts the file: frames of width x height at `rate` frames a second.
  bool Open(const std::string& path, int width, int height, int rate);
  // Appends one frame from RGBA rows, bottom row first (as OpenGL reads
  // them). False when the file is not open, a write fails or the file holds
  // kMaxRiffChunks full chunks; the frames written so far stay for Close.
  bool WriteFrame(const uint8_t* rgbaBottomUp);
  // Writes the indexes and the final header counts and puts the file in
  // place. False when any write failed (the target is then untouched).
  bool Close();
  // Drops the file being written; the target is untouched.
  void Discard();

  bool IsOpen() const { return file_.IsOpen(); }
  int FrameCount() const { return static_cast<int>(frameSizes_.size()); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Why the last call failed (the system's text where it gave one).
  std::string Error;

 private:
  // One RIFF chunk: file offsets of its 'RIFF' tag, its movi list's type
  // tag, the list's end and the chunk's end, its first frame, and its ix00
  // index (offset, bytes) once written.
  struct Riff {
    uint64_t At = 0;
    uint64_t MoviAt = 0;
    uint64_t MoviEnd = 0;
    uint64_t End = 0;
    size_t FirstFrame = 0;
    uint64_t IndexAt = 0;
    uint32_t IndexBytes = 0;
  };

  std::string Header() const;
  // Whether one more frame fits in the last RIFF chunk with its indexes.
  bool FrameFits() const;
  // Completes the last RIFF chunk: its ix00 index when the file is OpenDML,
  // the idx1 index for the first chunk, its sizes.
  bool EndRiff(bool openDml);
  // Starts an 'AVIX' chunk and its movi list.
  bool StartRiff();

  mirvex::SafeFileWriter file_;
  uint64_t riffLimit_;
  int width_ = 0;
  int height_ = 0;
  int rate_ = 1;
  uint32_t frameBytes_ = 0;
  uint64_t written_ = 0;  // bytes of the file so far
  std::vector<uint32_t> frameSizes_;
  std::vector<Riff> riffs_;
  std::vector<uint8_t> row_;
};
