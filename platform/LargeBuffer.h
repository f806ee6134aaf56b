#pragma once
// A byte buffer for whole files. Large ones are anonymous mappings asking for
// transparent huge pages, which makes filling and scanning them several times
// faster than 4 KiB pages; small ones come from the heap.
#include <cstddef>
#include <utility>

namespace mirvex {

// Size of a transparent huge page.
constexpr size_t kHugePage = size_t(2) << 20;

class LargeBuffer {
 public:
  LargeBuffer() = default;
  ~LargeBuffer() { Release(); }
  LargeBuffer(const LargeBuffer&) = delete;
  LargeBuffer& operator=(const LargeBuffer&) = delete;

  // False (and empty) when the memory cannot be had. Contents are undefined.
  bool Allocate(size_t size);
  void Release();
  void Swap(LargeBuffer& other) {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(mapped_, other.mapped_);
  }
  char* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;  // length of the mapping, 0 for heap memory
};

// Asks for transparent huge pages over the whole 2 MiB pages of a large block
// that is about to be filled (a reserved vector); a hint, nothing else.
void AdviseHugePages(const void* data, size_t bytes);

// Maps the whole pages of [data, data + bytes) writable ahead of use, so that
// the first writes take no page faults; a hint, nothing else.
void PopulatePages(void* data, size_t bytes);

}  // namespace mirvex
