#include "BinaryContainerFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>

#include "CSettingTextWriter.h"
#include "import/FailureMessage.h"
#include "platform/BusyPulse.h"
#include "platform/ImageCodec.h"
#include "platform/LargeBuffer.h"
#include "platform/RegularFile.h"
#include "platform/SafeFileWriter.h"
#include "util/ImagePixelBuffer.h"
#include "util/LargeVector.h"
#include "util/StringHelpers.h"
#include "util/WorkerThreads.h"

namespace {

constexpr size_t kMarkerFieldBytes = 25;

}  // namespace

std::string BinaryContainerFile::Message(mirvex::Language language, bool saving) const {
  // A file that failed before any reason was kept could not be opened.
  FailureReason reason = Reason;
  if (!reason.Failed()) reason.Fail(BinaryFailure::OpenFailed);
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

// One chunk as raw deflate at the default level, on its own (no reference
// to the bytes before it); all but the last end on a byte boundary with a
// flush marker, so that the pieces join into one stream and a reader can
// inflate them apart.
bool DeflateChunk(const std::vector<uint8_t>& input, bool last, std::vector<uint8_t>& output, uLong& check) {
  check = adler32(1L, input.data(), static_cast<uInt>(input.size()));
  z_stream zs{};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  bool ok = true;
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
    ok[i] = DeflateChunk(pending_[i], last && i + 1 == pending_.size(), outputs[i], checks[i]);
  });
  for (size_t i = 0; i < pending_.size(); ++i) {
    if (!ok[i]) failed_ = true;
    if (failed_) break;
    check_ = adler32_combine(check_, checks[i], static_cast<z_off_t>(pending_[i].size()));
    if (!outputs[i].empty() && !file_.Write(outputs[i].data(), outputs[i].size())) failed_ = true;
  }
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

// A big body inflated on the worker threads. The writer ends each 1 MiB
// chunk of input on a flush marker (an empty stored block, 00 00 FF FF)
// with no reference behind it, so the pieces between markers inflate on
// their own. A piece is taken only when it ends exactly on the block
// boundary of its marker, and its start is one because the piece before it
// ended so; a piece that refers back (a stream from another writer) fails
// without the bytes before it. From the first piece not taken, one inflater
// primed with the 32 K before it reads on: any zlib stream reads as it would
// in one pass, with the same failures.
//
// The compressed bytes and the pieces of a batch live in blocks kept for
// the whole read, on huge pages mapped ahead: first touches of fresh 4 KiB
// pages cost more than the inflating.
class BinaryInStream::ChunkInflater {
 public:
  explicit ChunkInflater(std::FILE* file, int64_t bodyBytes) : file_(file), bodyBytes_(bodyBytes) {}
  ~ChunkInflater() {
    if (serial_) inflateEnd(&zs_);
  }
  ChunkInflater(const ChunkInflater&) = delete;
  ChunkInflater& operator=(const ChunkInflater&) = delete;

  // The next bytes of the body: `size` of them at `data`, valid until the
  // next call; false at the clean end of the stream (failure None) or with
  // the reason.
  bool Next(const uint8_t*& data, size_t& size, BinaryFailure& failure);

 private:
  static constexpr size_t kReadBytes = size_t(4) << 20;
  // Past this many compressed bytes without a marker, the stream is read in
  // one pass.
  static constexpr size_t kMarkerSpan = size_t(64) << 20;
  // A piece inflates to 1 MiB, into a slot of the batch block; one that
  // gives more goes on in a buffer of its own, and one that would give more
  // than kPieceLimit is left to the one-pass inflater (a batch never holds
  // much more than the file could give).
  static constexpr size_t kSlotBytes = (size_t(1) << 20) + 4096;
  static constexpr size_t kPieceLimit = size_t(4) << 20;

  struct Piece {
    size_t Begin = 0, End = 0;  // in comp_
    uint8_t* Slot = nullptr;
    std::vector<uint8_t> Spill;  // the output once it outgrew the slot
    size_t Size = 0;             // bytes of output
    uLong Check = 1;
    bool Clean = false;      // ended on the block boundary of its marker
    bool StreamEnd = false;  // the last block ended; Used bytes were taken
    size_t Used = 0;
    const uint8_t* Output() const { return Spill.empty() ? Slot : Spill.data(); }
  };

  bool ReadMore();
  bool Header(BinaryFailure& failure);
  bool DecodeBatch(BinaryFailure& failure);
  static void Decode(const uint8_t* data, Piece& piece);
  // Counts the bytes of a piece taken into the check and the window.
  void Keep(const uint8_t* output, size_t size, uLong check);
  bool StartSerial(BinaryFailure& failure);
  bool SerialNext(BinaryFailure& failure);
  bool Trailer(size_t at, BinaryFailure& failure);

  std::FILE* file_;
  int64_t bodyBytes_;  // compressed bytes from the body's start to the file's end
  std::vector<uint8_t, mirvex::NoFillAllocator<uint8_t>> comp_;
  size_t begin_ = 0;  // the first byte of comp_ not inflated
  bool fileEnd_ = false;
  bool header_ = false;
  bool end_ = false;
  mirvex::LargeBuffer slots_;  // kSlotBytes per piece of a batch
  std::vector<Piece> pieces_;  // of the batch
  size_t ready_ = 0;           // pieces_ handed over
  size_t taken_ = 0;           // pieces_ that the batch took
  uLong check_ = 1;            // Adler-32 of every byte inflated so far
  std::vector<uint8_t> tail_;  // the last 32 K of them
  bool serial_ = false;
  z_stream zs_{};
  std::vector<uint8_t> serialOut_;
};

bool BinaryInStream::ChunkInflater::ReadMore() {
  if (fileEnd_) return false;
  const size_t at = comp_.size();
  try {
    if (at + kReadBytes > comp_.capacity()) {
      // Room for a batch's compressed bytes (a few reads), or the whole body
      // when smaller; twice as much when a batch needs more.
      const size_t body = static_cast<size_t>(std::max<int64_t>(bodyBytes_, 0)) + kReadBytes;
      mirvex::ReserveMapped(comp_, std::max(comp_.capacity() * 2, std::min(body, 4 * kReadBytes)));
    }
    comp_.resize(at + kReadBytes);
  } catch (const std::exception&) {
    comp_.resize(at);
    return false;
  }
  const size_t n = std::fread(comp_.data() + at, 1, kReadBytes, file_);
  mirvex::BusyPulse(mirvex::kBusyPulseBlock);
  comp_.resize(at + n);
  if (n < kReadBytes) fileEnd_ = true;
  return n > 0;
}

bool BinaryInStream::ChunkInflater::Header(BinaryFailure& failure) {
  while (comp_.size() - begin_ < 2)
    if (!ReadMore()) return (failure = BinaryFailure::CutShort), false;
  const unsigned cmf = comp_[begin_], flg = comp_[begin_ + 1];
  // What zlib's own reader takes: deflate, a window up to 32 K, no preset
  // dictionary, the check bits right.
  if ((cmf * 256 + flg) % 31 != 0 || (cmf & 0x0f) != 8 || (cmf >> 4) > 7 || (flg & 0x20) != 0)
    return (failure = BinaryFailure::Damaged), false;
  begin_ += 2;
  header_ = true;
  return true;
}

void BinaryInStream::ChunkInflater::Decode(const uint8_t* data, Piece& piece) {
  z_stream zs{};
  if (inflateInit2(&zs, -15) != Z_OK) return;
  zs.next_in = const_cast<Bytef*>(data + piece.Begin);
  zs.avail_in = static_cast<uInt>(piece.End - piece.Begin);
  uint8_t* out = piece.Slot;
  size_t room = kSlotBytes;
  try {
    while (true) {
      if (piece.Size == room) {
        if (piece.Size >= kPieceLimit) break;
        if (piece.Spill.empty()) piece.Spill.assign(piece.Slot, piece.Slot + piece.Size);
        piece.Spill.resize(piece.Size * 2);
        out = piece.Spill.data();
        room = piece.Spill.size();
      }
      zs.next_out = out + piece.Size;
      zs.avail_out = static_cast<uInt>(room - piece.Size);
      const uInt given = zs.avail_out;
      // Z_BLOCK stops at each block boundary, where data_type tells whether
      // the input ended exactly there.
      const int rc = inflate(&zs, Z_BLOCK);
      piece.Size += given - zs.avail_out;
      if (rc == Z_STREAM_END) {
        piece.StreamEnd = true;
        piece.Used = piece.End - piece.Begin - zs.avail_in;
        break;
      }
      if (rc != Z_OK && rc != Z_BUF_ERROR) break;
      if (zs.avail_in == 0) {
        piece.Clean = (zs.data_type & 128) != 0 && (zs.data_type & 64) == 0 && (zs.data_type & 63) == 0;
        break;
      }
      if (rc == Z_BUF_ERROR && zs.avail_out != 0) break;
    }
  } catch (const std::exception&) {
    piece.Clean = piece.StreamEnd = false;
  }
  inflateEnd(&zs);
  piece.Check = adler32(1L, piece.Output(), static_cast<uInt>(piece.Size));
}

void BinaryInStream::ChunkInflater::Keep(const uint8_t* output, size_t size, uLong check) {
  check_ = adler32_combine(check_, check, static_cast<z_off_t>(size));
  if (size >= kWindowBytes) {
    tail_.assign(output + size - kWindowBytes, output + size);
    return;
  }
  tail_.insert(tail_.end(), output, output + size);
  if (tail_.size() > kWindowBytes)
    tail_.erase(tail_.begin(), tail_.end() - static_cast<std::ptrdiff_t>(kWindowBytes));
}

bool BinaryInStream::ChunkInflater::DecodeBatch(BinaryFailure& failure) {
  // The consumed bytes go; offsets below are in the compacted buffer.
  comp_.erase(comp_.begin(), comp_.begin() + static_cast<std::ptrdiff_t>(begin_));
  begin_ = 0;
  const size_t batch = static_cast<size_t>(std::clamp(2 * mirvex::WorkerThreads(), 2, 32));
  if (slots_.Size() == 0) {
    if (!slots_.Allocate(batch * kSlotBytes)) return (failure = BinaryFailure::OutOfMemory), false;
    mirvex::PopulateInParallel(slots_.Data(), slots_.Size());
  }
  const size_t slots = slots_.Size() / kSlotBytes;
  pieces_.clear();
  ready_ = taken_ = 0;
  try {
    pieces_.reserve(slots);
  } catch (const std::exception&) {
    return (failure = BinaryFailure::OutOfMemory), false;
  }
  auto newPiece = [this](size_t begin, size_t end) {
    Piece& piece = pieces_.emplace_back();
    piece.Begin = begin;
    piece.End = end;
    piece.Slot = reinterpret_cast<uint8_t*>(slots_.Data()) + (pieces_.size() - 1) * kSlotBytes;
  };
  size_t scan = 0, start = 0;
  static const uint8_t kMarker[4] = {0x00, 0x00, 0xff, 0xff};
  while (pieces_.size() < slots) {
    const void* found = ::memmem(comp_.data() + scan, comp_.size() - scan, kMarker, sizeof kMarker);
    if (found) {
      const size_t end = static_cast<size_t>(static_cast<const uint8_t*>(found) - comp_.data()) + 4;
      newPiece(start, end);
      scan = start = end;
      continue;
    }
    // A marker may straddle the next read.
    scan = std::max(start, comp_.size() >= 3 ? comp_.size() - 3 : size_t(0));
    if (fileEnd_ || comp_.size() - start > kMarkerSpan || !ReadMore()) break;
  }
  if (fileEnd_ && pieces_.size() < slots && start < comp_.size()) newPiece(start, comp_.size());
  if (pieces_.empty()) return StartSerial(failure);
  const uint8_t* data = comp_.data();
  mirvex::ParallelParts(static_cast<int64_t>(pieces_.size()), static_cast<int64_t>(pieces_.size()),
                        [&](int64_t t, int64_t, int64_t) { Decode(data, pieces_[static_cast<size_t>(t)]); });
  for (Piece& piece : pieces_) {
    if (!piece.Clean && !piece.StreamEnd) return StartSerial(failure);
    ++taken_;
    Keep(piece.Output(), piece.Size, piece.Check);
    begin_ = piece.StreamEnd ? piece.Begin + piece.Used : piece.End;
    if (piece.StreamEnd) return Trailer(begin_, failure);
  }
  return true;
}

bool BinaryInStream::ChunkInflater::Trailer(size_t at, BinaryFailure& failure) {
  while (comp_.size() - at < 4)
    if (!ReadMore()) return (failure = BinaryFailure::CutShort), false;
  const uLong stored = (uLong(comp_[at]) << 24) | (uLong(comp_[at + 1]) << 16) | (uLong(comp_[at + 2]) << 8) |
                       uLong(comp_[at + 3]);
  if (stored != check_) return (failure = BinaryFailure::Damaged), false;
  end_ = true;
  return true;
}

bool BinaryInStream::ChunkInflater::StartSerial(BinaryFailure& failure) {
  if (inflateInit2(&zs_, -15) != Z_OK) return (failure = BinaryFailure::OutOfMemory), false;
  serial_ = true;
  if (!tail_.empty() && inflateSetDictionary(&zs_, tail_.data(), static_cast<uInt>(tail_.size())) != Z_OK)
    return (failure = BinaryFailure::Damaged), false;
  return true;
}

bool BinaryInStream::ChunkInflater::SerialNext(BinaryFailure& failure) {
  try {
    serialOut_.resize(size_t(1) << 20);
  } catch (const std::exception&) {
    return (failure = BinaryFailure::OutOfMemory), false;
  }
  std::vector<uint8_t>& out = serialOut_;
  zs_.next_out = out.data();
  zs_.avail_out = static_cast<uInt>(out.size());
  bool streamEnd = false;
  while (zs_.avail_out > 0) {
    if (begin_ == comp_.size()) {
      comp_.clear();
      begin_ = 0;
      if (!ReadMore()) {
        if (zs_.avail_out < out.size()) break;  // hand over what came; the next call fails
        return (failure = BinaryFailure::CutShort), false;
      }
    }
    zs_.next_in = comp_.data() + begin_;
    zs_.avail_in = static_cast<uInt>(std::min<size_t>(comp_.size() - begin_, 1u << 30));
    const uInt given = zs_.avail_in;
    const int rc = inflate(&zs_, Z_NO_FLUSH);
    begin_ += given - zs_.avail_in;
    if (rc == Z_STREAM_END) {
      streamEnd = true;
      break;
    }
    if (rc == Z_BUF_ERROR) continue;
    if (rc != Z_OK) return (failure = rc == Z_MEM_ERROR ? BinaryFailure::OutOfMemory : BinaryFailure::Damaged), false;
  }
  out.resize(out.size() - zs_.avail_out);
  check_ = adler32_combine(check_, adler32(1L, out.data(), static_cast<uInt>(out.size())),
                           static_cast<z_off_t>(out.size()));
  return !streamEnd || Trailer(begin_, failure);
}

bool BinaryInStream::ChunkInflater::Next(const uint8_t*& data, size_t& size, BinaryFailure& failure) {
  failure = BinaryFailure::None;
  data = nullptr;
  size = 0;
  if (!header_ && !Header(failure)) return false;
  while (true) {
    while (ready_ < taken_) {
      const Piece& piece = pieces_[ready_++];
      if (piece.Size == 0) continue;
      data = piece.Output();
      size = piece.Size;
      return true;
    }
    if (end_) return false;
    if (serial_) {
      if (!SerialNext(failure)) return false;
      if (!serialOut_.empty()) {
        data = serialOut_.data();
        size = serialOut_.size();
        return true;
      }
      if (end_) return false;
      continue;
    }
    if (!DecodeBatch(failure)) return false;
  }
}

BinaryInStream::BinaryInStream() = default;

BinaryInStream::~BinaryInStream() {
  if (body_ && !chunked_) inflateEnd(&zs_);
  if (file_) std::fclose(file_);
}

bool BinaryInStream::Open(const std::string& path) {
  struct stat st {};
  const int fd = mirvex::OpenRegularFile(path);
  if (fd < 0) return Fail(BinaryFailure::OpenFailed);
  if (::fstat(fd, &st) != 0 || !(file_ = ::fdopen(fd, "rb"))) {
    ::close(fd);
    return Fail(BinaryFailure::OpenFailed);
  }
  fileSize_ = static_cast<int64_t>(st.st_size);
  budget_.Reset(static_cast<uint64_t>(fileSize_));
  return true;
}

bool BinaryInStream::BeginBody() {
  const long at = file_ ? std::ftell(file_) : -1;
  if (at >= 0 && fileSize_ - at >= kChunkedBytes && mirvex::WorkerThreads() > 1) {
    try {
      chunked_ = std::make_unique<ChunkInflater>(file_, fileSize_ - at);
    } catch (const std::exception&) {
      return Fail(BinaryFailure::OutOfMemory);
    }
    body_ = true;
    outPos_ = outEnd_ = 0;
    return true;
  }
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
  outData_ = out_.data();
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

bool BinaryInStream::Charge(int64_t count, size_t bytesEach) {
  if (Failed()) return false;
  return budget_.TakeRecords(count, static_cast<int64_t>(bytesEach)) || Fail(BinaryFailure::TooLarge);
}

size_t BinaryInStream::FirstChunk(int64_t count, size_t bytes) const {
  // Real data compresses by a small factor; more is reserved as it arrives.
  const int64_t bound = (fileSize_ * 16 + 4096) / static_cast<int64_t>(bytes);
  return static_cast<size_t>(std::max<int64_t>(0, std::min(count, bound)));
}

bool BinaryInStream::Refill() {
  if (Failed() || !file_ || !body_ || streamEnd_) return false;
  outPos_ = outEnd_ = 0;
  if (chunked_) {
    BinaryFailure failure = BinaryFailure::None;
    if (!chunked_->Next(outData_, outEnd_, failure)) {
      if (failure != BinaryFailure::None) return Fail(failure);
      streamEnd_ = true;
      return false;
    }
    if (!budget_.TakeInflated(static_cast<int64_t>(outEnd_))) {
      outEnd_ = 0;
      return Fail(BinaryFailure::TooLarge);
    }
    return outEnd_ > 0;
  }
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
      mirvex::BusyPulse(mirvex::kBusyPulseBlock);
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
  // A body far beyond what its compressed size could honestly hold is not
  // read to its end.
  if (!budget_.TakeInflated(static_cast<int64_t>(produced))) {
    produced = 0;
    return Fail(BinaryFailure::TooLarge);
  }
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
      std::memcpy(data, outData_ + outPos_, n);
      outPos_ += n;
    } else if (!chunked_ && size >= out_.size()) {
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
  if (!ReadCount(n, "string length") || !Charge(n, 1)) return false;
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
  if (!ReadCount(n, "string list") || !Charge(n, sizeof(std::string))) return false;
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
  return Reason.Fail(failure, std::move(detail));
}

bool HasBinaryMagic(const std::string& path, const char* magic) {
  BinaryInStream in;
  std::string text;
  return in.Open(path) && in.ReadMarkerField(text) && text == magic;
}

void WriteSettingSection(BinaryOutStream& out, const char* name, const std::vector<std::string>& lines) {
  SaveStatus status;
  if (!SettingLinesFit(lines, status)) out.Refuse(status);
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
  if (width < 0 || height < 0) return in.Fail(BinaryFailure::BadCount, "image size");
  // No picture the program loads is larger than a texture may be; a bigger
  // one is refused before its pixels are inflated.
  if (width > mirvex::kMaxPictureSide || height > mirvex::kMaxPictureSide ||
      static_cast<int64_t>(width) * height > mirvex::kMaxPicturePixels)
    return in.Fail(BinaryFailure::TooLarge);
  const int64_t bytes = static_cast<int64_t>(width) * height * 4;
  if (!in.Charge(bytes, 1)) return false;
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
  return in.Failed() ? false : in.Fail(BinaryFailure::RecordCut);
}
