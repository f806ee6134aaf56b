#pragma once
// Blocks for big arrays that are filled right after allocation: a block of
// at least kHugePageBlockMin bytes is its own mapping, aligned to 2 MiB, on
// transparent huge pages where it uses them whole and with its last small
// pages faulted in at once, so its first touch costs a few faults instead of
// one per 4 KiB page. It is never resident beyond its size rounded to 4 KiB,
// or to 2 MiB where that adds at most an eighth (no small pages then: their
// faults cost more than the few huge ones). The contents of a new block are
// undefined.
#include <cstddef>

namespace mirvex {

constexpr size_t kHugePageBlockMin = size_t(2) << 20;

// nullptr when the memory cannot be had. Blocks under kHugePageBlockMin come
// from the heap.
void* AllocateHugePageBlock(size_t bytes);
// Frees a block of AllocateHugePageBlock with the same byte count.
void FreeHugePageBlock(void* block, size_t bytes);

}  // namespace mirvex
