#pragma once
// The input of a fuzz target as a file of this process in the temporary
// folder, for readers that open files by name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace mirvex::fuzz {

// TMPDIR (or /tmp) + "/mirvex-fuzz-<pid>" + suffix.
inline std::string TempPath(const char* suffix) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder && *folder ? folder : "/tmp") + "/mirvex-fuzz-" + std::to_string(::getpid()) + suffix;
}

// Replaces the file with the bytes; false when that fails.
inline bool WriteInput(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && written;
}

}  // namespace mirvex::fuzz
