#pragma once
// Sizing of the big per-item arrays of the readers and the post-read builds
// on transparent huge pages: first-touch page faults of 4 KiB pages, not
// parsing or the passes that fill the arrays, otherwise dominate handling
// millions of items.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/HugePageBlock.h"
#include "platform/LargeBuffer.h"
#include "WorkerThreads.h"

namespace mirvex {

// The largest block in bytes that the allocator and the sizing helpers below
// take; a bigger one fails as memory that can't be had does. Only the
// memory's own limit unless a test lowers it to reach the out-of-memory
// paths (an address-space limit can't: the sanitizers reserve far more).
inline std::atomic<size_t> LargeBlockLimit{static_cast<size_t>(-1)};

// Allocations that failed: each large block that could not be had, and each
// failed operator new while an OutOfMemoryWatch lives.
inline std::atomic<uint64_t> OutOfMemoryCount{0};
[[noreturn]] inline void ThrowOutOfMemory() {
  OutOfMemoryCount.fetch_add(1, std::memory_order_relaxed);
  throw std::bad_alloc();
}

// Whether memory ran out while the watch lived, also where the code that
// met it answered with false as it does for input it can't use (its new
// handler counts the failure, then throws as operator new would).
class OutOfMemoryWatch {
 public:
  OutOfMemoryWatch() : start_(OutOfMemoryCount.load()), previous_(std::set_new_handler(ThrowOutOfMemory)) {}
  ~OutOfMemoryWatch() { std::set_new_handler(previous_); }
  OutOfMemoryWatch(const OutOfMemoryWatch&) = delete;
  OutOfMemoryWatch& operator=(const OutOfMemoryWatch&) = delete;
  bool Seen() const { return OutOfMemoryCount.load() != start_; }

 private:
  uint64_t start_;
  std::new_handler previous_;
};

// Throws std::bad_alloc when `count` items of `size` bytes pass the limit.
inline void CheckLargeBlock(size_t count, size_t size) {
  if (count > LargeBlockLimit.load(std::memory_order_relaxed) / size) ThrowOutOfMemory();
}

// Storage of arrays whose every item a pass writes: big blocks on huge pages
// (HugePageBlock.h), and resize() leaves new items unset rather than
// filling them.
template <class T>
struct NoFillAllocator {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  using value_type = T;
  NoFillAllocator() = default;
  template <class U>
  NoFillAllocator(const NoFillAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    CheckLargeBlock(n, sizeof(T));
    void* p = AllocateHugePageBlock(n * sizeof(T));
    if (!p) ThrowOutOfMemory();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept { FreeHugePageBlock(p, n * sizeof(T)); }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const NoFillAllocator<U>&) const noexcept { return true; }
  template <class U>
  bool operator!=(const NoFillAllocator<U>&) const noexcept { return false; }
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
  if (count <= v.capacity() || count > LargeBlockLimit.load(std::memory_order_relaxed) / sizeof(T)) return;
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

// Resizes v to `count` items (new ones value-initialised, or left unset with
// NoFillAllocator), a large block on huge pages, its pages mapped on the
// worker threads first. Throws std::bad_alloc like resize.
template <class T, class A>
void ResizeLarge(std::vector<T, A>& v, size_t count) {
  CheckLargeBlock(count, sizeof(T));
  ReserveLarge(v, count);
  const size_t room = std::min(count, v.capacity());
  if (room > v.size()) PopulateInParallel(v.data() + v.size(), (room - v.size()) * sizeof(T));
  v.resize(count);
}

// Before appending `extra` items: doubles the capacity the ReserveLarge way
// when it would run out.
template <class T, class A>
inline void GrowLarge(std::vector<T, A>& v, size_t extra = 1) {
  if (v.size() + extra > v.capacity()) ReserveLarge(v, (v.size() + extra) * 2 + 1024);
}

// Room for n items without their old contents, which are freed first: a
// large block is backed by huge pages, mapped on the worker threads before
// it is written. Throws std::bad_alloc past the block limit.
template <class T, class A>
void RenewLarge(std::vector<T, A>& v, size_t n) {
  if (n <= v.capacity()) return;
  CheckLargeBlock(n, sizeof(T));
  std::vector<T, A>().swap(v);
  ReserveMapped(v, n);
}

// v becomes n copies of value (RenewLarge's block). Throws std::bad_alloc
// like assign.
template <class T, class A>
void AssignLarge(std::vector<T, A>& v, size_t n, const T& value) {
  RenewLarge(v, n);
  v.assign(n, value);
}

// v becomes n items (RenewLarge's block), value-initialised, or left as they
// are with NoFillAllocator. Throws std::bad_alloc like resize.
template <class T, class A>
void SizeLarge(std::vector<T, A>& v, size_t n) {
  v.clear();
  RenewLarge(v, n);
  v.resize(n);
}

// An uninitialised scratch array of n trivially copyable items on huge pages
// when large; every item must be written before it is read.
template <class T>
std::unique_ptr<T[]> ScratchArray(size_t n) {
  CheckLargeBlock(n, sizeof(T));
  std::unique_ptr<T[]> a(new T[n]);
  AdviseHugePages(a.get(), n * sizeof(T));
  return a;
}

}  // namespace mirvex
