/*
 * Opens first and checks afterwards on the descriptor, so the type test concerns the very file
 * that will be read, whatever the path names by then. ReadWholeRegularFile gets its descriptor
 * from OpenRegularFile, measures it, and fills a buffer of that size in a loop. IsIrregularFile
 * stands apart and asks about the path alone.
 */
#include "RegularFile.h"

#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirvex {

int OpenRegularFile(const std::string& path) {
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    ::close(fd);
    // close may overwrite errno, so the reason is put back after it.
    errno = error;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool IsIrregularFile(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

WholeFileResult ReadWholeRegularFile(const std::string& path, std::vector<uint8_t>& bytes, uint64_t maxBytes) {
  bytes.clear();
  const int fd = OpenRegularFile(path);
  if (fd < 0) return WholeFileResult::OpenFailed;
  struct stat st;
  WholeFileResult result = WholeFileResult::Read;
  if (::fstat(fd, &st) != 0) {
    result = WholeFileResult::ReadFailed;
  } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    result = WholeFileResult::TooLarge;
  } else {
    try {
      bytes.resize(static_cast<size_t>(st.st_size));
    } catch (const std::exception&) {
      result = WholeFileResult::OutOfMemory;
    }
  }
  size_t done = 0;
  while (result == WholeFileResult::Read && done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = WholeFileResult::ReadFailed;
    if (n <= 0) break;  // 0: the file shrank meanwhile
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  if (result != WholeFileResult::Read) {
    // Swapping with an empty vector gives the memory back too, where clear() would keep the
    // capacity.
    std::vector<uint8_t>().swap(bytes);
    return result;
  }
  // If 100 bytes were measured but the file ended after 60, this cuts the 40 unfilled ones.
  bytes.resize(done);
  return result;
}

}  // namespace mirvex
