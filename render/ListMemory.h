#pragma once
// The check a list builder makes before it compiles a list whose size it can
// compute beforehand (bubbles, ellipsoids, vector heads): a list that would
// not fit in the memory left is refused with ListMemoryError, so the rebuild
// fails with a message instead of the process being killed.
#include <cstdint>
#include <new>

class ListMemoryError : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "display list too large for the memory left"; }
};

// Bytes a compiled list takes per vertex (position, normal and colour).
constexpr uint64_t kListBytesPerVertex = 40;

// Throws ListMemoryError when `vertices` vertices (counted with overflow
// saturating at UINT64_MAX) need more than the memory left.
void ReserveListMemory(uint64_t vertices);
// a x b, saturating at UINT64_MAX.
uint64_t SaturatingProduct(uint64_t a, uint64_t b);
// Replaces the system's figure of the memory left (0: the system's again).
void SetListMemoryLimit(uint64_t bytes);
