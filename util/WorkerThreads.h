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
// per thread; chunks of fewer than `grain` items are not worth a thread.
template <class Body>
void ParallelChunks(int64_t n, int64_t grain, Body body);

}  // namespace mirvex

#include <algorithm>

template <class Body>
void mirvex::ParallelChunks(int64_t n, int64_t grain, Body body) {
  if (n <= 0) return;
  const int64_t wanted = std::max<int64_t>(1, std::min<int64_t>(WorkerThreads(), n / std::max<int64_t>(grain, 1)));
  const int threads = static_cast<int>(wanted);
#pragma omp parallel for num_threads(threads) schedule(static, 1) if (threads > 1)
  for (int t = 0; t < threads; ++t) body(n * t / threads, n * (t + 1) / threads);
}
