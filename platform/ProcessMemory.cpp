#include "ProcessMemory.h"

#include <fstream>
#include <string>

double mirvex::PeakMemoryMiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
    std::getline(status, key);
  }
  return 0.0;
}

void mirvex::ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
