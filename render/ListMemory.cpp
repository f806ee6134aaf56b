#include "ListMemory.h"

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

void ReserveListBytes(uint64_t need) {
  const uint64_t left = g_limit != 0 ? g_limit : mirvex::AvailableMemoryBytes();
  if (left == 0) return;  // unknown: trust the allocator
  if (need > left) throw ListMemoryError();
}
