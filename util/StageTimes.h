#pragma once
// Wall-clock times of the stages of one load (read, grids, normals, ...), in
// milliseconds, in the order the stages first ran, with the process's peak
// resident memory at the end of each.
#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/ProcessMemory.h"

struct StageTimes {
  std::vector<std::pair<std::string, double>> Stages;
  // Per stage (as Stages): peak resident memory in MiB when it last ended.
  std::vector<double> PeakMiB;

  void Clear() {
    Stages.clear();
    PeakMiB.clear();
    lastPeak_ = 0.0;
  }
  // Adds to the stage's time (a stage that runs again adds up). The peak is
  // read after stages of 1 ms or more: reading it costs tens of microseconds,
  // and a shorter stage cannot raise it by much. The first short stage takes
  // a reading under a millisecond old: many small loads, one after another,
  // share it.
  void Add(const std::string& name, double ms) {
    if (ms >= 1.0)
      lastPeak_ = std::max(lastPeak_, mirvex::PeakMemoryMiB());
    else if (lastPeak_ == 0.0)
      lastPeak_ = mirvex::RecentPeakMemoryMiB();
    for (size_t i = 0; i < Stages.size(); ++i)
      if (Stages[i].first == name) {
        Stages[i].second += ms;
        PeakMiB[i] = lastPeak_;
        return;
      }
    Stages.emplace_back(name, ms);
    PeakMiB.push_back(lastPeak_);
  }

 private:
  double lastPeak_ = 0.0;
};

// Milliseconds since construction or the last Lap.
class StageClock {
 public:
  double Lap() {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
    last_ = now;
    return ms;
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};
