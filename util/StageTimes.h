#pragma once
// Wall-clock times of the stages of one load (read, grids, normals, ...), in
// milliseconds, in the order the stages first ran.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

struct StageTimes {
  std::vector<std::pair<std::string, double>> Stages;

  void Clear() { Stages.clear(); }
  // Adds to the stage's time (a stage that runs again adds up).
  void Add(const std::string& name, double ms) {
    for (auto& stage : Stages)
      if (stage.first == name) {
        stage.second += ms;
        return;
      }
    Stages.emplace_back(name, ms);
  }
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
