#pragma once
// Timing, peak memory and scratch files for the benchmark tools.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/ProcessMemory.h"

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

// Peak resident memory of this process in MiB since the last ResetPeakMemory.
inline double PeakMemoryMiB() { return mirvex::PeakMemoryMiB(); }

// Resident memory of this process in MiB.
inline double CurrentMemoryMiB() { return mirvex::CurrentMemoryMiB(); }

inline void ResetPeakMemory() { mirvex::ResetPeakMemory(); }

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

// The median of values (not empty).
inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Median time in milliseconds of `runs` calls of `step` (at least one).
template <class Step>
double MedianMs(Step step, int runs) {
  std::vector<double> times;
  for (int i = 0; i < (runs < 1 ? 1 : runs); ++i) {
    Timer timer;
    step();
    times.push_back(timer.Seconds() * 1000.0);
  }
  return Median(std::move(times));
}

// What a shell command prints; empty when it fails.
inline std::string RunCommand(const std::string& command) {
  std::string out;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    if (::pclose(p) != 0) out.clear();
  }
  return out;
}

// The probe of the build tree this tool belongs to.
inline std::string ProbePath() {
  char self[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
  return dir.substr(0, dir.rfind('/')) + "/../core/mirvex-probe";
}

inline void Report(const char* name, double value, const char* unit) { std::printf("%s: %.3f %s\n", name, value, unit); }

}  // namespace bench
