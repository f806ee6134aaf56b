#include "util/BoundingBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "ScopedWorkerThreads.h"
#include "util/WorkerThreads.h"

// The box taken in runs on the threads is the one-thread box bit for bit:
// non-finite values left out, and of equal bounds (-0 and +0) the first.
TEST(BoundingBoxTest, ThreadedBoxEqualsTheOneThreadBoxBitForBit) {
  const size_t n = 300000;
  std::mt19937 random(9);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> xyz(3 * n);
  for (double& v : xyz) v = value(random);
  for (size_t i = 0; i < n; i += 9973) xyz[3 * i] = std::numeric_limits<double>::quiet_NaN();
  for (size_t i = 5; i < n; i += 7919) xyz[3 * i + 1] = -std::numeric_limits<double>::infinity();
  // z: 1 but for +0 near the start and -0 near the end (another run's).
  for (size_t i = 0; i < n; ++i) xyz[3 * i + 2] = i == 1 ? 0.0 : i == n - 3 ? -0.0 : 1.0;
  // The reference: a plain loop over the finite values, first bound kept.
  double expected[6] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (size_t i = 0; i < n; ++i)
    for (int a = 0; a < 3; ++a) {
      const double v = xyz[3 * i + static_cast<size_t>(a)];
      if (!std::isfinite(v)) continue;
      if (v < expected[2 * a]) expected[2 * a] = v;
      if (v > expected[2 * a + 1]) expected[2 * a + 1] = v;
    }
  ASSERT_FALSE(std::signbit(expected[4]));  // +0 came first
  mirvex::test::ScopedWorkerThreads workers;
  for (const int threads : {1, 2, 7}) {
    SCOPED_TRACE(threads);
    workers.Set(threads);
    double box[6];
    mirvex::ComputeFiniteBox(xyz.data(), n, box);
    EXPECT_EQ(std::memcmp(box, expected, sizeof box), 0);
  }
  workers.Set(0);
  double empty[6] = {1, 1, 1, 1, 1, 1};
  mirvex::ComputeFiniteBox(static_cast<const double*>(nullptr), 0, empty);
  for (double v : empty) EXPECT_EQ(v, 0.0);
}
