#include "PixelCoverage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
constexpr int64_t kTestedCentres = 4;

// The integer ceiling and floor of a finite value, within +-1e9 (beyond
// both, the bound); without the library call a plain x86-64 build makes.
inline int64_t Ceiling(double v) {
  v = std::min(std::max(v, -1e9), 1e9);
  const int64_t t = static_cast<int64_t>(v);
  return t < v ? t + 1 : t;
}

inline int64_t Floor(double v) {
  v = std::min(std::max(v, -1e9), 1e9);
  const int64_t t = static_cast<int64_t>(v);
  return t > v ? t - 1 : t;
}

// A vertex in window coordinates (pixels, and depth when asked for) and the
// bounds of their errors.
struct WindowVertex {
  double X, Y, Z, Error, DepthError;
  bool Known;  // false: the vertex can't be placed, its primitives are kept
};

class Projector {
 public:
  // depth: the window depth's scale and offset over normalised z.
  Projector(const PixelTransform& t, const double extent[3], const double depth[2] = nullptr) : t_(t) {
    half_[0] = t.Viewport[2] * 0.5;
    half_[1] = t.Viewport[3] * 0.5;
    half_[2] = depth ? depth[0] : 0.0;
    centre_[0] = t.Viewport[0] + half_[0];
    centre_[1] = t.Viewport[1] + half_[1];
    centre_[2] = depth ? depth[1] : 0.0;
    const double* m = t.Clip;
    const double* b = t.Bound;
    affine_ = m[3] == 0.0 && m[7] == 0.0 && m[11] == 0.0 && m[15] == 1.0;
    if (!affine_) return;
    // w is 1: window coordinates are an affine map of the vertex, and one
    // bound of the error holds for every vertex within the extent.
    for (int k = 0; k < 3; ++k) {
      for (int c = 0; c < 4; ++c) row_[k][c] = m[c * 4 + k] * half_[k];
      row_[k][3] += centre_[k];
      const double bound = b[k] * extent[0] + b[4 + k] * extent[1] + b[8 + k] * extent[2] + b[12 + k];
      error_[k] = kRelative * (bound + 1.0) * std::fabs(half_[k]) +
                  kWindowRelative * (std::fabs(centre_[k]) + bound * std::fabs(half_[k]) + 1.0);
      if (!std::isfinite(error_[k])) affine_ = false;
    }
  }

  // Window x, y (and z with `depth`) of p.
  WindowVertex Project(const float* p, bool depth = false) const {
    const double v[3] = {p[0], p[1], p[2]};
    double w[3] = {0.0, 0.0, 0.0}, e[3] = {0.0, 0.0, 0.0};
    const int axes = depth ? 3 : 2;
    if (affine_) {
      for (int k = 0; k < axes; ++k) {
        w[k] = row_[k][0] * v[0] + row_[k][1] * v[1] + row_[k][2] * v[2] + row_[k][3];
        e[k] = error_[k];
        if (!std::isfinite(w[k])) return {0.0, 0.0, 0.0, 0.0, 0.0, false};
      }
    } else {
      const double* m = t_.Clip;
      const double* b = t_.Bound;
      const double a[3] = {std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])};
      const double cw = m[3] * v[0] + m[7] * v[1] + m[11] * v[2] + m[15];
      const double bw = b[3] * a[0] + b[7] * a[1] + b[11] * a[2] + b[15];
      // w near zero or below: the primitive may reach the eye plane, where
      // clipping, not projection, says what it covers.
      if (!(cw > bw * (1.0 / 65536.0)) || !std::isfinite(cw)) return {0.0, 0.0, 0.0, 0.0, 0.0, false};
      for (int k = 0; k < axes; ++k) {
        const double c = m[k] * v[0] + m[4 + k] * v[1] + m[8 + k] * v[2] + m[12 + k];
        const double bound = b[k] * a[0] + b[4 + k] * a[1] + b[8 + k] * a[2] + b[12 + k];
        const double n = c / cw;
        w[k] = centre_[k] + n * half_[k];
        e[k] = kRelative * (bound + std::fabs(n) * bw) / cw * std::fabs(half_[k]) +
               kWindowRelative * (std::fabs(w[k]) + 1.0);
        if (!std::isfinite(w[k]) || !std::isfinite(e[k])) return {0.0, 0.0, 0.0, 0.0, 0.0, false};
      }
    }
    return {w[0], w[1], w[2], std::max(e[0], e[1]) + kSnap, e[2], true};
  }

  // Whether a pixel centre of the viewport may lie in the triangle a, b, c
  // as the driver sees it: each vertex within its error of ours puts the
  // driver's triangle within that distance (times the square root of 2, of
  // a box) of ours.
  bool Covers(const WindowVertex& a, const WindowVertex& b, const WindowVertex& c) const {
    if (!a.Known || !b.Known || !c.Known) return true;
    const double error = std::max({a.Error, b.Error, c.Error});
    const int* viewport = t_.Viewport;
    const int64_t x0 = std::max<int64_t>(Ceiling(std::min({a.X, b.X, c.X}) - error - 0.5), viewport[0]);
    const int64_t x1 = std::min<int64_t>(Floor(std::max({a.X, b.X, c.X}) + error - 0.5),
                                         static_cast<int64_t>(viewport[0]) + viewport[2] - 1);
    if (x0 > x1) return false;
    const int64_t y0 = std::max<int64_t>(Ceiling(std::min({a.Y, b.Y, c.Y}) - error - 0.5), viewport[1]);
    const int64_t y1 = std::min<int64_t>(Floor(std::max({a.Y, b.Y, c.Y}) + error - 0.5),
                                         static_cast<int64_t>(viewport[1]) + viewport[3] - 1);
    if (y0 > y1) return false;
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > kTestedCentres) return true;
    // Twice the signed area: its sign says the winding, unless it is too
    // small for the sign to hold; then the triangle is kept.
    const double area = (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
    const double reach = error * 1.4142135623730951 * (1.0 + 1e-9);
    const auto length = [](double x, double y) { return std::sqrt(x * x + y * y); };
    const double lab = length(b.X - a.X, b.Y - a.Y), lbc = length(c.X - b.X, c.Y - b.Y),
                 lca = length(a.X - c.X, a.Y - c.Y);
    const double perimeter = lab + lbc + lca;
    if (!(std::fabs(area) > 1e-9 * perimeter * perimeter)) return true;
    const double s = area > 0.0 ? 1.0 : -1.0;
    for (int64_t y = y0; y <= y1; ++y) {
      for (int64_t x = x0; x <= x1; ++x) {
        const double px = x + 0.5, py = y + 0.5;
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
  double half_[3], centre_[3];
  bool affine_ = false;
  double row_[3][4] = {};
  double error_[3] = {};
};

size_t IndexCount(const std::vector<std::vector<uint32_t>>& parts) {
  size_t count = 0;
  for (const std::vector<uint32_t>& part : parts) count += part.size();
  return count;
}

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
  return IndexCount(parts);
}

namespace {

constexpr uint32_t kNoPoint = 0x7f800000u;  // +inf

// The bits of the least float not below a non-negative value: in that
// range their order is the floats'.
uint32_t FloatBits(double value) {
  const float f = static_cast<float>(value);
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return f < value ? bits + 1 : bits;
}

double BitsFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// The first pixels, along one axis, of the squares a point may cover: a
// point of width `size` at x covers the pixels whose centres lie in
// [x - size / 2, x + size / 2).
struct SquareStart {
  int64_t Low, High;  // Low == High: surely that one
};

inline SquareStart StartOf(double x, double error, int size) {
  const double shift = size * 0.5 + 0.5;
  return {Ceiling(x - error - shift), Ceiling(x + error - shift)};
}

}  // namespace

NearestPoints::NearestPoints(const PixelTransform& transform, const double depthRange[2], int depthBits, int pointSize)
    : transform_(transform),
      size_(std::max(pointSize, 1)),
      squares_(static_cast<size_t>(std::max(transform.Viewport[2], 0) + std::max(pointSize, 1) - 1) *
               static_cast<size_t>(std::max(transform.Viewport[3], 0) + std::max(pointSize, 1) - 1)) {
  depth_[0] = (depthRange[1] - depthRange[0]) * 0.5;
  depth_[1] = (depthRange[1] + depthRange[0]) * 0.5;
  // A step of the depth buffer, or of a float near 1 for a float buffer.
  depthStep_ = std::max(std::ldexp(1.0, -std::min(std::max(depthBits, 1), 30)), std::ldexp(1.0, -23));
  for (std::atomic<uint32_t>& cell : squares_) cell.store(kNoPoint, std::memory_order_relaxed);
}

void NearestPoints::Add(const float* positions, size_t vertices, const double extent[3]) {
  const Projector projector(transform_, extent, depth_);
  const int* viewport = transform_.Viewport;
  const double nearPlane = depth_[1] - std::fabs(depth_[0]), farPlane = depth_[1] + std::fabs(depth_[0]);
  const int64_t columns = viewport[2] + size_ - 1, rows = viewport[3] + size_ - 1;
  const int64_t n = static_cast<int64_t>(vertices);
  ParallelChunks(n, 1 << 14, [&](int64_t begin, int64_t end) {
    for (int64_t i = begin; i < end; ++i) {
      const WindowVertex v = projector.Project(positions + 3 * i, true);
      // Only a point whose square is sure, and which is surely drawn: its
      // centre inside the viewport and its depth inside the depth range.
      if (!v.Known || !(v.X - v.Error > viewport[0]) || !(v.X + v.Error < viewport[0] + viewport[2]) ||
          !(v.Y - v.Error > viewport[1]) || !(v.Y + v.Error < viewport[1] + viewport[3]) ||
          !(v.Z - v.DepthError > nearPlane) || !(v.Z + v.DepthError < farPlane))
        continue;
      const SquareStart x = StartOf(v.X, v.Error, size_), y = StartOf(v.Y, v.Error, size_);
      if (x.Low != x.High || y.Low != y.High) continue;
      const int64_t column = x.Low - (viewport[0] - size_ + 1), row = y.Low - (viewport[1] - size_ + 1);
      if (column < 0 || column >= columns || row < 0 || row >= rows) continue;
      const uint32_t bits = FloatBits(v.Z + v.DepthError + depthStep_);
      std::atomic<uint32_t>& cell = squares_[static_cast<size_t>(row * columns + column)];
      uint32_t current = cell.load(std::memory_order_relaxed);
      while (bits < current && !cell.compare_exchange_weak(current, bits, std::memory_order_relaxed)) {
      }
    }
  });
}

void NearestPoints::Finish() {
  const int64_t width = transform_.Viewport[2], height = transform_.Viewport[3], s = size_;
  const int64_t columns = width + s - 1, rows = height + s - 1;
  // Pixel x holds the squares starting at x - s + 1 .. x: first along the
  // rows, then down the columns.
  std::vector<float> across(static_cast<size_t>(rows * width));
  ParallelChunks(rows, 64, [&](int64_t begin, int64_t end) {
    for (int64_t r = begin; r < end; ++r)
      for (int64_t x = 0; x < width; ++x) {
        uint32_t least = kNoPoint;
        for (int64_t k = 0; k < s; ++k)
          least = std::min(least, squares_[static_cast<size_t>(r * columns + x + k)].load(std::memory_order_relaxed));
        across[static_cast<size_t>(r * width + x)] = static_cast<float>(BitsFloat(least));
      }
  });
  nearest_.assign(static_cast<size_t>(width * height), HUGE_VALF);
  ParallelChunks(height, 64, [&](int64_t begin, int64_t end) {
    for (int64_t y = begin; y < end; ++y)
      for (int64_t x = 0; x < width; ++x) {
        float least = HUGE_VALF;
        for (int64_t k = 0; k < s; ++k) least = std::min(least, across[static_cast<size_t>((y + k) * width + x)]);
        nearest_[static_cast<size_t>(y * width + x)] = least;
      }
  });
}

size_t NearestPoints::Visible(const float* positions, size_t vertices, const double extent[3],
                              std::vector<std::vector<uint32_t>>& parts) const {
  const Projector projector(transform_, extent, depth_);
  const int* viewport = transform_.Viewport;
  const int64_t width = viewport[2];
  const int64_t n = static_cast<int64_t>(vertices);
  const int64_t count = ChunkCount(n, 1 << 14);
  parts.resize(static_cast<size_t>(count));
  ParallelParts(n, count, [&](int64_t part, int64_t begin, int64_t end) {
    std::vector<uint32_t>& out = parts[static_cast<size_t>(part)];
    out.clear();
    for (int64_t i = begin; i < end; ++i) {
      const WindowVertex v = projector.Project(positions + 3 * i, true);
      bool shows = !v.Known;
      if (v.Known) {
        // Behind a surely nearer point in every pixel it may cover, all in
        // the viewport (wide points may reach past it): it changes nothing.
        const SquareStart sx = StartOf(v.X, v.Error, size_), sy = StartOf(v.Y, v.Error, size_);
        const int64_t x0 = sx.Low - viewport[0], x1 = sx.High + size_ - 1 - viewport[0];
        const int64_t y0 = sy.Low - viewport[1], y1 = sy.High + size_ - 1 - viewport[1];
        shows = x0 < 0 || y0 < 0 || x1 >= width || y1 >= viewport[3];
        const double low = v.Z - v.DepthError - depthStep_;
        for (int64_t y = y0; y <= y1 && !shows; ++y)
          for (int64_t x = x0; x <= x1 && !shows; ++x) shows = !(low > nearest_[static_cast<size_t>(y * width + x)]);
      }
      if (shows) out.push_back(static_cast<uint32_t>(i));
    }
  });
  return IndexCount(parts);
}

}  // namespace mirvex
