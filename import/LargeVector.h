#pragma once
// Growth of the big per-item vectors of the readers on transparent huge
// pages: first-touch page faults, not parsing, otherwise dominate reading
// millions of items.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

namespace mirvex {

// Reserves room for `count` items and asks for huge pages over the
// untouched part of the block (a request the kernel may ignore). Room that
// can't be had is not reserved: the vector then grows as it goes.
template <class T>
void ReserveLarge(std::vector<T>& v, size_t count) {
  if (count <= v.capacity()) return;
  try {
    v.reserve(count);
  } catch (const std::exception&) {
    return;
  }
  constexpr uintptr_t kHuge = uintptr_t(2) << 20;
  const size_t bytes = v.capacity() * sizeof(T);
  if (bytes < 2 * kHuge) return;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(v.data() + v.size());
  const uintptr_t end = reinterpret_cast<uintptr_t>(v.data()) + bytes;
  const uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t last = end & ~(kHuge - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// Before appending `extra` items: doubles the capacity the ReserveLarge way
// when it would run out.
template <class T>
inline void GrowLarge(std::vector<T>& v, size_t extra = 1) {
  if (v.size() + extra > v.capacity()) ReserveLarge(v, (v.size() + extra) * 2 + 1024);
}

}  // namespace mirvex
