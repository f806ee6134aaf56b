/*
 * Stores undirected index pairs in a power-of-two array with linear probing. Adding, looking up
 * and removing turn the pair into one 64-bit key and let Slot find that key or the free slot
 * ending its run. At least half of the slots stay free, which is what ends the search.
 */
#include "EdgeKeySet.h"

#include <utility>

namespace {
constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

std::size_t Hash(std::uint64_t key) {
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdULL;
  key ^= key >> 33;
  return static_cast<std::size_t>(key);
}
}  // namespace

std::uint64_t EdgeKeySet::Key(std::int32_t a, std::int32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

std::size_t EdgeKeySet::Slot(std::uint64_t key) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = Hash(key) & mask;
  while (slots_[i] != kEmpty && slots_[i] != key) i = (i + 1) & mask;
  return i;
}

void EdgeKeySet::Grow() {
  std::vector<std::uint64_t> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, kEmpty);
  for (std::uint64_t key : old)
    if (key != kEmpty) slots_[Slot(key)] = key;
}

void EdgeKeySet::Add(std::int32_t a, std::int32_t b) {
  // 32 keys fit in 64 slots; the next Add doubles the array to 128. This runs before the lookup,
  // so a duplicate can also trigger it.
  if ((size_ + 1) * 2 > slots_.size()) Grow();
  const std::uint64_t key = Key(a, b);
  const std::size_t i = Slot(key);
  if (slots_[i] == kEmpty) {
    slots_[i] = key;
    ++size_;
  }
}

bool EdgeKeySet::Contains(std::int32_t a, std::int32_t b) const {
  if (size_ == 0) return false;
  return slots_[Slot(Key(a, b))] != kEmpty;
}

void EdgeKeySet::Remove(std::int32_t a, std::int32_t b) {
  if (size_ == 0) return;
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = Slot(Key(a, b));
  if (slots_[i] == kEmpty) return;
  slots_[i] = kEmpty;
  --size_;
  // Backward-shift the following run so that every key stays reachable.
  for (std::size_t j = (i + 1) & mask; slots_[j] != kEmpty; j = (j + 1) & mask) {
    const std::size_t home = Hash(slots_[j]) & mask;
    // With 64 slots, a hole at 62 and a key at 1: home 63 is past the hole and stays, home 60
    // moves into it.
    const bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (!between) {
      slots_[i] = slots_[j];
      slots_[j] = kEmpty;
      i = j;
    }
  }
}

void EdgeKeySet::Clear() {
  if (size_ == 0) return;
  for (std::uint64_t& s : slots_) s = kEmpty;
  size_ = 0;
}
