#pragma once
// The number of threads the parallel passes of the post-read builds use:
// the environment variable MIRVEX_THREADS when it holds a positive number,
// else every core. Results never depend on it.
#include <cstdint>

namespace mirvex {

int WorkerThreads();
// Overrides the count for the whole process; 0 returns to the default.
void SetWorkerThreads(int count);

// Runs body(begin, end) over [0, n) split into equal contiguous chunks, one
// per thread; chunks of fewer than `grain` items are not worth a thread. The
// body must not throw.
template <class Body>
void ParallelChunks(int64_t n, int64_t grain, Body body);

}  // namespace mirvex

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

template <class Body>
void mirvex::ParallelChunks(int64_t n, int64_t grain, Body body) {
  if (n <= 0) return;
  const int64_t threads = std::max<int64_t>(1, std::min<int64_t>(WorkerThreads(), n / std::max<int64_t>(grain, 1)));
  // Chunk t is [n t / threads, n (t + 1) / threads); chunk 0 runs here. A
  // thread that can't be started leaves its chunk to this thread.
  std::vector<std::thread> started;
  std::vector<int64_t> leftOver;
  for (int64_t t = 1; t < threads; ++t) {
    try {
      started.emplace_back([&body, n, t, threads] { body(n * t / threads, n * (t + 1) / threads); });
    } catch (const std::exception&) {
      leftOver.push_back(t);
    }
  }
  body(0, n / threads);
  for (int64_t t : leftOver) body(n * t / threads, n * (t + 1) / threads);
  for (std::thread& thread : started) thread.join();
}
