#include "MergeCoincidentVertices.h"

#include "BoundingBox.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

template <class T>
struct FlatRecord {
  T X, Y, Z;
  int32_t Index;
};

template <class R>
bool Less(const R& a, const R& b, const MergeTolerance& tol) {
  const double ax = a.X, bx = b.X;
  if (!(std::fabs(ax - bx) < tol.Axis[0])) return ax > bx;
  const double ay = a.Y, by = b.Y;
  if (!(std::fabs(ay - by) < tol.Axis[1])) return ay > by;
  return static_cast<double>(a.Z) > static_cast<double>(b.Z);
}

template <class R>
bool Coincide(const R& a, const R& b, const MergeTolerance& tol) {
  return std::fabs(static_cast<double>(a.X) - b.X) < tol.Axis[0] &&
         std::fabs(static_cast<double>(a.Y) - b.Y) < tol.Axis[1] &&
         std::fabs(static_cast<double>(a.Z) - b.Z) < tol.Axis[2];
}

// Monotone map of a double onto unsigned integers (NaN included), so the
// pre-sort is a strict weak ordering whatever the values.
inline uint64_t ExactKey(double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return (u >> 63) ? ~u : (u | (uint64_t{1} << 63));
}

// Descending exact x, y, z, then ascending input index.
template <class R>
bool ExactLess(const R& a, const R& b) {
  uint64_t ka = ExactKey(a.X), kb = ExactKey(b.X);
  if (ka != kb) return ka > kb;
  ka = ExactKey(a.Y), kb = ExactKey(b.Y);
  if (ka != kb) return ka > kb;
  ka = ExactKey(a.Z), kb = ExactKey(b.Z);
  if (ka != kb) return ka > kb;
  return a.Index < b.Index;
}

// VertexLess, with the exact order deciding between records it cannot tell
// apart. Whenever VertexLess is a strict weak ordering on the data this is a
// strict total order, so every correct sort gives the same array; a drifting
// chain of near-equal values keeps its exact order.
template <class R>
bool OrderLess(const R& a, const R& b, const MergeTolerance& tol) {
  if (Less(a, b, tol)) return true;
  if (Less(b, a, tol)) return false;
  return ExactLess(a, b);
}

// Byte d (0 to 27) of the exact order as one key: x, y and z descending, then
// the input index ascending, most significant byte first.
template <class R>
unsigned ExactKeyByte(const R& r, int d) {
  if (d >= 24) return (static_cast<uint32_t>(r.Index) >> (8 * (27 - d))) & 0xFFu;
  const double v = d < 8 ? static_cast<double>(r.X) : d < 16 ? static_cast<double>(r.Y) : static_cast<double>(r.Z);
  return static_cast<unsigned>((~ExactKey(v) >> (8 * (7 - d % 8))) & 0xFFu);
}

// In-place most-significant-byte radix sort into the exact order, which is
// much faster than a comparison sort on tens of millions of records; small
// buckets finish with std::sort.
template <class R>
void ExactSort(R* a, std::size_t n, int d = 0) {
  for (;;) {
    if (n < 64 || d >= 28) {
      std::sort(a, a + n, ExactLess<R>);
      return;
    }
    std::size_t count[256] = {};
    for (std::size_t i = 0; i < n; ++i) ++count[ExactKeyByte(a[i], d)];
    if (count[ExactKeyByte(a[0], d)] == n) {  // one bucket: next byte
      ++d;
      continue;
    }
    std::size_t start[257], next[256];
    start[0] = 0;
    for (int b = 0; b < 256; ++b) start[b + 1] = start[b] + count[b];
    std::copy(start, start + 256, next);
    for (int b = 0; b < 256; ++b) {
      while (next[b] < start[b + 1]) {
        R v = a[next[b]];
        unsigned k = ExactKeyByte(v, d);
        while (k != static_cast<unsigned>(b)) {
          std::swap(v, a[next[k]++]);
          k = ExactKeyByte(v, d);
        }
        a[next[b]++] = v;
      }
    }
    for (int b = 0; b < 256; ++b)
      if (count[b] > 1) ExactSort(a + start[b], count[b], d + 1);
    return;
  }
}

// Stable merge of a[0, m) and a[m, n), copying the lighter side out (the
// weights decide, so a folded array takes the same steps as the unfolded
// one). Stays in bounds and terminates whatever the comparison answers.
template <class R>
void MergeRuns(R* a, std::size_t m, std::size_t n, uint64_t leftWeight, uint64_t rightWeight,
               std::vector<R>& buffer, const MergeTolerance& tol) {
  if (!OrderLess(a[m], a[m - 1], tol)) return;  // already in order
  const std::size_t left = m, right = n - m;
  if (leftWeight <= rightWeight) {
    buffer.assign(a, a + m);
    std::size_t i = 0, j = m, k = 0;
    while (i < left && j < n) a[k++] = OrderLess(a[j], buffer[i], tol) ? a[j++] : buffer[i++];
    while (i < left) a[k++] = buffer[i++];
  } else {
    buffer.assign(a + m, a + n);
    std::size_t i = m, j = right, k = n;
    while (i > 0 && j > 0) a[--k] = OrderLess(buffer[j - 1], a[i - 1], tol) ? a[--i] : buffer[--j];
    while (j > 0) a[--k] = buffer[--j];
  }
}

// Natural merge sort: ascending runs are found once and merged on a stack
// whose run weights at least halve towards the top, so it takes O(n log n)
// comparisons at worst and O(n) on input that is already in order. Run
// boundaries are never re-detected, so an inconsistent order cannot stall it.
// A record weighs weight[Index] (1 without weights): the number of exact
// duplicates it stands for, so merges are planned as for the unfolded array.
template <class R>
void SortInOrder(R* a, std::size_t n, const int32_t* weight, const MergeTolerance& tol) {
  struct Run {
    std::size_t start, length;
    uint64_t weight;
  };
  const auto weightOf = [weight](const R& r) -> uint64_t { return weight ? weight[r.Index] : 1; };
  std::vector<Run> stack;
  std::vector<R> buffer;
  const auto mergeTop = [&]() {
    const Run top = stack.back();
    stack.pop_back();
    Run& below = stack.back();
    MergeRuns(a + below.start, below.length, below.length + top.length, below.weight, top.weight, buffer, tol);
    below.length += top.length;
    below.weight += top.weight;
  };
  std::size_t i = 0;
  while (i < n) {
    std::size_t j = i + 1;
    uint64_t w = weightOf(a[i]);
    while (j < n && !OrderLess(a[j], a[j - 1], tol)) w += weightOf(a[j++]);
    stack.push_back(Run{i, j - i, w});
    while (stack.size() >= 2 && stack[stack.size() - 2].weight <= 2 * stack.back().weight) mergeTop();
    i = j;
  }
  while (stack.size() >= 2) mergeTop();
}

// Bounding box (non-finite coordinates left out; an axis without a finite
// value is 0..0) and the tolerances from it.
template <class At>
MergeTolerance Tolerances(std::size_t n, At at, double* box) {
  MergeTolerance tol;
  mirvex::FiniteBox finite;
  for (std::size_t i = 0; i < n; ++i) {
    const auto r = at(i);
    finite.Add(static_cast<double>(r.X), static_cast<double>(r.Y), static_cast<double>(r.Z));
  }
  double b[6];
  finite.Store(b);
  for (int axis = 0; axis < 3; ++axis) {
    const double extent = b[2 * axis + 1] - b[2 * axis];
    tol.Axis[axis] = extent < DBL_MIN ? DBL_MIN : extent / 100000.0;
  }
  if (box) std::copy(b, b + 6, box);
  return tol;
}

template <class T>
uint64_t Bits(T v) {
  if constexpr (sizeof(T) == 4) {
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
  } else {
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
  }
}

template <class R>
bool SameBits(const R& a, const R& b) {
  return Bits(a.X) == Bits(b.X) && Bits(a.Y) == Bits(b.Y) && Bits(a.Z) == Bits(b.Z);
}

template <class R>
std::size_t HashBits(const R& r) {
  uint64_t h = Bits(r.X) * 0x9E3779B97F4A7C15ull;
  h = (h ^ (h >> 29) ^ Bits(r.Y)) * 0xBF58476D1CE4E5B9ull;
  h = (h ^ (h >> 32) ^ Bits(r.Z)) * 0x94D049BB133111EBull;
  return static_cast<std::size_t>(h ^ (h >> 31));
}

// Folds bit-identical records with finite coordinates into one: at(i) gives
// input i, and `records` receives the distinct values in order of first
// appearance, each with Index = its number u; first[u] is the input index of
// its first appearance (the smallest), weight[u] how many inputs it stands
// for, and slot(i) = u for every input i. Records with a NaN or infinite coordinate
// are never folded: they do not coincide even with themselves. Returns m.
//
// A flat open-addressing table of (hash tag, number); the table and the
// records it names are prefetched some records ahead, since on big inputs
// nearly every lookup misses the cache. The prefetches are hints only: each
// lookup probes the table as it is then.
template <class R, class At, class Store, class Slot>
std::size_t FoldExactDuplicates(std::size_t n, At at, Store& records, Slot slot, std::vector<int32_t>& weight,
                                std::vector<int32_t>& first) {
  struct Entry {
    uint32_t tag;
    int32_t u;  // -1: empty
  };
  const auto finite = [](const R& r) { return std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Z); };
  const auto tagOf = [](std::size_t h) { return static_cast<uint32_t>(static_cast<uint64_t>(h) >> 32); };
  std::size_t capacity = 1024;
  while (capacity < n / 3) capacity *= 2;
  std::vector<Entry> table(capacity, Entry{0, -1});
  std::size_t mask = capacity - 1, m = 0;
  weight.clear();
  first.clear();
  constexpr std::size_t kRing = 32, kTableAhead = 16, kRecordAhead = 8;
  std::size_t ring[kRing];
  for (std::size_t k = 0; k < kTableAhead && k < n; ++k) ring[k] = HashBits(at(k));
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kTableAhead < n) {
      const std::size_t h = HashBits(at(i + kTableAhead));
      ring[(i + kTableAhead) % kRing] = h;
      __builtin_prefetch(&table[h & mask]);
    }
    if (i + kRecordAhead < n) {
      const std::size_t h = ring[(i + kRecordAhead) % kRing];
      const Entry e = table[h & mask];
      if (e.u >= 0 && e.tag == tagOf(h)) __builtin_prefetch(&records[e.u]);
    }
    R r = at(i);
    const bool foldable = finite(r);
    const std::size_t h = ring[i % kRing];
    const uint32_t tag = tagOf(h);
    std::size_t pos = h & mask;
    if (foldable) {
      int32_t u;
      while ((u = table[pos].u) >= 0 && !(table[pos].tag == tag && SameBits(records[u], r))) pos = (pos + 1) & mask;
      if (u >= 0) {
        ++weight[u];
        slot(i) = u;
        continue;
      }
    }
    const int32_t u = static_cast<int32_t>(m++);
    r.Index = u;
    records.push_back(r);
    weight.push_back(1);
    first.push_back(static_cast<int32_t>(i));
    slot(i) = u;
    if (!foldable) continue;
    table[pos] = Entry{tag, u};
    if (2 * m > capacity) {  // keep the table at most half full
      capacity *= 2;
      mask = capacity - 1;
      table.assign(capacity, Entry{0, -1});
      for (std::size_t k = 0; k < m; ++k) {
        if (!finite(records[k])) continue;
        const std::size_t hk = HashBits(records[k]);
        std::size_t p = hk & mask;
        while (table[p].u >= 0) p = (p + 1) & mask;
        table[p] = Entry{tagOf(hk), static_cast<int32_t>(k)};
      }
    }
  }
  return m;
}

// The merge of MergeRecords on the m folded records; slot(i) holds the
// folded number of input i on entry and its new index on return.
//
// The result is the same as sorting every record. Two records with the same
// bits and finite coordinates compare with every other record alike
// (VertexLess reads only values; their exact keys differ from any other
// record's, so the input index never decides against a third), their own
// order is by input index, and they coincide (|d| = 0 < tolerance whenever
// every tolerance is above 0; a NaN tolerance makes nothing coincide, so then
// nothing is folded). So in the exact order they are adjacent, ascending by
// input index, and no run boundary of the merge sort falls between them;
// every merge moves them as one block, and with the planning done on weights
// (the number of records a folded one stands for) the merges are those of
// the unfolded array. In the final walk the first of them is kept or merged
// like the folded record and the others follow it into the same kept vertex;
// the first is the one with the smallest input index. +0 and -0 have
// different bits and different exact keys: never folded, never tied.
template <class R, class Slot>
std::size_t SortAndWalkFolded(R* records, std::size_t m, std::size_t n, Slot slot, std::vector<int32_t>& weight,
                              const std::vector<int32_t>& first, const MergeTolerance& tol) {
  ExactSort(records, m);
  SortInOrder(records, m, weight.data(), tol);
  int32_t* newOfFolded = weight.data();  // the weights are done with
  std::size_t last = 0;
  newOfFolded[records[0].Index] = 0;
  for (std::size_t i = 1; i < m; ++i) {
    const R r = records[i];
    if (!Coincide(r, records[last], tol)) records[++last] = r;
    newOfFolded[r.Index] = static_cast<int32_t>(last);
  }
  for (std::size_t k = 0; k <= last; ++k) records[k].Index = first[records[k].Index];
  for (std::size_t i = 0; i < n; ++i) slot(i) = newOfFolded[slot(i)];
  return last + 1;
}

bool CanFold(const MergeTolerance& tol) { return tol.Axis[0] > 0.0 && tol.Axis[1] > 0.0 && tol.Axis[2] > 0.0; }

// Numbers, sorts and compacts the records in place; slot(i) is where the new
// index of input i goes (also used as scratch before that). Returns the kept
// count.
template <class R, class Slot>
std::size_t MergeRecords(R* records, std::size_t n, Slot slot, const MergeTolerance& tol) {
  for (std::size_t i = 0; i < n; ++i) records[i].Index = static_cast<int32_t>(i);
  // The exact pre-sort (a strict weak ordering) leaves consistent data, or
  // nearly so, in final order for the merge.
  ExactSort(records, n);
  SortInOrder(records, n, static_cast<const int32_t*>(nullptr), tol);
  std::size_t last = 0;
  slot(records[0].Index) = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const R r = records[i];
    if (!Coincide(r, records[last], tol)) records[++last] = r;
    slot(r.Index) = static_cast<int32_t>(last);
  }
  return last + 1;
}

template <class T>
bool MergeFlat(const T* xyz, std::size_t count, std::vector<T>& kept, std::vector<int32_t>& newIndex, double* box,
               MergeTolerance* used, bool fold) {
  if (count > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()) || (count > 0 && !xyz)) return false;
  kept.clear();
  newIndex.clear();
  if (count == 0) return true;
  const auto at = [xyz](std::size_t i) { return FlatRecord<T>{xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], 0}; };
  newIndex.resize(count);
  int32_t* out = newIndex.data();
  const auto slot = [out](std::size_t i) -> int32_t& { return out[i]; };
  std::vector<FlatRecord<T>> records;
  std::size_t keptCount = 0;
  const MergeTolerance tol = Tolerances(count, at, box);
  if (used) *used = tol;
  if (fold && CanFold(tol)) {
    // Bit-identical points (each STL corner is stored about six times) are
    // folded first and only the distinct values copied out and sorted: on big
    // inputs the memory first touched costs as much as the sort.
    std::vector<int32_t> weight, first;
    const std::size_t m = FoldExactDuplicates<FlatRecord<T>>(count, at, records, slot, weight, first);
    keptCount = SortAndWalkFolded(records.data(), m, count, slot, weight, first, tol);
  } else {
    records.resize(count);
    for (std::size_t i = 0; i < count; ++i) records[i] = at(i);
    keptCount = MergeRecords(records.data(), count, slot, tol);
  }
  kept.resize(3 * keptCount);
  for (std::size_t i = 0; i < keptCount; ++i) {
    kept[3 * i] = records[i].X;
    kept[3 * i + 1] = records[i].Y;
    kept[3 * i + 2] = records[i].Z;
  }
  return true;
}

}  // namespace

bool VertexLess(const VertexRecord& a, const VertexRecord& b, const MergeTolerance& tol) { return Less(a, b, tol); }

bool PointsCoincide(const VertexRecord& a, const VertexRecord& b, const MergeTolerance& tol) {
  return Coincide(a, b, tol);
}

bool MergeCoincidentVertices(std::vector<VertexRecord>& vertices, std::vector<VertexRemap>& remap, double* box,
                             MergeTolerance* used) {
  const std::size_t n = vertices.size();
  if (n == 0) return true;
  if (n > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return false;
  const VertexRecord* records = vertices.data();
  const MergeTolerance tol = Tolerances(n, [records](std::size_t i) { return records[i]; }, box);
  if (used) *used = tol;
  const std::size_t first = remap.size();
  remap.resize(first + n);
  VertexRemap* entries = remap.data() + first;
  const std::size_t keptCount = MergeRecords(
      vertices.data(), n, [entries](std::size_t i) -> int32_t& { return entries[i].NewIndex; }, tol);
  for (std::size_t i = 0; i < n; ++i) entries[i].InputIndex = static_cast<int32_t>(i);
  vertices.resize(keptCount);
  return true;
}

bool MergeCoincidentPoints(const float* xyz, std::size_t count, std::vector<float>& kept,
                           std::vector<int32_t>& newIndex, double* box, MergeTolerance* used) {
  return MergeFlat(xyz, count, kept, newIndex, box, used, true);
}

bool MergeCoincidentPoints(const double* xyz, std::size_t count, std::vector<double>& kept,
                           std::vector<int32_t>& newIndex, double* box, MergeTolerance* used) {
  return MergeFlat(xyz, count, kept, newIndex, box, used, true);
}

// The float merge with every point through the sort, without folding exact
// duplicates first: the reference the tests hold the folded merge to.
namespace merge_detail {

bool MergeCoincidentPointsUnfolded(const float* xyz, std::size_t count, std::vector<float>& kept,
                                   std::vector<int32_t>& newIndex) {
  return MergeFlat(xyz, count, kept, newIndex, nullptr, nullptr, false);
}

}  // namespace merge_detail
