#include "BinaryContainerFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>

#include "import/FailureMessage.h"
#include "platform/SafeFileWriter.h"
#include "util/ImagePixelBuffer.h"
#include "util/StringHelpers.h"
#include "util/WorkerThreads.h"

namespace {

constexpr size_t kMarkerFieldBytes = 25;

}  // namespace

std::string BinaryContainerFile::Message(mirvex::Language language, bool saving) const {
  // A file that failed before any reason was kept could not be opened.
  FailureReason reason;
  reason.Fail(Failure == BinaryFailure::None ? BinaryFailure::OpenFailed : Failure, Detail);
  return saving ? SaveFailureMessage(reason, FilePath, language) : ReadFailureMessage(reason, FilePath, language);
}

// Writer.

BinaryOutStream::BinaryOutStream(mirvex::SafeFileWriter& file) : file_(file) {
  in_.reserve(kBufferBytes);
}

BinaryOutStream::~BinaryOutStream() = default;

bool BinaryOutStream::BeginBody() {
  Drain();
  body_ = true;
  // The zlib header of the default level with a 32 K window.
  static const uint8_t header[2] = {0x78, 0x9C};
  if (!file_.Write(header, sizeof header)) failed_ = true;
  return !failed_;
}

void BinaryOutStream::Spill(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!body_) {
    Drain();
    if (!file_.Write(p, size)) failed_ = true;
    return;
  }
  // Chunks are filled to exactly kBufferBytes, so the stream's bytes depend
  // only on the content, never on how it was written or on the threads.
  while (size > 0) {
    if (in_.size() == kBufferBytes) Drain();
    const size_t n = std::min(size, kBufferBytes - in_.size());
    in_.insert(in_.end(), p, p + n);
    p += n;
    size -= n;
  }
}

namespace {

constexpr size_t kWindowBytes = size_t(1) << 15;

// One chunk as raw deflate at the default level, primed with the window of
// the bytes before it; all but the last end on a byte boundary (sync flush)
// so that the pieces join into one stream.
bool DeflateChunk(const std::vector<uint8_t>& input, const uint8_t* window, size_t windowSize, bool last,
                  std::vector<uint8_t>& output, uLong& check) {
  check = adler32(1L, input.data(), static_cast<uInt>(input.size()));
  z_stream zs{};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  bool ok = windowSize == 0 || deflateSetDictionary(&zs, window, static_cast<uInt>(windowSize)) == Z_OK;
  try {
    output.resize(deflateBound(&zs, static_cast<uLong>(input.size())) + 16);
  } catch (const std::exception&) {
    ok = false;
  }
  if (ok) {
    zs.next_in = const_cast<Bytef*>(input.data());
    zs.avail_in = static_cast<uInt>(input.size());
    zs.next_out = output.data();
    zs.avail_out = static_cast<uInt>(output.size());
    const int rc = deflate(&zs, last ? Z_FINISH : Z_SYNC_FLUSH);
    ok = (last ? rc == Z_STREAM_END : rc == Z_OK) && zs.avail_in == 0;
    output.resize(output.size() - zs.avail_out);
  }
  deflateEnd(&zs);
  return ok;
}

}  // namespace

void BinaryOutStream::Drain(bool last) {
  if (!body_) {
    if (!in_.empty() && !file_.Write(in_.data(), in_.size())) failed_ = true;
    in_.clear();
    return;
  }
  if (!in_.empty() || last) {
    try {
      pending_.push_back(std::move(in_));
      in_ = std::vector<uint8_t>();
      in_.reserve(kBufferBytes);
    } catch (const std::exception&) {
      failed_ = true;
      return;
    }
  }
  const size_t batch = static_cast<size_t>(std::clamp(mirvex::WorkerThreads(), 1, 16));
  if (pending_.size() < batch && !last) return;
  // The chunks of a batch are compressed at once, then written in order.
  const int64_t count = static_cast<int64_t>(pending_.size());
  std::vector<std::vector<uint8_t>> outputs(pending_.size());
  std::vector<uLong> checks(pending_.size());
  std::vector<char> ok(pending_.size(), 0);
  mirvex::ParallelParts(count, count, [&](int64_t t, int64_t, int64_t) {
    const size_t i = static_cast<size_t>(t);
    const uint8_t* window = window_.data();
    size_t windowSize = window_.size();
    if (i > 0) {
      const std::vector<uint8_t>& before = pending_[i - 1];
      windowSize = std::min(before.size(), kWindowBytes);
      window = before.data() + before.size() - windowSize;
    }
    ok[i] = DeflateChunk(pending_[i], window, windowSize, last && i + 1 == pending_.size(), outputs[i], checks[i]);
  });
  for (size_t i = 0; i < pending_.size(); ++i) {
    if (!ok[i]) failed_ = true;
    if (failed_) break;
    check_ = adler32_combine(check_, checks[i], static_cast<z_off_t>(pending_[i].size()));
    if (!outputs[i].empty() && !file_.Write(outputs[i].data(), outputs[i].size())) failed_ = true;
  }
  const std::vector<uint8_t>& tail = pending_.back();
  const size_t keep = std::min(tail.size(), kWindowBytes);
  window_.assign(tail.end() - static_cast<std::ptrdiff_t>(keep), tail.end());
  pending_.clear();
}

bool BinaryOutStream::Finish() {
  if (body_) {
    Drain(true);
    body_ = false;
    const uint8_t trailer[4] = {static_cast<uint8_t>(check_ >> 24), static_cast<uint8_t>(check_ >> 16),
                                static_cast<uint8_t>(check_ >> 8), static_cast<uint8_t>(check_)};
    if (!failed_ && !file_.Write(trailer, sizeof trailer)) failed_ = true;
  } else {
    Drain();
  }
  return !failed_;
}

void BinaryOutStream::WriteInt(int32_t value) { WriteBytes(&value, 4); }

void BinaryOutStream::WriteReal(double value) { WriteBytes(&value, 8); }

void BinaryOutStream::WriteReals(const double* values, size_t count) { WriteBytes(values, count * 8); }

void BinaryOutStream::WriteString(std::string_view text) {
  WriteInt(static_cast<int32_t>(text.size()));
  WriteBytes(text.data(), text.size());
}

void BinaryOutStream::WriteStringList(const std::vector<std::string>& lines) {
  WriteInt(static_cast<int32_t>(lines.size()));
  for (const std::string& line : lines) WriteString(line);
}

void BinaryOutStream::WriteMarkerField(const char* text) {
  char field[kMarkerFieldBytes];
  std::memset(field, ' ', sizeof field);
  const size_t n = std::min(std::strlen(text), kMarkerFieldBytes - 1);
  std::memcpy(field, text, n);
  field[n] = '\0';
  WriteBytes(field, sizeof field);
}

// Reader.

BinaryInStream::~BinaryInStream() {
  if (body_) inflateEnd(&zs_);
  if (file_) std::fclose(file_);
}

bool BinaryInStream::Open(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Fail(BinaryFailure::OpenFailed);
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return Fail(BinaryFailure::OpenFailed);
  fileSize_ = static_cast<int64_t>(st.st_size);
  return true;
}

bool BinaryInStream::BeginBody() {
  if (inflateInit(&zs_) != Z_OK) return Fail(BinaryFailure::OutOfMemory);
  body_ = true;
  try {
    // A small file needs small buffers.
    const size_t size = static_cast<size_t>(std::max<int64_t>(fileSize_, 0));
    in_.resize(std::clamp<size_t>(size, 4096, 1 << 16));
    out_.resize(std::clamp<size_t>(size * 8, 16384, kBufferBytes));
  } catch (const std::exception&) {
    return Fail(BinaryFailure::OutOfMemory);
  }
  zs_.next_in = in_.data();
  zs_.avail_in = 0;
  outPos_ = outEnd_ = 0;
  return true;
}

bool BinaryInStream::Fail(BinaryFailure failure, std::string detail) {
  if (Failure == BinaryFailure::None) {
    Failure = failure;
    Detail = std::move(detail);
  }
  return false;
}

size_t BinaryInStream::FirstChunk(int64_t count, size_t bytes) const {
  // Real data compresses by a small factor; more is reserved as it arrives.
  const int64_t bound = (fileSize_ * 16 + 4096) / static_cast<int64_t>(bytes);
  return static_cast<size_t>(std::max<int64_t>(0, std::min(count, bound)));
}

bool BinaryInStream::Refill() {
  if (Failed() || !file_ || !body_ || streamEnd_) return false;
  outPos_ = outEnd_ = 0;
  return Inflate(out_.data(), out_.size(), outEnd_);
}

bool BinaryInStream::Inflate(uint8_t* target, size_t capacity, size_t& produced) {
  produced = 0;
  if (Failed() || !file_ || !body_ || streamEnd_) return false;
  const uInt room = static_cast<uInt>(std::min<size_t>(capacity, 1u << 30));
  zs_.next_out = target;
  zs_.avail_out = room;
  while (zs_.avail_out == room) {
    if (zs_.avail_in == 0) {
      if (fileEnd_) return Fail(BinaryFailure::CutShort);
      const size_t n = std::fread(in_.data(), 1, in_.size(), file_);
      if (n == 0) {
        fileEnd_ = true;
        return Fail(BinaryFailure::CutShort);
      }
      zs_.next_in = in_.data();
      zs_.avail_in = static_cast<uInt>(n);
    }
    const int rc = inflate(&zs_, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      streamEnd_ = true;
      break;
    }
    if (rc == Z_BUF_ERROR) continue;  // wants more input
    if (rc != Z_OK) return Fail(rc == Z_MEM_ERROR ? BinaryFailure::OutOfMemory : BinaryFailure::Damaged);
  }
  produced = room - zs_.avail_out;
  return produced > 0;
}

bool BinaryInStream::ReadSlow(uint8_t* data, size_t size) {
  if (Failed()) return false;
  if (!body_ && out_.empty()) {
    // The header fields: straight from the file.
    if (!file_ || std::fread(data, 1, size, file_) != size) return Fail(BinaryFailure::RecordCut);
    return true;
  }
  while (size > 0) {
    size_t n = 0;
    if (outPos_ < outEnd_) {
      n = std::min(size, outEnd_ - outPos_);
      std::memcpy(data, out_.data() + outPos_, n);
      outPos_ += n;
    } else if (size >= out_.size()) {
      // A long read is inflated straight into its place.
      if (!Inflate(data, size, n)) return Failed() ? false : Fail(BinaryFailure::RecordCut);
    } else if (!Refill()) {
      return Failed() ? false : Fail(BinaryFailure::RecordCut);
    }
    data += n;
    size -= n;
  }
  return true;
}

bool BinaryInStream::MoreData() {
  if (outPos_ < outEnd_) return true;
  return Refill();
}

bool BinaryInStream::ReadInt(int32_t& value) { return ReadBytes(&value, 4); }

bool BinaryInStream::ReadReal(double& value) { return ReadBytes(&value, 8); }

bool BinaryInStream::ReadCount(int32_t& count, const char* what) {
  if (!ReadInt(count)) return false;
  return count >= 0 || Fail(BinaryFailure::BadCount, what);
}

bool BinaryInStream::ReadString(std::string& text) {
  text.clear();
  int32_t n = 0;
  if (!ReadCount(n, "string length")) return false;
  try {
    text.reserve(FirstChunk(n, 1));
    int64_t left = n;
    while (left > 0) {
      const size_t k = static_cast<size_t>(std::min<int64_t>(left, 65536));
      const size_t at = text.size();
      text.resize(at + k);
      if (!ReadBytes(&text[at], k)) return false;
      left -= static_cast<int64_t>(k);
    }
  } catch (const std::exception&) {
    return Fail(BinaryFailure::OutOfMemory);
  }
  return true;
}

bool BinaryInStream::ReadStringList(std::vector<std::string>& lines) {
  int32_t n = 0;
  if (!ReadCount(n, "string list")) return false;
  try {
    lines.reserve(lines.size() + FirstChunk(n, sizeof(std::string)));
    for (int32_t i = 0; i < n; ++i) {
      lines.emplace_back();
      if (!ReadString(lines.back())) return false;
    }
  } catch (const std::exception&) {
    return Fail(BinaryFailure::OutOfMemory);
  }
  return true;
}

bool BinaryInStream::ReadMarkerField(std::string& text) {
  char field[kMarkerFieldBytes];
  if (!ReadBytes(field, sizeof field)) return false;
  const void* nul = std::memchr(field, '\0', sizeof field);
  text.assign(field, nul ? static_cast<const char*>(nul) - field : sizeof field);
  return true;
}

// The container file.

bool BinaryContainerFile::Fail(const BinaryInStream& in) {
  return Fail(in.Failed() ? in.Failure : BinaryFailure::RecordCut, in.Detail);
}

bool BinaryContainerFile::Fail(BinaryFailure failure, std::string detail) {
  if (Failure == BinaryFailure::None) {
    Failure = failure;
    Detail = std::move(detail);
  }
  return false;
}

bool HasBinaryMagic(const std::string& path, const char* magic) {
  BinaryInStream in;
  std::string text;
  return in.Open(path) && in.ReadMarkerField(text) && text == magic;
}

void WriteSettingSection(BinaryOutStream& out, const char* name, const std::vector<std::string>& lines) {
  out.WriteString(std::string(name) + " Begin");
  out.WriteStringList(lines);
  out.WriteString(std::string(name) + " End");
}

// Images.

void WriteImageRecord(BinaryOutStream& out, const ImagePixelBuffer& image) {
  out.WriteString(image.FileName);
  out.WriteInt(1);
  out.WriteInt(image.Width);
  out.WriteInt(image.Height);
  if (image.Width == 0 || image.Height == 0) return;
  // A buffer is written as it is held; a short one is padded, never overread.
  const size_t bytes = static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height) * 4;
  const size_t held = std::min(bytes, image.Pixels.size());
  out.WriteBytes(image.Pixels.data(), held);
  for (size_t i = held; i < bytes; ++i) out.WriteByte(0);
}

bool ReadImageRecord(BinaryInStream& in, ImagePixelBuffer& image) {
  image.Release();
  std::string name;
  int32_t tag = 0, width = 0, height = 0;
  if (!in.ReadString(name)) return false;
  image.SetFileName(name);
  if (!in.ReadInt(tag) || !in.ReadInt(width) || !in.ReadInt(height)) return false;
  if (width == 0 || height == 0) return true;
  // Sizes past 2^38 pixels are no picture (and would overflow the byte count).
  if (width < 0 || height < 0 || static_cast<int64_t>(width) * height > (int64_t{1} << 38))
    return in.Fail(BinaryFailure::BadCount, "image size");
  const int64_t bytes = static_cast<int64_t>(width) * height * 4;
  try {
    image.Pixels.reserve(in.FirstChunk(bytes, 1));
    int64_t left = bytes;
    while (left > 0) {
      const size_t k = static_cast<size_t>(std::min<int64_t>(left, 1 << 20));
      const size_t at = image.Pixels.size();
      image.Pixels.resize(at + k);
      if (!in.ReadBytes(image.Pixels.data() + at, k)) {
        std::vector<uint8_t>().swap(image.Pixels);
        return false;
      }
      left -= static_cast<int64_t>(k);
    }
  } catch (const std::exception&) {
    std::vector<uint8_t>().swap(image.Pixels);
    return in.Fail(BinaryFailure::OutOfMemory);
  }
  image.Width = width;
  image.Height = height;
  return true;
}

namespace {

const char* const kImageSections[4] = {"BackImageDraw", "ScalePlaneDrawXY", "ScalePlaneDrawXZ", "ScalePlaneDrawYZ"};

}  // namespace

void WriteImageDataSection(BinaryOutStream& out, const ImagePixelBuffer* const images[4]) {
  out.WriteString("ImageData Begin");
  for (int i = 0; i < 4; ++i) {
    out.WriteString(std::string(kImageSections[i]) + " Begin");
    WriteImageRecord(out, *images[i]);
    out.WriteString(std::string(kImageSections[i]) + " End");
  }
  out.WriteString("ImageData End");
}

bool ReadImageDataSection(BinaryInStream& in, ImagePixelBuffer images[4], bool present[4]) {
  std::string marker;
  while (in.MoreData()) {
    if (!in.ReadString(marker)) return false;
    if (marker == "ImageData End") return true;
    for (int i = 0; i < 4; ++i) {
      if (marker != std::string(kImageSections[i]) + " Begin") continue;
      if (!ReadImageRecord(in, images[i])) return false;
      present[i] = true;
    }
  }
  return !in.Failed();
}
