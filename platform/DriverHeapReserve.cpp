#include "DriverHeapReserve.h"

#include <cstdlib>
#include <new>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "LargeBuffer.h"

// Sanitizers bring their own allocator: nothing to steer there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MIRVEX_HEAP_RESERVE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MIRVEX_HEAP_RESERVE 0
#endif
#endif
#if !defined(MIRVEX_HEAP_RESERVE) && defined(__GLIBC__)
#define MIRVEX_HEAP_RESERVE 1
#endif
#ifndef MIRVEX_HEAP_RESERVE
#define MIRVEX_HEAP_RESERVE 0
#endif

namespace mirvex {
namespace {
// Below the mmap threshold, so that blocks come from the heap.
constexpr size_t kBlock = size_t(16) << 20;
#if MIRVEX_HEAP_RESERVE
constexpr int kMallocMapThreshold = 32 << 20;
#endif
}  // namespace

DriverHeapReserve::DriverHeapReserve() {
#if MIRVEX_HEAP_RESERVE
  on_ = mallopt(M_MMAP_THRESHOLD, kMallocMapThreshold) == 1 && mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1;
#endif
}

DriverHeapReserve::~DriverHeapReserve() {
#if MIRVEX_HEAP_RESERVE
  if (on_) mallopt(M_TRIM_THRESHOLD, 2 * kMallocMapThreshold);
#endif
}

void DriverHeapReserve::Ensure(size_t bytes) {
  if (!on_ || bytes == 0) return;
  // Blocks taken and given back: the free memory they leave is where the
  // next allocations of about their size land, and its first touches fault
  // in 2 MiB at a time.
  std::vector<void*> blocks;
  try {
    blocks.reserve(bytes / kBlock + 1);
  } catch (const std::bad_alloc&) {
    return;
  }
  for (size_t got = 0; got < bytes; got += kBlock) {
    void* p = std::malloc(kBlock);
    if (!p) break;
    AdviseHugePages(p, kBlock);
    blocks.push_back(p);
  }
  for (void* p : blocks) std::free(p);
}

}  // namespace mirvex

#undef MIRVEX_HEAP_RESERVE
