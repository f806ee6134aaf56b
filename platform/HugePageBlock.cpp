#include "HugePageBlock.h"

#include "LargeBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace mirvex {
namespace {
constexpr size_t kPage = 4096;

// The block rounded up to whole huge pages when that adds at most an eighth,
// else to small pages.
size_t MappedLength(size_t bytes) {
  const size_t small = (bytes + kPage - 1) & ~(kPage - 1);
  const size_t huge = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  return huge - bytes <= bytes / 8 ? huge : small;
}
}  // namespace

void* AllocateHugePageBlock(size_t bytes) {
  if (bytes < kHugePageBlockMin) return std::malloc(bytes ? bytes : 1);
  const size_t length = MappedLength(bytes);
  if (length < bytes || length + kHugePage < length) return nullptr;
  // Map one huge page more and trim the head to a 2 MiB boundary.
  void* p = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                   -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) ::munmap(p, aligned - start);
  const uintptr_t tail = aligned + length, end = start + length + kHugePage;
  if (end > tail) ::munmap(reinterpret_cast<void*>(tail), end - tail);
  // Huge pages where they are used whole; the small pages of the tail are
  // faulted in by one call rather than one fault each.
  const size_t whole = length & ~(kHugePage - 1);
  ::madvise(reinterpret_cast<void*>(aligned), whole, MADV_HUGEPAGE);
  if (length > whole) PopulatePages(reinterpret_cast<void*>(aligned + whole), length - whole);
  return reinterpret_cast<void*>(aligned);
}

void FreeHugePageBlock(void* block, size_t bytes) {
  if (!block) return;
  if (bytes < kHugePageBlockMin)
    std::free(block);
  else
    ::munmap(block, MappedLength(bytes));
}

}  // namespace mirvex
