#include "FeatureEdgeSet.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>

#include "LargeArrays.h"
#include "WorkerThreads.h"

void FeatureEdgeSet::Clear() {
  std::vector<ElementRecord>().swap(FeatureEdges);
  std::vector<uint8_t>().swap(PointClasses);
  std::vector<ElementRecord>().swap(BoundaryEdges);
}

namespace {

// One element's use of an edge, filed under the edge's smaller node.
struct EdgeUse {
  int32_t Other;    // the larger node
  int32_t Element;  // index of the element; a code below once the edge is classed
};

// Written over the element of an edge's first use.
constexpr int32_t kBoundaryCode = -1;
constexpr int32_t kFeatureCode = -2;

// Bits per point while building.
constexpr uint8_t kHasNormal = 1;
constexpr uint8_t kBoundaryEnd = 2;
constexpr uint8_t kFeatureEnd = 4;

constexpr int kTriangleEdges[3][2] = {{0, 1}, {1, 2}, {2, 0}};
constexpr int kQuadEdges[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};

// Edge node pairs of an element, or none for elements without edges.
int EdgesOf(const ElementRecord& e, const int (*&pairs)[2]) {
  switch (ElementNodeCount(e.Type)) {
    case 3: pairs = kTriangleEdges; return 3;
    case 4: pairs = kQuadEdges; return 4;
    default: pairs = nullptr; return 0;
  }
}

// Items per thread below which fewer threads are used.
constexpr int64_t kPointsPerPart = int64_t(1) << 14;
constexpr int64_t kElementsPerPart = int64_t(1) << 15;

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// x++ as one step when other threads bump the same counters; alone, the
// plain load and store do.
template <class T>
T Bump(std::atomic<T>& x, bool shared) {
  if (shared) return x.fetch_add(1, std::memory_order_relaxed);
  const T v = x.load(std::memory_order_relaxed);
  x.store(v + 1, std::memory_order_relaxed);
  return v;
}

void SetBits(std::atomic<uint8_t>& x, uint8_t bits) {
  if ((x.load(std::memory_order_relaxed) & bits) != bits) x.fetch_or(bits, std::memory_order_relaxed);
}

// Orders the uses of one node by (other node, element): the order that
// filing them in element order and sorting stably by the other node gives,
// whatever order the threads filed them in.
void SortBucket(EdgeUse* begin, EdgeUse* end) {
  auto less = [](const EdgeUse& x, const EdgeUse& y) {
    return x.Other < y.Other || (x.Other == y.Other && x.Element < y.Element);
  };
  if (end - begin <= 24) {
    for (EdgeUse* i = begin + 1; i < end; ++i) {
      EdgeUse v = *i;
      EdgeUse* j = i;
      for (; j > begin && less(v, *(j - 1)); --j) *j = *(j - 1);
      *j = v;
    }
  } else {
    std::sort(begin, end, less);
  }
}

// The edges: each element's edge uses are counted and filed under their
// smaller node (a counting sort on all threads), each node's uses sorted,
// every edge classed by its users, and the edges written in node order.
// Index counts the uses. False when an edge node is off the points; throws
// std::bad_alloc. The point normals' flags change only on success.
template <class Index>
bool BuildEdges(const std::vector<ElementRecord>& elements, const NormalArray& elementNormals, int32_t pointCount,
                NormalArray& pointNormals, double cosLimit, FeatureEdgeSet& set) {
  const int64_t elementCount = static_cast<int64_t>(elements.size());
  const size_t points = static_cast<size_t>(pointCount);
  const int64_t elementParts = mirvex::ChunkCount(elementCount, kElementsPerPart);
  const int64_t pointParts = mirvex::ChunkCount(pointCount, kPointsPerPart);
  const bool shared = elementParts > 1;
  using Counter = std::atomic<Index>;
  std::unique_ptr<Counter[]> start = mirvex::ScratchArray<Counter>(points);
  std::unique_ptr<std::atomic<uint8_t>[]> bits = mirvex::ScratchArray<std::atomic<uint8_t>>(points);
  mirvex::ParallelChunks(pointCount, 1 << 16, [&](int64_t lo, int64_t hi) {
    for (int64_t a = lo; a < hi; ++a) {
      start[a].store(0, std::memory_order_relaxed);
      bits[a].store(pointNormals.Flags[static_cast<size_t>(a)] != 0 ? kHasNormal : 0, std::memory_order_relaxed);
    }
  });

  // Counts per smaller node. Point normals that disagree with their elements
  // are withdrawn: every node of an element without a normal, and every node
  // whose normal points away from one of its elements' normals; that depends
  // only on each point's own elements, not on their order.
  std::atomic<bool> offThePoints{false};
  mirvex::ParallelParts(elementCount, elementParts, [&](int64_t, int64_t lo, int64_t hi) {
    for (int64_t i = lo; i < hi; ++i) {
      const ElementRecord& e = elements[static_cast<size_t>(i)];
      const int nodes = ElementNodeCount(e.Type);
      const int (*pairs)[2];
      const int n = EdgesOf(e, pairs);
      bool inside = true;
      for (int k = 0; n > 0 && k < nodes; ++k) inside = inside && e.Node[k] >= 0 && e.Node[k] < pointCount;
      if (!inside) {
        offThePoints.store(true, std::memory_order_relaxed);
        continue;
      }
      double en[3];
      const bool hasNormal = elementNormals.Get(static_cast<int32_t>(i), en);
      for (int k = 0; k < nodes; ++k) {
        const int32_t node = e.Node[k];
        if (node < 0 || node >= pointCount) continue;  // a line or point off the points reads nothing
        double pn[3];
        if (!hasNormal || (pointNormals.Get(node, pn) && Dot(pn, en) < 0.0))
          bits[node].store(0, std::memory_order_relaxed);
      }
      for (int k = 0; k < n; ++k) Bump(start[std::min(e.Node[pairs[k][0]], e.Node[pairs[k][1]])], shared);
    }
  });
  if (offThePoints.load()) return false;

  // Counts to bucket starts, part by part.
  std::vector<Index> partStart(static_cast<size_t>(pointParts) + 1, 0);
  mirvex::ParallelParts(pointCount, pointParts, [&](int64_t t, int64_t lo, int64_t hi) {
    Index sum = 0;
    for (int64_t a = lo; a < hi; ++a) sum += start[a].load(std::memory_order_relaxed);
    partStart[static_cast<size_t>(t) + 1] = sum;
  });
  for (size_t t = 1; t < partStart.size(); ++t) partStart[t] += partStart[t - 1];
  mirvex::ParallelParts(pointCount, pointParts, [&](int64_t t, int64_t lo, int64_t hi) {
    Index sum = partStart[static_cast<size_t>(t)];
    for (int64_t a = lo; a < hi; ++a) sum += start[a].exchange(sum, std::memory_order_relaxed);
  });

  // Filing moves start[a] to the end of bucket a, which is where bucket a + 1
  // begins.
  std::unique_ptr<EdgeUse[]> uses = mirvex::ScratchArray<EdgeUse>(partStart.back());  // every slot is written
  mirvex::ParallelParts(elementCount, elementParts, [&](int64_t, int64_t lo, int64_t hi) {
    for (int64_t i = lo; i < hi; ++i) {
      const ElementRecord& e = elements[static_cast<size_t>(i)];
      const int (*pairs)[2];
      const int n = EdgesOf(e, pairs);
      for (int k = 0; k < n; ++k) {
        const int32_t p = e.Node[pairs[k][0]], q = e.Node[pairs[k][1]];
        uses[Bump(start[std::min(p, q)], shared)] = {std::max(p, q), static_cast<int32_t>(i)};
      }
    }
  });
  auto bucketBegin = [&](int64_t a) { return a == 0 ? Index(0) : start[a - 1].load(std::memory_order_relaxed); };

  // Classes: an edge of one element is a boundary edge, one of two elements
  // with normals |e . f| < cos(angle) apart a feature edge.
  auto isFeature = [&](int32_t e0, int32_t e1) {
    double n0[3], n1[3];
    return elementNormals.Get(e0, n0) && elementNormals.Get(e1, n1) && std::fabs(Dot(n0, n1)) < cosLimit;
  };
  std::vector<size_t> boundaryStart(static_cast<size_t>(pointParts) + 1, 0);
  std::vector<size_t> featureStart(static_cast<size_t>(pointParts) + 1, 0);
  mirvex::ParallelParts(pointCount, pointParts, [&](int64_t t, int64_t lo, int64_t hi) {
    size_t boundary = 0, feature = 0;
    for (int64_t a = lo; a < hi; ++a) {
      EdgeUse* u = uses.get() + bucketBegin(a);
      EdgeUse* end = uses.get() + start[a].load(std::memory_order_relaxed);
      SortBucket(u, end);
      while (u < end) {
        EdgeUse* run = u;
        while (run < end && run->Other == u->Other) ++run;
        const ptrdiff_t users = run - u;
        uint8_t endBits = 0;
        if (users == 1) {
          u->Element = kBoundaryCode;
          ++boundary;
          endBits = kBoundaryEnd;
        } else if (users == 2 && isFeature(u[0].Element, u[1].Element)) {
          u->Element = kFeatureCode;
          ++feature;
          endBits = kFeatureEnd;
        }
        if (endBits != 0) {
          SetBits(bits[a], endBits);
          SetBits(bits[u->Other], endBits);
        }
        u = run;
      }
    }
    boundaryStart[static_cast<size_t>(t) + 1] = boundary;
    featureStart[static_cast<size_t>(t) + 1] = feature;
  });
  for (size_t t = 1; t < boundaryStart.size(); ++t) {
    boundaryStart[t] += boundaryStart[t - 1];
    featureStart[t] += featureStart[t - 1];
  }
  mirvex::AssignLarge(set.BoundaryEdges, boundaryStart.back(), ElementRecord{});
  mirvex::AssignLarge(set.FeatureEdges, featureStart.back(), ElementRecord{});
  // Edges in ascending (a, b) order, each part's after the part before.
  mirvex::ParallelParts(pointCount, pointParts, [&](int64_t t, int64_t lo, int64_t hi) {
    ElementRecord* boundary = set.BoundaryEdges.data() + boundaryStart[static_cast<size_t>(t)];
    ElementRecord* feature = set.FeatureEdges.data() + featureStart[static_cast<size_t>(t)];
    const EdgeUse* u = uses.get() + bucketBegin(lo);
    for (int64_t a = lo; a < hi; ++a) {
      const EdgeUse* end = uses.get() + start[a].load(std::memory_order_relaxed);
      for (; u < end; ++u) {
        if (u->Element == kBoundaryCode)
          *boundary++ = {10, {static_cast<int32_t>(a), u->Other, 0, 0}};
        else if (u->Element == kFeatureCode)
          *feature++ = {10, {static_cast<int32_t>(a), u->Other, 0, 0}};
      }
    }
  });
  uses.reset();
  start.reset();

  // One per point: 1 wins over 2.
  mirvex::AssignLarge(set.PointClasses, points, uint8_t{0});
  mirvex::ParallelChunks(pointCount, 1 << 16, [&](int64_t lo, int64_t hi) {
    for (int64_t a = lo; a < hi; ++a) {
      const uint8_t b = bits[a].load(std::memory_order_relaxed);
      set.PointClasses[static_cast<size_t>(a)] = (b & kFeatureEnd) ? 1 : (b & kBoundaryEnd) ? 2 : 0;
      if (!(b & kHasNormal)) pointNormals.Flags[static_cast<size_t>(a)] = 0;
    }
  });
  return true;
}

}  // namespace

bool FeatureEdgeSet::Build(const std::vector<ElementRecord>& elements, const NormalArray& elementNormals,
                           int32_t pointCount, NormalArray& pointNormals) {
  Clear();
  if (elements.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  const int32_t elementCount = static_cast<int32_t>(elements.size());
  if (elementNormals.Count() != elementCount || pointNormals.Count() != pointCount || pointCount < 0) return false;
  const double c = std::cos(FeatureLineAngle * 3.141592653589793 / 180.0);
  try {
    // At most four uses per element.
    const bool small = int64_t{4} * elementCount <= int64_t{std::numeric_limits<uint32_t>::max()};
    const bool built = small ? BuildEdges<uint32_t>(elements, elementNormals, pointCount, pointNormals, c, *this)
                             : BuildEdges<uint64_t>(elements, elementNormals, pointCount, pointNormals, c, *this);
    if (!built) Clear();
    return built;
  } catch (const std::exception&) {
    Clear();
    return false;
  }
}
