#pragma once
// A set of undirected edges between sample positions, each kept as
// (smaller, larger): open addressing on one flat array, no node per edge.
#include <cstdint>
#include <vector>

class EdgeKeySet {
 public:
  void Add(std::int32_t a, std::int32_t b);
  void Remove(std::int32_t a, std::int32_t b);
  bool Contains(std::int32_t a, std::int32_t b) const;
  void Clear();
  bool Empty() const { return size_ == 0; }
  std::size_t Size() const { return size_; }

 private:
  static std::uint64_t Key(std::int32_t a, std::int32_t b);
  std::size_t Slot(std::uint64_t key) const;
  void Grow();
  std::vector<std::uint64_t> slots_;  // kEmpty marks a free slot
  std::size_t size_ = 0;
};
