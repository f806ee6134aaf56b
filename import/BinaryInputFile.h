#pragma once
// A file opened for positioned binary reads (64-bit offsets), closed when
// the object goes; only a regular file opens (RegularFile.h). Used by the readers of fixed-layout binary formats.
#include <cerrno>
#include <cstdint>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/BusyPulse.h"
#include "platform/RegularFile.h"

namespace mirvex {

class BinaryInputFile {
 public:
  explicit BinaryInputFile(const std::string& path) : fd_(OpenRegularFile(path)) {}
  ~BinaryInputFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  BinaryInputFile(const BinaryInputFile&) = delete;
  BinaryInputFile& operator=(const BinaryInputFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The size in bytes, or -1.
  int64_t Size() const {
    struct stat st;
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
  }
  // Reads up to `size` bytes at `offset`; the count read (short at the end).
  // A long read goes in slices, each a sign of life (BusyPulse).
  int64_t ReadAt(int64_t offset, void* out, int64_t size) const {
    char* p = static_cast<char*>(out);
    int64_t done = 0;
    while (done < size) {
      const int64_t slice = size - done < kSliceBytes ? size - done : kSliceBytes;
      const ssize_t n = ::pread(fd_, p + done, static_cast<size_t>(slice), offset + done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += n;
      BusyPulse(kBusyPulseBlock);
    }
    return done;
  }

 private:
  static constexpr int64_t kSliceBytes = int64_t(64) << 20;
  int fd_;
};

}  // namespace mirvex
