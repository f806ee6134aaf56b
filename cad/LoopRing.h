#pragma once
// Point-in-ring test with the answers of Boost.Geometry's `within` of a point
// and a Cartesian polygon (closed, clockwise, no holes) made of this ring, but
// testing only the ring segments whose x range can reach the point: segments
// are binned by x, and the winding strategy that `within` uses runs on the
// segments of the point's bin.
#include <cstdint>
#include <vector>

class LoopRing {
 public:
  // ring: x, y pairs, the first point repeated at the end.
  void Build(const std::vector<double>& ring);
  // True when the point lies strictly inside.
  bool Within(double x, double y) const;

 private:
  std::vector<double> ring_;
  std::vector<std::int32_t> binStart_, binSegments_;
  double x0_ = 0.0, x1_ = 0.0, binWidth_ = 1.0, margin_ = 0.0;
  int bins_ = 0;
  int Bin(double x) const;
};
