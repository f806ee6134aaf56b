#include "ProcessMemory.h"

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>

namespace {

// The last peak read, and when (steady clock); 0 when none since a reset.
std::mutex gPeakMutex;
double gPeakMiB = 0.0;
std::chrono::steady_clock::time_point gPeakTime;

// A figure of /proc/self/status ("VmHWM:", "VmRSS:") in MiB.
double StatusMiB(const char* field) {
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

}  // namespace

double mirvex::PeakMemoryMiB() {
  const double peak = StatusMiB("VmHWM:");
  const std::lock_guard<std::mutex> lock(gPeakMutex);
  gPeakMiB = peak;
  gPeakTime = std::chrono::steady_clock::now();
  return peak;
}

double mirvex::RecentPeakMemoryMiB() {
  {
    const std::lock_guard<std::mutex> lock(gPeakMutex);
    if (gPeakMiB > 0.0 && std::chrono::steady_clock::now() - gPeakTime < std::chrono::milliseconds(1)) return gPeakMiB;
  }
  return PeakMemoryMiB();
}

double mirvex::CurrentMemoryMiB() { return StatusMiB("VmRSS:"); }

void mirvex::ResetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
  const std::lock_guard<std::mutex> lock(gPeakMutex);
  gPeakMiB = 0.0;
}

unsigned long long mirvex::AvailableMemoryBytes() {
  std::ifstream info("/proc/meminfo");
  std::string key;
  while (info >> key) {
    if (key == "MemAvailable:") {
      unsigned long long kb = 0;
      info >> kb;
      return kb * 1024ull;
    }
    std::getline(info, key);
  }
  return 0;
}
