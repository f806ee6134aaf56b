#pragma once
// zlib streams of bodies far larger than the file, for hostile-file tests:
// each piece is deflated on its own (no reference to the bytes before it,
// ending on a sync flush), so one piece repeated a thousand times inflates
// to a thousand copies. A gigabyte body costs a few kilobytes to make.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace mirvex::test {

class ZlibBomb {
 public:
  // `bytes` deflated once and appended `times` times.
  ZlibBomb& Add(const std::string& bytes, int64_t times = 1) {
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string piece(deflateBound(&zs, static_cast<uLong>(bytes.size())) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = reinterpret_cast<Bytef*>(&piece[0]);
    zs.avail_out = static_cast<uInt>(piece.size());
    deflate(&zs, Z_SYNC_FLUSH);
    piece.resize(piece.size() - zs.avail_out);
    deflateEnd(&zs);
    const uLong check = adler32(1L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    for (int64_t i = 0; i < times; ++i) {
      stream_ += piece;
      check_ = adler32_combine(check_, check, static_cast<z_off_t>(bytes.size()));
    }
    inflated_ += static_cast<int64_t>(bytes.size()) * times;
    return *this;
  }
  // `count` bytes of `value`, in pieces of 1 MiB.
  ZlibBomb& Fill(int64_t count, char value = '\0') {
    const int64_t piece = int64_t{1} << 20;
    if (count >= piece) Add(std::string(static_cast<size_t>(piece), value), count / piece);
    if (count % piece) Add(std::string(static_cast<size_t>(count % piece), value));
    return *this;
  }
  // `record` repeated `count` times, in pieces of about 1 MiB.
  ZlibBomb& Repeat(const std::string& record, int64_t count) {
    const int64_t per = std::max<int64_t>(1, (int64_t{1} << 20) / static_cast<int64_t>(record.size()));
    std::string block;
    for (int64_t i = 0; i < std::min(per, count); ++i) block += record;
    if (count / per > 0) Add(block, count / per);
    if (count % per > 0) Add(block.substr(0, static_cast<size_t>(count % per) * record.size()));
    return *this;
  }
  // The stream: zlib header, the pieces, an empty final block, the check.
  std::string Stream() const {
    std::string out = "\x78\xda" + stream_ + std::string("\x03\x00", 2);
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((check_ >> shift) & 0xff);
    return out;
  }
  int64_t Inflated() const { return inflated_; }

 private:
  std::string stream_;
  uLong check_ = 1;
  int64_t inflated_ = 0;
};

}  // namespace mirvex::test
