#include "BusyPulse.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace mirvex {

namespace {

std::atomic<BusyPulseHandler> gHandler{nullptr};
// Only the thread that installed the handler (the GUI thread) calls it:
// readers also run on worker threads, and read it while it is set.
std::atomic<std::thread::id> gOwner{std::thread::id()};
thread_local unsigned gCalls = 0;
thread_local std::chrono::steady_clock::time_point gLast;

constexpr std::chrono::milliseconds kInterval(100);

}  // namespace

void SetBusyPulseHandler(BusyPulseHandler handler) {
  gOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
  gHandler.store(handler, std::memory_order_release);
  gLast = std::chrono::steady_clock::now();
}

void BusyPulse(unsigned weight) {
  const BusyPulseHandler handler = gHandler.load(std::memory_order_acquire);
  if (!handler) return;
  gCalls += weight;
  if (gCalls < kBusyPulseBlock) return;
  gCalls = 0;
  if (std::this_thread::get_id() != gOwner.load(std::memory_order_relaxed)) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - gLast < kInterval) return;
  gLast = now;
  handler();
}

}  // namespace mirvex
