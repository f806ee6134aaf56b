#pragma once
// Saving never destroys a good file: bytes go to a temporary file in the
// target's folder, every write is checked, and only a complete file is renamed
// over the target.
#include <cstddef>
#include <string>
#include <string_view>

namespace mirvex {

class SafeFileWriter {
 public:
  SafeFileWriter() = default;
  ~SafeFileWriter();  // discards an uncommitted temporary file
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Creates the temporary file beside `path`. False when it cannot be created.
  bool Open(const std::string& path);
  bool Write(const void* data, size_t size);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  // Overwrites bytes already written at `offset` (headers completed at the
  // end of a file).
  bool WriteAt(unsigned long long offset, const void* data, size_t size);
  // Flushes, closes and renames over the target. False when any write failed.
  bool Commit();
  // Drops the temporary file; the target is untouched.
  void Discard();

  bool IsOpen() const { return fd_ >= 0; }
  bool Failed() const { return failed_; }

 private:
  bool FlushBuffer();

  int fd_ = -1;
  bool failed_ = false;
  std::string target_;
  std::string temp_;
  std::string buffer_;
};

// Writes the whole of `bytes` to `path` through a SafeFileWriter.
bool WriteFileSafely(const std::string& path, std::string_view bytes);

}  // namespace mirvex
