#pragma once
// Growth of the big per-item vectors of the readers on transparent huge
// pages: first-touch page faults, not parsing, otherwise dominate reading
// millions of items.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/LargeBuffer.h"
#include "WorkerThreads.h"

namespace mirvex {

// std::allocator, except that an item constructed without a value is
// default-initialised: resize() of a vector of trivial items does not fill
// them, for arrays whose every item a pass writes.
template <class T>
struct NoFillAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = NoFillAllocator<U>;
  };
  NoFillAllocator() = default;
  template <class U>
  NoFillAllocator(const NoFillAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible<U>::value) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// PopulatePages over [data, data + bytes) in runs on the worker threads:
// first-touch faults of a big block are mostly waiting, which threads share.
inline void PopulateInParallel(void* data, size_t bytes) {
  constexpr int64_t kRun = int64_t(8) << 20;
  if (bytes < static_cast<size_t>(kRun)) return;
  char* base = static_cast<char*>(data);
  const int64_t runs = static_cast<int64_t>(bytes) / kRun;
  ParallelParts(static_cast<int64_t>(bytes), std::min<int64_t>(runs, WorkerThreads()),
                [&](int64_t, int64_t first, int64_t last) {
                  PopulatePages(base + first, static_cast<size_t>(last - first));
                });
}

// Reserves room for `count` items and asks for huge pages over the
// untouched part of the block (a request the kernel may ignore). Room that
// can't be had is not reserved: the vector then grows as it goes.
template <class T, class A>
void ReserveLarge(std::vector<T, A>& v, size_t count) {
  if (count <= v.capacity()) return;
  try {
    v.reserve(count);
  } catch (const std::exception&) {
    return;
  }
  AdviseHugePages(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
}

// ReserveLarge, then the pages of the new room mapped on the worker threads:
// for an array that this thread fills next, item after item.
template <class T, class A>
void ReserveMapped(std::vector<T, A>& v, size_t count) {
  if (count <= v.capacity()) return;
  ReserveLarge(v, count);
  PopulateInParallel(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
}

// Resizes v to `count` items (new ones value-initialised), a large block on
// huge pages, its pages mapped on the worker threads first. Throws
// std::bad_alloc like resize.
template <class T>
void ResizeLarge(std::vector<T>& v, size_t count) {
  ReserveLarge(v, count);
  if (count > v.size()) PopulateInParallel(v.data() + v.size(), (count - v.size()) * sizeof(T));
  v.resize(count);
}

// Before appending `extra` items: doubles the capacity the ReserveLarge way
// when it would run out.
template <class T>
inline void GrowLarge(std::vector<T>& v, size_t extra = 1) {
  if (v.size() + extra > v.capacity()) ReserveLarge(v, (v.size() + extra) * 2 + 1024);
}

}  // namespace mirvex
