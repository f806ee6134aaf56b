#pragma once
// Adaptive chord subdivision of a parametric curve, shared by the curve
// polylines and the surface samplers.
//
// The point list starts as [C(t0), C(t1)] and grows by inserting midpoints of
// pieces that fail the chord test; pending pieces are worked first in, first
// out. The list is kept as a linked list of samples in creation order, so an
// insertion never shifts indices; the piece records name the sample at their
// start, which is what the index of a piece in a growing array would name.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

struct ParameterInterval {
  double t0;
  double t1;
  std::uint32_t index;  // sample at t0; the sample at t1 follows it in the list
};

struct SubdivisionSettings {
  double tolerance = 0.01;
  // Level phase: midpoints of a binary subdivision of the range, level by
  // level, while a level holds fewer than levelCount - 2 pieces.
  bool levelPhase = false;
  int levelCount = 0;
  // Drop pieces whose midpoint lies closer than 0.001 x range to an end.
  bool parameterFloor = false;
  // Stop once the sample count exceeds cap (0: no cap).
  std::size_t cap = 0;
  // The level phase also stops at the cap.
  bool capLevels = false;
  // Queue phase: also split chords longer than this (0: no limit).
  double longestChord = 0.0;
};

namespace subdivision_detail {

inline double Distance2(const double a[3], const double b[3]) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace subdivision_detail

// Samples C over [t0, t1] into out (in parameter order). Sample needs a
// member `double point[3]`; eval(t) returns a Sample. False when memory runs out.
template <class Sample, class Eval>
bool SubdivideCurve(double t0, double t1, const SubdivisionSettings& settings, Eval&& eval, std::vector<Sample>& out) {
  using subdivision_detail::Distance2;
  constexpr std::uint32_t kNone = 0xffffffffu;
  out.clear();
  try {
    std::vector<Sample> samples;
    std::vector<std::uint32_t> next;
    std::vector<double> param;
    samples.push_back(eval(t0));
    samples.push_back(eval(t1));
    next = {1u, kNone};
    param = {t0, t1};
    const double tol2 = settings.tolerance * settings.tolerance;
    const double eps = 0.001 * std::fabs(t1 - t0);
    const bool floor = settings.parameterFloor;
    auto tooClose = [&](double m, double a, double b) { return std::fabs(m - a) < eps || std::fabs(m - b) < eps; };
    auto capped = [&] { return settings.cap != 0 && samples.size() > settings.cap; };
    auto insertAfter = [&](std::uint32_t i, double t, const Sample& s) {
      const std::uint32_t k = static_cast<std::uint32_t>(samples.size());
      samples.push_back(s);
      param.push_back(t);
      next.push_back(next[i]);
      next[i] = k;
      return k;
    };

    if (settings.levelPhase && t0 < t1) {
      // While the queue is ordered by parameter it is the chain of consecutive
      // samples, so the queued piece that holds m is found by a sweep.
      std::vector<double> level{t0, t1}, nextLevel;  // piece bounds, consecutive pairs
      bool stop = false;
      while (!stop && static_cast<long long>(level.size()) - 1 < static_cast<long long>(settings.levelCount) - 2) {
        nextLevel.clear();
        nextLevel.push_back(level[0]);
        std::uint32_t c = 0;
        for (std::size_t k = 0; k + 1 < level.size(); ++k) {
          const double a = level[k], b = level[k + 1];
          const double m = a + (b - a) / 2.0;
          nextLevel.push_back(m);
          nextLevel.push_back(b);
          if (stop) continue;
          while (next[c] != kNone && param[next[c]] <= m) c = next[c];
          if (next[c] == kNone) continue;
          const double q0 = param[c], q1 = param[next[c]];
          if (!(q0 < m && m < q1)) continue;
          if (floor && tooClose(m, q0, q1)) continue;
          const Sample s = eval(m);
          const Sample& p0 = samples[c];
          const Sample& p1 = samples[next[c]];
          const double f = (m - q0) / (q1 - q0);
          double l[3];
          for (int d = 0; d < 3; ++d) l[d] = p0.point[d] + (p1.point[d] - p0.point[d]) * f;
          if (Distance2(s.point, l) > tol2) insertAfter(c, m, s);
          if (settings.capLevels && capped()) stop = true;
        }
        level.swap(nextLevel);
      }
    }

    std::vector<ParameterInterval> queue;
    for (std::uint32_t c = 0; next[c] != kNone; c = next[c]) queue.push_back({param[c], param[next[c]], c});
    const double chord2 = settings.longestChord * settings.longestChord;
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const ParameterInterval piece = queue[head];
      const double m = piece.t0 + (piece.t1 - piece.t0) / 2.0;
      if (floor && tooClose(m, piece.t0, piece.t1)) continue;
      const std::uint32_t i = piece.index, j = next[i];
      const Sample s = eval(m);
      double q[3];
      for (int d = 0; d < 3; ++d) q[d] = (samples[i].point[d] + samples[j].point[d]) / 2.0;
      bool split = Distance2(s.point, q) > tol2;
      if (!split && settings.longestChord > 0.0) split = Distance2(samples[i].point, samples[j].point) > chord2;
      if (split) {
        const std::uint32_t k = insertAfter(i, m, s);
        queue.push_back({piece.t0, m, i});
        queue.push_back({m, piece.t1, k});
      }
      if (capped()) break;
    }

    out.reserve(samples.size());
    for (std::uint32_t c = 0; c != kNone; c = next[c]) out.push_back(samples[c]);
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
  return true;
}
