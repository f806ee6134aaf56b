#include "DomainTriangulator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "AdaptiveSubdivision.h"
#include "CGeometry.h"
#include "CurvePolylines.h"
#include "LoopRing.h"
#include "NurbsCurveMath.h"
#include "NurbsSurfaceMath.h"
#include "util/ExactPredicates.h"

namespace {

constexpr double kLargestDouble = 1.7976931348623157e308;

// Points this close to a circumcircle, relative to its radius, are on it:
// well above the rounding of the centre of thin triangles, far below any
// real clearance.
constexpr double kCircleTieBand = 1e-9;

void GrowForStore(std::vector<DomainTriangle>& triangles, int activeCount) {
  if (static_cast<std::size_t>(activeCount) + 3 > triangles.size()) triangles.resize(triangles.size() + 100);
}

// Whether an offset (dx, dy) is shorter than t: samples this close are one vertex.
bool Within(double dx, double dy, double t) {
  return std::fabs(dx) <= t && std::fabs(dy) <= t && std::sqrt(dx * dx + dy * dy) < t;
}

bool InList(const std::vector<int>& sorted, int value) { return std::binary_search(sorted.begin(), sorted.end(), value); }

}  // namespace

// The removal test of an insertion at (x, y) with vertex tolerance t. A point
// strictly inside a circumcircle may remove the triangle. A point on the
// circle (or outside it by less than t) is a tie, and ties remove nothing,
// so that samples on one circle do not take down every earlier triangle on
// it; a tie still removes the triangle that holds the point or has a corner
// within t of it, where the cavity must reach for the sample to be joined or
// merged. Those seed the cavity (DomainTriangulator::SelectCavity).
class DomainTriangulator::RemovalTest {
 public:
  enum Kind { Kept = 0, Inside = 1, Seed = 2 };

  RemovalTest(const std::vector<SurfaceSample>& samples, double scaleU, double scaleV, double t)
      : samples_(samples), scaleU_(scaleU), scaleV_(scaleV), t_(t) {}

  Kind operator()(const DomainTriangle& tri, double x, double y) const {
    if (tri.radius < t_) return Kept;
    const double r = tri.radius + t_;
    const double dx = x - tri.cx, dy = y - tri.cy;
    if (!(std::fabs(dx) <= r && std::fabs(dy) <= r)) return Kept;
    const double distance = std::sqrt(dx * dx + dy * dy);
    if (!(distance < r)) return Kept;
    if (NearCorner(tri, x, y) || Holds(tri, x, y)) return Seed;
    return distance < tri.radius * (1.0 - kCircleTieBand) ? Inside : Kept;
  }

  void Point(int c, double& x, double& y) const {
    x = scaleU_ * samples_[c].u;
    y = scaleV_ * samples_[c].v;
  }
  bool NearCorner(const DomainTriangle& tri, double x, double y) const {
    for (int c : {tri.corner1, tri.corner2, tri.corner3}) {
      double px, py;
      Point(c, px, py);
      const double dx = px - x, dy = py - y;
      if (Within(dx, dy, t_)) return true;
    }
    return false;
  }
  // Inside or on the triangle, with a margin for rounding.
  bool Holds(const DomainTriangle& tri, double x, double y) const {
    double ax, ay, bx, by, cx, cy;
    Point(tri.corner1, ax, ay), Point(tri.corner2, bx, by), Point(tri.corner3, cx, cy);
    const double area = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
    if (area == 0.0) return false;
    const double sign = area > 0.0 ? 1.0 : -1.0, margin = 1e-12 * std::fabs(area);
    auto side = [&](double x0, double y0, double x1, double y1) {
      return sign * ((x1 - x0) * (y - y0) - (x - x0) * (y1 - y0)) >= -margin;
    };
    return side(ax, ay, bx, by) && side(bx, by, cx, cy) && side(cx, cy, ax, ay);
  }
  double Tolerance() const { return t_; }

 private:
  const std::vector<SurfaceSample>& samples_;
  double scaleU_, scaleV_, t_;
};

// Grid over the circumcircle boxes of the triangles that an insertion may
// remove (radius at least the vertex tolerance). A cell lists the keys of the
// triangles whose box overlaps it; a triangle key (kept in the spare field)
// maps to its current list position, -1 once removed. Beside the grid, each
// sample lists the keys of the triangles at it: merges rename through them,
// and insertions walk across shared edges with them (WalkCavity), which the
// grid serves only where no walk reaches the point.
class DomainTriangulator::CircumcircleGrid {
 public:
  void Build(std::vector<DomainTriangle>& triangles, int activeCount, const std::vector<SurfaceSample>& samples,
             double scaleU, double scaleV, double tolerance) {
    tolerance_ = tolerance;
    double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (int p = 0; p < activeCount; ++p) {
      const DomainTriangle& t = triangles[p];
      for (int c : {t.corner1, t.corner2, t.corner3}) {
        if (c < 0 || static_cast<std::size_t>(c) >= samples.size()) continue;
        const double x = scaleU * samples[c].u, y = scaleV * samples[c].v;
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    }
    if (!(x0 <= x1 && y0 <= y1)) x0 = y0 = 0.0, x1 = y1 = 1.0;
    const double w = std::max(x1 - x0, 1e-300), h = std::max(y1 - y0, 1e-300);
    const double cells = std::max(1.0, std::min(4.0e6, activeCount / 2.0));
    nx_ = static_cast<int>(std::clamp(std::sqrt(cells * w / h), 1.0, 4096.0));
    ny_ = static_cast<int>(std::clamp(cells / nx_, 1.0, 4096.0));
    x0_ = x0, y0_ = y0, cw_ = w / nx_, ch_ = h / ny_;
    head_.assign(static_cast<std::size_t>(nx_) * ny_, -1);
    entryKey_.clear(), entryNext_.clear(), positionOf_.clear(), big_.clear();
    cornerHead_.assign(samples.size(), -1), cornerCount_.assign(samples.size(), 0);
    cornerKey_.clear(), cornerNext_.clear();
    // A grid triangle's box covers a few cells; insertions add about as many again.
    entryKey_.reserve(static_cast<std::size_t>(activeCount) * 12);
    entryNext_.reserve(static_cast<std::size_t>(activeCount) * 12);
    positionOf_.reserve(static_cast<std::size_t>(activeCount) * 2);
    for (int p = 0; p < activeCount; ++p) Add(triangles[p], p);
  }

  void Add(DomainTriangle& tri, int position) {
    tri.spare = static_cast<std::int32_t>(positionOf_.size());
    positionOf_.push_back(position);
    for (std::int32_t c : {tri.corner1, tri.corner2, tri.corner3}) LinkCorner(c, tri.spare);
    if (tri.radius < tolerance_) return;  // never removed by an insertion
    const double r = tri.radius + tolerance_;
    const int i0 = CellX(tri.cx - r), i1 = CellX(tri.cx + r), j0 = CellY(tri.cy - r), j1 = CellY(tri.cy + r);
    if (static_cast<long long>(i1 - i0 + 1) * (j1 - j0 + 1) > kBigBox) {
      big_.push_back(tri.spare);
      return;
    }
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        const std::size_t cell = static_cast<std::size_t>(j) * nx_ + i;
        entryKey_.push_back(tri.spare);
        entryNext_.push_back(head_[cell]);
        head_[cell] = static_cast<std::int32_t>(entryKey_.size() - 1);
      }
  }

  void Moved(const DomainTriangle& tri, int position) { positionOf_[tri.spare] = position; }
  void Removed(const DomainTriangle& tri) { positionOf_[tri.spare] = -1; }

  // The cavity of an insertion at (x, y) without the grid's circle boxes,
  // which on samples of one circle all cover the point: the triangle that
  // holds the point, reached from a triangle at corner `hint` across edges
  // the point lies beyond (exact orientation tests); the seeds next to it
  // (itself, its edge neighbours, the triangles at its corners near the
  // point); and the triangles `holds` does not keep reached from them
  // across shared edges, as SelectCavity picks them. Positions ascending.
  // False when the walk finds no seed: the caller queries the grid.
  bool WalkCavity(double x, double y, std::int32_t hint, const std::vector<DomainTriangle>& triangles,
                  const RemovalTest& holds, std::vector<int>& out) {
    out.clear();
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    std::int32_t key = -1;
    if (hint >= 0 && static_cast<std::size_t>(hint) < cornerHead_.size())
      ForEachAtCorner(hint, [&](std::int32_t k) {
        if (key < 0) key = k;
      });
    if (key < 0) return false;
    const double point[2] = {x, y};
    auto corner = [&](std::int32_t c, double q[2]) { holds.Point(c, q[0], q[1]); };
    for (int step = 0;; ++step) {
      if (step > kMaxWalkSteps) return false;
      const DomainTriangle& tri = triangles[positionOf_[key]];
      if (holds.Holds(tri, x, y)) break;
      const std::int32_t c[3] = {tri.corner1, tri.corner2, tri.corner3};
      double q[3][2];
      for (int i = 0; i < 3; ++i) corner(c[i], q[i]);
      const double turn = exact_predicates::Orient2D(q[0], q[1], q[2]);
      if (turn == 0.0) return false;
      random_ ^= random_ << 13, random_ ^= random_ >> 17, random_ ^= random_ << 5;
      std::int32_t next = -1;
      for (int k = 0, i = static_cast<int>(random_ % 3); k < 3 && next < 0; ++k, i = (i + 1) % 3) {
        const int j = (i + 1) % 3;
        const double side = exact_predicates::Orient2D(q[i], q[j], point);
        if ((turn > 0.0 ? side < 0.0 : side > 0.0)) next = Across(key, c[i], c[j], triangles);
      }
      if (next < 0) return false;
      key = next;
    }
    // Seeds around the holding triangle.
    std::vector<std::int32_t>& queue = walkQueue_;
    queue.clear();
    if (stamp_.size() < positionOf_.size()) stamp_.resize(positionOf_.size(), 0);
    if (++stampNow_ == 0) std::fill(stamp_.begin(), stamp_.end(), 0), stampNow_ = 1;
    auto seed = [&](std::int32_t k) {
      if (stamp_[k] == stampNow_) return;
      const int p = positionOf_[k];
      if (p < 0 || holds(triangles[p], x, y) != RemovalTest::Seed) return;
      stamp_[k] = stampNow_;
      queue.push_back(k);
    };
    const DomainTriangle& held = triangles[positionOf_[key]];
    const std::int32_t c[3] = {held.corner1, held.corner2, held.corner3};
    seed(key);
    for (int i = 0; i < 3; ++i) ForEachAcross(key, c[i], c[(i + 1) % 3], triangles, seed);
    const double t = holds.Tolerance();
    for (std::int32_t w : c) {
      double q[2];
      corner(w, q);
      const double dx = q[0] - x, dy = q[1] - y;
      if (!Within(dx, dy, t)) continue;
      ForEachAtCorner(w, seed);
    }
    if (queue.empty()) return false;
    // The removable triangles reached from the seeds.
    auto reach = [&](std::int32_t k) {
      if (stamp_[k] == stampNow_) return;
      if (holds(triangles[positionOf_[k]], x, y) == RemovalTest::Kept) return;
      stamp_[k] = stampNow_;
      queue.push_back(k);
    };
    for (std::size_t i = 0; i < queue.size(); ++i) {
      const DomainTriangle& tri = triangles[positionOf_[queue[i]]];
      const std::int32_t d[3] = {tri.corner1, tri.corner2, tri.corner3};
      for (int k = 0; k < 3; ++k) ForEachAcross(queue[i], d[k], d[(k + 1) % 3], triangles, reach);
    }
    for (std::int32_t k : queue) out.push_back(positionOf_[k]);
    std::sort(out.begin(), out.end());
    return true;
  }

  // Renames corner v to b in the listed triangles that use it, through v's
  // own list: a merge touches the triangles around the spot, not all of them.
  void RenameCorner(std::int32_t v, std::int32_t b, std::vector<DomainTriangle>& triangles) {
    if (v < 0 || static_cast<std::size_t>(v) >= cornerHead_.size()) return;
    ForEachAtCorner(v, [&](std::int32_t k) {
      DomainTriangle& tri = triangles[positionOf_[k]];
      for (std::int32_t* c : {&tri.corner1, &tri.corner2, &tri.corner3})
        if (*c == v) *c = b;
      LinkCorner(b, k);
    });
    cornerHead_[v] = -1;
    cornerCount_[v] = 0;
  }

  // Positions, ascending, of the triangles that `holds` does not keep. The
  // entries of removed triangles met on the way are unlinked, so that a
  // place hit again and again (samples on one spot) does not walk them anew.
  void Query(double x, double y, const std::vector<DomainTriangle>& triangles, const RemovalTest& holds,
             std::vector<int>& out) {
    out.clear();
    if (std::isnan(x) || std::isnan(y)) return;
    const std::size_t cell = static_cast<std::size_t>(CellY(y)) * nx_ + CellX(x);
    auto test = [&](int p) {
      if (holds(triangles[p], x, y) != RemovalTest::Kept) out.push_back(p);
    };
    std::int32_t* link = &head_[cell];
    while (*link >= 0) {
      const std::int32_t e = *link;
      const int p = positionOf_[entryKey_[e]];
      if (p < 0) {
        *link = entryNext_[e];
        continue;
      }
      test(p);
      link = &entryNext_[e];
    }
    std::size_t kept = 0;
    for (std::int32_t key : big_) {
      const int p = positionOf_[key];
      if (p < 0) continue;
      big_[kept++] = key;
      test(p);
    }
    big_.resize(kept);
    std::sort(out.begin(), out.end());
  }

 private:
  static constexpr long long kBigBox = 256;
  int CellX(double x) const { return Cell((x - x0_) / cw_, nx_); }
  int CellY(double y) const { return Cell((y - y0_) / ch_, ny_); }
  static int Cell(double f, int n) {
    if (!(f >= 0.0)) return 0;
    if (f >= n) return n - 1;
    return std::min(static_cast<int>(f), n - 1);
  }
  static constexpr int kMaxWalkSteps = 1 << 16;
  // Calls f with the key of every live triangle at corner c; the entries of
  // removed triangles met on the way are unlinked. f may link corners other
  // than c.
  template <typename F>
  void ForEachAtCorner(std::int32_t c, F f) {
    std::int32_t previous = -1;
    for (std::int32_t e = cornerHead_[c]; e >= 0;) {
      const std::int32_t next = cornerNext_[e];
      if (positionOf_[cornerKey_[e]] < 0) {
        (previous < 0 ? cornerHead_[c] : cornerNext_[previous]) = next;
        --cornerCount_[c];
      } else {
        previous = e;
        f(cornerKey_[e]);
      }
      e = next;
    }
  }
  // Calls f with the key of every live triangle other than `key` that has
  // the edge (a, b), found in the shorter corner list of the two.
  template <typename F>
  void ForEachAcross(std::int32_t key, std::int32_t a, std::int32_t b, const std::vector<DomainTriangle>& triangles,
                     F f) {
    if (cornerCount_[b] < cornerCount_[a]) std::swap(a, b);
    ForEachAtCorner(a, [&](std::int32_t k) {
      if (k == key) return;
      const DomainTriangle& tri = triangles[positionOf_[k]];
      if (tri.corner1 == b || tri.corner2 == b || tri.corner3 == b) f(k);
    });
  }
  std::int32_t Across(std::int32_t key, std::int32_t a, std::int32_t b, const std::vector<DomainTriangle>& triangles) {
    std::int32_t found = -1;
    ForEachAcross(key, a, b, triangles, [&](std::int32_t k) {
      if (found < 0) found = k;
    });
    return found;
  }
  void LinkCorner(std::int32_t c, std::int32_t key) {
    if (c < 0) return;
    if (static_cast<std::size_t>(c) >= cornerHead_.size()) {
      const std::size_t size = std::max<std::size_t>(static_cast<std::size_t>(c) + 1, 2 * cornerHead_.size());
      cornerHead_.resize(size, -1);
      cornerCount_.resize(size, 0);
    }
    ++cornerCount_[c];
    cornerKey_.push_back(key);
    cornerNext_.push_back(cornerHead_[c]);
    cornerHead_[c] = static_cast<std::int32_t>(cornerKey_.size() - 1);
  }
  double tolerance_ = 0.0, x0_ = 0.0, y0_ = 0.0, cw_ = 1.0, ch_ = 1.0;
  int nx_ = 1, ny_ = 1;
  std::vector<std::int32_t> head_, entryKey_, entryNext_, positionOf_, big_;
  // Per sample, the keys of the triangles that had it as a corner.
  std::vector<std::int32_t> cornerHead_, cornerKey_, cornerNext_, cornerCount_;
  // Walk state: a stamp per triangle key marks the cavity being gathered.
  std::vector<std::int32_t> walkQueue_;
  std::vector<std::uint32_t> stamp_;
  std::uint32_t stampNow_ = 0, random_ = 2463534242u;
};

std::size_t SurfaceSampleWork(const NurbsSurfaceData& surface) {
  const std::size_t u = static_cast<std::size_t>(std::clamp(surface.DegreeU, 0, 1 << 16)) + 1;
  const std::size_t v = static_cast<std::size_t>(std::clamp(surface.DegreeV, 0, 1 << 16)) + 1;
  return u * u + v * v + u * v;
}

std::size_t SurfaceGridSampleCap(const NurbsSurfaceData& surface) {
  return std::clamp<std::size_t>(kMaxGridWork / SurfaceSampleWork(surface), 4, kMaxGridSamples);
}

SurfaceSample EvaluateSurfaceSample(const NurbsSurfaceData& surface, double u, double v) {
  SurfaceSample s;
  EvaluateNurbsSurface(surface, u, v, s.point, s.normal);
  s.u = u;
  s.v = v;
  return s;
}

double AverageSampleSpeed(const std::vector<SurfaceSample>& samples) {
  if (samples.size() < 2) return 1.0;
  double sum = 0.0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const SurfaceSample &a = samples[i - 1], &b = samples[i];
    const double d3 = std::sqrt(subdivision_detail::Distance2(a.point, b.point));
    const double du = b.u - a.u, dv = b.v - a.v;
    sum += d3 / std::sqrt(du * du + dv * dv);
  }
  return sum / static_cast<double>(samples.size() - 1);
}

double TriangleParameterNormal(const std::vector<SurfaceSample>& s, int i, int j, int k, double normal[3]) {
  normal[0] = normal[1] = 0.0;
  normal[2] = (s[j].u - s[i].u) * (s[k].v - s[i].v) - (s[k].u - s[i].u) * (s[j].v - s[i].v);
  const double length = std::fabs(normal[2]);
  if (length != 0.0) normal[2] /= length;
  return length;
}

void CollectBrokenLoopEdges(const std::vector<int>& boundary, std::vector<LoopEdgeTask>& tasks,
                            const BrokenEdgeSet& broken) {
  if (broken.Empty()) return;
  const std::size_t n = boundary.size();
  for (std::size_t i = 0; i < n; ++i) {
    const int a = boundary[i], b = boundary[(i + 1) % n];
    if (broken.Contains(a, b)) tasks.push_back({a, b, static_cast<std::uint32_t>(i)});
  }
}

int FindVertexOnSegment(int a, int b, const CavityVertexSet& cavity, const std::vector<SurfaceSample>& samples,
                        double mu, double mv, double d) {
  double d1u = samples[a].u - mu, d1v = samples[a].v - mv;
  const double l1 = std::sqrt(d1u * d1u + d1v * d1v);
  if (!(l1 >= d)) return -1;
  d1u /= l1, d1v /= l1;
  const double bu0 = std::min(samples[a].u, samples[b].u) - d, bu1 = std::max(samples[a].u, samples[b].u) + d;
  const double bv0 = std::min(samples[a].v, samples[b].v) - d, bv1 = std::max(samples[a].v, samples[b].v) + d;
  int candidate = -1;
  double best = std::numeric_limits<double>::max();
  for (int c : cavity) {
    if (c == a || c == b) continue;
    const SurfaceSample& s = samples[c];
    if (s.u < bu0 || s.u > bu1 || s.v < bv0 || s.v > bv1) continue;
    const double d2u = s.u - mu, d2v = s.v - mv;
    const double l2 = std::sqrt(d2u * d2u + d2v * d2v);
    if (l2 < d) return -1;
    if (d1u * (d2u / l2) + d1v * (d2v / l2) > 0.9999 && l2 < best) {
      best = l2;
      candidate = c;
    }
  }
  return candidate;
}

bool SampleTrimArc(const double origin[3], const double xAxis[3], const double yAxis[3], double rx, double ry,
                   double t0, double t1, const NurbsSurfaceData& surface, std::vector<SurfaceSample>& samples,
                   double tolerance) {
  NormalizeArcAngles(t0, t1);
  SubdivisionSettings settings;
  settings.tolerance = tolerance;
  settings.cap = 1000;
  auto eval = [&](double t) {
    const double x = rx * std::cos(t), y = ry * std::sin(t);
    const double u = origin[0] + x * xAxis[0] + y * yAxis[0];
    const double v = origin[1] + x * xAxis[1] + y * yAxis[1];
    return EvaluateSurfaceSample(surface, u, v);
  };
  return SubdivideCurve(t0, t1, settings, eval, samples);
}

bool CollectSurfaceMesh(const std::vector<DomainTriangle>& triangles, int activeCount,
                        const std::vector<SurfaceSample>& samples, std::vector<double>& points,
                        std::vector<double>& normals, std::vector<std::int32_t>& corners) {
  points.clear(), normals.clear(), corners.clear();
  try {
    std::vector<std::int32_t> number(samples.size(), -1);
    std::int32_t used = 0;
    const int count = std::min<long long>(activeCount, static_cast<long long>(triangles.size()));
    for (int t = 0; t < count; ++t) {
      const DomainTriangle& tri = triangles[t];
      // The grid's triangles turn clockwise in (u, v): reversed, they face
      // along Su x Sv.
      const std::int32_t c[3] = {tri.corner1, tri.corner3, tri.corner2};
      bool valid = true;
      for (std::int32_t k : c) valid = valid && k >= 0 && static_cast<std::size_t>(k) < samples.size();
      if (!valid) continue;
      for (std::int32_t k : c) {
        if (number[k] < 0) {
          number[k] = used++;
          const SurfaceSample& s = samples[k];
          points.insert(points.end(), s.point, s.point + 3);
          normals.insert(normals.end(), s.normal, s.normal + 3);
        }
        corners.push_back(number[k]);
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

DomainTriangulator::DomainTriangulator() = default;
DomainTriangulator::~DomainTriangulator() = default;

bool DomainTriangulator::SampleParameterLine(const NurbsSurfaceData& surface, int controlCount,
                                             std::vector<SurfaceSample>& samples, double su, double eu, double sv,
                                             double ev, double chordTolerance, double longestChord, std::size_t cap) {
  SubdivisionSettings settings;
  settings.tolerance = chordTolerance;
  settings.levelPhase = true;
  settings.levelCount = controlCount;
  settings.longestChord = longestChord;
  // The cap is checked after a piece has been split, so keep two in hand.
  settings.cap = cap > 3 ? cap - 2 : 1;
  settings.capLevels = true;
  auto eval = [&](double t) { return EvaluateSurfaceSample(surface, su + t * (eu - su), sv + t * (ev - sv)); };
  return SubdivideCurve(0.0, 1.0, settings, eval, samples);
}

void DomainTriangulator::SampleTrimCurve(const CGeometry& curve, const NurbsSurfaceData& surface,
                                         std::vector<SurfaceSample>& samples, double tolerance) {
  samples.clear();
  switch (curve.Type) {
    case GeometryLine: {
      const auto& line = static_cast<const CGeometry_Line&>(curve);
      samples.push_back(EvaluateSurfaceSample(surface, line.Start[0], line.Start[1]));
      samples.push_back(EvaluateSurfaceSample(surface, line.End[0], line.End[1]));
      break;
    }
    case GeometryCircle: {
      const auto& c = static_cast<const CGeometry_Circle&>(curve);
      const PlacementFrame& f = c.Frame;
      SampleTrimArc(f.Origin, f.XAxis, f.YAxis, c.Radius, c.Radius, c.StartAngle, c.EndAngle, surface, samples,
                    tolerance);
      break;
    }
    case GeometryEllipse: {
      const auto& e = static_cast<const CGeometry_Ellipse&>(curve);
      const PlacementFrame& f = e.Frame;
      SampleTrimArc(f.Origin, f.XAxis, f.YAxis, e.MajorRadius, e.MinorRadius, e.StartAngle, e.EndAngle, surface,
                    samples, tolerance);
      break;
    }
    case GeometryNurbsCurve:
      SampleTrimNurbsCurve(static_cast<const CGeometry_NurbsCurve&>(curve), surface, samples, tolerance);
      break;
    case GeometryPolyLine: {
      std::vector<SurfaceSample> child;
      for (const CGeometry* segment : static_cast<const CGeometry_PolyLine&>(curve).Segments) {
        if (!segment) continue;
        SampleTrimCurve(*segment, surface, child, tolerance);
        if (!child.empty()) samples.insert(samples.end(), child.begin(), child.end() - 1);
      }
      break;
    }
    default:
      break;
  }
}

void DomainTriangulator::SampleTrimLoop(const GeometryList& curves, const NurbsSurfaceData& surface,
                                        std::vector<SurfaceSample>& samples, double tolerance) {
  samples.clear();
  std::vector<SurfaceSample> list;
  for (const CGeometry* curve : curves) {
    if (!curve) continue;
    SampleTrimCurve(*curve, surface, list, tolerance);
    if (curve->Type == GeometryPolyLine)
      samples.insert(samples.end(), list.begin(), list.end());
    else if (list.size() >= 2)
      samples.insert(samples.end(), list.begin(), list.end() - 1);
  }
}

bool DomainTriangulator::SampleTrimNurbsCurve(const NurbsCurveData& curve, const NurbsSurfaceData& surface,
                                              std::vector<SurfaceSample>& samples, double tolerance) {
  samples.clear();
  if (!curve.IsEvaluable()) return false;
  const SubdivisionSettings settings = NurbsCurveSubdivision(curve, tolerance);
  auto eval = [&](double t) {
    double p[3];
    curve.PointAt(t, p);
    return EvaluateSurfaceSample(surface, p[0], p[1]);
  };
  return SubdivideCurve(curve.DomainStart(), curve.DomainEnd(), settings, eval, samples);
}

bool DomainTriangulator::BuildGrid(const NurbsSurfaceData& surface, std::vector<DomainTriangle>& triangles,
                                   std::vector<SurfaceSample>& uLine, std::vector<SurfaceSample>& vLine,
                                   std::vector<SurfaceSample>& grid, double chordTolerance, double longestChord) {
  triangles.clear(), uLine.clear(), vLine.clear(), grid.clear();
  if (!surface.IsEvaluable()) return false;
  const double umin = surface.KnotsU[surface.DegreeU - 1], umax = surface.KnotsU[surface.CountU - 1];
  const double vmin = surface.KnotsV[surface.DegreeV - 1], vmax = surface.KnotsV[surface.CountV - 1];
  const double umid = umin + (umax - umin) / 2.0, vmid = vmin + (vmax - vmin) / 2.0;
  // The cost of a sample grows with the degrees: the grid is bounded by the
  // work of its evaluations, not only by its samples.
  const std::size_t gridCap = std::min(SurfaceGridSampleCap(surface), std::max<std::size_t>(gridSampleCap, 4));
  // A quarter for the u line leaves the v line at least four samples; the
  // line sampler may end a sample or two past its cap.
  const std::size_t capU = std::min(kMaxParameterLineSamples, std::max<std::size_t>(gridCap / 4, 2));
  if (!SampleParameterLine(surface, surface.CountU, uLine, umin, umax, vmid, vmid, chordTolerance, longestChord,
                           capU))
    return false;
  const std::size_t capV = std::min(kMaxParameterLineSamples, gridCap / std::max<std::size_t>(uLine.size(), 1));
  if (!SampleParameterLine(surface, surface.CountV, vLine, umid, umid, vmin, vmax, chordTolerance, longestChord, capV))
    return false;
  const int nu = static_cast<int>(uLine.size()), nv = static_cast<int>(vLine.size());
  try {
    grid.reserve(static_cast<std::size_t>(nu) * nv);
    for (int i = 0; i < nu; ++i)
      for (int j = 0; j < nv; ++j) grid.push_back(EvaluateSurfaceSample(surface, uLine[i].u, vLine[j].v));
    triangles.reserve(static_cast<std::size_t>(std::max(nu - 1, 0)) * std::max(nv - 1, 0) * 2 + 100);
  } catch (const std::bad_alloc&) {
    return false;
  }
  scaleU = AverageSampleSpeed(uLine);
  scaleV = AverageSampleSpeed(vLine);
  marginU = (umax - umin) / 1000000.0;
  marginV = (vmax - vmin) / 1000000.0;
  vertexTolerance = std::max(marginU * scaleU, marginV * scaleV);
  maxCircumradius = kLargestDouble;
  double largest = 0.0;
  for (int i = 0; i + 1 < nu; ++i)
    for (int j = 0; j + 1 < nv; ++j) {
      const int d = i * nv + j;
      DomainTriangle t1, t2;
      t1.corner1 = d, t1.corner2 = d + 1, t1.corner3 = d + nv + 1;
      t2.corner1 = d, t2.corner2 = d + nv + 1, t2.corner3 = d + nv;
      for (DomainTriangle* t : {&t1, &t2})
        if (MakeTriangle(grid, *t)) {
          triangles.push_back(*t);
          largest = std::max(largest, t->radius);
        }
    }
  if (triangles.empty()) return false;
  TriangleParameterNormal(grid, triangles[0].corner1, triangles[0].corner2, triangles[0].corner3, referenceNormal);
  maxCircumradius = 1000.0 * std::max(largest, kNurbsSmallestNormal);
  return true;
}

bool DomainTriangulator::MakeTriangle(const std::vector<SurfaceSample>& samples, DomainTriangle& t) const {
  const SurfaceSample &a = samples[t.corner1], &b = samples[t.corner2], &c = samples[t.corner3];
  const double ax = scaleU * a.u, ay = scaleV * a.v, bx = scaleU * b.u, by = scaleV * b.v;
  const double cx = scaleU * c.u, cy = scaleV * c.v;
  const double abx = bx - ax, aby = by - ay, bcx = cx - bx, bcy = cy - by, cax = ax - cx, cay = ay - cy;
  const double lab = std::sqrt(abx * abx + aby * aby), lbc = std::sqrt(bcx * bcx + bcy * bcy);
  const double lca = std::sqrt(cax * cax + cay * cay);
  if (!(lab >= kNurbsSmallestNormal) || !(lbc >= kNurbsSmallestNormal) || !(lca >= kNurbsSmallestNormal)) return false;
  const double cos1 = std::fabs((abx * bcx + aby * bcy) / (lab * lbc));
  const double cos2 = std::fabs((abx * cax + aby * cay) / (lab * lca));
  if (cos1 > 1.0 && cos2 > 1.0) {
    t.radius = kNurbsSmallestNormal;
    return false;
  }
  const double m1x = (ax + bx) / 2.0, m1y = (ay + by) / 2.0, m2x = (bx + cx) / 2.0, m2y = (by + cy) / 2.0;
  double ox, oy;
  if (std::fabs(aby) < kNurbsSmallestNormal) {
    ox = m1x;
    oy = m2y - (ox - m2x) * bcx / bcy;
  } else if (std::fabs(bcy) < kNurbsSmallestNormal) {
    ox = m2x;
    oy = m1y - (ox - m1x) * abx / aby;
  } else {
    const double s1 = -abx / aby, s2 = -bcx / bcy;
    ox = (m2y - m1y + s1 * m1x - s2 * m2x) / (s1 - s2);
    oy = m1y + s1 * (ox - m1x);
  }
  t.cx = ox;
  t.cy = oy;
  t.radius = std::sqrt((bx - ox) * (bx - ox) + (by - oy) * (by - oy));
  if (!std::isfinite(t.radius)) return false;
  return t.radius <= maxCircumradius;
}

void DomainTriangulator::RemoveCavityTriangles(int& activeCount, std::vector<DomainTriangle>& triangles,
                                               const std::vector<SurfaceSample>& samples, double x, double y,
                                               CavityVertexSet& cavity) {
  const RemovalTest holds(samples, scaleU, scaleV, vertexTolerance);
  std::vector<int>& s = scratchPositions_;
  if (gridSearch_ && index_ && index_->WalkCavity(x, y, lastCorner_, triangles, holds, s)) {
    // Already the seeds and what they reach.
  } else {
    if (gridSearch_ && index_) {
      index_->Query(x, y, triangles, holds, s);
    } else {
      s.clear();
      for (int p = 0; p < activeCount; ++p)
        if (holds(triangles[p], x, y) != RemovalTest::Kept) s.push_back(p);
    }
    SelectCavity(triangles, holds, x, y, s);
  }
  // Replays the list-order scan on the chosen ones: a removal moves the last
  // triangle into the hole, and that one is tested again at once.
  std::size_t lo = 0, hi = s.size();
  while (lo < hi) {
    const int p = s[lo++];
    for (;;) {
      const DomainTriangle& tri = triangles[p];
      edgeBuffer.push_back({tri.corner1, tri.corner2});
      edgeBuffer.push_back({tri.corner2, tri.corner3});
      edgeBuffer.push_back({tri.corner3, tri.corner1});
      cavity.push_back(tri.corner1);
      cavity.push_back(tri.corner2);
      cavity.push_back(tri.corner3);
      if (index_) index_->Removed(tri);
      const int last = activeCount - 1;
      const bool movedIsNext = last != p && hi > lo && s[hi - 1] == last;
      if (last != p) {
        triangles[p] = triangles[last];
        if (index_) index_->Moved(triangles[p], p);
      }
      --activeCount;
      if (!movedIsNext) break;
      --hi;
    }
  }
}

// The cavity is the seeds and the triangles holding the point inside their
// circle that are reached from them across shared edges: after merges and
// ties the triangulation is Delaunay only nearly, and a holding triangle cut
// off from the seeds by a tie would leave the refilled hole overlapping it.
// Without a seed (a point off the triangulation) all holding ones go.
void DomainTriangulator::SelectCavity(const std::vector<DomainTriangle>& triangles, const RemovalTest& holds,
                                      double x, double y, std::vector<int>& positions) {
  std::vector<char>& seed = scratchDropped_;
  seed.assign(positions.size(), 0);
  bool anySeed = false;
  for (std::size_t i = 0; i < positions.size(); ++i)
    if (holds(triangles[positions[i]], x, y) == RemovalTest::Seed) seed[i] = 1, anySeed = true;
  if (!anySeed) return;
  auto key = [](int a, int b) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::min(a, b))) << 32) |
           static_cast<std::uint32_t>(std::max(a, b));
  };
  std::vector<std::pair<std::uint64_t, std::uint32_t>>& edges = scratchKeys_;
  edges.clear();
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const DomainTriangle& t = triangles[positions[i]];
    const auto n = static_cast<std::uint32_t>(i);
    edges.insert(edges.end(), {{key(t.corner1, t.corner2), n}, {key(t.corner2, t.corner3), n},
                               {key(t.corner3, t.corner1), n}});
  }
  std::sort(edges.begin(), edges.end());
  std::vector<std::uint32_t> queue;
  for (std::size_t i = 0; i < positions.size(); ++i)
    if (seed[i]) queue.push_back(static_cast<std::uint32_t>(i));
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const DomainTriangle& t = triangles[positions[queue[q]]];
    for (std::uint64_t k : {key(t.corner1, t.corner2), key(t.corner2, t.corner3), key(t.corner3, t.corner1)}) {
      auto it = std::lower_bound(edges.begin(), edges.end(), std::make_pair(k, std::uint32_t{0}));
      for (; it != edges.end() && it->first == k; ++it)
        if (!seed[it->second]) seed[it->second] = 1, queue.push_back(it->second);
    }
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < positions.size(); ++i)
    if (seed[i]) positions[kept++] = positions[i];
  positions.resize(kept);
}

bool DomainTriangulator::InsertSample(int& activeCount, std::vector<SurfaceSample>& samples,
                                      std::vector<DomainTriangle>& triangles, std::vector<int>& boundary,
                                      CavityVertexSet& cavity, ConstraintEdgeSet& constraints, BrokenEdgeSet& broken,
                                      const SurfaceSample& sample) {
  cavity.clear();
  broken.Clear();
  if (activeCount <= 0) return false;
  samples.push_back(sample);
  const int b = static_cast<int>(samples.size() - 1);
  const double x = scaleU * sample.u, y = scaleV * sample.v, t = vertexTolerance;
  edgeBuffer.clear();
  RemoveCavityTriangles(activeCount, triangles, samples, x, y, cavity);
  if (edgeBuffer.empty()) return false;
  std::sort(cavity.begin(), cavity.end());
  cavity.erase(std::unique(cavity.begin(), cavity.end()), cavity.end());

  // Merge the first cavity vertex within the tolerance into the new sample.
  for (std::size_t k = 0; k < cavity.size(); ++k) {
    const int v = cavity[k];
    const double px = scaleU * samples[v].u, py = scaleV * samples[v].v;
    const double dx = px - x, dy = py - y;
    if (!Within(dx, dy, t)) continue;
    for (auto& e : edgeBuffer) {
      if (e.first == v) e.first = b;
      if (e.second == v) e.second = b;
    }
    if (gridSearch_ && index_) {
      index_->RenameCorner(v, b, triangles);
    } else {
      for (int p = 0; p < activeCount; ++p) {
        DomainTriangle& tri = triangles[p];
        if (tri.corner1 == v) tri.corner1 = b;
        if (tri.corner2 == v) tri.corner2 = b;
        if (tri.corner3 == v) tri.corner3 = b;
      }
    }
    // Loop edges onto the merged vertex become loop edges onto b. Edges
    // between two copies of it (a loop that comes back to one spot) name no
    // triangle edge and are not kept.
    const std::size_t n = boundary.size();
    for (std::size_t i = 0; i < n; ++i)
      if (boundary[i] == v) {
        boundary[i] = b;
        for (const int w : {boundary[(i + n - 1) % n], boundary[(i + 1) % n]})
          if (w != v && w != b) constraints.Add(b, w);
      }
    cavity.erase(cavity.begin() + static_cast<long>(k));
    break;
  }

  for (const auto& e : edgeBuffer)
    if (constraints.Contains(e.first, e.second)) broken.Add(e.first, e.second);

  // Edges shared by two removed triangles go, pair by pair; the rest bound the hole.
  std::vector<std::pair<std::uint64_t, std::uint32_t>>& keys = scratchKeys_;
  keys.resize(edgeBuffer.size());
  for (std::size_t i = 0; i < edgeBuffer.size(); ++i) {
    const auto lo = static_cast<std::uint32_t>(std::min(edgeBuffer[i].first, edgeBuffer[i].second));
    const auto hi = static_cast<std::uint32_t>(std::max(edgeBuffer[i].first, edgeBuffer[i].second));
    keys[i] = {(static_cast<std::uint64_t>(lo) << 32) | hi, static_cast<std::uint32_t>(i)};
  }
  std::sort(keys.begin(), keys.end());
  std::vector<char>& dropped = scratchDropped_;
  dropped.assign(edgeBuffer.size(), 0);
  for (std::size_t i = 0; i + 1 < keys.size();) {
    if (keys[i].first == keys[i + 1].first) {
      dropped[keys[i].second] = dropped[keys[i + 1].second] = 1;
      i += 2;
    } else {
      ++i;
    }
  }

  for (std::size_t i = 0; i < edgeBuffer.size(); ++i) {
    if (dropped[i]) continue;
    DomainTriangle tri;
    tri.corner1 = edgeBuffer[i].first;
    tri.corner2 = edgeBuffer[i].second;
    tri.corner3 = b;
    double n[3];
    TriangleParameterNormal(samples, tri.corner1, tri.corner2, b, n);
    if (n[0] * referenceNormal[0] + n[1] * referenceNormal[1] + n[2] * referenceNormal[2] < 0.0) {
      tri.corner2 = b;
      tri.corner3 = edgeBuffer[i].second;
    }
    if (!MakeTriangle(samples, tri)) continue;
    GrowForStore(triangles, activeCount);
    triangles[activeCount] = tri;
    if (gridSearch_ && index_) index_->Add(triangles[activeCount], activeCount);
    ++activeCount;
    lastCorner_ = b;
    if (!broken.Empty()) {
      broken.Remove(tri.corner1, tri.corner2);
      broken.Remove(tri.corner2, tri.corner3);
      broken.Remove(tri.corner3, tri.corner1);
    }
  }
  return true;
}

void DomainTriangulator::MergeCoincidentRuns(std::vector<SurfaceSample>& loop) const {
  const double t = vertexTolerance;
  auto coincident = [&](const SurfaceSample& a, const SurfaceSample& b) {
    const double dx = scaleU * (a.u - b.u), dy = scaleV * (a.v - b.v);
    return Within(dx, dy, t);
  };
  std::size_t kept = 0;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    if (kept > 0 && coincident(loop[kept - 1], loop[i]))
      loop[kept - 1] = loop[i];
    else
      loop[kept++] = loop[i];
  }
  if (kept > 1 && coincident(loop[kept - 1], loop[0])) --kept;
  loop.resize(kept);
}

void DomainTriangulator::InsertTrimLoop(const NurbsSurfaceData& face, int& activeCount,
                                        std::vector<DomainTriangle>& triangles, std::vector<SurfaceSample>& samples,
                                        std::vector<SurfaceSample>& loop) {
  MergeCoincidentRuns(loop);
  const int n = static_cast<int>(loop.size());
  if (n == 0) return;
  double d = 0.0;
  if (face.IsEvaluable()) {
    const double ur = face.KnotsU[face.CountU - 1] - face.KnotsU[face.DegreeU - 1];
    const double vr = face.KnotsV[face.CountV - 1] - face.KnotsV[face.DegreeV - 1];
    d = 0.001 * std::max(std::fabs(ur), std::fabs(vr));
  }
  if (gridSearch_) {
    if (!index_) index_ = std::make_unique<CircumcircleGrid>();
    index_->Build(triangles, activeCount, samples, scaleU, scaleV, vertexTolerance);
    lastCorner_ = activeCount > 0 ? triangles[0].corner1 : -1;
  }
  std::vector<int> boundary;
  CavityVertexSet cavity;
  ConstraintEdgeSet constraints;
  BrokenEdgeSet broken;
  std::vector<LoopEdgeTask> tasks;
  // A sample is always stored, also when no triangle is left to take it, so
  // that every boundary position names a stored sample.
  auto insert = [&](const SurfaceSample& s) {
    if (activeCount <= 0) {
      cavity.clear();
      broken.Clear();
      samples.push_back(s);
      return false;
    }
    return InsertSample(activeCount, samples, triangles, boundary, cavity, constraints, broken, s);
  };
  auto inCavity = [&](int v) { return InList(cavity, v); };
  // Puts c into the boundary at `at` and moves the constraint (P[i], P[i + 2]) onto c.
  auto splitBoundary = [&](std::size_t at, std::size_t i, int c) {
    boundary.insert(boundary.begin() + static_cast<long>(at), c);
    const std::size_t len = boundary.size();
    i %= len;
    const std::size_t j = (i + 2) % len;
    constraints.Remove(boundary[i], boundary[j]);
    constraints.Add(boundary[j], c);
    constraints.Add(boundary[i], c);
  };

  boundary.push_back(static_cast<int>(samples.size()));
  insert(loop[0]);
  for (int k = 1; k <= n; ++k) {
    tasks.clear();
    int midpoints = 0;
    const int m = boundary.back();
    const int l = static_cast<int>(samples.size());
    boundary.push_back(l);
    constraints.Add(m, l);
    bool ok;
    if (k < n) {
      ok = insert(loop[k]);
    } else {
      ok = insert(loop[0]);
      if (ok) {
        boundary.erase(boundary.begin());
        constraints.Add(boundary[0], l);
      }
    }
    if (!ok) continue;
    CollectBrokenLoopEdges(boundary, tasks, broken);
    if (!inCavity(m)) tasks.push_back({m, l, static_cast<std::uint32_t>(boundary.size() - 2)});
    while (!tasks.empty()) {
      const LoopEdgeTask task = tasks.front();
      tasks.erase(tasks.begin());
      const int a = task.a, b = task.b;
      const std::uint32_t p = task.position;
      const int q = static_cast<int>(samples.size());
      const double mu = (samples[a].u + samples[b].u) / 2.0, mv = (samples[a].v + samples[b].v) / 2.0;
      splitBoundary((p + 1) % boundary.size(), p, q);
      if (!insert(EvaluateSurfaceSample(face, mu, mv))) continue;
      CollectBrokenLoopEdges(boundary, tasks, broken);
      ++midpoints;
      std::uint32_t shift = 1;
      const std::size_t pending = tasks.size();
      if (!inCavity(a)) {
        const int c = FindVertexOnSegment(a, b, cavity, samples, mu, mv, d);
        if (c < 0) {
          tasks.push_back({a, q, p});
        } else {
          shift = 2;
          splitBoundary((p + 1) % boundary.size(), p, c);
          tasks.push_back({a, c, p});
        }
      }
      if (!inCavity(b)) {
        const int c = FindVertexOnSegment(b, a, cavity, samples, mu, mv, d);
        if (c < 0) {
          tasks.push_back({q, b, p + shift});
        } else {
          ++shift;
          splitBoundary((p + shift) % boundary.size(), p + shift - 1, c);
          tasks.push_back({c, b, p + shift});
        }
      }
      for (std::size_t i = 0; i < pending; ++i) {
        LoopEdgeTask& pt = tasks[i];
        if (k == n && pt.position >= boundary.size()) pt.position = static_cast<std::uint32_t>(boundary.size() - 1);
        if (boundary[pt.position % boundary.size()] != pt.a) pt.position += shift;
      }
      if (tasks.size() > 100 || midpoints > 50) break;
    }
  }
  if (gridSearch_ && index_) index_.reset();
  std::vector<SurfaceSample> result;
  result.reserve(boundary.size());
  for (int pos : boundary)
    if (pos >= 0 && static_cast<std::size_t>(pos) < samples.size()) result.push_back(samples[pos]);
  loop.swap(result);
}

bool DomainTriangulator::TrimTriangles(int loopKind, int& activeCount, std::vector<DomainTriangle>& triangles,
                                       const std::vector<SurfaceSample>& samples,
                                       const std::vector<SurfaceSample>& loop) {
  try {
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    std::vector<double> ring;
    ring.reserve(2 * loop.size() + 2);
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const SurfaceSample& s = loop[i];
      if (i == 0) u0 = u1 = s.u, v0 = v1 = s.v;
      u0 = std::min(u0, s.u), u1 = std::max(u1, s.u), v0 = std::min(v0, s.v), v1 = std::max(v1, s.v);
      ring.push_back(s.u);
      ring.push_back(s.v);
    }
    if (!loop.empty()) ring.insert(ring.end(), {loop[0].u, loop[0].v});
    LoopRing classifier;
    classifier.Build(ring);
    for (int p = 0; p < activeCount;) {
      const DomainTriangle& tri = triangles.at(p);
      bool remove = tri.radius < vertexTolerance;
      if (!remove) {
        const SurfaceSample &a = samples.at(tri.corner1), &b = samples.at(tri.corner2), &c = samples.at(tri.corner3);
        const double tu = 0.5 * a.u + 0.25 * b.u + 0.25 * c.u, tv = 0.5 * a.v + 0.25 * b.v + 0.25 * c.v;
        int side = 1;
        if (!loop.empty() && !(tu < u0 - marginU || tu > u1 + marginU || tv < v0 - marginV || tv > v1 + marginV))
          side = classifier.Within(tu, tv) ? 2 : 1;
        remove = side == loopKind;
      }
      if (remove) {
        triangles[p] = triangles[activeCount - 1];
        --activeCount;
      } else {
        ++p;
      }
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}
