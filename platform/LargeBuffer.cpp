/*
 * Takes buffer memory from the heap, or from an anonymous mapping at 8 MiB and above, and gives
 * the kernel paging hints. A nonzero mapped_ holds the mapping's length and tells Release how to
 * free the block. Results of the hints are ignored, so callers see no failure.
 */
#include "LargeBuffer.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace mirvex {
namespace {
constexpr size_t kMapThreshold = size_t(8) << 20;
}  // namespace

bool LargeBuffer::Allocate(size_t size) {
  // The old block goes first, so a failed request leaves the buffer empty.
  Release();
  if (size >= kMapThreshold) {
    // Rounds up to whole 2 MiB pages: 9 MiB maps 10.
    size_t length = (size + kHugePage - 1) & ~(kHugePage - 1);
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    ::madvise(p, length, MADV_HUGEPAGE);
    data_ = static_cast<char*>(p);
    mapped_ = length;
  } else {
    data_ = new (std::nothrow) char[size + 1];
    if (!data_) return false;
  }
  size_ = size;
  return true;
}

void LargeBuffer::Release() {
  if (mapped_) ::munmap(data_, mapped_);
  else delete[] data_;
  data_ = nullptr;
  size_ = 0;
  mapped_ = 0;
}

void AdviseHugePages(const void* data, size_t bytes) {
  if (!data || bytes < kMapThreshold) return;
  const uintptr_t page = kHugePage;
  // The start rounds up and the end down, keeping the hint inside the block: [1, 9) MiB gives [2,
  // 8).
  const uintptr_t b = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
  const uintptr_t e = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
  if (e > b) ::madvise(reinterpret_cast<void*>(b), e - b, MADV_HUGEPAGE);
}

void PopulatePages(void* data, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  const uintptr_t page = 4096;
  const uintptr_t b = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
  const uintptr_t e = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
  if (data && e > b) ::madvise(reinterpret_cast<void*>(b), e - b, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace mirvex
