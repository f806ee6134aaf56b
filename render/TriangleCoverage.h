#pragma once
// Which triangles of a big GL_TRIANGLES array can reach a pixel. OpenGL
// fills a pixel of a triangle only where the triangle covers the pixel's
// centre; a triangle whose screen box holds no pixel centre of the viewport
// draws nothing at all, not even depth. Leaving those out keeps the picture
// as it is and spares a software rasterizer the setup of each sub-pixel
// triangle of a dense mesh.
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
// positions[0 .. 3 vertices), a triangle strip or separate triangles, whose
// triangle, widened by a bound of the driver's rounding, may hold a pixel
// centre of the viewport: as GL_TRIANGLES of the same facing and provoking
// vertex. `extent` is the vertices' CoordinateExtent. Triangles that may reach the eye plane, or have a coordinate
// that is not finite, are kept. `parts` receives one index vector per
// worker-thread part, in triangle order; the return is the number of
// indices.
size_t CoveringTriangles(const float* positions, size_t vertices, bool strip, const PixelTransform& transform,
                         const double extent[3], std::vector<std::vector<uint32_t>>& parts);

}  // namespace mirvex
