#pragma once
// Small helpers shared by the unit tests.
#include <string>
#include <string_view>

namespace mirvex::test {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  // Path of a file in the folder.
  std::string File(std::string_view name) const;

 private:
  std::string path_;
};

// Writes bytes to a file, replacing it; fails the current test on error.
void WriteBytes(const std::string& path, std::string_view bytes);
std::string ReadBytes(const std::string& path);
// Path of a committed fixture under tests/data.
std::string DataPath(std::string_view relative);

// Sets an environment variable (unsets it for a null value) and restores the
// previous state when the object goes.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool hadOld_ = false;
};

}  // namespace mirvex::test
