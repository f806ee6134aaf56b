#include "AviFileWriter.h"

#include <cerrno>
#include <cstring>

namespace {

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void PutTag(std::string& out, const char* tag) { out.append(tag, 4); }

constexpr uint32_t kHeaderListBytes = 4 + (8 + 56) + (8 + 4 + (8 + 56) + (8 + 40));
// RIFF, its size and "AVI ", the header list, then the movi list's head.
constexpr uint64_t kHeaderBytes = 12 + 8 + kHeaderListBytes + 12;
constexpr uint32_t kAviHasIndex = 0x10;
constexpr uint32_t kIndexKeyFrame = 0x10;

// The writer's reason, or the system's for a failure before it had one.
std::string SystemError(const char* what, const mirvex::SafeFileWriter& file) {
  const std::string why = file.ErrorText().empty() ? std::strerror(errno ? errno : EIO) : file.ErrorText();
  return std::string(what) + ": " + why;
}

}  // namespace

std::string AviFileWriter::Header(uint32_t frames, uint64_t moviBytes) const {
  const uint64_t indexBytes = 8 + 16ull * frames;
  const uint64_t riffBytes = kHeaderBytes - 8 + moviBytes + indexBytes;
  std::string h;
  h.reserve(static_cast<size_t>(kHeaderBytes));
  PutTag(h, "RIFF");
  Put32(h, static_cast<uint32_t>(riffBytes));
  PutTag(h, "AVI ");
  PutTag(h, "LIST");
  Put32(h, kHeaderListBytes);
  PutTag(h, "hdrl");
  // Main header.
  PutTag(h, "avih");
  Put32(h, 56);
  Put32(h, static_cast<uint32_t>(1000000 / rate_));       // microseconds a frame
  Put32(h, frameBytes_ * static_cast<uint32_t>(rate_));   // bytes a second
  Put32(h, 0);                                            // padding granularity
  Put32(h, kAviHasIndex);
  Put32(h, frames);
  Put32(h, 0);  // initial frames
  Put32(h, 1);  // streams
  Put32(h, frameBytes_);
  Put32(h, static_cast<uint32_t>(width_));
  Put32(h, static_cast<uint32_t>(height_));
  for (int i = 0; i < 4; ++i) Put32(h, 0);
  // The video stream.
  PutTag(h, "LIST");
  Put32(h, 4 + (8 + 56) + (8 + 40));
  PutTag(h, "strl");
  PutTag(h, "strh");
  Put32(h, 56);
  PutTag(h, "vids");
  PutTag(h, "DIB ");
  Put32(h, 0);  // flags
  Put16(h, 0);  // priority
  Put16(h, 0);  // language
  Put32(h, 0);  // initial frames
  Put32(h, 1);  // scale
  Put32(h, static_cast<uint32_t>(rate_));
  Put32(h, 0);  // start
  Put32(h, frames);
  Put32(h, frameBytes_);  // suggested buffer size
  Put32(h, 0xFFFFFFFFu);  // quality: the default
  Put32(h, 0);            // sample size
  Put16(h, 0);
  Put16(h, 0);
  Put16(h, static_cast<uint16_t>(width_));
  Put16(h, static_cast<uint16_t>(height_));
  // Its format: a bitmap information header, 24 bits, bottom-up rows.
  PutTag(h, "strf");
  Put32(h, 40);
  Put32(h, 40);
  Put32(h, static_cast<uint32_t>(width_));
  Put32(h, static_cast<uint32_t>(height_));
  Put16(h, 1);
  Put16(h, 24);
  Put32(h, 0);  // no compression
  Put32(h, frameBytes_);
  for (int i = 0; i < 4; ++i) Put32(h, 0);
  PutTag(h, "LIST");
  Put32(h, static_cast<uint32_t>(4 + moviBytes));
  PutTag(h, "movi");
  return h;
}

bool AviFileWriter::Open(const std::string& path, int width, int height, int rate) {
  Discard();
  Error.clear();
  if (width < 1 || height < 1 || width > 32767 || height > 32767 || rate < 1) {
    Error = "no frame size";
    return false;
  }
  width_ = width;
  height_ = height;
  rate_ = rate;
  const uint64_t stride = (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t(3);
  const uint64_t bytes = stride * static_cast<uint64_t>(height);
  if (kHeaderBytes + 8 + bytes + 24 > kMaxFileBytes) {
    Error = "the frame is too large for an AVI file";
    return false;
  }
  frameBytes_ = static_cast<uint32_t>(bytes);
  try {
    row_.assign(static_cast<size_t>(stride), 0);
  } catch (const std::bad_alloc&) {
    Error = "out of memory";
    return false;
  }
  errno = 0;
  if (!file_.Open(path)) {
    Error = SystemError(path.c_str(), file_);
    return false;
  }
  const std::string header = Header(0, 0);
  if (!file_.Write(header)) {
    Error = SystemError(path.c_str(), file_);
    file_.Discard();
    return false;
  }
  written_ = header.size();
  return true;
}

bool AviFileWriter::WriteFrame(const uint8_t* rgbaBottomUp) {
  if (!file_.IsOpen()) {
    Error = "no video file is open";
    return false;
  }
  const uint64_t after = written_ + 8 + frameBytes_ + 8 + 16ull * (frameSizes_.size() + 1);
  if (after > kMaxFileBytes) {
    Error = "the video reached the largest size of an AVI file (1 GiB)";
    return false;
  }
  std::string head;
  PutTag(head, "00db");
  Put32(head, frameBytes_);
  errno = 0;
  bool ok = file_.Write(head);
  const size_t w = static_cast<size_t>(width_);
  for (int y = 0; ok && y < height_; ++y) {
    const uint8_t* src = rgbaBottomUp + static_cast<size_t>(y) * w * 4;
    for (size_t x = 0; x < w; ++x) {
      row_[3 * x] = src[4 * x + 2];
      row_[3 * x + 1] = src[4 * x + 1];
      row_[3 * x + 2] = src[4 * x];
    }
    ok = file_.Write(row_.data(), row_.size());
  }
  if (!ok) {
    Error = SystemError("write", file_);
    return false;
  }
  written_ += 8 + frameBytes_;
  frameSizes_.push_back(frameBytes_);
  return true;
}

bool AviFileWriter::Close() {
  if (!file_.IsOpen()) {
    Error = "no video file is open";
    return false;
  }
  const uint32_t frames = static_cast<uint32_t>(frameSizes_.size());
  std::string index;
  PutTag(index, "idx1");
  Put32(index, 16 * frames);
  uint32_t offset = 4;  // from the movi list's type tag
  for (uint32_t size : frameSizes_) {
    PutTag(index, "00db");
    Put32(index, kIndexKeyFrame);
    Put32(index, offset);
    Put32(index, size);
    offset += 8 + size;
  }
  const std::string header = Header(frames, written_ - kHeaderBytes);
  errno = 0;
  const bool ok = file_.Write(index) && file_.WriteAt(0, header.data(), header.size()) && file_.Commit();
  if (!ok) Error = SystemError("write", file_);
  Discard();
  return ok;
}

void AviFileWriter::Discard() {
  file_.Discard();
  frameSizes_.clear();
  written_ = 0;
}
