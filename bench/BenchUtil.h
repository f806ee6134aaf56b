#pragma once
// Timing, peak memory and scratch files for the benchmark tools.
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

class Timer {
 public:
  Timer() : start_(std::chrono::steady_clock::now()) {}
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// A memory figure of this process from /proc/self/status ("VmHWM:", "VmRSS:")
// in MiB.
inline double StatusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == field) {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
    std::getline(status, key);
  }
  return 0.0;
}

// Peak resident memory of this process in MiB since the last ResetPeakMemory.
inline double PeakMemoryMiB() { return StatusMiB("VmHWM:"); }

// Resident memory of this process in MiB.
inline double CurrentMemoryMiB() { return StatusMiB("VmRSS:"); }

inline void ResetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// Folder for generated inputs (kept between runs).
inline std::string WorkDir() {
  const char* d = std::getenv("MIRVEX_BENCH_DIR");
  return d && *d ? d : "/tmp";
}

// Size of a file in bytes, or -1 when it is missing.
inline int64_t FileSize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// Writes the file through `fill` unless it exists with the expected size (a
// negative size always writes it).
template <class Fill>
void MakeOnce(const std::string& path, int64_t size, Fill fill) {
  if (size >= 0 && FileSize(path) == size) return;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  std::vector<char> buffer(1 << 22);
  std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
  fill(f);
  std::fclose(f);
}

inline void Report(const char* name, double value, const char* unit) { std::printf("%s: %.3f %s\n", name, value, unit); }

}  // namespace bench
