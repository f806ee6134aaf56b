#pragma once
// Sorting and gathering of big arrays on the worker threads. With a strict
// total order (no two items equivalent) the sort gives std::sort's result
// on any number of threads.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "LargeVector.h"
#include "WorkerThreads.h"

namespace mirvex {

// Sorts v by `less`: runs sorted on the threads, then merged pairwise.
// Throws std::bad_alloc when the merge buffer can't be had.
template <class T, class Less>
void ParallelSort(std::vector<T>& v, Less less, int64_t grain = int64_t(1) << 15) {
  const int64_t n = static_cast<int64_t>(v.size());
  const int64_t parts = ChunkCount(n, grain);
  if (parts < 2) {
    std::sort(v.begin(), v.end(), less);
    return;
  }
  std::vector<T> buffer;
  ResizeLarge(buffer, v.size());
  std::vector<int64_t> runs(static_cast<size_t>(parts) + 1);
  for (int64_t t = 0; t <= parts; ++t) runs[static_cast<size_t>(t)] = n * t / parts;
  ParallelChunks(parts, 1, [&](int64_t first, int64_t last) {
    for (int64_t t = first; t < last; ++t)
      std::sort(v.begin() + runs[static_cast<size_t>(t)], v.begin() + runs[static_cast<size_t>(t) + 1], less);
  });
  T* from = v.data();
  T* to = buffer.data();
  while (runs.size() > 2) {
    // Runs 2k and 2k + 1 merge into one; an odd last run is copied.
    const int64_t count = static_cast<int64_t>(runs.size()) - 1;
    ParallelChunks((count + 1) / 2, 1, [&](int64_t first, int64_t last) {
      for (int64_t k = first; k < last; ++k) {
        const int64_t a = runs[static_cast<size_t>(2 * k)];
        const int64_t b = runs[static_cast<size_t>(std::min(2 * k + 1, count))];
        const int64_t e = runs[static_cast<size_t>(std::min(2 * k + 2, count))];
        std::merge(from + a, from + b, from + b, from + e, to + a, less);
      }
    });
    std::vector<int64_t> merged;
    for (size_t i = 0; i < runs.size(); i += 2) merged.push_back(runs[i]);
    if (merged.back() != n) merged.push_back(n);
    runs.swap(merged);
    std::swap(from, to);
  }
  if (from != v.data()) v.swap(buffer);
}

// out[k] = in[index[k]] for every k, on the threads.
template <class T, class Index>
void ParallelGather(const T* in, const std::vector<Index>& index, T* out, int64_t grain = int64_t(1) << 16) {
  ParallelChunks(static_cast<int64_t>(index.size()), grain, [&](int64_t first, int64_t last) {
    for (int64_t k = first; k < last; ++k) out[k] = in[static_cast<size_t>(index[static_cast<size_t>(k)])];
  });
}

}  // namespace mirvex
