#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/BusyPulse.h"
#include "util/WorkerThreads.h"

namespace {

// The chunks are the documented split of [0, n), whichever thread runs
// each, and every index is covered once.
void ExpectEachIndexOnce(int64_t n, int64_t grain) {
  std::vector<std::atomic<int>> seen(static_cast<size_t>(n));
  std::mutex mutex;
  std::vector<std::pair<int64_t, int64_t>> chunks;
  mirvex::ParallelChunks(n, grain, [&](int64_t begin, int64_t end) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      chunks.emplace_back(begin, end);
    }
    for (int64_t i = begin; i < end; ++i) ++seen[static_cast<size_t>(i)];
  });
  std::sort(chunks.begin(), chunks.end());
  std::vector<std::pair<int64_t, int64_t>> expected;
  const int64_t count = n > 0 ? mirvex::ChunkCount(n, grain) : 0;
  for (int64_t t = 0; t < count; ++t) expected.emplace_back(n * t / count, n * (t + 1) / count);
  EXPECT_EQ(chunks, expected) << n << ", grain " << grain;
  for (int64_t i = 0; i < n; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)].load(), 1) << n << ", grain " << grain;
}

TEST(WorkerThreadsTest, ChunksCoverEveryIndexOnceForAnyThreadCount) {
  const struct {
    int threads;
    int64_t n, grain;
  } cases[] = {{1, 1000, 1}, {3, 1000, 1}, {8, 1000, 1}, {8, 7, 1}, {8, 1000, 400}, {2, 0, 1}, {16, 100000, 16}, {5, 3, 1}};
  for (const auto& c : cases) {
    mirvex::SetWorkerThreads(c.threads);
    ExpectEachIndexOnce(c.n, c.grain);
  }
  mirvex::SetWorkerThreads(0);
}

TEST(WorkerThreadsTest, NestedAndConcurrentCallsComplete) {
  mirvex::SetWorkerThreads(4);
  // Calls made from inside a chunk and from other threads at the same time
  // find the kept threads busy and start their own.
  std::atomic<int64_t> inner{0};
  mirvex::ParallelChunks(4, 1, [&](int64_t begin, int64_t end) {
    for (int64_t i = begin; i < end; ++i)
      mirvex::ParallelChunks(100, 1, [&](int64_t b, int64_t e) { inner += e - b; });
  });
  EXPECT_EQ(inner.load(), 400);
  std::vector<std::thread> callers;
  for (int k = 0; k < 3; ++k)
    callers.emplace_back([] {
      for (int round = 0; round < 20; ++round) ExpectEachIndexOnce(5000, 1);
    });
  for (std::thread& t : callers) t.join();
  mirvex::SetWorkerThreads(0);
}

// The calling thread gives signs of life while it waits for the others:
// the GUI thread keeps its windows drawn through a long parallel pass.
std::atomic<int> gPulses{0};

// The pulses of a call of 4 chunks whose caller's chunk ends once the
// others run elsewhere, so that it has nothing left to take but waits.
int PulsesWhileTheOthersWork() {
  mirvex::ParallelChunks(4, 1, [](int64_t, int64_t) {});  // the kept threads exist
  gPulses = 0;
  mirvex::SetBusyPulseHandler([] { ++gPulses; });
  std::atomic<int> elsewhere{0};
  mirvex::ParallelChunks(4, 1, [&](int64_t begin, int64_t) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    if (begin > 0) {
      // Busy until the caller's wait has pulsed twice (or a loaded machine's
      // limit has passed).
      ++elsewhere;
      while (gPulses.load() < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return;
    }
    while (elsewhere.load() < 3 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  mirvex::SetBusyPulseHandler(nullptr);
  return gPulses.load();
}

// A chunk that throws, on the calling thread, a kept one or a started one
// (a nested call): the caller gets that exception once every chunk has run,
// and the threads serve the next call. Thrower -1: every chunk throws, and
// one of the exceptions arrives. Thrower kPulseThrows: the busy pulse of the
// caller's wait throws (a repaint's handler), while the other chunks still
// run on the kept threads.
constexpr int kPulseThrows = 8;

std::string ThrowFromChunk(int thrower, std::vector<int>& ran) {
  std::vector<std::atomic<int>> runs(8);
  std::atomic<int> elsewhere{0};
  if (thrower == kPulseThrows) mirvex::SetBusyPulseHandler([] { throw std::runtime_error("pulse"); });
  try {
    mirvex::ParallelChunks(8, 1, [&](int64_t begin, int64_t end) {
      for (int64_t t = begin; t < end; ++t) {
        if (thrower == kPulseThrows && t == 0) {
          // The caller's own chunk ends once the others have started
          // elsewhere: it then waits for them, and pulses.
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
          while (elsewhere.load() < 7 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else if (thrower == kPulseThrows) {
          ++elsewhere;
          std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(t == thrower ? 0 : 5));
        ++runs[static_cast<size_t>(t)];
        if (t == thrower || thrower < 0) {
          if (t % 2) throw std::bad_alloc();
          throw std::runtime_error("chunk " + std::to_string(t));
        }
      }
    });
  } catch (const std::bad_alloc&) {
    ran.assign(runs.begin(), runs.end());
    mirvex::SetBusyPulseHandler(nullptr);
    return "bad_alloc";
  } catch (const std::runtime_error& e) {
    ran.assign(runs.begin(), runs.end());
    mirvex::SetBusyPulseHandler(nullptr);
    return e.what();
  }
  ran.assign(runs.begin(), runs.end());
  mirvex::SetBusyPulseHandler(nullptr);
  return "none";
}

TEST(WorkerThreadsTest, AChunkThatThrowsOnAnyThreadReachesTheCaller) {
  mirvex::SetWorkerThreads(8);
  const std::vector<int> once(8, 1);
  for (const bool nested : {false, true}) {
    for (int thrower = -1; thrower <= kPulseThrows; ++thrower) {
      // Only the thread that set the pulse handler pulses; the outer chunks
      // of the nested calls run on two.
      if (nested && thrower == kPulseThrows) continue;
      SCOPED_TRACE((nested ? "nested, thrower " : "thrower ") + std::to_string(thrower));
      std::vector<std::string> caught(2);
      std::vector<std::vector<int>> ran(2);
      if (nested) {
        // Both outer chunks run on the kept threads' call: their own calls
        // start threads.
        mirvex::ParallelChunks(2, 1, [&](int64_t begin, int64_t) {
          caught[static_cast<size_t>(begin)] = ThrowFromChunk(thrower, ran[static_cast<size_t>(begin)]);
        });
      } else {
        caught[0] = ThrowFromChunk(thrower, ran[0]);
        caught.resize(1);
      }
      for (size_t k = 0; k < caught.size(); ++k) {
        if (thrower < 0)
          EXPECT_TRUE(caught[k] == "bad_alloc" || caught[k].rfind("chunk ", 0) == 0) << caught[k];
        else
          EXPECT_EQ(caught[k], thrower == kPulseThrows ? "pulse"
                               : thrower % 2           ? "bad_alloc"
                                                       : "chunk " + std::to_string(thrower));
        EXPECT_EQ(ran[k], once);
      }
      ExpectEachIndexOnce(1000, 1);
      // The caller's next call runs on the kept threads again.
      if (thrower == kPulseThrows) {
        EXPECT_GE(PulsesWhileTheOthersWork(), 2);
      }
    }
  }
  mirvex::SetWorkerThreads(0);
}

TEST(WorkerThreadsTest, TheCallerPulsesWhileTheOthersWork) {
  mirvex::SetWorkerThreads(4);
  // One every 100 ms at most, the first 100 ms after the handler came.
  EXPECT_GE(PulsesWhileTheOthersWork(), 2);
  mirvex::SetWorkerThreads(0);
}

}  // namespace
