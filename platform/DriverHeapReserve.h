#pragma once
// The OpenGL driver copies each vertex array handed to it into memory it
// takes from malloc and clears; on fresh 4 KiB pages the page faults cost
// several times the copy. While an object of this class lives, the heap of
// the calling thread grows ahead of those copies on huge pages, and is not
// trimmed back in between. Pictures and data are untouched: only where the
// driver's memory comes from changes.
#include <cstddef>

namespace mirvex {

class DriverHeapReserve {
 public:
  // Holds big allocations (up to 32 MiB, glibc's own largest threshold) in
  // the heap and keeps its free top.
  DriverHeapReserve();
  // Lets the heap trim its free top again, as glibc does by itself once its
  // threshold has grown that far.
  ~DriverHeapReserve();
  DriverHeapReserve(const DriverHeapReserve&) = delete;
  DriverHeapReserve& operator=(const DriverHeapReserve&) = delete;

  // Makes at least `bytes` of the heap free, on huge pages, for the
  // allocations this thread makes next; free memory already there counts
  // first.
  void Ensure(size_t bytes);
  // Whether the heap is steered at all (glibc's allocator, no sanitizer).
  bool Active() const { return on_; }

 private:
  bool on_ = false;
};

}  // namespace mirvex
