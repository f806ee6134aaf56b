#include "render/GraphSpaceMapping.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Axis i of kind kinds[i]: range 1..100 mapped with a scale and offset of its own.
void MakeAxes(const int kinds[3], ScaleSetting axes[3]) {
  for (int i = 0; i < 3; ++i) {
    ScaleSetting& s = axes[i];
    s.FlatAxisFlg = kinds[i] == GraphSpaceMapping::kFlatAxis;
    s.LogScaleFlg = kinds[i] == GraphSpaceMapping::kLogarithmicAxis;
    s.ScaleMin = 1.0;
    s.ScaleMax = 100.0;
    s.MapScale = 0.37 + i;
    s.MapOffset = -0.11 * (i + 1);
  }
}

// The mapping of one coordinate, written out from its definition.
double Expected(const ScaleSetting& s, double v) {
  if (s.FlatAxisFlg) return 0.0005;
  if (s.LogScaleFlg) return std::log10(v) * s.MapScale + s.MapOffset;
  return v * s.MapScale + s.MapOffset;
}

bool ExpectedInside(const ScaleSetting axes[3], const double* p) {
  for (int i = 0; i < 3; ++i)
    if (axes[i].ScaleMin - DBL_MIN > p[i] || p[i] > axes[i].ScaleMax + DBL_MIN) return false;
  return true;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(GraphSpaceMapping, EveryCombinationOfAxisKindsMapsAsDefined) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> value(-20.0, 130.0);
  std::vector<double> points(3 * 500);
  for (double& p : points) p = value(random);
  points[0] = std::numeric_limits<double>::quiet_NaN();  // lies beyond no end
  points[3] = 100.0;                                       // on the maximum
  points[4] = 1.0;                                         // on the minimum
  for (int kx = 0; kx < 3; ++kx)
    for (int ky = 0; ky < 3; ++ky)
      for (int kz = 0; kz < 3; ++kz) {
        const int kinds[3] = {kx, ky, kz};
        ScaleSetting axes[3];
        MakeAxes(kinds, axes);
        const GraphSpaceMapping mapping(axes);
        const size_t n = points.size() / 3;
        std::vector<double> out(points.size());
        std::vector<uint8_t> inside(n);
        const size_t kept = mapping.Map(points.data(), out.data(), n, inside.data());
        size_t expectedKept = 0;
        for (size_t i = 0; i < n; ++i) {
          const double* p = &points[3 * i];
          const bool in = ExpectedInside(axes, p);
          expectedKept += in ? 1 : 0;
          ASSERT_EQ(inside[i], in ? 1 : 0) << i;
          for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(SameBits(out[3 * i + k], Expected(axes[k], p[k]))) << kx << ky << kz << " point " << i;
            if (!std::isnan(p[k])) {
              ASSERT_TRUE(SameBits(out[3 * i + k], mapping.MapValue(k, p[k])));
            }
          }
          double single[3];
          ASSERT_EQ(mapping.Map(p, single), in);
          for (int k = 0; k < 3; ++k) ASSERT_TRUE(SameBits(single[k], out[3 * i + k]));
        }
        EXPECT_EQ(kept, expectedKept);
        // In place, without flags.
        std::vector<double> same = points;
        EXPECT_EQ(mapping.Map(same.data(), same.data(), n), kept);
        EXPECT_EQ(std::memcmp(same.data(), out.data(), out.size() * sizeof(double)), 0);
      }
}

}  // namespace
