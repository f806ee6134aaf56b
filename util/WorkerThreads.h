#pragma once
// The number of threads the parallel passes of the post-read builds use:
// the environment variable MIRVEX_THREADS when it holds a positive number,
// else every core. Results never depend on it.
#include <cstdint>
#include <exception>
#include <mutex>

namespace mirvex {

int WorkerThreads();
// Overrides the count for the whole process; 0 returns to the default.
void SetWorkerThreads(int count);

// Runs body(begin, end) over [0, n) split into equal contiguous chunks, one
// per thread; chunks of fewer than `grain` items are not worth a thread. The
// chunks run at once on threads kept for the purpose (started ones when those
// are busy, as in a nested call); a chunk must not wait for another. Every
// chunk runs; the first exception a chunk (or the caller's busy pulse) throws,
// on whichever thread, is thrown on the calling thread once all are done.
template <class Body>
void ParallelChunks(int64_t n, int64_t grain, Body body);

// The number of chunks ParallelChunks splits n items into.
inline int64_t ChunkCount(int64_t n, int64_t grain);

// Runs body(part, begin, end) for each of `parts` contiguous parts of [0, n),
// part t being [n t / parts, n (t + 1) / parts), on the worker threads (a
// thread of its own for each when parts <= WorkerThreads()).
template <class Body>
void ParallelParts(int64_t n, int64_t parts, Body body);

namespace detail {
// The first exception of the chunks of one call, kept for its caller.
class FirstFailure {
 public:
  template <class F>
  void Run(F&& f) noexcept {
    try {
      f();
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!first_) first_ = std::current_exception();
    }
  }
  // Throws the exception kept, if any, and forgets it.
  void Rethrow() {
    std::exception_ptr first;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      first.swap(first_);
    }
    if (first) std::rethrow_exception(first);
  }

 private:
  std::mutex mutex_;
  std::exception_ptr first_;
};

// Runs task(context, t) for t in [0, count): t = 0 and any not yet taken on
// this thread, the others on the kept threads; false, with nothing run, when
// those are busy or can't be had. Throws the first exception (task, pulse).
bool RunOnKeptThreads(int64_t count, void (*task)(void*, int64_t), void* context);
}  // namespace detail

}  // namespace mirvex

#include <algorithm>
#include <thread>
#include <vector>

inline int64_t mirvex::ChunkCount(int64_t n, int64_t grain) {
  return std::max<int64_t>(1, std::min<int64_t>(WorkerThreads(), n / std::max<int64_t>(grain, 1)));
}

template <class Body>
void mirvex::ParallelParts(int64_t n, int64_t parts, Body body) {
  ParallelChunks(parts, 1, [&](int64_t first, int64_t last) {
    for (int64_t t = first; t < last; ++t) body(t, n * t / parts, n * (t + 1) / parts);
  });
}

template <class Body>
void mirvex::ParallelChunks(int64_t n, int64_t grain, Body body) {
  if (n <= 0) return;
  const int64_t threads = ChunkCount(n, grain);
  // Chunk t is [n t / threads, n (t + 1) / threads).
  if (threads == 1) {
    body(0, n);
    return;
  }
  auto chunk = [&body, n, threads](int64_t t) { body(n * t / threads, n * (t + 1) / threads); };
  using Chunk = decltype(chunk);
  if (detail::RunOnKeptThreads(threads, [](void* c, int64_t t) { (*static_cast<Chunk*>(c))(t); }, &chunk)) return;
  // Chunk 0 runs here. A thread that can't be started leaves its chunk to
  // this thread.
  detail::FirstFailure failure;
  auto run = [&chunk, &failure](int64_t t) { failure.Run([&chunk, t] { chunk(t); }); };
  std::vector<std::thread> started;
  std::vector<int64_t> leftOver;
  // Reserved before any thread starts: nothing below allocates.
  started.reserve(static_cast<size_t>(threads - 1));
  leftOver.reserve(static_cast<size_t>(threads - 1));
  for (int64_t t = 1; t < threads; ++t) {
    try {
      started.emplace_back([&run, t] { run(t); });
    } catch (const std::exception&) {
      leftOver.push_back(t);
    }
  }
  run(0);
  for (int64_t t : leftOver) run(t);
  for (std::thread& thread : started) thread.join();
  failure.Rethrow();
}
