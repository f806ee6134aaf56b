// Delaunay triangulation of 1,000,000 uniformly random points and of a
// 1000 x 1000 grid with every point jittered by up to 0.3 of the spacing.
#include <random>
#include <vector>

#include "BenchUtil.h"
#include "util/DelaunayTriangulator.h"

namespace {

void Measure(const char* name, const std::vector<DelaunayTriangulator::Point>& points) {
  bench::ResetPeakMemory();
  bench::Timer timer;
  DelaunayTriangulator triangulator;
  const std::vector<std::array<int32_t, 3>> triangles = triangulator.Run(points);
  const double seconds = timer.Seconds();
  const std::string base(name);
  bench::Report(base.c_str(), seconds, "s");
  bench::Report((base + "_peak").c_str(), bench::PeakMemoryMiB(), "MiB");
  bench::Report((base + "_triangles").c_str(), static_cast<double>(triangles.size()), "triangles");
}

}  // namespace

int main() {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> unit(0.0, 1.0), jitter(-0.3, 0.3);
  {
    std::vector<DelaunayTriangulator::Point> points(1000000);
    for (auto& p : points) p = {unit(rng), unit(rng), unit(rng)};
    Measure("delaunay_random_1m", points);
  }
  {
    std::vector<DelaunayTriangulator::Point> points;
    points.reserve(1000000);
    for (int j = 0; j < 1000; ++j)
      for (int i = 0; i < 1000; ++i) points.push_back({i + jitter(rng), j + jitter(rng), 0.0});
    Measure("delaunay_jittered_grid_1m", points);
  }
  return 0;
}
