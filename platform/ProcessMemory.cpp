#include "ProcessMemory.h"

#include <fstream>
#include <string>

namespace {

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

double mirvex::PeakMemoryMiB() { return StatusMiB("VmHWM:"); }

double mirvex::CurrentMemoryMiB() { return StatusMiB("VmRSS:"); }

void mirvex::ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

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
