/*
 * Building sorts the ring's segments into equal-width x bins, stored as one flat list of segment
 * indices with a start offset per bin. A query maps its x to a bin by the same rule as the build
 * and feeds that bin's segments, in ring order, into one winding state. Build must come first:
 * before it, or after a ring with too few points, every point counts as outside.
 */
#include "LoopRing.h"

#include <algorithm>
#include <cmath>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>

namespace {
using Point = boost::geometry::model::d2::point_xy<double>;
using Winding = boost::geometry::strategy::within::cartesian_winding<>;
}  // namespace

int LoopRing::Bin(double x) const {
  const double f = (x - x0_) / binWidth_;
  // The negated test also sends NaN to bin 0. The upper limit is tested before the cast, since a
  // double beyond the range of int has no defined conversion.
  if (!(f >= 0.0)) return 0;
  if (f >= bins_) return bins_ - 1;
  return std::min(static_cast<int>(f), bins_ - 1);
}

void LoopRing::Build(const std::vector<double>& ring) {
  ring_ = ring;
  binStart_.clear();
  binSegments_.clear();
  bins_ = 0;
  const std::size_t points = ring_.size() / 2;
  // A closed ring needs four points; `within` calls anything smaller outside.
  if (points < 4) return;
  x0_ = x1_ = ring_[0];
  for (std::size_t i = 0; i < points; ++i) x0_ = std::min(x0_, ring_[2 * i]), x1_ = std::max(x1_, ring_[2 * i]);
  // Coordinates the winding strategy takes as equal differ by far less than this.
  margin_ = 1e-9 * std::max({1.0, std::fabs(x0_), std::fabs(x1_)});
  const std::size_t segments = points - 1;
  bins_ = static_cast<int>(std::clamp<std::size_t>(segments / 2, 1, 4096));
  binWidth_ = (x1_ - x0_) / bins_;
  // A ring without width, or with an infinite one, gets a single bin that holds every segment.
  if (!(binWidth_ > 0.0) || !std::isfinite(binWidth_)) bins_ = 1, binWidth_ = 1.0;
  binStart_.assign(bins_ + 1, 0);
  auto range = [&](std::size_t s, int& b0, int& b1) {
    const double a = ring_[2 * s], b = ring_[2 * s + 2];
    b0 = Bin(std::min(a, b) - margin_);
    b1 = Bin(std::max(a, b) + margin_);
  };
  for (std::size_t s = 0; s < segments; ++s) {
    int b0, b1;
    range(s, b0, b1);
    // Counting one slot ahead lets the running sum below turn counts into starts: counts 2 and 1
    // become 0, 2, 3.
    for (int b = b0; b <= b1; ++b) ++binStart_[b + 1];
  }
  for (int b = 0; b < bins_; ++b) binStart_[b + 1] += binStart_[b];
  binSegments_.resize(binStart_[bins_]);
  std::vector<std::int32_t> fill(binStart_.begin(), binStart_.end() - 1);
  for (std::size_t s = 0; s < segments; ++s) {
    int b0, b1;
    range(s, b0, b1);
    for (int b = b0; b <= b1; ++b) binSegments_[fill[b]++] = static_cast<std::int32_t>(s);
  }
}

bool LoopRing::Within(double x, double y) const {
  if (bins_ == 0 || std::isnan(x) || std::isnan(y)) return false;
  // Segments whose x range misses the point leave the winding count alone.
  if (x < x0_ - margin_ || x > x1_ + margin_) return false;
  const Point p(x, y);
  Winding::state_type state;
  const int b = Bin(x);
  for (std::int32_t k = binStart_[b]; k < binStart_[b + 1]; ++k) {
    const std::size_t s = binSegments_[k];
    const Point s1(ring_[2 * s], ring_[2 * s + 1]), s2(ring_[2 * s + 2], ring_[2 * s + 3]);
    if (!Winding::apply(p, s1, s2, state)) break;
  }
  return Winding::result(state) == 1;
}
