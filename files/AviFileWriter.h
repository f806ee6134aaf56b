#pragma once
// An uncompressed AVI video: one stream of 24-bit bottom-up DIB frames, each
// a key frame, with its idx1 index. The file is written through the safe
// writer: it replaces the target only when Close completes it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/SafeFileWriter.h"

class AviFileWriter {
 public:
  // Largest file written: readers of plain RIFF AVI stop at 1 GiB.
  static constexpr uint64_t kMaxFileBytes = uint64_t(1) << 30;

  // Starts the file: frames of width x height at `rate` frames a second.
  bool Open(const std::string& path, int width, int height, int rate);
  // Appends one frame from RGBA rows, bottom row first (as OpenGL reads
  // them). False when the file is not open, a write fails or the frame would
  // pass kMaxFileBytes; the frames written so far stay for Close.
  bool WriteFrame(const uint8_t* rgbaBottomUp);
  // Writes the index and the final header counts and puts the file in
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
  std::string Header(uint32_t frames, uint64_t moviBytes) const;

  mirvex::SafeFileWriter file_;
  int width_ = 0;
  int height_ = 0;
  int rate_ = 1;
  uint32_t frameBytes_ = 0;
  uint64_t written_ = 0;  // bytes of the file so far
  std::vector<uint32_t> frameSizes_;
  std::vector<uint8_t> row_;
};
