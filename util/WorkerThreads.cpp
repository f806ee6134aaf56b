#include "WorkerThreads.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {
std::atomic<int> g_override{0};
}

int mirvex::WorkerThreads() {
  const int forced = g_override.load(std::memory_order_relaxed);
  if (forced > 0) return forced;
  static const int fromEnvironment = [] {
    const char* text = std::getenv("MIRVEX_THREADS");
    if (text && *text) {
      char* end = nullptr;
      const long v = std::strtol(text, &end, 10);
      if (end && *end == '\0' && v > 0) return static_cast<int>(v > 256 ? 256 : v);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores > 256 ? 256 : cores);
  }();
  return fromEnvironment;
}

void mirvex::SetWorkerThreads(int count) { g_override.store(count > 0 ? count : 0, std::memory_order_relaxed); }
