#include "render/PixelCoverage.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The index parts in their order, as many as the call that filled them
// returned.
std::vector<uint32_t> Joined(const std::vector<std::vector<uint32_t>>& parts, size_t count) {
  std::vector<uint32_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  EXPECT_EQ(all.size(), count);
  return all;
}

// The indices kept of `window` (x, y in window pixels of a 10 x 10
// viewport at `origin`, z 0) under identity matrices.
std::vector<uint32_t> Kept(const std::vector<double>& window, bool strip, const int origin[2] = nullptr) {
  const int viewport[4] = {origin ? origin[0] : 0, origin ? origin[1] : 0, 10, 10};
  std::vector<float> positions;
  for (size_t i = 0; i + 1 < window.size(); i += 2) {
    positions.push_back(static_cast<float>((window[i] - viewport[0]) / 5.0 - 1.0));
    positions.push_back(static_cast<float>((window[i + 1] - viewport[1]) / 5.0 - 1.0));
    positions.push_back(0.0f);
  }
  const mirvex::PixelTransform transform(kIdentity, kIdentity, viewport);
  double extent[3];
  mirvex::CoordinateExtent(positions.data(), positions.size() / 3, extent);
  std::vector<std::vector<uint32_t>> parts;
  const size_t count =
      mirvex::CoveringTriangles(positions.data(), positions.size() / 3, strip, transform, extent, parts);
  return Joined(parts, count);
}

// One triangle, by its window corners: kept exactly when it may hold a
// pixel centre (i + 0.5, j + 0.5) of the viewport.
TEST(PixelCoverage, AKeptTriangleMayHoldAPixelCentre) {
  struct Case {
    const char* what;
    std::vector<double> corners;
    bool kept;
  };
  const Case cases[] = {
      {"tiny, around a centre", {3.4, 3.4, 3.6, 3.4, 3.5, 3.6}, true},
      {"tiny, between centres", {3.7, 3.7, 3.9, 3.7, 3.8, 3.9}, false},
      {"box holds a centre, the triangle not", {3.0, 3.0, 3.9, 3.0, 3.0, 3.9}, false},
      {"misses a centre by less than rounding", {3.0, 3.0, 3.996, 3.0, 3.0, 3.996}, true},
      {"the other winding", {3.4, 3.4, 3.5, 3.6, 3.6, 3.4}, true},
      {"centre on an edge", {3.5, 3.0, 3.5, 3.9, 3.9, 3.0}, true},
      {"a sliver through a centre", {2.0, 3.49, 5.0, 3.5, 2.0, 3.51}, true},
      {"a sliver between centres", {2.0, 3.69, 5.0, 3.7, 2.0, 3.71}, false},
      {"beyond the right edge", {10.4, 3.4, 10.6, 3.4, 10.5, 3.6}, false},
      {"below the bottom edge", {3.4, -0.6, 3.6, -0.6, 3.5, -0.4}, false},
      {"large, partly outside", {-5.0, -5.0, 20.0, -5.0, 3.0, 20.0}, true},
      {"a point, on a centre", {3.5, 3.5, 3.5, 3.5, 3.5, 3.5}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Kept(c.corners, false).size(), c.kept ? 3u : 0u);
  }
  // The viewport's origin moves its pixel centres with it.
  const int origin[2] = {100, 50};
  EXPECT_EQ(Kept({103.4, 53.4, 103.6, 53.4, 103.5, 53.6}, false, origin).size(), 3u);
  EXPECT_EQ(Kept({3.4, 3.4, 3.6, 3.4, 3.5, 3.6}, false, origin).size(), 0u);
}

// A strip's triangle t is t, t+1, t+2, with the first two swapped when t is
// odd; the triangles kept keep their order.
TEST(PixelCoverage, StripTrianglesKeepTheirWindingAndOrder) {
  // Triangles 0 and 2 hold centres (3.5, 3.5) and (4.5, 4.5); triangle 1
  // lies between them.
  const std::vector<double> strip = {3.3, 3.3, 3.7, 3.3, 3.5, 3.7, 3.9, 3.7, 4.6, 4.6};
  EXPECT_EQ(Kept(strip, true), (std::vector<uint32_t>{0, 1, 2, 2, 3, 4}));
  const std::vector<double> odd = {3.7, 3.3, 3.3, 3.3, 3.5, 3.7, 3.6, 3.6};
  EXPECT_EQ(Kept(odd, true), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
  EXPECT_TRUE(Kept({3.5, 3.5, 3.6, 3.6}, true).empty());
}

// Where projection can't place a vertex (at or behind the eye plane, or a
// coordinate not finite) its triangles are kept.
TEST(PixelCoverage, TrianglesOfUnplacedVerticesAreKept) {
  const int viewport[4] = {0, 0, 10, 10};
  // w = -z: the eye plane is z = 0.
  const double projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, -1, 0, 0, -0.2, 0};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::vector<float>> triangles = {
      {0.01f, 0.01f, -1.0f, 0.02f, 0.01f, -1.0f, 0.01f, 0.02f, 0.5f},
      {0.01f, 0.01f, -1.0f, 0.02f, 0.01f, -1.0f, 0.01f, 0.02f, 0.0f},
      {0.71f, 0.71f, -1.0f, 0.72f, 0.71f, -1.0f, nan, 0.72f, -1.0f},
  };
  const mirvex::PixelTransform transform(projection, kIdentity, viewport);
  const double extent[3] = {1, 1, 1};
  for (const std::vector<float>& t : triangles) {
    std::vector<std::vector<uint32_t>> parts;
    EXPECT_EQ(mirvex::CoveringTriangles(t.data(), 3, false, transform, extent, parts), 3u);
  }
  // The same triangle in front of the eye, between centres, is left out.
  const float placed[9] = {0.71f, 0.71f, -1.0f, 0.72f, 0.71f, -1.0f, 0.71f, 0.72f, -1.0f};
  std::vector<std::vector<uint32_t>> parts;
  EXPECT_EQ(mirvex::CoveringTriangles(placed, 3, false, transform, extent, parts), 0u);
}

// Points at window positions (x, y, window depth) of a 10 x 10 viewport
// under identity matrices: the indices that may show.
std::vector<uint32_t> ShownPoints(const std::vector<double>& window, int size) {
  const int viewport[4] = {0, 0, 10, 10};
  std::vector<float> positions;
  for (size_t i = 0; i + 2 < window.size(); i += 3) {
    positions.push_back(static_cast<float>(window[i] / 5.0 - 1.0));
    positions.push_back(static_cast<float>(window[i + 1] / 5.0 - 1.0));
    positions.push_back(static_cast<float>(window[i + 2] * 2.0 - 1.0));
  }
  const double range[2] = {0.0, 1.0};
  mirvex::NearestPoints nearest(mirvex::PixelTransform(kIdentity, kIdentity, viewport), range, 24, size);
  double extent[3];
  mirvex::CoordinateExtent(positions.data(), positions.size() / 3, extent);
  nearest.Add(positions.data(), positions.size() / 3, extent);
  nearest.Finish();
  std::vector<std::vector<uint32_t>> parts;
  const size_t count = nearest.Visible(positions.data(), positions.size() / 3, extent, parts);
  return Joined(parts, count);
}

// A point is left out only where, in every pixel it may fill, another point
// surely fills that pixel surely nearer.
TEST(PixelCoverage, APointIsLeftOutOnlyBehindSurelyNearerPoints) {
  struct Case {
    const char* what;
    int size;
    std::vector<double> points;  // x, y, depth
    std::vector<uint32_t> shown;
  };
  const Case cases[] = {
      {"the farther of two in one pixel", 1, {3.3, 3.3, 0.6, 3.7, 3.6, 0.4}, {1}},
      {"two at one depth", 1, {3.3, 3.3, 0.5, 3.7, 3.6, 0.5}, {0, 1}},
      {"depths within a step of the buffer", 1, {3.3, 3.3, 0.5, 3.7, 3.6, 0.5 + 1e-8}, {0, 1}},
      {"in other pixels", 1, {3.3, 3.3, 0.6, 4.3, 3.6, 0.4}, {0, 1}},
      {"behind a point on a pixel's edge", 1, {3.3, 3.3, 0.6, 4.0000001, 3.5, 0.4}, {0, 1}},
      {"on an edge, behind nearer points on both sides", 1,
       {3.5, 3.5, 0.3, 4.5, 3.5, 0.3, 4.0000001, 3.5, 0.6}, {0, 1}},
      {"wide, its square all behind", 3,
       {4.5, 4.5, 0.7, 3.5, 3.5, 0.4, 5.5, 5.5, 0.4, 3.5, 5.5, 0.4, 5.5, 3.5, 0.4}, {1, 2, 3, 4}},
      {"wide, a pixel of its square open", 3,
       {4.5, 4.5, 0.7, 3.5, 3.5, 0.4, 5.5, 5.5, 0.4, 3.5, 5.5, 0.4}, {0, 1, 2, 3}},
      {"wide, past the viewport's edge", 3, {0.5, 4.5, 0.7, 1.5, 4.5, 0.4, 0.5, 4.5, 0.4}, {0, 1, 2}},
      {"behind one past the depth range", 1, {3.3, 3.3, 0.6, 3.7, 3.6, -0.1}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ShownPoints(c.points, c.size), c.shown);
  }
}

}  // namespace
