#include "MergeCoincidentVertices.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

double g_tolerance[3] = {0.0, 0.0, 0.0};

template <class T>
struct FlatRecord {
  T X, Y, Z;
  int32_t Index;
};

template <class R>
bool Less(const R& a, const R& b) {
  const double ax = a.X, bx = b.X;
  if (!(std::fabs(ax - bx) < g_tolerance[0])) return ax > bx;
  const double ay = a.Y, by = b.Y;
  if (!(std::fabs(ay - by) < g_tolerance[1])) return ay > by;
  return static_cast<double>(a.Z) > static_cast<double>(b.Z);
}

template <class R>
bool Coincide(const R& a, const R& b) {
  return std::fabs(static_cast<double>(a.X) - b.X) < g_tolerance[0] &&
         std::fabs(static_cast<double>(a.Y) - b.Y) < g_tolerance[1] &&
         std::fabs(static_cast<double>(a.Z) - b.Z) < g_tolerance[2];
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
bool OrderLess(const R& a, const R& b) {
  if (Less(a, b)) return true;
  if (Less(b, a)) return false;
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

// Stable merge of a[0, m) and a[m, n), copying the shorter side out. Stays in
// bounds and terminates whatever the comparison answers.
template <class R>
void MergeRuns(R* a, std::size_t m, std::size_t n, std::vector<R>& buffer) {
  if (!OrderLess(a[m], a[m - 1])) return;  // already in order
  const std::size_t left = m, right = n - m;
  if (left <= right) {
    buffer.assign(a, a + m);
    std::size_t i = 0, j = m, k = 0;
    while (i < left && j < n) a[k++] = OrderLess(a[j], buffer[i]) ? a[j++] : buffer[i++];
    while (i < left) a[k++] = buffer[i++];
  } else {
    buffer.assign(a + m, a + n);
    std::size_t i = m, j = right, k = n;
    while (i > 0 && j > 0) a[--k] = OrderLess(buffer[j - 1], a[i - 1]) ? a[--i] : buffer[--j];
    while (j > 0) a[--k] = buffer[--j];
  }
}

// Natural merge sort: ascending runs are found once and merged on a stack
// whose run lengths at least halve towards the top, so it takes O(n log n)
// comparisons at worst and O(n) on input that is already in order. Run
// boundaries are never re-detected, so an inconsistent order cannot stall it.
template <class R>
void SortInOrder(R* a, std::size_t n) {
  struct Run {
    std::size_t start, length;
  };
  std::vector<Run> stack;
  std::vector<R> buffer;
  const auto mergeTop = [&]() {
    const Run top = stack.back();
    stack.pop_back();
    Run& below = stack.back();
    MergeRuns(a + below.start, below.length, below.length + top.length, buffer);
    below.length += top.length;
  };
  std::size_t i = 0;
  while (i < n) {
    std::size_t j = i + 1;
    while (j < n && !OrderLess(a[j], a[j - 1])) ++j;
    stack.push_back(Run{i, j - i});
    while (stack.size() >= 2 && stack[stack.size() - 2].length <= 2 * stack.back().length) mergeTop();
    i = j;
  }
  while (stack.size() >= 2) mergeTop();
}

// Bounding box (NaN coordinates left out; an axis without a number is 0..0)
// and the tolerances from it.
template <class R>
void SetTolerances(const R* records, std::size_t n, double* box) {
  double lo[3], hi[3];
  for (int axis = 0; axis < 3; ++axis) {
    lo[axis] = std::numeric_limits<double>::infinity();
    hi[axis] = -std::numeric_limits<double>::infinity();
  }
  for (std::size_t i = 0; i < n; ++i) {
    const double v[3] = {static_cast<double>(records[i].X), static_cast<double>(records[i].Y),
                         static_cast<double>(records[i].Z)};
    for (int axis = 0; axis < 3; ++axis) {
      if (v[axis] < lo[axis]) lo[axis] = v[axis];
      if (v[axis] > hi[axis]) hi[axis] = v[axis];
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    if (lo[axis] > hi[axis]) lo[axis] = hi[axis] = 0.0;
    const double extent = hi[axis] - lo[axis];
    g_tolerance[axis] = extent < DBL_MIN ? DBL_MIN : extent / 100000.0;
    if (box) {
      box[2 * axis] = lo[axis];
      box[2 * axis + 1] = hi[axis];
    }
  }
}

// Numbers, sorts and compacts the records in place; setIndex(input, new)
// receives the new index of each record. Returns the kept count.
template <class R, class SetIndex>
std::size_t MergeRecords(R* records, std::size_t n, SetIndex setIndex, double* box) {
  for (std::size_t i = 0; i < n; ++i) records[i].Index = static_cast<int32_t>(i);
  SetTolerances(records, n, box);
  // The exact pre-sort (a strict weak ordering) leaves consistent data, or
  // nearly so, in final order for the merge.
  ExactSort(records, n);
  SortInOrder(records, n);
  std::size_t last = 0;
  setIndex(records[0].Index, 0);
  for (std::size_t i = 1; i < n; ++i) {
    const R r = records[i];
    if (!Coincide(r, records[last])) records[++last] = r;
    setIndex(r.Index, static_cast<int32_t>(last));
  }
  return last + 1;
}

template <class T>
bool MergeFlat(const T* xyz, std::size_t count, std::vector<T>& kept, std::vector<int32_t>& newIndex, double* box) {
  if (count > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()) || (count > 0 && !xyz)) return false;
  kept.clear();
  newIndex.clear();
  if (count == 0) return true;
  std::vector<FlatRecord<T>> records(count);
  for (std::size_t i = 0; i < count; ++i) records[i] = FlatRecord<T>{xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], 0};
  newIndex.resize(count);
  int32_t* out = newIndex.data();
  const std::size_t keptCount =
      MergeRecords(records.data(), count, [out](int32_t input, int32_t index) { out[input] = index; }, box);
  kept.resize(3 * keptCount);
  for (std::size_t i = 0; i < keptCount; ++i) {
    kept[3 * i] = records[i].X;
    kept[3 * i + 1] = records[i].Y;
    kept[3 * i + 2] = records[i].Z;
  }
  return true;
}

}  // namespace

bool VertexLess(const VertexRecord& a, const VertexRecord& b) { return Less(a, b); }

bool PointsCoincide(const VertexRecord& a, const VertexRecord& b) { return Coincide(a, b); }

bool MergeCoincidentVertices(std::vector<VertexRecord>& vertices, std::vector<VertexRemap>& remap, double* box) {
  const std::size_t n = vertices.size();
  if (n == 0) return true;
  if (n > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return false;
  const std::size_t first = remap.size();
  remap.resize(first + n);
  VertexRemap* entries = remap.data() + first;
  const std::size_t keptCount = MergeRecords(
      vertices.data(), n, [entries](int32_t input, int32_t index) { entries[input] = VertexRemap{index, input}; }, box);
  vertices.resize(keptCount);
  return true;
}

bool MergeCoincidentPoints(const float* xyz, std::size_t count, std::vector<float>& kept,
                           std::vector<int32_t>& newIndex, double* box) {
  return MergeFlat(xyz, count, kept, newIndex, box);
}

bool MergeCoincidentPoints(const double* xyz, std::size_t count, std::vector<double>& kept,
                           std::vector<int32_t>& newIndex, double* box) {
  return MergeFlat(xyz, count, kept, newIndex, box);
}
