#include "SafeFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirvex {
namespace {

constexpr size_t kBufferSize = 1 << 20;

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file a path finally names: symbolic links are followed (relative ones
// from their own folder), so a save replaces the real file and the links
// stay. A dangling link names the file it would create.
std::string ResolveLinks(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) return current;
    link.resize(static_cast<size_t>(n));
    current = link.front() == '/' ? link : FolderOf(current) + "/" + link;
  }
  return current;  // a loop: the rename then fails like any other
}

// The process's file-creation mask, read once. /proc gives it without
// changing it; only where that is missing is it read by setting it.
mode_t ProcessUmask() {
  static const mode_t mask = [] {
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
      char line[256];
      unsigned value = 0;
      bool found = false;
      while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &value) == 1;
      std::fclose(f);
      if (found) return static_cast<mode_t>(value & 0777);
    }
    mode_t m = ::umask(022);
    ::umask(m);
    return m;
  }();
  return mask;
}

bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

SafeFileWriter::~SafeFileWriter() { Discard(); }

bool SafeFileWriter::Open(const std::string& path) {
  Discard();
  failed_ = false;
  target_ = ResolveLinks(path);
  std::string pattern = FolderOf(target_) + "/.mirvex-save-XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    failed_ = true;
    return false;
  }
  // mkstemp creates 0600; a saved file gets the target's mode, or the usual
  // mode under the umask when it is new.
  struct stat st;
  mode_t mode;
  if (::stat(target_.c_str(), &st) == 0)
    mode = st.st_mode & 07777;
  else
    mode = 0666 & ~ProcessUmask();
  ::fchmod(fd, mode);
  fd_ = fd;
  temp_ = pattern;
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  return true;
}

bool SafeFileWriter::FlushBuffer() {
  if (fd_ < 0) return false;
  if (!buffer_.empty()) {
    if (!WriteAll(fd_, buffer_.data(), buffer_.size())) failed_ = true;
    buffer_.clear();
  }
  return !failed_;
}

bool SafeFileWriter::WriteAt(unsigned long long offset, const void* data, size_t size) {
  if (fd_ < 0 || failed_ || !FlushBuffer()) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t w = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      failed_ = true;
      return false;
    }
    p += w;
    size -= static_cast<size_t>(w);
    offset += static_cast<unsigned long long>(w);
  }
  return true;
}

bool SafeFileWriter::Write(const void* data, size_t size) {
  if (fd_ < 0 || failed_) return false;
  const char* p = static_cast<const char*>(data);
  if (buffer_.size() + size > kBufferSize) {
    if (!FlushBuffer()) return false;
    if (size >= kBufferSize) {
      if (!WriteAll(fd_, p, size)) failed_ = true;
      return !failed_;
    }
  }
  buffer_.append(p, size);
  return true;
}

bool SafeFileWriter::Commit() {
  if (fd_ < 0) return false;
  bool ok = FlushBuffer();
  if (ok && ::fsync(fd_) != 0) ok = false;
  if (::close(fd_) != 0) ok = false;
  fd_ = -1;
  if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp_.c_str());
  temp_.clear();
  failed_ = !ok;
  return ok;
}

void SafeFileWriter::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  buffer_.clear();
}

bool WriteFileSafely(const std::string& path, std::string_view bytes) {
  SafeFileWriter writer;
  if (!writer.Open(path)) return false;
  writer.Write(bytes);
  return writer.Commit();
}

}  // namespace mirvex
