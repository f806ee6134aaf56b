#pragma once
// Saving never destroys a good file: bytes go to a temporary file in the
// target's folder, every write is checked, and only a complete file is renamed
// over the target. The new file keeps the old one's mode, owner, group and
// extended attributes where the process may set them, the folder is synced
// after the rename, and a target the user may not write is refused. The
// temporary file is removed on every failure and when the process is ended
// by SIGINT, SIGTERM or SIGHUP.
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

  // Creates the temporary file beside `path`. False when it cannot be
  // created or the target may not be replaced (a folder, a file without
  // write permission).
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
  // Why the last Open, Write or Commit failed: the system's error text.
  const std::string& ErrorText() const { return error_; }

 private:
  bool FlushBuffer();
  // Records errno's text as the failure and answers false.
  bool Fail(int error);

  int fd_ = -1;
  int folder_ = -1;  // the target's folder while a temporary is open
  int slot_ = -1;  // the temporary's entry in the signal clean-up table
  bool failed_ = false;
  std::string target_;  // the target's name within folder_, links followed
  std::string temp_;  // the temporary's name within folder_
  std::string buffer_;
  std::string error_;
};

// Files of the process that go when it ends on SIGINT, SIGTERM, SIGHUP,
// SIGQUIT or SIGPIPE (the handler only unlinks them, then the signal does
// what it did before). RemoveOnSignal returns the file's slot, -1 when none
// is free; ForgetOnSignal frees it once the file is gone or kept.
int RemoveOnSignal(const std::string& path);
void ForgetOnSignal(int& slot);

// Writes the whole of `bytes` to `path` through a SafeFileWriter; on failure
// `why`, when given, receives the writer's error text.
bool WriteFileSafely(const std::string& path, std::string_view bytes, std::string* why = nullptr);

}  // namespace mirvex
