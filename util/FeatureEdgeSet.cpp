#include "FeatureEdgeSet.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "LargeVector.h"
#include "PointPartElements.h"
#include "VectorProducts.h"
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

// Marks of a point while the edges are built: what edges it ends, and
// whether its normal is withdrawn.
constexpr uint8_t kBoundaryEnd = 1;
constexpr uint8_t kFeatureEnd = 2;
constexpr uint8_t kWithdrawn = 4;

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

// Points per window: a window's edge uses are filed, sorted and classed in
// scratch of its own that stays in the cache. Meshes with scattered
// elements get larger windows (WindowCount).
constexpr int64_t kPointsPerWindow = int64_t(1) << 14;
constexpr int64_t kPointsPerScatteredWindow = int64_t(1) << 17;

// Sets bits in a byte that other threads may set bits in too.
void SetBits(uint8_t& x, uint8_t bits) {
  if ((__atomic_load_n(&x, __ATOMIC_RELAXED) & bits) != bits) __atomic_fetch_or(&x, bits, __ATOMIC_RELAXED);
}

// Orders the uses of one node by (other node, element): as they are filed
// in element order, the order a stable sort by the other node gives.
void SortBucket(EdgeUse* begin, EdgeUse* end) {
  auto less = [](const EdgeUse& x, const EdgeUse& y) {
    return x.Other < y.Other || (x.Other == y.Other && x.Element < y.Element);
  };
  // An empty window's storage may be null, where begin + 1 is undefined.
  if (end - begin < 2) return;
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

// The scratch of one thread, kept from window to window.
template <class Index>
struct WindowScratch {
  std::vector<Index> Start;  // per node: where its uses begin, then end
  std::vector<EdgeUse, mirvex::NoFillAllocator<EdgeUse>> Uses;  // every use is written before it is read
};

// The boundary and feature edges whose smaller node lies in [lo, hi), from
// the elements [first, last) (ascending) that touch those nodes: visit(i, e)
// is called for each, the uses are counted, filed in element order under
// their smaller node, and each node's uses sorted; then edge(a, b, kind) is
// called for every edge of one element (kBoundaryEnd) and every edge of two
// that isFeature (kFeatureEnd), in ascending (a, b) order. Throws
// std::bad_alloc.
template <class Index, class Visit, class IsFeature, class Edge>
void WindowEdges(const std::vector<ElementRecord>& elements, const int32_t* first, const int32_t* last, int32_t lo,
                 int32_t hi, WindowScratch<Index>& s, Visit visit, IsFeature isFeature, Edge edge) {
  const size_t nodes = static_cast<size_t>(hi - lo);
  s.Start.assign(nodes, 0);
  for (const int32_t* i = first; i < last; ++i) {
    const ElementRecord& e = elements[static_cast<size_t>(*i)];
    visit(*i, e);
    const int (*pairs)[2];
    const int n = EdgesOf(e, pairs);
    for (int k = 0; k < n; ++k) {
      const int32_t a = std::min(e.Node[pairs[k][0]], e.Node[pairs[k][1]]);
      if (a >= lo && a < hi) ++s.Start[static_cast<size_t>(a - lo)];
    }
  }
  Index sum = 0;
  for (Index& c : s.Start) {
    const Index count = c;
    c = sum;
    sum += count;
  }
  if (s.Uses.size() < sum) s.Uses.resize(sum);
  // Filing moves the start of node a to its end, where node a + 1 begins.
  for (const int32_t* i = first; i < last; ++i) {
    const ElementRecord& e = elements[static_cast<size_t>(*i)];
    const int (*pairs)[2];
    const int n = EdgesOf(e, pairs);
    for (int k = 0; k < n; ++k) {
      const int32_t p = e.Node[pairs[k][0]], q = e.Node[pairs[k][1]];
      const int32_t a = std::min(p, q);
      if (a >= lo && a < hi) s.Uses[s.Start[static_cast<size_t>(a - lo)]++] = {std::max(p, q), *i};
    }
  }
  EdgeUse* u = s.Uses.data();
  for (size_t k = 0; k < nodes; ++k) {
    EdgeUse* end = s.Uses.data() + s.Start[k];
    SortBucket(u, end);
    const int32_t a = lo + static_cast<int32_t>(k);
    while (u < end) {
      EdgeUse* run = u;
      while (run < end && run->Other == u->Other) ++run;
      const ptrdiff_t users = run - u;
      if (users == 1)
        edge(a, u->Other, kBoundaryEnd);
      else if (users == 2 && isFeature(u[0].Element, u[1].Element))
        edge(a, u->Other, kFeatureEnd);
      u = run;
    }
  }
}

// The number of windows, as many for each thread (the edges do not depend
// on the split). Small windows suit meshes whose neighbouring elements
// share nodes' neighbourhoods (a sheet, a sorted triangulation): the
// elements of a window then come in short runs. Scattered elements would
// make each small window's walk a string of cache misses; they get large
// windows. Evenly spread samples of element pairs (i, i + 1) tell the two
// apart: mostly in the same small window, or not. The points of one small
// window get that one window: waking threads costs more than their walk.
int64_t WindowCount(const std::vector<ElementRecord>& elements, int32_t pointCount) {
  const int64_t threads = mirvex::WorkerThreads();
  auto count = [&](int64_t size) { return (pointCount + size * threads - 1) / (size * threads) * threads; };
  const int64_t windows = count(kPointsPerWindow);
  if (pointCount <= kPointsPerWindow) return std::min<int64_t>(windows, 1);
  constexpr int64_t kSamples = 4096;
  const int64_t n = static_cast<int64_t>(elements.size());
  if (windows <= threads || n < 2 * kSamples) return windows;
  auto windowOf = [&](const ElementRecord& e) {
    const int32_t node = e.Node[0];
    return ElementNodeCount(e.Type) == 0 || node < 0 || node >= pointCount ? -1
                                                                           : int64_t{node} * windows / pointCount;
  };
  int64_t same = 0;
  for (int64_t k = 0; k < kSamples; ++k) {
    const size_t i = static_cast<size_t>(k * (n - 1) / kSamples);
    const int64_t w = windowOf(elements[i]);
    same += w >= 0 && w == windowOf(elements[i + 1]);
  }
  return same * 2 >= kSamples ? windows : count(kPointsPerScatteredWindow);
}

// An edge as a window finds it: a << 32 | b << 1 | 1 for a feature edge
// (nodes are below 2^31).
uint64_t PackEdge(int32_t a, int32_t b, uint8_t kind) {
  return static_cast<uint64_t>(a) << 32 | static_cast<uint64_t>(b) << 1 | (kind == kFeatureEnd ? 1u : 0u);
}

// Marks kWithdrawn on the nodes in [lo, hi) of element i whose normal
// disagrees with it: every node when the element has no normal, else those
// whose normal points away from the element's.
void WithdrawNodes(int32_t i, const ElementRecord& e, const NormalArray& elementNormals,
                   const NormalArray& pointNormals, int32_t lo, int32_t hi, uint8_t* marks) {
  double en[3] = {0.0, 0.0, 0.0};
  const bool hasNormal = elementNormals.Get(i, en);
  for (int k = 0; k < ElementNodeCount(e.Type); ++k) {
    const int32_t node = e.Node[k];
    if (node < lo || node >= hi) continue;
    double pn[3];
    if (!hasNormal || (pointNormals.Get(node, pn) && Dot(pn, en) < 0.0)) SetBits(marks[node], kWithdrawn);
  }
}

// One class per point from its marks (1 wins over 2), and the withdrawals.
void FinishPointClasses(int32_t pointCount, NormalArray& pointNormals, uint8_t* marks) {
  mirvex::ParallelChunks(pointCount, 1 << 16, [&](int64_t lo, int64_t hi) {
    for (int64_t a = lo; a < hi; ++a) {
      const uint8_t b = marks[a];
      if (b & kWithdrawn) pointNormals.Flags[static_cast<size_t>(a)] = 0;
      marks[a] = (b & kFeatureEnd) ? 1 : (b & kBoundaryEnd) ? 2 : 0;
    }
  });
}

// The columns of a regular grid whose quadrilaterals are the elements in
// the grid reader's order: column by column, each column's quads from the
// first row up, quad (i, j) on the nodes n, n + 1, n + columns,
// n + columns + 1 with n = j columns + i. 0 for any other mesh.
int32_t GridColumns(const std::vector<ElementRecord>& elements, int32_t pointCount) {
  if (elements.empty() || ElementNodeCount(elements[0].Type) != 4) return 0;
  const int32_t columns = elements[0].Node[2];
  if (columns < 2 || pointCount % columns != 0 || pointCount / columns < 2) return 0;
  const int64_t rows = pointCount / columns;
  if (static_cast<int64_t>(elements.size()) != (columns - 1) * (rows - 1)) return 0;
  std::atomic<bool> other{false};
  mirvex::ParallelChunks(columns - 1, std::max<int64_t>(1, (int64_t(1) << 16) / (rows - 1)), [&](int64_t first,
                                                                                                 int64_t last) {
    for (int64_t i = first; i < last && !other.load(std::memory_order_relaxed); ++i)
      for (int64_t j = 0; j + 1 < rows; ++j) {
        const ElementRecord& e = elements[static_cast<size_t>(i * (rows - 1) + j)];
        const int64_t n = j * columns + i;
        if (ElementNodeCount(e.Type) != 4 || e.Node[0] != n || e.Node[1] != n + 1 || e.Node[2] != n + columns ||
            e.Node[3] != n + columns + 1) {
          other = true;
          break;
        }
      }
  });
  return other.load() ? 0 : columns;
}

// BuildEdges for the grid GridColumns found: every edge's elements follow
// from its place, so the edges come out in order without filing uses.
bool BuildGridEdges(const std::vector<ElementRecord>& elements, const NormalArray& elementNormals,
                    int32_t pointCount, int32_t columns, NormalArray& pointNormals, double cosLimit,
                    FeatureEdgeSet& set) {
  const int64_t rows = pointCount / columns, quadRows = rows - 1;
  auto quad = [quadRows](int64_t i, int64_t j) { return static_cast<int32_t>(i * quadRows + j); };
  auto isFeature = [&](int32_t e0, int32_t e1) {
    double n0[3], n1[3];
    return elementNormals.Get(e0, n0) && elementNormals.Get(e1, n1) && std::fabs(Dot(n0, n1)) < cosLimit;
  };
  // The edges from node (i, j): to (i + 1, j), then to (i, j + 1); each
  // edge(a, b, kind) a boundary edge (one quad) or a feature edge.
  auto nodeEdges = [&](int64_t n, auto&& edge) {
    const int64_t i = n % columns, j = n / columns;
    const int32_t a = static_cast<int32_t>(n);
    if (i + 1 < columns) {
      if (j == 0 || j == quadRows)
        edge(a, a + 1, kBoundaryEnd);
      else if (isFeature(quad(i, j - 1), quad(i, j)))
        edge(a, a + 1, kFeatureEnd);
    }
    if (j + 1 < rows) {
      if (i == 0 || i == columns - 1)
        edge(a, a + columns, kBoundaryEnd);
      else if (isFeature(quad(i - 1, j), quad(i, j)))
        edge(a, a + columns, kFeatureEnd);
    }
  };
  mirvex::AssignLarge(set.PointClasses, static_cast<size_t>(pointCount), uint8_t{0});
  uint8_t* marks = set.PointClasses.data();
  constexpr int64_t kGrain = int64_t(1) << 16;
  const int64_t parts = mirvex::ChunkCount(pointCount, kGrain);
  std::vector<size_t> boundaryStart(static_cast<size_t>(parts) + 1, 0), featureStart(boundaryStart);
  mirvex::ParallelParts(pointCount, parts, [&](int64_t part, int64_t lo, int64_t hi) {
    size_t counts[3] = {0, 0, 0};
    for (int64_t n = lo; n < hi; ++n) nodeEdges(n, [&](int32_t, int32_t, uint8_t kind) { ++counts[kind]; });
    boundaryStart[static_cast<size_t>(part) + 1] = counts[kBoundaryEnd];
    featureStart[static_cast<size_t>(part) + 1] = counts[kFeatureEnd];
  });
  for (size_t p = 1; p < boundaryStart.size(); ++p) {
    boundaryStart[p] += boundaryStart[p - 1];
    featureStart[p] += featureStart[p - 1];
  }
  mirvex::AssignLarge(set.BoundaryEdges, boundaryStart.back(), ElementRecord{});
  mirvex::AssignLarge(set.FeatureEdges, featureStart.back(), ElementRecord{});
  mirvex::ParallelParts(pointCount, parts, [&](int64_t part, int64_t lo, int64_t hi) {
    ElementRecord* boundary = set.BoundaryEdges.data() + boundaryStart[static_cast<size_t>(part)];
    ElementRecord* feature = set.FeatureEdges.data() + featureStart[static_cast<size_t>(part)];
    for (int64_t n = lo; n < hi; ++n)
      nodeEdges(n, [&](int32_t a, int32_t b, uint8_t kind) {
        SetBits(marks[a], kind);
        SetBits(marks[b], kind);
        *(kind == kFeatureEnd ? feature++ : boundary++) = {kElementLine, {a, b, 0, 0}};
      });
  });
  mirvex::ParallelChunks(static_cast<int64_t>(elements.size()), kGrain, [&](int64_t first, int64_t last) {
    for (int64_t e = first; e < last; ++e)
      WithdrawNodes(static_cast<int32_t>(e), elements[static_cast<size_t>(e)], elementNormals, pointNormals, 0,
                    pointCount, marks);
  });
  FinishPointClasses(pointCount, pointNormals, marks);
  return true;
}

// The edges. The points are split into windows; a thread takes a run of
// windows and, for each, the elements touching it in element order: it
// withdraws point normals, classes the window's edges, marks their ends
// and keeps the edges packed, in order. Then the edges are written, each
// window's after the window before. The marks are kept in PointClasses
// until the end. Index counts one window's uses. False when an edge node
// is off the points; throws std::bad_alloc. The point normals' flags
// change only on success.
template <class Index>
bool BuildEdges(const std::vector<ElementRecord>& elements, const NormalArray& elementNormals, int32_t pointCount,
                NormalArray& pointNormals, double cosLimit, FeatureEdgeSet& set) {
  const size_t points = static_cast<size_t>(pointCount);
  std::atomic<bool> offThePoints{false};
  PointPartElements byWindow;
  byWindow.Build(elements, pointCount, WindowCount(elements, pointCount),
                 [&](int64_t, const ElementRecord& e) {
                   const int (*pairs)[2];
                   const int n = EdgesOf(e, pairs);
                   for (int k = 0; k < n; ++k)
                     if (e.Node[k] < 0 || e.Node[k] >= pointCount) offThePoints.store(true, std::memory_order_relaxed);
                   return true;
                 });
  if (offThePoints.load()) return false;
  const int64_t windows = byWindow.Parts();
  auto isFeature = [&](int32_t e0, int32_t e1) {
    double n0[3], n1[3];
    return elementNormals.Get(e0, n0) && elementNormals.Get(e1, n1) && std::fabs(Dot(n0, n1)) < cosLimit;
  };

  // Point normals that disagree with their elements are withdrawn: every
  // node of an element without a normal, and every node whose normal points
  // away from one of its elements' normals. That depends only on each
  // point's own elements and flag.
  mirvex::AssignLarge(set.PointClasses, points, uint8_t{0});
  uint8_t* marks = set.PointClasses.data();
  std::vector<std::unique_ptr<uint64_t[]>> found(static_cast<size_t>(windows));
  std::vector<size_t> boundaryStart(static_cast<size_t>(windows) + 1, 0);
  std::vector<size_t> featureStart(static_cast<size_t>(windows) + 1, 0);
  std::atomic<bool> failed{false};
  mirvex::ParallelChunks(windows, 1, [&](int64_t first, int64_t last) {
    try {
      WindowScratch<Index> scratch;
      std::vector<uint64_t> edges;
      for (int64_t w = first; w < last && !failed.load(std::memory_order_relaxed); ++w) {
        const int32_t lo = byWindow.PartBegin(w), hi = byWindow.PartEnd(w);
        auto withdraw = [&](int32_t i, const ElementRecord& e) {
          // Another window's nodes, or a line's node off the points, are left.
          WithdrawNodes(i, e, elementNormals, pointNormals, lo, hi, marks);
        };
        size_t counts[3] = {0, 0, 0};
        edges.clear();
        edges.reserve(static_cast<size_t>(byWindow.Last(w) - byWindow.First(w)) * 4);  // at most one per use
        WindowEdges(elements, byWindow.First(w), byWindow.Last(w), lo, hi, scratch, withdraw, isFeature,
                    [&](int32_t a, int32_t b, uint8_t kind) {
                      ++counts[kind];
                      SetBits(marks[a], kind);
                      SetBits(marks[b], kind);
                      edges.push_back(PackEdge(a, b, kind));
                    });
        const size_t wi = static_cast<size_t>(w);
        boundaryStart[wi + 1] = counts[kBoundaryEnd];
        featureStart[wi + 1] = counts[kFeatureEnd];
        if (!edges.empty()) {
          found[wi] = mirvex::ScratchArray<uint64_t>(edges.size());
          std::copy(edges.begin(), edges.end(), found[wi].get());
        }
      }
    } catch (const std::exception&) {
      failed = true;
    }
  });
  if (failed.load()) throw std::bad_alloc();
  byWindow.ReleaseElements();
  for (size_t w = 1; w < boundaryStart.size(); ++w) {
    boundaryStart[w] += boundaryStart[w - 1];
    featureStart[w] += featureStart[w - 1];
  }
  mirvex::AssignLarge(set.BoundaryEdges, boundaryStart.back(), ElementRecord{});
  mirvex::AssignLarge(set.FeatureEdges, featureStart.back(), ElementRecord{});
  mirvex::ParallelChunks(windows, 1, [&](int64_t first, int64_t last) {
    for (size_t w = static_cast<size_t>(first); w < static_cast<size_t>(last); ++w) {
      ElementRecord* boundary = set.BoundaryEdges.data() + boundaryStart[w];
      ElementRecord* feature = set.FeatureEdges.data() + featureStart[w];
      const size_t n = boundaryStart[w + 1] - boundaryStart[w] + featureStart[w + 1] - featureStart[w];
      for (const uint64_t* e = found[w].get(); e < found[w].get() + n; ++e) {
        const int32_t a = static_cast<int32_t>(*e >> 32), b = static_cast<int32_t>((*e & 0xffffffffu) >> 1);
        *((*e & 1) ? feature++ : boundary++) = {kElementLine, {a, b, 0, 0}};
      }
      found[w].reset();
    }
  });

  FinishPointClasses(pointCount, pointNormals, marks);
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
    const int32_t gridColumns = GridColumns(elements, pointCount);
    const bool built =
        gridColumns > 0 ? BuildGridEdges(elements, elementNormals, pointCount, gridColumns, pointNormals, c, *this)
        : small         ? BuildEdges<uint32_t>(elements, elementNormals, pointCount, pointNormals, c, *this)
                        : BuildEdges<uint64_t>(elements, elementNormals, pointCount, pointNormals, c, *this);
    if (!built) Clear();
    return built;
  } catch (const std::exception&) {
    Clear();
    return false;
  }
}
