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

// Most subdivisions a bubble or ellipsoid is drawn with (a bubble takes the
// square of it in quadrilaterals, 65,536 at the cap, a sphere smooth at any
// window size): the settings keep larger counts as typed, but a count of
// 10^9 would build for hours before any memory check could refuse it.
constexpr int kMaxDrawnSubdivisions = 256;

// The subdivision count a drawing uses: within 1 .. kMaxDrawnSubdivisions.
constexpr int DrawnSubdivisions(int n) { return n < 1 ? 1 : (n > kMaxDrawnSubdivisions ? kMaxDrawnSubdivisions : n); }

// Bytes a compiled list takes per vertex (position, normal and colour).
constexpr uint64_t kListBytesPerVertex = 40;

// Throws ListMemoryError when `vertices` vertices (counted with overflow
// saturating at UINT64_MAX) need more than the memory left, and
// std::bad_alloc when a cap of the address space would leave the driver
// too little to take them.
void ReserveListMemory(uint64_t vertices);
// The same for a list of `bytes` bytes (glyph bitmaps).
void ReserveListBytes(uint64_t bytes);
// The cap's check alone, for a copy of `bytes` bytes the driver makes (a
// surface's vertex arrays): std::bad_alloc where it would leave the driver
// too little; no budget.
void ReserveDriverCopy(uint64_t bytes);
// a x b, saturating at UINT64_MAX.
uint64_t SaturatingProduct(uint64_t a, uint64_t b);
// Replaces the system's figure of the memory left (0: the system's again).
void SetListMemoryLimit(uint64_t bytes);
