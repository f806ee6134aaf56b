/*
 * Writes 24-bit uncompressed frames to an AVI file, starting further RIFF chunks in the OpenDML
 * layout once the first is full. Open puts down a provisional header, WriteFrame appends frames,
 * and Close writes the last index, overwrites the header with the final sizes and commits. The
 * append position in written_, the chunk records in riffs_ and the sizes in frameSizes_ must stay
 * in step with the bytes written, because indexes, chunk sizes and header are all computed from
 * them.
 */
#include "AviFileWriter.h"

#include <cerrno>
#include <cstring>

#include "platform/SystemError.h"

namespace {

// Shifting out the low byte first gives little-endian output on any host: 0x01020304 becomes 04 03
// 02 01.
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
// Appends exactly four characters, so the tag must have at least that many; the terminator is left
// out.
void PutTag(std::string& out, const char* tag) { out.append(tag, 4); }
void Put64(std::string& out, uint64_t v) {
  Put32(out, static_cast<uint32_t>(v));
  Put32(out, static_cast<uint32_t>(v >> 32));
}

// A list's size counts its type tag and contents but not its own eight-byte head, which makes this
// 4 + 64 + 48 = 116 and the header list 192.
constexpr uint32_t kStrlPlainBytes = 4 + (8 + 56) + (8 + 40);
constexpr uint32_t kHdrlPlainBytes = 4 + (8 + 56) + (8 + kStrlPlainBytes);
// The OpenDML parts of the header: the super index in the stream list and
// the odml list with its dmlh header. A plain file keeps their room as JUNK.
constexpr uint32_t kSuperIndexBytes = 8 + 24 + 16 * AviFileWriter::kMaxRiffChunks;
constexpr uint32_t kDmlhBytes = 248;
constexpr uint32_t kOdmlListBytes = 12 + 8 + kDmlhBytes;
constexpr uint32_t kReserveBytes = kSuperIndexBytes + kOdmlListBytes;
// RIFF, its size and "AVI ", the header list, its reserve, then the movi
// list's head.
constexpr uint64_t kHeaderBytes = 12 + 8 + kHdrlPlainBytes + kReserveBytes + 12;
constexpr uint64_t kStdIndexHeadBytes = 8 + 24;
constexpr uint32_t kAviHasIndex = 0x10;
constexpr uint32_t kIndexKeyFrame = 0x10;
constexpr char kIndexOfIndexes = 0;
constexpr char kIndexOfChunks = 1;

// The writer's reason, or the system's for a failure before it had one.
std::string SystemError(const char* what, const mirvex::SafeFileWriter& file) {
  // Callers set errno to zero before their file calls, so a stale code is not reported; if it is
  // still zero here, EIO stands in.
  const std::string why = file.ErrorText().empty() ? mirvex::SystemErrorText(errno ? errno : EIO) : file.ErrorText();
  return std::string(what) + ": " + why;
}

}  // namespace

// Both forms come to kHeaderBytes, as the JUNK chunk fills exactly the room of the super index and
// odml list. Close relies on this to overwrite the header without touching the frames behind it.
// Any field added here must be matched in the size constants.
std::string AviFileWriter::Header() const {
  const bool openDml = riffs_.size() > 1;
  const Riff& first = riffs_.front();
  const uint32_t frames = static_cast<uint32_t>(frameSizes_.size());
  // A chunk's frames run up to the next chunk's first frame, or to the end for the last chunk.
  // With first frames 0 and 100 and 150 frames in all, the counts are 100 and 50.
  auto framesIn = [&](size_t i) {
    const size_t next = i + 1 < riffs_.size() ? riffs_[i + 1].FirstFrame : frameSizes_.size();
    return static_cast<uint32_t>(next - riffs_[i].FirstFrame);
  };
  std::string h;
  h.reserve(static_cast<size_t>(kHeaderBytes));
  PutTag(h, "RIFF");
  Put32(h, static_cast<uint32_t>(first.End - 8));
  PutTag(h, "AVI ");
  PutTag(h, "LIST");
  Put32(h, kHdrlPlainBytes + (openDml ? kReserveBytes : 0));
  PutTag(h, "hdrl");
  // Main header; its frame count is that of the first RIFF chunk.
  PutTag(h, "avih");
  Put32(h, 56);
  // Integer division drops the fraction, so 30 frames a second gives 33333; the stream header
  // below keeps the exact rate as rate over scale.
  Put32(h, static_cast<uint32_t>(1000000 / rate_));       // microseconds a frame
  Put32(h, frameBytes_ * static_cast<uint32_t>(rate_));   // bytes a second
  Put32(h, 0);                                            // padding granularity
  Put32(h, kAviHasIndex);
  Put32(h, framesIn(0));
  Put32(h, 0);  // initial frames
  Put32(h, 1);  // streams
  Put32(h, frameBytes_);
  Put32(h, static_cast<uint32_t>(width_));
  Put32(h, static_cast<uint32_t>(height_));
  for (int i = 0; i < 4; ++i) Put32(h, 0);
  // The video stream.
  PutTag(h, "LIST");
  Put32(h, kStrlPlainBytes + (openDml ? kSuperIndexBytes : 0));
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
  // Unlike the main header's count, this one covers the frames of all RIFF chunks.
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
  if (openDml) {
    // The super index: the ix00 index of each RIFF chunk.
    const size_t start = h.size();
    PutTag(h, "indx");
    Put32(h, kSuperIndexBytes - 8);
    Put16(h, 4);  // longs an entry
    h.push_back(0);
    h.push_back(kIndexOfIndexes);
    Put32(h, static_cast<uint32_t>(riffs_.size()));
    PutTag(h, "00db");
    for (int i = 0; i < 3; ++i) Put32(h, 0);
    for (size_t i = 0; i < riffs_.size(); ++i) {
      Put64(h, riffs_[i].IndexAt);
      Put32(h, riffs_[i].IndexBytes);
      Put32(h, framesIn(i));
    }
    // Unused entries are zero-filled to keep the fixed size. WriteFrame's limit of kMaxRiffChunks
    // ensures this never cuts entries off.
    h.resize(start + kSuperIndexBytes, '\0');
    PutTag(h, "LIST");
    Put32(h, kOdmlListBytes - 8);
    PutTag(h, "odml");
    PutTag(h, "dmlh");
    Put32(h, kDmlhBytes);
    Put32(h, frames);  // frames of the whole file
    h.append(kDmlhBytes - 4, '\0');
  } else {
    PutTag(h, "JUNK");
    Put32(h, kReserveBytes - 8);
    h.append(kReserveBytes - 8, '\0');
  }
  PutTag(h, "LIST");
  Put32(h, static_cast<uint32_t>(first.MoviEnd - first.MoviAt));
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
  // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16. Frame
  // data is therefore always even in length and needs no RIFF pad byte.
  const uint64_t stride = (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t(3);
  const uint64_t bytes = stride * static_cast<uint64_t>(height);
  // One frame with both its index entries fits in the first RIFF chunk.
  if (kHeaderBytes + 8 + bytes + kStdIndexHeadBytes + 8 + 8 + 16 > riffLimit_) {
    Error = "the frame is too large for an AVI file";
    return false;
  }
  frameBytes_ = static_cast<uint32_t>(bytes);
  try {
    // The zeros matter: WriteFrame sets only the pixel bytes, so the padding at the row's end
    // keeps this value.
    row_.assign(static_cast<size_t>(stride), 0);
    Riff first;
    first.MoviAt = kHeaderBytes - 4;
    first.MoviEnd = first.End = kHeaderBytes;
    riffs_.assign(1, first);
  } catch (const std::bad_alloc&) {
    Error = "there is not enough memory";
    return false;
  }
  errno = 0;
  if (!file_.Open(path)) {
    Error = SystemError(path.c_str(), file_);
    return false;
  }
  const std::string header = Header();
  if (!file_.Write(header)) {
    Error = SystemError(path.c_str(), file_);
    file_.Discard();
    return false;
  }
  written_ = header.size();
  return true;
}

// Counts the new frame together with the indexes its chunk will need when ended. With 10 frames
// already in the first chunk, n is 11 and the indexes take 32 + 88 + 8 + 176 = 304 bytes. Room for
// ix00 is counted even if the file may end up plain, since that is not yet known.
bool AviFileWriter::FrameFits() const {
  const Riff& r = riffs_.back();
  const uint64_t n = frameSizes_.size() - r.FirstFrame + 1;
  uint64_t end = written_ + 8 + frameBytes_ + kStdIndexHeadBytes + 8 * n;
  if (riffs_.size() == 1) end += 8 + 16 * n;  // the idx1 index
  return end - r.At <= riffLimit_;
}

// Appends the current chunk's indexes and settles its sizes. On failure it returns false and
// leaves Error to the caller.
bool AviFileWriter::EndRiff(bool openDml) {
  Riff& r = riffs_.back();
  const size_t count = frameSizes_.size() - r.FirstFrame;
  std::string index;
  if (openDml) {
    // The standard index: offsets of the frames' data from the movi list.
    PutTag(index, "ix00");
    Put32(index, static_cast<uint32_t>(kStdIndexHeadBytes - 8 + 8 * count));
    Put16(index, 2);  // longs an entry
    index.push_back(0);
    index.push_back(kIndexOfChunks);
    Put32(index, static_cast<uint32_t>(count));
    PutTag(index, "00db");
    Put64(index, r.MoviAt);
    Put32(index, 0);
    uint64_t at = r.MoviAt + 4;
    for (size_t i = r.FirstFrame; i < frameSizes_.size(); ++i) {
      // These offsets point at the data, past the eight-byte chunk head: frames of 1000 bytes get
      // 12, then 1020.
      Put32(index, static_cast<uint32_t>(at + 8 - r.MoviAt));
      Put32(index, frameSizes_[i]);  // the high bit clear: a key frame
      at += 8 + frameSizes_[i];
    }
    r.IndexAt = written_;
    r.IndexBytes = static_cast<uint32_t>(index.size());
  }
  // Taken before idx1 is added, because ix00 lies inside the movi list and idx1 outside it.
  r.MoviEnd = written_ + index.size();
  if (riffs_.size() == 1) {
    // The old readers' index, after the movi list: offsets from its type tag.
    PutTag(index, "idx1");
    Put32(index, static_cast<uint32_t>(16 * count));
    uint32_t offset = 4;
    // Only one chunk exists here, so all frames belong to it. Offsets point at the chunk heads,
    // unlike those in ix00: frames of 1000 bytes get 4, then 1012.
    for (uint32_t size : frameSizes_) {
      PutTag(index, "00db");
      Put32(index, kIndexKeyFrame);
      Put32(index, offset);
      Put32(index, size);
      offset += 8 + size;
    }
  }
  if (!file_.Write(index)) return false;
  written_ += index.size();
  r.End = written_;
  if (riffs_.size() == 1) return true;  // the header holds the first chunk's sizes
  std::string size;
  // Later chunks were begun with zero sizes, which are filled in here. Neither size counts the
  // eight bytes of tag and size before its contents.
  Put32(size, static_cast<uint32_t>(r.End - r.At - 8));
  std::string moviSize;
  Put32(moviSize, static_cast<uint32_t>(r.MoviEnd - r.MoviAt));
  return file_.WriteAt(r.At + 4, size.data(), size.size()) &&
         file_.WriteAt(r.MoviAt - 4, moviSize.data(), moviSize.size());
}

bool AviFileWriter::StartRiff() {
  Riff r;
  r.At = written_;
  // The movi tag follows RIFF, size, AVIX, LIST and size, four bytes each.
  r.MoviAt = written_ + 20;
  r.FirstFrame = frameSizes_.size();
  std::string head;
  PutTag(head, "RIFF");
  Put32(head, 0);
  PutTag(head, "AVIX");
  PutTag(head, "LIST");
  Put32(head, 0);
  PutTag(head, "movi");
  if (!file_.Write(head)) return false;
  written_ += head.size();
  r.MoviEnd = r.End = written_;
  riffs_.push_back(r);
  return true;
}

bool AviFileWriter::WriteFrame(const uint8_t* rgbaBottomUp) {
  if (!file_.IsOpen()) {
    Error = "no video file is open";
    return false;
  }
  errno = 0;
  if (!FrameFits()) {
    // Nothing has been changed at this point, so Close can still finish the file with the frames
    // written so far.
    if (riffs_.size() >= kMaxRiffChunks) {
      Error = "the video reached the largest size of an AVI file";
      return false;
    }
    // The old chunk must end first, as EndRiff works on the last record and StartRiff adds a new
    // one. The new chunk needs no second check: its head is shorter than the file header, with
    // which Open made sure one frame fits.
    if (!EndRiff(true) || !StartRiff()) {
      Error = SystemError("write", file_);
      return false;
    }
  }
  std::string head;
  PutTag(head, "00db");
  Put32(head, frameBytes_);
  bool ok = file_.Write(head);
  const size_t w = static_cast<size_t>(width_);
  for (int y = 0; ok && y < height_; ++y) {
    // Source rows are tightly packed, four bytes a pixel, and already in the file's bottom-up
    // order.
    const uint8_t* src = rgbaBottomUp + static_cast<size_t>(y) * w * 4;
    for (size_t x = 0; x < w; ++x) {
      // Red and blue change places and alpha is dropped: 10, 20, 30, 255 is stored as 30, 20, 10.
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
  errno = 0;
  // A file that stayed within one chunk gets only idx1; otherwise the last chunk gets an ix00 like
  // those before it, for the super index to refer to.
  bool ok = EndRiff(riffs_.size() > 1);
  if (ok) {
    const std::string header = Header();
    ok = file_.WriteAt(0, header.data(), header.size()) && file_.Commit();
  }
  if (!ok) Error = SystemError("write", file_);
  Discard();
  return ok;
}

// Error is left alone, so the reason for a failed Close can still be read afterwards.
void AviFileWriter::Discard() {
  file_.Discard();
  frameSizes_.clear();
  riffs_.clear();
  written_ = 0;
}
