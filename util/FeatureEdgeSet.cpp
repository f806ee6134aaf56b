#include "FeatureEdgeSet.h"

#include <algorithm>
#include <atomic>
#include <new>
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
  int32_t Element;  // index of the element
};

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

// Orders the uses of one node by the other node, keeping the insertion order
// among equal edges.
void SortBucket(EdgeUse* begin, EdgeUse* end) {
  auto less = [](const EdgeUse& x, const EdgeUse& y) { return x.Other < y.Other; };
  if (end - begin <= 24) {
    for (EdgeUse* i = begin + 1; i < end; ++i) {
      EdgeUse v = *i;
      EdgeUse* j = i;
      for (; j > begin && less(v, *(j - 1)); --j) *j = *(j - 1);
      *j = v;
    }
  } else {
    std::stable_sort(begin, end, less);
  }
}

}  // namespace

bool FeatureEdgeSet::Build(const std::vector<ElementRecord>& elements, const NormalArray& elementNormals,
                           int32_t pointCount, NormalArray& pointNormals) {
  Clear();
  if (elements.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  const int32_t elementCount = static_cast<int32_t>(elements.size());
  if (elementNormals.Count() != elementCount || pointNormals.Count() != pointCount || pointCount < 0) return false;

  // Every edge node must be a point of the mesh.
  std::atomic<bool> offThePoints{false};
  mirvex::ParallelChunks(elementCount, 1 << 16, [&](int64_t begin, int64_t end) {
    for (int64_t i = begin; i < end; ++i) {
      const ElementRecord& e = elements[static_cast<size_t>(i)];
      const int (*pairs)[2];
      if (EdgesOf(e, pairs) == 0) continue;
      for (int k = 0; k < ElementNodeCount(e.Type); ++k)
        if (e.Node[k] < 0 || e.Node[k] >= pointCount) offThePoints.store(true, std::memory_order_relaxed);
    }
  });
  if (offThePoints.load()) return false;

  // The points are split into parts, each with a thread of its own that walks
  // all elements in order and keeps only what belongs to its points: the
  // results are the same as on one thread.
  const int64_t parts = mirvex::ChunkCount(pointCount, kPointsPerPart);
  std::atomic<bool> failed{false};
  try {
    // Point normals that disagree with their elements are withdrawn: every
    // node of an element without a normal, and every node whose normal points
    // away from one of its elements' normals. That depends only on each
    // point's own elements, not on their order; the flags are changed in a
    // copy that replaces the normals' flags once nothing else can fail.
    std::vector<uint8_t> flags = pointNormals.Flags;
    // Uses grouped by the smaller node (a counting sort), in element order.
    std::vector<size_t> start;
    mirvex::AssignLarge(start, static_cast<size_t>(pointCount) + 1, size_t{0});
    mirvex::ParallelParts(pointCount, parts, [&](int64_t, int64_t lo, int64_t hi) {
      for (int32_t i = 0; i < elementCount; ++i) {
        const ElementRecord& e = elements[static_cast<size_t>(i)];
        const int nodes = ElementNodeCount(e.Type);
        bool any = false;
        for (int k = 0; k < nodes; ++k) any = any || (e.Node[k] >= lo && e.Node[k] < hi);
        if (!any) continue;
        double en[3];
        const bool hasNormal = elementNormals.Get(i, en);
        for (int k = 0; k < nodes; ++k) {
          const int32_t node = e.Node[k];
          if (node < lo || node >= hi) continue;
          double pn[3];
          if (!hasNormal || (pointNormals.Get(node, pn) && Dot(pn, en) < 0.0)) flags[static_cast<size_t>(node)] = 0;
        }
        const int (*pairs)[2];
        const int n = EdgesOf(e, pairs);
        for (int k = 0; k < n; ++k) {
          const int32_t a = std::min(e.Node[pairs[k][0]], e.Node[pairs[k][1]]);
          if (a >= lo && a < hi) ++start[static_cast<size_t>(a) + 1];
        }
      }
    });
    for (size_t a = 1; a < start.size(); ++a) start[a] += start[a - 1];
    // start[a] is now the first use of node a, start[pointCount] the total.
    std::unique_ptr<EdgeUse[]> uses = mirvex::ScratchArray<EdgeUse>(start.back());  // every slot is written below
    // Filling moves start[a] to the end of bucket a; shifting it back by one
    // bucket restores the starts without a second offsets array.
    mirvex::ParallelParts(pointCount, parts, [&](int64_t, int64_t lo, int64_t hi) {
      for (int32_t i = 0; i < elementCount; ++i) {
        const ElementRecord& e = elements[static_cast<size_t>(i)];
        const int (*pairs)[2];
        const int n = EdgesOf(e, pairs);
        for (int k = 0; k < n; ++k) {
          const int32_t p = e.Node[pairs[k][0]], q = e.Node[pairs[k][1]];
          const int32_t a = std::min(p, q);
          if (a >= lo && a < hi) uses[start[static_cast<size_t>(a)]++] = {std::max(p, q), i};
        }
      }
    });
    for (size_t a = start.size() - 1; a > 0; --a) start[a] = start[a - 1];
    start[0] = 0;

    const double c = std::cos(FeatureLineAngle * 3.141592653589793 / 180.0);
    auto isFeature = [&](int32_t e0, int32_t e1) {
      double n0[3], n1[3];
      return elementNormals.Get(e0, n0) && elementNormals.Get(e1, n1) && std::fabs(Dot(n0, n1)) < c;
    };
    // Edges in ascending (a, b) order, each part's after the part before.
    std::vector<std::vector<ElementRecord>> boundary(static_cast<size_t>(parts)), feature(static_cast<size_t>(parts));
    mirvex::ParallelParts(pointCount, parts, [&](int64_t t, int64_t lo, int64_t hi) {
      std::vector<ElementRecord>& boundaryPart = boundary[static_cast<size_t>(t)];
      std::vector<ElementRecord>& featurePart = feature[static_cast<size_t>(t)];
      try {
        for (int64_t a = lo; a < hi; ++a) {
          EdgeUse* u = uses.get() + start[static_cast<size_t>(a)];
          EdgeUse* end = uses.get() + start[static_cast<size_t>(a) + 1];
          SortBucket(u, end);
          const int32_t node = static_cast<int32_t>(a);
          while (u < end) {
            const EdgeUse* run = u;
            while (run < end && run->Other == u->Other) ++run;
            const ptrdiff_t users = run - u;
            if (users == 1)
              boundaryPart.push_back({10, {node, u->Other, 0, 0}});
            else if (users == 2 && isFeature(u[0].Element, u[1].Element))
              featurePart.push_back({10, {node, u->Other, 0, 0}});
            u += users;
          }
        }
      } catch (const std::exception&) {
        failed.store(true);
      }
    });
    if (failed.load()) throw std::bad_alloc();
    uses.reset();
    std::vector<size_t>().swap(start);
    auto join = [](std::vector<std::vector<ElementRecord>>& from, std::vector<ElementRecord>& to) {
      size_t total = 0;
      for (const auto& part : from) total += part.size();
      to.reserve(total);
      for (auto& part : from) {
        to.insert(to.end(), part.begin(), part.end());
        std::vector<ElementRecord>().swap(part);
      }
    };
    join(boundary, BoundaryEdges);
    join(feature, FeatureEdges);

    mirvex::AssignLarge(PointClasses, static_cast<size_t>(pointCount), uint8_t{0});
    for (const ElementRecord& e : BoundaryEdges) PointClasses[e.Node[0]] = PointClasses[e.Node[1]] = 2;
    for (const ElementRecord& e : FeatureEdges) PointClasses[e.Node[0]] = PointClasses[e.Node[1]] = 1;
    pointNormals.Flags.swap(flags);
  } catch (const std::exception&) {
    Clear();
    return false;
  }
  return true;
}
