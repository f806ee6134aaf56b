#pragma once
// Sizing of the big per-point and per-element arrays of the post-read builds
// on transparent huge pages: on these machines first-touch page faults of
// 4 KiB pages cost more than the passes that fill the arrays.
#include <cstddef>
#include <memory>
#include <vector>

#include "LargeVector.h"
#include "platform/LargeBuffer.h"

namespace mirvex {

// Room for n items without their old contents: a large block is backed by
// huge pages, mapped on the worker threads before it is written.
template <class T, class A>
void RenewLarge(std::vector<T, A>& v, size_t n) {
  if (n <= v.capacity()) return;
  std::vector<T, A>().swap(v);
  v.reserve(n);
  AdviseHugePages(v.data(), v.capacity() * sizeof(T));
  PopulateInParallel(v.data(), n * sizeof(T));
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
  std::unique_ptr<T[]> a(new T[n]);
  AdviseHugePages(a.get(), n * sizeof(T));
  return a;
}

}  // namespace mirvex
