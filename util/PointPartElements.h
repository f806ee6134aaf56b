#pragma once
// The elements of a mesh filed under runs of its points, so that one thread
// per run walks only the elements that touch its points, in element order,
// and writes only to its own points.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ElementRecord.h"
#include "LargeVector.h"
#include "WorkerThreads.h"

class PointPartElements {
 public:
  // Splits the points [0, pointCount) into `parts` runs of nearly equal
  // length (at most one per point) and files each element i for which
  // keep(i, element) holds under every run that one of its nodes lies in, in
  // element order; nodes outside the points are passed over. Runs on the
  // worker threads; keep is called twice per element, from several threads.
  // Throws std::bad_alloc.
  template <class Keep>
  void Build(const std::vector<ElementRecord>& elements, int32_t pointCount, int64_t parts, Keep keep);

  int64_t Parts() const { return parts_; }
  // Run t is the points [PartBegin(t), PartEnd(t)).
  int32_t PartBegin(int64_t t) const { return bounds_[static_cast<size_t>(t)]; }
  int32_t PartEnd(int64_t t) const { return bounds_[static_cast<size_t>(t) + 1]; }
  // The run of a point: (point x scale) / 2^32, a multiply instead of a divide.
  int64_t PartOf(int32_t point) const { return static_cast<int64_t>((static_cast<uint64_t>(point) * scale_) >> 32); }
  // Frees the filed elements; the runs stay.
  void ReleaseElements() {
    std::vector<size_t>().swap(start_);
    items_.reset();
  }
  // The elements filed under run t, ascending.
  const int32_t* First(int64_t t) const { return items_.get() + start_[static_cast<size_t>(t * chunks_)]; }
  const int32_t* Last(int64_t t) const { return items_.get() + start_[static_cast<size_t>((t + 1) * chunks_)]; }

 private:
  // The distinct runs of an element's nodes, or none when it is not kept.
  template <class Keep>
  int PartsOf(const ElementRecord& e, int64_t i, Keep& keep, int64_t list[4]) const;

  int64_t points_ = 0, parts_ = 1, chunks_ = 1;
  uint64_t scale_ = 0;          // floor(parts 2^32 / points), so that every run is below parts
  std::vector<int32_t> bounds_;  // run t is [bounds_[t], bounds_[t + 1])
  std::vector<size_t> start_;  // per (run, element chunk), run by run
  std::unique_ptr<int32_t[]> items_;
};

template <class Keep>
int PointPartElements::PartsOf(const ElementRecord& e, int64_t i, Keep& keep, int64_t list[4]) const {
  if (!keep(i, e)) return 0;
  int n = 0;
  for (int k = 0; k < ElementNodeCount(e.Type); ++k) {
    const int32_t node = e.Node[k];
    if (node < 0 || node >= points_) continue;
    const int64_t t = PartOf(node);
    bool seen = false;
    for (int j = 0; j < n; ++j) seen = seen || list[j] == t;
    if (!seen) list[n++] = t;
  }
  return n;
}

template <class Keep>
void PointPartElements::Build(const std::vector<ElementRecord>& elements, int32_t pointCount, int64_t parts,
                              Keep keep) {
  points_ = pointCount < 0 ? 0 : pointCount;
  parts_ = std::max<int64_t>(1, std::min<int64_t>(parts, points_));
  scale_ = points_ == 0 ? 0 : (static_cast<uint64_t>(parts_) << 32) / static_cast<uint64_t>(points_);
  bounds_.assign(static_cast<size_t>(parts_) + 1, static_cast<int32_t>(points_));
  bounds_[0] = 0;
  // Run t begins at the first point p with p scale >= t 2^32.
  for (int64_t t = 1; t < parts_; ++t)
    bounds_[static_cast<size_t>(t)] =
        static_cast<int32_t>(((static_cast<uint64_t>(t) << 32) + scale_ - 1) / scale_);
  const int64_t n = static_cast<int64_t>(elements.size());
  chunks_ = mirvex::ChunkCount(n, int64_t(1) << 15);
  // Counted per (element chunk, run), then the same cells serve as cursors.
  // A chunk's cells are a cache line or more away from the next chunk's, so
  // that threads counting side by side do not share lines.
  const int64_t stride = (parts_ + 7) / 8 * 8 + 8;
  std::vector<size_t> cells(static_cast<size_t>(chunks_ * stride), 0);
  mirvex::ParallelParts(n, chunks_, [&](int64_t c, int64_t lo, int64_t hi) {
    size_t* count = cells.data() + c * stride;
    int64_t list[4];
    for (int64_t i = lo; i < hi; ++i) {
      const int k = PartsOf(elements[static_cast<size_t>(i)], i, keep, list);
      for (int j = 0; j < k; ++j) ++count[list[j]];
    }
  });
  start_.assign(static_cast<size_t>(parts_ * chunks_) + 1, 0);
  size_t sum = 0;
  for (int64_t t = 0; t < parts_; ++t)
    for (int64_t c = 0; c < chunks_; ++c) {
      start_[static_cast<size_t>(t * chunks_ + c)] = sum;
      sum += cells[static_cast<size_t>(c * stride + t)];
    }
  start_.back() = sum;
  items_ = mirvex::ScratchArray<int32_t>(sum);  // every slot is written below
  mirvex::ParallelParts(n, chunks_, [&](int64_t c, int64_t lo, int64_t hi) {
    size_t* cursor = cells.data() + c * stride;
    for (int64_t t = 0; t < parts_; ++t) cursor[t] = start_[static_cast<size_t>(t * chunks_ + c)];
    int64_t list[4];
    for (int64_t i = lo; i < hi; ++i) {
      const int k = PartsOf(elements[static_cast<size_t>(i)], i, keep, list);
      for (int j = 0; j < k; ++j) items_[cursor[list[j]]++] = static_cast<int32_t>(i);
    }
  });
}
