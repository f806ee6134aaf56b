#include "DelaunayTriangulator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "ExactPredicates.h"
#include "LargeVector.h"
#include "PointGrid2D.h"
#include "WorkerThreads.h"

namespace {

using UV = std::array<double, 2>;

// Normalised coordinates nearer 0 than kTiny become 0 (such a point counts
// as on the low end of its range), and super points beyond kHuge give up the
// run: the exact tests then never meet an underflow or an overflow.
constexpr double kTiny = 0x1p-100;
constexpr double kHuge = 0x1p+190;

// A triangle runs counter-clockwise in (u, v). Edge i goes from V[i] to
// V[i + 1]; N[i] names the same edge in the neighbour as the half-edge
// 3 * neighbour + its edge number, -1 on the outer rim.
struct Tri {
  int32_t V[3];
  int32_t N[3];
};

constexpr int kNext[3] = {1, 2, 0};
constexpr int kPrev[3] = {2, 0, 1};

}  // namespace

// Points are numbered internally in the order of the insertion grid's cells,
// so that points near each other sit near each other in memory.
struct DelaunayTriangulator::Work {
  template <class T>
  using Big = std::vector<T, mirvex::NoFillAllocator<T>>;  // every item written before it is read
  Big<UV> uv;                   // by internal number; the four super points last
  Big<int32_t> input;           // internal number -> input index
  std::vector<int32_t> cellStart;  // first internal number of each insertion cell, then the count
  Big<Tri> tris;
  int32_t last = 0;  // a triangle of the latest insertion
  uint32_t random = 2463534242u;
  std::vector<int32_t> stack, cavity;
  struct Rim {
    int32_t a, b, outside;
  };
  std::vector<Rim> rim;

  uint32_t NextRandom() {
    random ^= random << 13;
    random ^= random >> 17;
    random ^= random << 5;
    return random;
  }

  // The in-circle test of point d against triangle t. On an exact tie every
  // point counts as lifted off the paraboloid by an infinitesimal that grows
  // with its input index: the first cofactor that is not zero, taking the
  // four points from the highest index down, gives the sign.
  bool InConflict(int32_t t, int32_t d) const {
    const int32_t* v = tris[t].V;
    const double* p[4] = {uv[v[0]].data(), uv[v[1]].data(), uv[v[2]].data(), uv[d].data()};
    const double det = exact_predicates::InCircle(p[0], p[1], p[2], p[3]);
    if (det != 0.0) return det > 0.0;
    int32_t order[4] = {0, 1, 2, 3};
    const int32_t index[4] = {input[v[0]], input[v[1]], input[v[2]], input[d]};
    std::sort(order, order + 4, [&](int32_t x, int32_t y) { return index[x] > index[y]; });
    for (int32_t k : order) {
      double s;
      switch (k) {
        case 0: s = exact_predicates::Orient2D(p[1], p[2], p[3]); break;
        case 1: s = -exact_predicates::Orient2D(p[0], p[2], p[3]); break;
        case 2: s = exact_predicates::Orient2D(p[0], p[1], p[3]); break;
        default: s = -exact_predicates::Orient2D(p[0], p[1], p[2]); break;
      }
      if (s != 0.0) return s > 0.0;
    }
    return false;
  }

  // The triangle that holds p (on its boundary included), by a walk from
  // `start` that crosses any edge p lies beyond, tried from a random one.
  int32_t Locate(int32_t start, const double* p) {
    int32_t t = start;
    int entered = -1;
    for (;;) {
      const Tri& tri = tris[t];
      int i = static_cast<int>(NextRandom() % 3);
      int tried = 0;
      for (; tried < 3; ++tried, i = kNext[i]) {
        if (i == entered) continue;
        if (exact_predicates::Orient2D(uv[tri.V[i]].data(), uv[tri.V[kNext[i]]].data(), p) < 0.0) break;
      }
      if (tried == 3) return t;
      const int32_t across = tri.N[i];
      if (across < 0) return t;  // beyond the rim: not reached from inside
      t = across / 3;
      entered = across % 3;
    }
  }
};

void DelaunayTriangulator::Triangulate(std::vector<std::vector<int32_t>>& out, const std::vector<Point>& points) {
  if (points.size() <= 2) return;
  for (const std::array<int32_t, 3>& t : Run(points)) out.push_back({t[0], t[1], t[2]});
}

std::vector<std::array<int32_t, 3>> DelaunayTriangulator::Run(const std::vector<Point>& points) {
  static_assert(sizeof(Point) == 3 * sizeof(double), "points are x, y, z triples");
  return Run(points.empty() ? nullptr : points[0].data(), points.size());
}

std::vector<std::array<int32_t, 3>> DelaunayTriangulator::Run(const double* xyz, size_t count) {
  std::vector<std::array<int32_t, 3>> result;
  // Half-edge numbers 3 * triangle + edge must fit, for up to 2 (n + 4) triangles.
  if (!xyz || count < 3 || count > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 6 - 8)) return result;
  const int32_t n = static_cast<int32_t>(count);
  const auto point = [xyz](int32_t i) { return xyz + 3 * static_cast<size_t>(i); };
  double xmin = std::numeric_limits<double>::infinity(), ymin = xmin, xmax = -xmin, ymax = -xmin;
  int32_t usable = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double* p = point(i);
    if (!std::isfinite(p[0]) || !std::isfinite(p[1])) continue;
    ++usable;
    xmin = std::min(xmin, p[0]);
    xmax = std::max(xmax, p[0]);
    ymin = std::min(ymin, p[1]);
    ymax = std::max(ymax, p[1]);
  }
  if (usable < 3) return result;
  XMin = xmin;
  YMin = ymin;
  XScale = 1.0 / (xmax - xmin);
  YScale = 1.0 / (ymax - ymin);
  if (!std::isfinite(XScale) || !std::isfinite(YScale)) return result;

  try {
    Work work;
    const auto normalise = [this](double x, double y) {
      UV c{(x - XMin) * XScale, (y - YMin) * YScale};
      for (double& value : c)
        if (std::fabs(value) < kTiny) value = 0.0;
      return c;
    };
    const double d = 5.0 * std::max(xmax - xmin, ymax - ymin);
    const double cx = (xmin + xmax) / 2.0, cy = (ymin + ymax) / 2.0;
    const double super[4][2] = {{cx - d, cy - d}, {cx - d, cy + d}, {cx + d, cy + d}, {cx + d, cy - d}};
    UV superUV[4];
    for (int i = 0; i < 4; ++i) {
      superUV[i] = normalise(super[i][0], super[i][1]);
      if (!(std::fabs(superUV[i][0]) < kHuge && std::fabs(superUV[i][1]) < kHuge)) return result;
    }

    // The insertion grid: a PointGrid2D over the unit square, 3 points per
    // cell. Points are numbered cell by cell, in input order within a cell:
    // a counting sort by cell, its counts and places per part of the input.
    {
      PointGrid2D grid;
      grid.PointsPerCell = 3;
      const double box[4] = {0.0, 1.0, 0.0, 1.0};
      if (!grid.Build(box, static_cast<size_t>(n))) return result;
      const size_t cells = static_cast<size_t>(grid.CellCount());
      const std::unique_ptr<int32_t[]> cellOf = mirvex::ScratchArray<int32_t>(static_cast<size_t>(n));
      const int64_t parts = mirvex::ChunkCount(n, int64_t(1) << 13);
      std::vector<int32_t> place(static_cast<size_t>(parts) * cells, 0);  // part t's count, then next place, per cell
      mirvex::ParallelParts(n, parts, [&](int64_t t, int64_t first, int64_t last) {
        int32_t* count = place.data() + static_cast<size_t>(t) * cells;
        for (int64_t i = first; i < last; ++i) {
          const double* p = point(static_cast<int32_t>(i));
          int32_t cell = -1;  // left out: no finite position
          if (std::isfinite(p[0]) && std::isfinite(p[1])) {
            const UV c = normalise(p[0], p[1]);
            cell = grid.CellIndex(c[0], c[1]);
            ++count[cell];
          }
          cellOf[static_cast<size_t>(i)] = cell;
        }
      });
      work.cellStart.resize(cells + 1);
      int32_t next = 0;
      for (size_t c = 0; c < cells; ++c) {
        work.cellStart[c] = next;
        for (int64_t t = 0; t < parts; ++t) {
          int32_t& slot = place[static_cast<size_t>(t) * cells + c];
          const int32_t count = slot;
          slot = next;
          next += count;
        }
      }
      work.cellStart[cells] = next;
      mirvex::ResizeLarge(work.uv, static_cast<size_t>(usable) + 4);
      mirvex::ResizeLarge(work.input, static_cast<size_t>(usable) + 4);
      mirvex::ParallelParts(n, parts, [&](int64_t t, int64_t first, int64_t last) {
        int32_t* at = place.data() + static_cast<size_t>(t) * cells;
        for (int64_t i = first; i < last; ++i) {
          const int32_t cell = cellOf[static_cast<size_t>(i)];
          if (cell < 0) continue;
          const int32_t k = at[cell]++;
          const double* p = point(static_cast<int32_t>(i));
          work.input[static_cast<size_t>(k)] = static_cast<int32_t>(i);
          work.uv[static_cast<size_t>(k)] = normalise(p[0], p[1]);
        }
      });
    }
    const int32_t m = usable;
    for (int i = 0; i < 4; ++i) {
      work.uv[static_cast<size_t>(m + i)] = superUV[i];
      work.input[static_cast<size_t>(m + i)] = n + i;
    }

    // The super rectangle as two triangles over the diagonal m, m+2, which
    // the tie rule keeps (m+3, the highest index, counts as outside).
    mirvex::ReserveMapped(work.tris, 2 * static_cast<size_t>(m) + 8);
    work.tris.push_back(Tri{{m, m + 2, m + 1}, {3 * 1 + 2, -1, -1}});
    work.tris.push_back(Tri{{m, m + 3, m + 2}, {-1, -1, 3 * 0 + 0}});
    InsertPoints(m, work);

    mirvex::ReserveMapped(result, work.tris.size());
    for (const Tri& t : work.tris)
      if (t.V[0] < m && t.V[1] < m && t.V[2] < m)
        result.push_back({work.input[t.V[0]], work.input[t.V[2]], work.input[t.V[1]]});
  } catch (const std::bad_alloc&) {
    result.clear();
  }
  return result;
}

void DelaunayTriangulator::InsertPoints(int32_t realCount, Work& work) {
  // Insertion order: pass k takes the k-th point of every cell that has one,
  // cells in index order. Passes go in groups of 1, g - 1, g^2 - g, ...
  // (g = PassGroupGrowth), and a group inserts cell by cell, so that
  // insertions next to each other in time are next to each other in space.
  // Every point of a cell still comes after the cell's earlier points.
  const size_t cells = work.cellStart.size() - 1;
  std::vector<int32_t> active;
  for (size_t c = 0; c < cells; ++c)
    if (work.cellStart[c + 1] > work.cellStart[c]) active.push_back(static_cast<int32_t>(c));
  // Walks start at a triangle of the latest insertion near the point: in
  // its square of a finer grid (about 4 points each), else in its cell.
  const int32_t side = std::max(1, static_cast<int32_t>(std::sqrt(realCount / 4.0)));
  std::vector<int32_t> fine(static_cast<size_t>(side) * side, -1), coarse(cells, -1);
  const auto fineCell = [side](const UV& p) {
    const auto axis = [side](double value) {
      const double f = std::floor(value * side);
      return !(f >= 0.0) ? 0 : f >= side ? side - 1 : static_cast<int32_t>(f);
    };
    return static_cast<size_t>(axis(p[1])) * side + axis(p[0]);
  };
  const int64_t growth = std::max<int64_t>(1, PassGroupGrowth);
  for (int64_t first = 0, end = 1; !active.empty(); first = end, end = std::max(end + 1, end * growth)) {
    size_t kept = 0;
    for (int32_t c : active) {
      const int64_t from = work.cellStart[c] + first;
      const int64_t to = std::min<int64_t>(work.cellStart[c] + end, work.cellStart[c + 1]);
      for (int64_t i = from; i < to; ++i) {
        const int32_t point = static_cast<int32_t>(i);
        const size_t f = fineCell(work.uv[point]);
        if (fine[f] >= 0)
          work.last = fine[f];
        else if (coarse[c] >= 0)
          work.last = coarse[c];
        if (InsertPoint(point, work)) fine[f] = coarse[c] = work.last;
      }
      if (to < work.cellStart[c + 1]) active[kept++] = c;
    }
    active.resize(kept);
  }
}

bool DelaunayTriangulator::InsertPoint(int32_t point, Work& work) {
  const double* p = work.uv[point].data();
  const int32_t start = work.Locate(work.last, p);
  for (int32_t v : work.tris[start].V)
    if (work.uv[v][0] == p[0] && work.uv[v][1] == p[1]) return false;  // a duplicate

  // The cavity: every triangle whose circle holds the point, found from the
  // one that holds it through neighbours. Its rim edges come out in order
  // around it, counter-clockwise.
  std::vector<int32_t>& cavity = work.cavity;
  std::vector<int32_t>& stack = work.stack;
  std::vector<Work::Rim>& rim = work.rim;
  cavity.assign(1, start);
  rim.clear();
  stack.clear();
  for (int i = 2; i >= 0; --i) stack.push_back(3 * start + i);
  while (!stack.empty()) {
    const int32_t half = stack.back();
    stack.pop_back();
    const Tri& t = work.tris[half / 3];
    const int i = half % 3;
    const int32_t across = t.N[i];
    if (across >= 0 && work.InConflict(across / 3, point)) {
      const int32_t u = across / 3, k = across % 3;
      cavity.push_back(u);
      stack.push_back(3 * u + kPrev[k]);
      stack.push_back(3 * u + kNext[k]);
    } else {
      rim.push_back({t.V[i], t.V[kNext[i]], across});
    }
  }

  // A fan from the point to every rim edge, in the cavity's slots first.
  const size_t m = rim.size();
  while (cavity.size() < m) {
    cavity.push_back(static_cast<int32_t>(work.tris.size()));
    work.tris.emplace_back();
  }
  for (size_t j = 0; j < m; ++j) {
    const int32_t s = cavity[j];
    Tri& t = work.tris[s];
    const Work::Rim& edge = rim[j];
    t.V[0] = edge.a;
    t.V[1] = edge.b;
    t.V[2] = point;
    t.N[0] = edge.outside;
    if (edge.outside >= 0) work.tris[edge.outside / 3].N[edge.outside % 3] = 3 * s;
    t.N[1] = 3 * cavity[j + 1 == m ? 0 : j + 1] + 2;
    t.N[2] = 3 * cavity[j == 0 ? m - 1 : j - 1] + 1;
  }
  work.last = cavity[0];
  return true;
}
