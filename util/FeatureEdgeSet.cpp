#include "FeatureEdgeSet.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>

#include "LargeArrays.h"
#include "PointPartElements.h"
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

// What edges a point ends.
constexpr uint8_t kBoundaryEnd = 1;
constexpr uint8_t kFeatureEnd = 2;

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

// Points per thread below which fewer threads are used.
constexpr int64_t kPointsPerPart = int64_t(1) << 14;

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void SetBits(std::atomic<uint8_t>& x, uint8_t bits) {
  if ((x.load(std::memory_order_relaxed) & bits) != bits) x.fetch_or(bits, std::memory_order_relaxed);
}

// Orders the uses of one node by (other node, element): as they are filed
// in element order, the order a stable sort by the other node gives.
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

// The edges. The points are split into runs, each with a thread of its own
// that walks the elements touching its points in element order: it counts
// the edge uses filed under its points (an edge under its smaller node),
// files them, sorts each node's uses and classes each edge by its users;
// then the edges are written run by run. Index counts the uses. False when
// an edge node is off the points; throws std::bad_alloc. The point normals'
// flags change only on success.
template <class Index>
bool BuildEdges(const std::vector<ElementRecord>& elements, const NormalArray& elementNormals, int32_t pointCount,
                NormalArray& pointNormals, double cosLimit, FeatureEdgeSet& set) {
  const size_t points = static_cast<size_t>(pointCount);
  std::atomic<bool> offThePoints{false};
  PointPartElements byPart;
  byPart.Build(elements, pointCount, mirvex::ChunkCount(pointCount, kPointsPerPart),
               [&](int64_t, const ElementRecord& e) {
                 const int (*pairs)[2];
                 const int n = EdgesOf(e, pairs);
                 for (int k = 0; k < n; ++k)
                   if (e.Node[k] < 0 || e.Node[k] >= pointCount) offThePoints.store(true, std::memory_order_relaxed);
                 return true;
               });
  if (offThePoints.load()) return false;
  const int64_t parts = byPart.Parts();
  auto forParts = [&](auto body) {
    mirvex::ParallelChunks(parts, 1, [&](int64_t first, int64_t last) {
      for (int64_t t = first; t < last; ++t) body(t, byPart.PartBegin(t), byPart.PartEnd(t));
    });
  };

  // Point normals that disagree with their elements are withdrawn: every
  // node of an element without a normal, and every node whose normal points
  // away from one of its elements' normals. That depends only on each point's
  // own elements; the flags are changed in a copy.
  std::vector<uint8_t> flags = pointNormals.Flags;
  std::unique_ptr<Index[]> start = mirvex::ScratchArray<Index>(points);
  std::unique_ptr<std::atomic<uint8_t>[]> ends = mirvex::ScratchArray<std::atomic<uint8_t>>(points);
  std::vector<Index> partStart(static_cast<size_t>(parts) + 1, 0);
  forParts([&](int64_t t, int32_t lo, int32_t hi) {
    for (int32_t a = lo; a < hi; ++a) {
      start[a] = 0;
      ends[a].store(0, std::memory_order_relaxed);
    }
    for (const int32_t* i = byPart.First(t); i < byPart.Last(t); ++i) {
      const ElementRecord& e = elements[static_cast<size_t>(*i)];
      double en[3];
      const bool hasNormal = elementNormals.Get(*i, en);
      for (int k = 0; k < ElementNodeCount(e.Type); ++k) {
        const int32_t node = e.Node[k];
        if (node < lo || node >= hi) continue;  // another run's, or a line's node off the points
        double pn[3];
        if (!hasNormal || (pointNormals.Get(node, pn) && Dot(pn, en) < 0.0)) flags[static_cast<size_t>(node)] = 0;
      }
      const int (*pairs)[2];
      const int n = EdgesOf(e, pairs);
      for (int k = 0; k < n; ++k) {
        const int32_t a = std::min(e.Node[pairs[k][0]], e.Node[pairs[k][1]]);
        if (a >= lo && a < hi) ++start[a];
      }
    }
    Index sum = 0;
    for (int32_t a = lo; a < hi; ++a) {
      const Index c = start[a];
      start[a] = sum;
      sum += c;
    }
    partStart[static_cast<size_t>(t) + 1] = sum;
  });
  for (size_t t = 1; t < partStart.size(); ++t) partStart[t] += partStart[t - 1];

  // Filing in element order moves start[a] to the end of bucket a, which is
  // where bucket a + 1 begins.
  std::unique_ptr<EdgeUse[]> uses = mirvex::ScratchArray<EdgeUse>(partStart.back());  // every slot is written
  forParts([&](int64_t t, int32_t lo, int32_t hi) {
    const Index offset = partStart[static_cast<size_t>(t)];
    for (int32_t a = lo; a < hi; ++a) start[a] += offset;
    for (const int32_t* i = byPart.First(t); i < byPart.Last(t); ++i) {
      const ElementRecord& e = elements[static_cast<size_t>(*i)];
      const int (*pairs)[2];
      const int n = EdgesOf(e, pairs);
      for (int k = 0; k < n; ++k) {
        const int32_t p = e.Node[pairs[k][0]], q = e.Node[pairs[k][1]];
        const int32_t a = std::min(p, q);
        if (a >= lo && a < hi) uses[start[a]++] = {std::max(p, q), *i};
      }
    }
  });
  byPart.ReleaseElements();
  auto bucketBegin = [&](int32_t a) { return a == 0 ? Index(0) : start[a - 1]; };

  // Classes: an edge of one element is a boundary edge, one of two elements
  // with normals |e . f| < cos(angle) apart a feature edge.
  auto isFeature = [&](int32_t e0, int32_t e1) {
    double n0[3], n1[3];
    return elementNormals.Get(e0, n0) && elementNormals.Get(e1, n1) && std::fabs(Dot(n0, n1)) < cosLimit;
  };
  std::vector<size_t> boundaryStart(static_cast<size_t>(parts) + 1, 0);
  std::vector<size_t> featureStart(static_cast<size_t>(parts) + 1, 0);
  forParts([&](int64_t t, int32_t lo, int32_t hi) {
    size_t boundary = 0, feature = 0;
    for (int32_t a = lo; a < hi; ++a) {
      EdgeUse* u = uses.get() + bucketBegin(a);
      EdgeUse* end = uses.get() + start[a];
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
          SetBits(ends[a], endBits);
          SetBits(ends[u->Other], endBits);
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
  // Edges in ascending (a, b) order, each run's after the run before.
  forParts([&](int64_t t, int32_t lo, int32_t hi) {
    ElementRecord* boundary = set.BoundaryEdges.data() + boundaryStart[static_cast<size_t>(t)];
    ElementRecord* feature = set.FeatureEdges.data() + featureStart[static_cast<size_t>(t)];
    const EdgeUse* u = uses.get() + bucketBegin(lo);
    for (int32_t a = lo; a < hi; ++a) {
      for (const EdgeUse* end = uses.get() + start[a]; u < end; ++u) {
        if (u->Element == kBoundaryCode)
          *boundary++ = {10, {a, u->Other, 0, 0}};
        else if (u->Element == kFeatureCode)
          *feature++ = {10, {a, u->Other, 0, 0}};
      }
    }
  });
  uses.reset();
  start.reset();

  // One per point: 1 wins over 2.
  mirvex::AssignLarge(set.PointClasses, points, uint8_t{0});
  forParts([&](int64_t, int32_t lo, int32_t hi) {
    for (int32_t a = lo; a < hi; ++a) {
      const uint8_t b = ends[a].load(std::memory_order_relaxed);
      set.PointClasses[static_cast<size_t>(a)] = (b & kFeatureEnd) ? 1 : (b & kBoundaryEnd) ? 2 : 0;
    }
  });
  pointNormals.Flags.swap(flags);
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
