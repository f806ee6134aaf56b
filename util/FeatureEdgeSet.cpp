#include "FeatureEdgeSet.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>

#include "LargeArrays.h"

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

  try {
    // Every edge node must be a point of the mesh.
    for (const ElementRecord& e : elements) {
      const int (*pairs)[2];
      const int n = EdgesOf(e, pairs);
      if (n == 0) continue;
      for (int k = 0; k < ElementNodeCount(e.Type); ++k)
        if (e.Node[k] < 0 || e.Node[k] >= pointCount) return false;
    }

    // Uses grouped by the smaller node (a counting sort), in element order.
    std::vector<size_t> start;
    mirvex::AssignLarge(start, static_cast<size_t>(pointCount) + 1, size_t{0});
    for (const ElementRecord& e : elements) {
      const int (*pairs)[2];
      const int n = EdgesOf(e, pairs);
      for (int k = 0; k < n; ++k) ++start[static_cast<size_t>(std::min(e.Node[pairs[k][0]], e.Node[pairs[k][1]])) + 1];
    }
    for (size_t a = 1; a < start.size(); ++a) start[a] += start[a - 1];
    // start[a] is now the first use of node a, start[pointCount] the total.
    std::unique_ptr<EdgeUse[]> uses = mirvex::ScratchArray<EdgeUse>(start.back());  // every slot is written below
    // Filling moves start[a] to the end of bucket a; shifting it back by one
    // bucket restores the starts without a second offsets array.
    for (int32_t i = 0; i < elementCount; ++i) {
      const ElementRecord& e = elements[static_cast<size_t>(i)];
      const int (*pairs)[2];
      const int n = EdgesOf(e, pairs);
      for (int k = 0; k < n; ++k) {
        const int32_t p = e.Node[pairs[k][0]], q = e.Node[pairs[k][1]];
        uses[start[static_cast<size_t>(std::min(p, q))]++] = {std::max(p, q), i};
      }
    }
    for (size_t a = start.size() - 1; a > 0; --a) start[a] = start[a - 1];
    start[0] = 0;
    for (size_t a = 0; a + 1 < start.size(); ++a) SortBucket(uses.get() + start[a], uses.get() + start[a + 1]);

    const double c = std::cos(FeatureLineAngle * 3.141592653589793 / 180.0);
    auto isFeature = [&](int32_t e0, int32_t e1) {
      double n0[3], n1[3];
      return elementNormals.Get(e0, n0) && elementNormals.Get(e1, n1) && std::fabs(Dot(n0, n1)) < c;
    };
    // Edges in ascending (a, b) order.
    for (int32_t a = 0; a < pointCount; ++a) {
      const EdgeUse* u = uses.get() + start[static_cast<size_t>(a)];
      const EdgeUse* end = uses.get() + start[static_cast<size_t>(a) + 1];
      while (u < end) {
        const EdgeUse* run = u;
        while (run < end && run->Other == u->Other) ++run;
        const ptrdiff_t users = run - u;
        if (users == 1)
          BoundaryEdges.push_back({10, {a, u->Other, 0, 0}});
        else if (users == 2 && isFeature(u[0].Element, u[1].Element))
          FeatureEdges.push_back({10, {a, u->Other, 0, 0}});
        u = run;
      }
    }
    FeatureEdges.shrink_to_fit();
    BoundaryEdges.shrink_to_fit();
    uses.reset();
    std::vector<size_t>().swap(start);

    mirvex::AssignLarge(PointClasses, static_cast<size_t>(pointCount), uint8_t{0});
    for (const ElementRecord& e : BoundaryEdges) PointClasses[e.Node[0]] = PointClasses[e.Node[1]] = 2;
    for (const ElementRecord& e : FeatureEdges) PointClasses[e.Node[0]] = PointClasses[e.Node[1]] = 1;
  } catch (const std::exception&) {
    Clear();
    return false;
  }

  // Point normals that disagree with their elements are withdrawn.
  for (int32_t i = 0; i < elementCount; ++i) {
    const ElementRecord& e = elements[static_cast<size_t>(i)];
    const int n = ElementNodeCount(e.Type);
    double en[3];
    if (elementNormals.Get(i, en)) {
      for (int k = 0; k < n; ++k) {
        double pn[3];
        if (pointNormals.Get(e.Node[k], pn) && Dot(pn, en) < 0.0) pointNormals.Withdraw(e.Node[k]);
      }
    } else {
      for (int k = 0; k < n; ++k) pointNormals.Withdraw(e.Node[k]);
    }
  }
  return true;
}
