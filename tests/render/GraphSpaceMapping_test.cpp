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

// Inside: every coordinate within its axis range, its ends included.
bool ExpectedInside(const ScaleSetting axes[3], const double* p) {
  for (int i = 0; i < 3; ++i)
    if (axes[i].ScaleMin - DBL_MIN > p[i] || p[i] > axes[i].ScaleMax + DBL_MIN) return false;
  return true;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Values worked out by hand on axes of range 1..100, scale 0.5 and offset
// -0.25 (every figure exact in binary): a linear axis maps v to v / 2 - 1/4,
// a logarithmic one log10(v) / 2 - 1/4, a flat one everything to 0.0005; a
// point is inside when every coordinate lies in its range.
TEST(GraphSpaceMapping, KnownPointsMapToTheirHandWorkedValues) {
  const struct {
    int Kind;
    double Value, Mapped;
    bool Inside;
  } cases[] = {
      {GraphSpaceMapping::kLinearAxis, 10.0, 4.75, true},
      {GraphSpaceMapping::kLinearAxis, 1.0, 0.25, true},
      {GraphSpaceMapping::kLinearAxis, 100.0, 49.75, true},
      {GraphSpaceMapping::kLinearAxis, 0.5, 0.0, false},
      {GraphSpaceMapping::kLinearAxis, 101.0, 50.25, false},
      {GraphSpaceMapping::kLogarithmicAxis, 100.0, 0.75, true},
      {GraphSpaceMapping::kLogarithmicAxis, 10.0, 0.25, true},
      {GraphSpaceMapping::kLogarithmicAxis, 1.0, -0.25, true},
      {GraphSpaceMapping::kFlatAxis, 10.0, 0.0005, true},
      {GraphSpaceMapping::kFlatAxis, 1.0, 0.0005, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.Kind << ", value " << c.Value);
    ScaleSetting axes[3];
    const int kinds[3] = {c.Kind, GraphSpaceMapping::kLinearAxis, GraphSpaceMapping::kLinearAxis};
    MakeAxes(kinds, axes);
    for (ScaleSetting& axis : axes) {
      axis.MapScale = 0.5;
      axis.MapOffset = -0.25;
    }
    const GraphSpaceMapping mapping(axes);
    const double point[3] = {c.Value, 10.0, 10.0};
    double out[3];
    EXPECT_EQ(mapping.Map(point, out), c.Inside);
    EXPECT_DOUBLE_EQ(out[0], c.Mapped);
    EXPECT_EQ(out[1], 4.75);
    EXPECT_EQ(out[2], 4.75);
    EXPECT_DOUBLE_EQ(mapping.MapValue(0, c.Value), c.Mapped);
  }
}

// The batch, the single-point and the in-place mappings agree bit for bit
// for every combination of axis kinds, NaN and the range ends included.
TEST(GraphSpaceMapping, EveryCombinationOfAxisKindsMapsAlikeInEveryForm) {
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

// Mapped on the worker threads, points enough for several shares give the
// batch mapping's values and flags bit for bit, into another array and in
// place.
TEST(GraphSpaceMapping, ParallelMappingEqualsTheBatchMapping) {
  std::mt19937 random(12);
  std::uniform_real_distribution<double> value(-20.0, 130.0);
  const size_t n = 300001;
  std::vector<double> points(3 * n);
  for (double& p : points) p = value(random);
  points[7] = std::numeric_limits<double>::quiet_NaN();
  const int kinds[3] = {GraphSpaceMapping::kLinearAxis, GraphSpaceMapping::kLogarithmicAxis,
                        GraphSpaceMapping::kFlatAxis};
  ScaleSetting axes[3];
  MakeAxes(kinds, axes);
  const GraphSpaceMapping mapping(axes);
  std::vector<double> expected(points.size()), out(points.size());
  std::vector<uint8_t> expectedInside(n), inside(n, 7);
  mapping.Map(points.data(), expected.data(), n, expectedInside.data());
  mapping.MapInParallel(points.data(), out.data(), n, inside.data());
  EXPECT_EQ(std::memcmp(out.data(), expected.data(), out.size() * sizeof(double)), 0);
  EXPECT_EQ(inside, expectedInside);
  mapping.MapInParallel(points.data(), points.data(), n);
  EXPECT_EQ(std::memcmp(points.data(), expected.data(), out.size() * sizeof(double)), 0);
}

}  // namespace
