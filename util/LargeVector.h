#pragma once
// Growth of the big per-item vectors of the readers on transparent huge
// pages: first-touch page faults, not parsing, otherwise dominate reading
// millions of items.
#include <cstddef>
#include <exception>
#include <vector>

#include "platform/LargeBuffer.h"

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
  AdviseHugePages(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
}

// Resizes v to `count` items (new ones value-initialised), a large block on
// huge pages. Throws std::bad_alloc like resize.
template <class T>
void ResizeLarge(std::vector<T>& v, size_t count) {
  ReserveLarge(v, count);
  v.resize(count);
}

// Before appending `extra` items: doubles the capacity the ReserveLarge way
// when it would run out.
template <class T>
inline void GrowLarge(std::vector<T>& v, size_t extra = 1) {
  if (v.size() + extra > v.capacity()) ReserveLarge(v, (v.size() + extra) * 2 + 1024);
}

}  // namespace mirvex
