#pragma once
// Which primitives of big vertex arrays can change a pixel, found on the
// CPU to spare a software rasterizer the rest; leaving the others out keeps
// the picture as it is.
// - OpenGL fills a pixel of a triangle only where the triangle covers the
//   pixel's centre: a sub-pixel triangle between centres draws nothing.
// - A point under a depth test that keeps the nearest fragment changes
//   nothing where, in every pixel it fills, another point is surely nearer.
// Every test allows for the driver's single-precision rounding.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirvex {

// The transform from object coordinates to window pixels, from OpenGL's
// projection and modelview matrices (column-major) and viewport (x, y,
// width, height). `Bound` is |projection| |modelview|, what bounds the
// rounding of the driver's single-precision product.
struct PixelTransform {
  PixelTransform(const double projection[16], const double modelview[16], const int viewport[4]);

  double Clip[16];
  double Bound[16];
  int Viewport[4];
};

// The largest magnitude of each coordinate of the vertices, what bounds the
// driver's rounding of all of them.
void CoordinateExtent(const float* positions, size_t vertices, double extent[3]);

// The vertex indices (three a triangle) of the triangles of the vertices
// positions[0 .. 3 vertices), a triangle strip or separate triangles, that,
// widened by a bound of the driver's rounding, may hold a pixel centre of
// the viewport: as GL_TRIANGLES of the same facing and provoking vertex.
// `extent` is the vertices' CoordinateExtent. Triangles that may reach the
// eye plane, or have a coordinate that is not finite, are kept. `parts`
// receives one index vector per worker-thread part, in triangle order; the
// return is the number of indices.
size_t CoveringTriangles(const float* positions, size_t vertices, bool strip, const PixelTransform& transform,
                         const double extent[3], std::vector<std::vector<uint32_t>>& parts);

// The nearest points at each pixel of a viewport, over any number of
// arrays seen through one transform, for points of one whole size drawn as
// squares of pixels and a depth test that passes the nearer fragment
// (GL_LESS or GL_LEQUAL) and writes its depth. A point counts at a pixel
// only where it surely covers it, unclipped.
class NearestPoints {
 public:
  // depthRange: glDepthRange's near and far; depthBits: the depth
  // buffer's; pointSize: the points' width in pixels, 1 or more.
  NearestPoints(const PixelTransform& transform, const double depthRange[2], int depthBits, int pointSize);

  // Pass one, over every array: its points' depths.
  void Add(const float* positions, size_t vertices, const double extent[3]);
  // After pass one: the nearest depth at each pixel.
  void Finish();
  int PointSize() const { return size_; }
  // Pass two: the indices of the points of an array that may show, those
  // not surely behind another point in every pixel they may cover (all
  // within the viewport), in their order; `parts` and the return as
  // CoveringTriangles gives them.
  size_t Visible(const float* positions, size_t vertices, const double extent[3],
                 std::vector<std::vector<uint32_t>>& parts) const;

 private:
  PixelTransform transform_;
  int size_;
  double depth_[2];  // window depth's scale and offset over normalised z
  double depthStep_;
  // Per square position (its first pixel, from size - 1 before the
  // viewport's), row by row: the least upper bound of the depth of a point
  // surely covering that square, as the bits of a non-negative float (+inf
  // when none).
  std::vector<std::atomic<uint32_t>> squares_;
  // Per pixel of the viewport, from Finish: the least of them over the
  // squares that hold it.
  std::vector<float> nearest_;
};

}  // namespace mirvex
