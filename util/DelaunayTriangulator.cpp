#include "DelaunayTriangulator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

#include "PointGrid2D.h"

namespace {

struct UV {
  double u, v;
};

double Length(double du, double dv) { return std::sqrt(du * du + dv * dv); }

// Circumcircle by the intersection of two perpendicular bisectors.
bool Circumcircle(UV a, UV b, UV c, DelaunayTriangulator::Triangle& t) {
  const double ab = Length(b.u - a.u, b.v - a.v);
  const double bc = Length(c.u - b.u, c.v - b.v);
  const double ca = Length(a.u - c.u, a.v - c.v);
  if (!(ab >= DBL_MIN) || !(bc >= DBL_MIN) || !(ca >= DBL_MIN)) return false;
  const double e1u = (b.u - a.u) / ab, e1v = (b.v - a.v) / ab;
  const double e2u = (c.u - b.u) / bc, e2v = (c.v - b.v) / bc;
  const double e3u = (a.u - c.u) / ca, e3v = (a.v - c.v) / ca;
  if (std::fabs(e2u * e1u + e2v * e1v) > 1.0 && std::fabs(e3u * e1u + e3v * e1v) > 1.0) {
    t.Radius = DBL_MIN;  // collinear through rounding
    return false;
  }
  const double mu = (b.u + c.u) / 2.0, mv = (b.v + c.v) / 2.0;
  double cu, cv;
  if (std::fabs(b.v - a.v) < DBL_MIN) {
    const double s2 = -(c.u - b.u) / (c.v - b.v);
    cu = (a.u + b.u) / 2.0;
    cv = (cu - mu) * s2 + mv;
  } else {
    const double s1 = -(b.u - a.u) / (b.v - a.v);
    const double ku = (a.u + b.u) / 2.0, kv = (a.v + b.v) / 2.0;
    if (std::fabs(c.v - b.v) >= DBL_MIN) {
      const double s2 = -(c.u - b.u) / (c.v - b.v);
      cu = (ku * s1 - mu * s2 + mv - kv) / (s1 - s2);
    } else {
      cu = mu;
    }
    cv = (cu - ku) * s1 + kv;
  }
  t.CenterU = cu;
  t.CenterV = cv;
  t.Radius = Length(b.u - cu, b.v - cv);
  return std::isfinite(t.Radius);
}

// z of the triangle normal (0, 0, -((B - A) x (C - A)).z).
double NormalZ(UV a, UV b, UV c) {
  const double cross = (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
  return -cross;
}

struct Circle {
  double u, v, r;
  // The point within the circle's bounding square and within (or on) the
  // circle, the test of the plain method.
  bool Holds(double pu, double pv) const {
    const double du = pu - u, dv = pv - v;
    return std::fabs(du) <= r && std::fabs(dv) <= r && std::sqrt(du * du + dv * dv) <= r;
  }
};

int32_t GridCell(double x, int32_t cells) {
  const double f = std::floor(x * cells);
  if (!(f >= 0.0)) return 0;
  if (f >= cells) return cells - 1;
  return static_cast<int32_t>(f);
}

// Grids over the unit square, each coarser than the one before, the last a
// single cell. A live triangle is listed, with a copy of its circle, in every
// cell of the first grid where its circumcircle's bounding square (widened
// against rounding) covers at most kMaxCells cells, so every triangle whose
// circle holds a point is listed in the point's cell of some grid. Entries
// name a pool slot and its generation; a removed triangle leaves a short list
// at once, a long list lazily (it is swept once half of it is stale).
class CircleIndex {
 public:
  static constexpr int32_t kMaxCells = 16;
  static constexpr size_t kShortList = 128;

  // The finest grid has about 32 points per cell.
  void Setup(int32_t realCount) {
    int32_t cells = std::max(1, static_cast<int32_t>(std::sqrt(realCount / 32.0)));
    for (;;) {
      levels_.push_back(Level{cells, std::vector<List>(static_cast<size_t>(cells) * cells)});
      if (cells == 1) break;
      cells = std::max(1, cells / 4);
    }
  }

  void Add(int32_t slot, uint32_t generation, const Circle& c) {
    const Entry entry{c, slot, generation};
    ForCells(c, [&](List& list) { list.entries.push_back(entry); });
  }

  // live(slot, generation) tells whether an entry still names a live triangle;
  // the removed one must already count as dead.
  template <class Live>
  void Remove(int32_t slot, uint32_t generation, const Circle& c, Live live) {
    ForCells(c, [&](List& list) {
      std::vector<Entry>& entries = list.entries;
      if (entries.size() <= kShortList) {
        for (Entry& e : entries)
          if (e.slot == slot && e.generation == generation) {
            e = entries.back();
            entries.pop_back();
            return;
          }
        return;
      }
      if (2 * static_cast<size_t>(++list.stale) <= entries.size()) return;
      size_t kept = 0;
      for (const Entry& e : entries)
        if (live(e.slot, e.generation)) entries[kept++] = e;
      entries.resize(kept);
      list.stale = 0;
    });
  }

  // Calls visit(slot) for every live listed triangle whose circle holds the
  // point; stale entries met on the way are dropped.
  template <class Live, class Visit>
  void Query(double pu, double pv, Live live, Visit visit) {
    for (Level& level : levels_) {
      List& list =
          level.lists[static_cast<size_t>(GridCell(pv, level.cells)) * level.cells + GridCell(pu, level.cells)];
      std::vector<Entry>& entries = list.entries;
      for (size_t i = 0; i < entries.size();) {
        const Entry& e = entries[i];
        if (!e.circle.Holds(pu, pv)) {
          ++i;
        } else if (live(e.slot, e.generation)) {
          visit(e.slot);
          ++i;
        } else {
          entries[i] = entries.back();
          entries.pop_back();
          if (list.stale > 0) --list.stale;
        }
      }
    }
  }

 private:
  struct Entry {
    Circle circle;
    int32_t slot;
    uint32_t generation;
  };
  struct List {
    std::vector<Entry> entries;
    int32_t stale = 0;  // at most this many entries are stale
  };
  struct Level {
    int32_t cells;
    std::vector<List> lists;
  };

  template <class Apply>
  void ForCells(const Circle& c, Apply apply) {
    const double r = c.r;
    const double mu = 1e-9 * (std::fabs(c.u) + r + 1.0), mv = 1e-9 * (std::fabs(c.v) + r + 1.0);
    for (Level& level : levels_) {
      const int32_t n = level.cells;
      const int32_t u0 = GridCell(c.u - r - mu, n), u1 = GridCell(c.u + r + mu, n);
      const int32_t v0 = GridCell(c.v - r - mv, n), v1 = GridCell(c.v + r + mv, n);
      if (n > 1 && static_cast<int64_t>(u1 - u0 + 1) * (v1 - v0 + 1) > kMaxCells) continue;
      for (int32_t iv = v0; iv <= v1; ++iv)
        for (int32_t iu = u0; iu <= u1; ++iu) apply(level.lists[static_cast<size_t>(iv) * n + iu]);
      return;
    }
  }

  std::vector<Level> levels_;
};

}  // namespace

// Triangles live in a pool whose slots are reused, so a new triangle mostly
// takes the memory of one just removed; the triangle array itself is the
// sequence of pool slots.
struct DelaunayTriangulator::Work {
  struct Record {
    int32_t node[3];
    int32_t position;     // in the triangle array
    Circle circle;
    uint32_t generation;  // grows whenever the slot is freed
  };
  std::vector<UV> uv;                          // real points, then the four super points
  std::vector<Record> pool;
  std::vector<int32_t> freeSlots;
  std::vector<int32_t> array;                  // the triangle array, as pool slots
  std::vector<std::array<int32_t, 2>> edges;   // cavity edges
  std::vector<char> shared;
  std::vector<std::array<int32_t, 3>> edgeKeys;
  std::vector<int32_t> cavity;
  CircleIndex index;
  double referenceZ = 0.0;

  bool Live(int32_t slot, uint32_t generation) const { return pool[slot].generation == generation; }

  void Append(const Triangle& t) {
    int32_t slot;
    if (freeSlots.empty()) {
      slot = static_cast<int32_t>(pool.size());
      pool.emplace_back();
      pool.back().generation = 0;
    } else {
      slot = freeSlots.back();
      freeSlots.pop_back();
    }
    Record& r = pool[slot];
    std::copy(t.Node, t.Node + 3, r.node);
    r.position = static_cast<int32_t>(array.size());
    r.circle = Circle{t.CenterU, t.CenterV, t.Radius};
    array.push_back(slot);
    index.Add(slot, r.generation, r.circle);
  }
};

bool DelaunayTriangulator::MakeTriangle(const std::vector<Point>& points, Triangle& triangle) const {
  UV c[3];
  for (int i = 0; i < 3; ++i) {
    const int32_t node = triangle.Node[i];
    if (node < 0 || static_cast<size_t>(node) >= points.size())
      throw std::out_of_range("DelaunayTriangulator::MakeTriangle: node index");
    c[i] = UV{(points[node][0] - XMin) * XScale, (points[node][1] - YMin) * YScale};
  }
  return Circumcircle(c[0], c[1], c[2], triangle);
}

std::array<double, 3> DelaunayTriangulator::TriangleNormal(const std::vector<Point>& points, int32_t node0,
                                                           int32_t node1, int32_t node2) const {
  const int32_t nodes[3] = {node0, node1, node2};
  UV c[3];
  for (int i = 0; i < 3; ++i) {
    if (nodes[i] < 0 || static_cast<size_t>(nodes[i]) >= points.size())
      throw std::out_of_range("DelaunayTriangulator::TriangleNormal: node index");
    c[i] = UV{(points[nodes[i]][0] - XMin) * XScale, (points[nodes[i]][1] - YMin) * YScale};
  }
  return {0.0, 0.0, NormalZ(c[0], c[1], c[2])};
}

void DelaunayTriangulator::Triangulate(std::vector<std::vector<int32_t>>& out, const std::vector<Point>& points) {
  if (points.size() <= 2) return;
  for (const std::array<int32_t, 3>& t : Run(points)) out.push_back({t[0], t[1], t[2]});
}

std::vector<std::array<int32_t, 3>> DelaunayTriangulator::Run(const std::vector<Point>& points) {
  std::vector<std::array<int32_t, 3>> result;
  if (points.size() < 3 || points.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() - 4)) return result;
  const int32_t n = static_cast<int32_t>(points.size());
  double xmin = std::numeric_limits<double>::infinity(), ymin = xmin, xmax = -xmin, ymax = -xmin;
  for (const Point& p : points) {
    if (!std::isfinite(p[0]) || !std::isfinite(p[1])) continue;
    xmin = std::min(xmin, p[0]);
    xmax = std::max(xmax, p[0]);
    ymin = std::min(ymin, p[1]);
    ymax = std::max(ymax, p[1]);
  }
  if (!(xmin <= xmax)) return result;  // no finite point
  XMin = xmin;
  YMin = ymin;
  XScale = 1.0 / (xmax - xmin);
  YScale = 1.0 / (ymax - ymin);
  if (!std::isfinite(XScale) || !std::isfinite(YScale)) return result;

  try {
    Work work;
    work.uv.resize(static_cast<size_t>(n) + 4);
    for (int32_t i = 0; i < n; ++i) {
      const Point& p = points[i];
      work.uv[i] = std::isfinite(p[0]) && std::isfinite(p[1])
                       ? UV{(p[0] - XMin) * XScale, (p[1] - YMin) * YScale}
                       : UV{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    }
    const double d = 5.0 * std::max(xmax - xmin, ymax - ymin);
    const double cx = (xmin + xmax) / 2.0, cy = (ymin + ymax) / 2.0;
    const double super[4][2] = {{cx - d, cy - d}, {cx - d, cy + d}, {cx + d, cy + d}, {cx + d, cy - d}};
    for (int i = 0; i < 4; ++i) work.uv[n + i] = UV{(super[i][0] - XMin) * XScale, (super[i][1] - YMin) * YScale};

    work.pool.reserve(2 * static_cast<size_t>(n) + 16);
    work.array.reserve(2 * static_cast<size_t>(n) + 16);
    work.index.Setup(n);
    const int32_t initial[2][3] = {{n, n + 1, n + 2}, {n + 3, n + 2, n}};
    for (const auto& nodes : initial) {
      Triangle t;
      std::copy(nodes, nodes + 3, t.Node);
      if (Circumcircle(work.uv[nodes[0]], work.uv[nodes[1]], work.uv[nodes[2]], t)) work.Append(t);
    }
    InsertPoints(n, work);
    for (int32_t slot : work.array) {
      const int32_t* t = work.pool[slot].node;
      if (t[0] < n && t[1] < n && t[2] < n) result.push_back({t[0], t[1], t[2]});
    }
  } catch (const std::bad_alloc&) {
    result.clear();
  }
  return result;
}

void DelaunayTriangulator::InsertPoints(int32_t realCount, Work& work) {
  if (work.array.empty()) return;
  const int32_t* first = work.pool[work.array[0]].node;
  work.referenceZ = NormalZ(work.uv[first[0]], work.uv[first[1]], work.uv[first[2]]);

  // Insertion order: one point of each non-empty cell per pass, cells in
  // index order, points in the order they were appended.
  PointGrid2D grid;
  grid.PointsPerCell = 3;
  const double box[4] = {0.0, 1.0, 0.0, 1.0};
  if (!grid.Build(box, static_cast<size_t>(realCount))) return;
  for (int32_t i = 0; i < realCount; ++i) {
    const UV p = work.uv[i];
    if (std::isnan(p.u)) continue;  // left out: no finite position
    if (!grid.Append(grid.CellIndex(p.u, p.v), i)) return;
  }
  // A triangulation of m points has fewer than 2m triangles. Rounding on
  // points that all lie on one circle can make cavities overlap and the array
  // grow without end; such a run is abandoned with no triangles.
  const size_t limit = 4 * (static_cast<size_t>(realCount) + 4) + 16;
  for (PointGridCell& cell : grid.Cells) cell.Cursor = cell.First;
  for (bool inserted = true; inserted;) {
    inserted = false;
    for (PointGridCell& cell : grid.Cells) {
      if (cell.Cursor < 0) continue;
      const PointGridNode& node = grid.Nodes[cell.Cursor];
      cell.Cursor = node.Next;
      InsertPoint(node.Item, work);
      inserted = true;
      if (work.array.size() > limit) {
        work.array.clear();
        return;
      }
    }
  }
}

void DelaunayTriangulator::InsertPoint(int32_t point, Work& work) {
  std::vector<int32_t>& array = work.array;
  if (array.empty()) return;
  const UV p = work.uv[point];

  // Positions of all triangles whose circle holds the point.
  std::vector<int32_t>& cavity = work.cavity;
  cavity.clear();
  const auto live = [&work](int32_t slot, uint32_t generation) { return work.Live(slot, generation); };
  work.index.Query(p.u, p.v, live, [&](int32_t slot) { cavity.push_back(work.pool[slot].position); });
  std::sort(cavity.begin(), cavity.end());

  // Replay of the scan over the whole array: each affected triangle in turn
  // gives its edges and is replaced by the last triangle, which is tested
  // next; the last one is affected exactly when it is the largest position.
  std::vector<std::array<int32_t, 2>>& edges = work.edges;
  edges.clear();
  for (size_t head = 0; head < cavity.size();) {
    const int32_t at = cavity[head];
    const int32_t slot = array[at];
    Work::Record& t = work.pool[slot];
    edges.push_back({t.node[0], t.node[1]});
    edges.push_back({t.node[1], t.node[2]});
    edges.push_back({t.node[2], t.node[0]});
    ++t.generation;
    work.index.Remove(slot, t.generation - 1, t.circle, live);
    work.freeSlots.push_back(slot);
    const int32_t last = static_cast<int32_t>(array.size()) - 1;
    if (at != last) {
      array[at] = array[last];
      work.pool[array[at]].position = at;
      if (cavity.back() == last)
        cavity.pop_back();  // the moved triangle is affected too: same slot again
      else
        ++head;
    } else {
      ++head;
    }
    array.pop_back();
  }

  // An edge that occurs twice (either way round) is inside the cavity.
  const size_t count = edges.size();
  std::vector<char>& shared = work.shared;
  shared.assign(count, 0);
  if (count <= 48) {
    for (size_t i = 0; i < count; ++i)
      for (size_t j = i + 1; j < count; ++j)
        if ((edges[i][0] == edges[j][1] && edges[i][1] == edges[j][0]) ||
            (edges[i][0] == edges[j][0] && edges[i][1] == edges[j][1]))
          shared[i] = shared[j] = 1;
  } else {
    std::vector<std::array<int32_t, 3>>& keys = work.edgeKeys;
    keys.clear();
    for (size_t i = 0; i < count; ++i)
      keys.push_back({std::min(edges[i][0], edges[i][1]), std::max(edges[i][0], edges[i][1]), static_cast<int32_t>(i)});
    std::sort(keys.begin(), keys.end());
    for (size_t i = 0; i + 1 < count; ++i)
      if (keys[i][0] == keys[i + 1][0] && keys[i][1] == keys[i + 1][1]) shared[keys[i][2]] = shared[keys[i + 1][2]] = 1;
  }

  for (size_t i = 0; i < count; ++i) {
    if (shared[i]) continue;
    Triangle t;
    const int32_t a = edges[i][0], b = edges[i][1];
    t.Node[0] = a;
    t.Node[1] = b;
    t.Node[2] = point;
    if (NormalZ(work.uv[a], work.uv[b], p) * work.referenceZ < 0.0) {
      t.Node[1] = point;
      t.Node[2] = b;
    }
    if (Circumcircle(work.uv[t.Node[0]], work.uv[t.Node[1]], work.uv[t.Node[2]], t)) work.Append(t);
  }
}
