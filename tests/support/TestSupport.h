#pragma once
// Small helpers shared by the unit tests.
#include <locale.h>

#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace mirvex::test {

// How many times the memory a test may see its process grow by: the
// shadow of ThreadSanitizer grows with the memory the program touches.
#if defined(__SANITIZE_THREAD__)
constexpr double kMemoryGrowthFactor = 4.0;
#else
constexpr double kMemoryGrowthFactor = 1.0;
#endif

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
// A PNG file of one RGBA pixel whose header declares width x height: a valid
// picture for 1 x 1, else a small file claiming a huge one (written from the
// format by hand: stored deflate block, CRC-32 and Adler-32).
std::string PngDeclaring(uint32_t width, uint32_t height);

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

// The process's working folder changed to `path` for a scope, the previous
// one restored when the object goes.
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const std::string& path);
  ~ScopedWorkingFolder();
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

 private:
  std::string old_;
};

// The calling thread's locale set to `locale` (none for a null one) for a
// scope; the previous one restored and `locale` freed when the object goes.
class ScopedThreadLocale {
 public:
  explicit ScopedThreadLocale(locale_t locale) : locale_(locale) {
    if (locale_) previous_ = uselocale(locale_);
  }
  ~ScopedThreadLocale() {
    if (!locale_) return;
    uselocale(previous_);
    freelocale(locale_);
  }
  ScopedThreadLocale(const ScopedThreadLocale&) = delete;
  ScopedThreadLocale& operator=(const ScopedThreadLocale&) = delete;

 private:
  locale_t locale_;
  locale_t previous_ = static_cast<locale_t>(0);
};

// The fields of a table row as "{a, b, {c, d}}", for parameterised tests to
// print their cases by value instead of as raw bytes.
template <class T>
void PrintField(std::ostream& os, const T& v) {
  os << v;
}
template <class T>
void PrintField(std::ostream& os, const std::vector<T>& v) {
  os << '{';
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) os << ", ";
    PrintField(os, v[i]);
  }
  os << '}';
}
template <class T, size_t N>
void PrintField(std::ostream& os, const T (&v)[N]) {
  PrintField(os, std::vector<T>(v, v + N));
}
template <class... T>
std::string Fields(const T&... v) {
  std::ostringstream os;
  os << '{';
  int n = 0;
  ((os << (n++ ? ", " : ""), PrintField(os, v)), ...);
  os << '}';
  return os.str();
}

}  // namespace mirvex::test
