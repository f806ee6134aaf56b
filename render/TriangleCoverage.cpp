#include "TriangleCoverage.h"

#include <algorithm>
#include <cmath>

#include "util/WorkerThreads.h"

namespace mirvex {

PixelTransform::PixelTransform(const double projection[16], const double modelview[16], const int viewport[4]) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      double sum = 0.0, bound = 0.0;
      for (int k = 0; k < 4; ++k) {
        sum += projection[k * 4 + r] * modelview[c * 4 + k];
        bound += std::fabs(projection[k * 4 + r]) * std::fabs(modelview[c * 4 + k]);
      }
      Clip[c * 4 + r] = sum;
      Bound[c * 4 + r] = bound;
    }
  }
  std::copy(viewport, viewport + 4, Viewport);
}

void CoordinateExtent(const float* positions, size_t vertices, double extent[3]) {
  const int64_t n = static_cast<int64_t>(vertices);
  const int64_t count = ChunkCount(n, 1 << 16);
  std::vector<double> parts(static_cast<size_t>(count) * 3, 0.0);
  ParallelParts(n, count, [&](int64_t part, int64_t begin, int64_t end) {
    float high[3] = {0.0f, 0.0f, 0.0f};
    for (int64_t v = begin; v < end; ++v)
      for (int k = 0; k < 3; ++k) high[k] = std::max(high[k], std::fabs(positions[3 * v + k]));
    for (int k = 0; k < 3; ++k) parts[static_cast<size_t>(part) * 3 + k] = high[k];
  });
  for (int k = 0; k < 3; ++k) {
    extent[k] = 0.0;
    for (int64_t part = 0; part < count; ++part)
      extent[k] = std::max(extent[k], parts[static_cast<size_t>(part) * 3 + k]);
  }
}

namespace {

// The driver's transform runs in single precision: its error is a few units
// of the last place of the terms' magnitudes. The bound is taken 64 times
// over, plus the rounding of window coordinates and the snap to the
// rasterizer's sub-pixel grid (1/256 of a pixel or finer).
constexpr double kRelative = 64.0 / 16777216.0;
constexpr double kWindowRelative = 1.0 / 1048576.0;
constexpr double kSnap = 1.0 / 128.0;
// A triangle whose box holds more pixel centres than this is kept untested.
constexpr double kTestedCentres = 4.0;

// A vertex in window pixels and the bound of its error.
struct WindowVertex {
  double X, Y, Error;
  bool Known;  // false: the triangles of the vertex are kept
};

class Projector {
 public:
  Projector(const PixelTransform& t, const double extent[3]) : t_(t) {
    halfWidth_ = t.Viewport[2] * 0.5;
    halfHeight_ = t.Viewport[3] * 0.5;
    centreX_ = t.Viewport[0] + halfWidth_;
    centreY_ = t.Viewport[1] + halfHeight_;
    const double* m = t.Clip;
    const double* b = t.Bound;
    affine_ = m[3] == 0.0 && m[7] == 0.0 && m[11] == 0.0 && m[15] == 1.0;
    if (!affine_) return;
    // w is 1: window coordinates are an affine map of the vertex, and one
    // bound of the error holds for every vertex within the extent.
    for (int c = 0; c < 4; ++c) {
      rowX_[c] = m[c * 4] * halfWidth_;
      rowY_[c] = m[c * 4 + 1] * halfHeight_;
    }
    rowX_[3] += centreX_;
    rowY_[3] += centreY_;
    const double bx = b[0] * extent[0] + b[4] * extent[1] + b[8] * extent[2] + b[12];
    const double by = b[1] * extent[0] + b[5] * extent[1] + b[9] * extent[2] + b[13];
    const double ex =
        kRelative * (bx + 1.0) * halfWidth_ + kWindowRelative * (std::fabs(centreX_) + bx * halfWidth_ + 1.0) + kSnap;
    const double ey =
        kRelative * (by + 1.0) * halfHeight_ + kWindowRelative * (std::fabs(centreY_) + by * halfHeight_ + 1.0) + kSnap;
    affineError_ = std::max(ex, ey);
    if (!std::isfinite(affineError_)) affine_ = false;
  }

  WindowVertex Project(const float* p) const {
    const double x = p[0], y = p[1], z = p[2];
    if (affine_) {
      const double wx = rowX_[0] * x + rowX_[1] * y + rowX_[2] * z + rowX_[3];
      const double wy = rowY_[0] * x + rowY_[1] * y + rowY_[2] * z + rowY_[3];
      return {wx, wy, affineError_, std::isfinite(wx) && std::isfinite(wy)};
    }
    const double* m = t_.Clip;
    const double* b = t_.Bound;
    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    const double cx = m[0] * x + m[4] * y + m[8] * z + m[12];
    const double cy = m[1] * x + m[5] * y + m[9] * z + m[13];
    const double cw = m[3] * x + m[7] * y + m[11] * z + m[15];
    const double bx = b[0] * ax + b[4] * ay + b[8] * az + b[12];
    const double by = b[1] * ax + b[5] * ay + b[9] * az + b[13];
    const double bw = b[3] * ax + b[7] * ay + b[11] * az + b[15];
    // w near zero or below: the triangle may reach the eye plane, where
    // clipping, not projection, says what it covers.
    if (!(cw > bw * (1.0 / 65536.0)) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(cw))
      return {0.0, 0.0, 0.0, false};
    const double nx = cx / cw, ny = cy / cw;
    const double wx = centreX_ + nx * halfWidth_, wy = centreY_ + ny * halfHeight_;
    const double ex =
        kRelative * (bx + std::fabs(nx) * bw) / cw * halfWidth_ + kWindowRelative * (std::fabs(wx) + 1.0) + kSnap;
    const double ey =
        kRelative * (by + std::fabs(ny) * bw) / cw * halfHeight_ + kWindowRelative * (std::fabs(wy) + 1.0) + kSnap;
    return {wx, wy, std::max(ex, ey), true};
  }

  // Whether a pixel centre of the viewport may lie in the triangle a, b, c
  // as the driver sees it: each vertex within its error of ours puts the
  // driver's triangle within that distance (times the square root of 2, of
  // a box) of ours.
  bool Covers(const WindowVertex& a, const WindowVertex& b, const WindowVertex& c) const {
    if (!a.Known || !b.Known || !c.Known) return true;
    const double error = std::max({a.Error, b.Error, c.Error});
    const double x0 = std::max(std::ceil(std::min({a.X, b.X, c.X}) - error - 0.5), static_cast<double>(t_.Viewport[0]));
    const double x1 = std::min(std::floor(std::max({a.X, b.X, c.X}) + error - 0.5),
                               static_cast<double>(t_.Viewport[0]) + t_.Viewport[2] - 1.0);
    if (!(x0 <= x1)) return false;
    const double y0 = std::max(std::ceil(std::min({a.Y, b.Y, c.Y}) - error - 0.5), static_cast<double>(t_.Viewport[1]));
    const double y1 = std::min(std::floor(std::max({a.Y, b.Y, c.Y}) + error - 0.5),
                               static_cast<double>(t_.Viewport[1]) + t_.Viewport[3] - 1.0);
    if (!(y0 <= y1)) return false;
    if ((x1 - x0 + 1.0) * (y1 - y0 + 1.0) > kTestedCentres) return true;
    // Twice the signed area: its sign says the winding, unless it is too
    // small for the sign to hold; then the triangle is kept.
    const double area = (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
    const double reach = error * 1.4142135623730951 * (1.0 + 1e-9);
    const double lab = std::hypot(b.X - a.X, b.Y - a.Y), lbc = std::hypot(c.X - b.X, c.Y - b.Y),
                 lca = std::hypot(a.X - c.X, a.Y - c.Y);
    const double perimeter = lab + lbc + lca;
    if (!(std::fabs(area) > 1e-9 * perimeter * perimeter)) return true;
    const double s = area > 0.0 ? 1.0 : -1.0;
    for (double py = y0 + 0.5; py <= y1 + 0.5; py += 1.0) {
      for (double px = x0 + 0.5; px <= x1 + 0.5; px += 1.0) {
        // Each edge's function scaled to a distance, positive inside.
        if (s * ((b.X - a.X) * (py - a.Y) - (b.Y - a.Y) * (px - a.X)) >= -reach * lab &&
            s * ((c.X - b.X) * (py - b.Y) - (c.Y - b.Y) * (px - b.X)) >= -reach * lbc &&
            s * ((a.X - c.X) * (py - c.Y) - (a.Y - c.Y) * (px - c.X)) >= -reach * lca)
          return true;
      }
    }
    return false;
  }

 private:
  const PixelTransform& t_;
  double halfWidth_, halfHeight_, centreX_, centreY_;
  bool affine_ = false;
  double rowX_[4] = {0, 0, 0, 0}, rowY_[4] = {0, 0, 0, 0};
  double affineError_ = 0.0;
};

void Push(std::vector<uint32_t>& out, int64_t a, int64_t b, int64_t c) {
  out.push_back(static_cast<uint32_t>(a));
  out.push_back(static_cast<uint32_t>(b));
  out.push_back(static_cast<uint32_t>(c));
}

}  // namespace

size_t CoveringTriangles(const float* positions, size_t vertices, bool strip, const PixelTransform& transform,
                         const double extent[3], std::vector<std::vector<uint32_t>>& parts) {
  const int64_t n = static_cast<int64_t>(vertices);
  const int64_t triangles = strip ? std::max<int64_t>(n - 2, 0) : n / 3;
  const int64_t count = ChunkCount(triangles, 1 << 14);
  parts.resize(static_cast<size_t>(count));
  const Projector projector(transform, extent);
  ParallelParts(triangles, count, [&](int64_t part, int64_t begin, int64_t end) {
    std::vector<uint32_t>& out = parts[static_cast<size_t>(part)];
    out.clear();
    if (begin >= end) return;
    if (!strip) {
      for (int64_t t = begin; t < end; ++t) {
        const float* p = positions + 9 * t;
        if (projector.Covers(projector.Project(p), projector.Project(p + 3), projector.Project(p + 6)))
          Push(out, 3 * t, 3 * t + 1, 3 * t + 2);
      }
      return;
    }
    // Triangle t of a strip is t, t+1, t+2, the first two swapped when t is
    // odd: the order that keeps its facing and its last (provoking) vertex.
    WindowVertex a = projector.Project(positions + 3 * begin), b = projector.Project(positions + 3 * (begin + 1));
    for (int64_t t = begin; t < end; ++t) {
      const WindowVertex c = projector.Project(positions + 3 * (t + 2));
      if (projector.Covers(a, b, c)) {
        if (t % 2 == 0)
          Push(out, t, t + 1, t + 2);
        else
          Push(out, t + 1, t, t + 2);
      }
      a = b;
      b = c;
    }
  });
  size_t kept = 0;
  for (int64_t part = 0; part < count; ++part) kept += parts[static_cast<size_t>(part)].size();
  return kept;
}

}  // namespace mirvex
