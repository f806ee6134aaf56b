#pragma once
// The global operator new and delete of a test program replaced, for tests
// that refuse or count allocations: every form of new takes its block from
// ReplacedNewAllocate, which the program defines (throwing std::bad_alloc to
// refuse one), and delete frees it with free. Included by one source of the
// program only.
#include <cstddef>
#include <cstdlib>
#include <new>

void* ReplacedNewAllocate(size_t n);

void* operator new(size_t n) { return ReplacedNewAllocate(n); }
void* operator new[](size_t n) { return ReplacedNewAllocate(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  try {
    return ReplacedNewAllocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
