#include "ListMemory.h"

#include <climits>

#include "platform/ProcessMemory.h"

namespace {
uint64_t g_limit = 0;
}

uint64_t SaturatingProduct(uint64_t a, uint64_t b) {
  if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
  return a * b;
}

void SetListMemoryLimit(uint64_t bytes) { g_limit = bytes; }

void ReserveListMemory(uint64_t vertices) { ReserveListBytes(SaturatingProduct(vertices, kListBytesPerVertex)); }

void ReserveDriverCopy(uint64_t need) {
  // Under a cap of the address space the driver's copy must leave it its
  // reserve: it does not survive an allocation that fails. There is not
  // enough memory, whatever the budgets.
  const unsigned long long space = mirvex::AddressSpaceLeftBytes();
  if (space != ULLONG_MAX && (space < mirvex::kDriverFrameReserveBytes || need > space - mirvex::kDriverFrameReserveBytes))
    throw std::bad_alloc();
}

void ReserveListBytes(uint64_t need) {
  ReserveDriverCopy(need);
  const uint64_t left = g_limit != 0 ? g_limit : mirvex::AvailableMemoryBytes();
  if (left == 0) return;  // unknown: trust the allocator
  if (need > left) throw ListMemoryError();
}
