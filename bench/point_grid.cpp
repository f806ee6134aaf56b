// Both grids of a point cloud's model data for 10,000,000 points: the point
// grid (each point at its position) and the element grid (one point element
// per point, entered at its node), one item per cell, point by point; then
// the bulk build the loads use (counting sort) on one thread and on all, in
// points per second per core (goal: 50 million). Each run builds a new grid;
// the first run of a thread count is printed too, as the later ones reuse
// memory the run before freed.
#include <random>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "util/PointGrid3D.h"
#include "util/WorkerThreads.h"

int main() {
  const size_t n = 10000000;
  std::vector<double> xyz(3 * n);
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  double box[6] = {1e300, -1e300, 1e300, -1e300, 1e300, -1e300};
  for (size_t i = 0; i < n; ++i) {
    // A scanned strip: long in x, narrow in y, a thin shell in z.
    double* p = &xyz[3 * i];
    p[0] = 100.0 * u(rng);
    p[1] = 20.0 * u(rng);
    p[2] = 0.5 * p[1] + 0.2 * u(rng);
    for (int a = 0; a < 3; ++a) {
      box[2 * a] = std::min(box[2 * a], p[a]);
      box[2 * a + 1] = std::max(box[2 * a + 1], p[a]);
    }
  }
  bench::ResetPeakMemory();
  bench::Timer timer;
  PointGrid3D points, elements;
  bool ok = points.Build(box, n) && elements.Build(box, n);
  for (size_t i = 0; ok && i < n; ++i) ok = points.Insert(static_cast<int32_t>(i), &xyz[3 * i]);
  for (size_t i = 0; ok && i < n; ++i) ok = elements.Insert(static_cast<int32_t>(i), &xyz[3 * i]);
  const double seconds = timer.Seconds();
  bench::Report("point_grid_both_10m", ok ? seconds : -1.0, "s");
  bench::Report("point_grid_both_10m_peak", bench::PeakMemoryMiB(), "MiB");
  bench::Report("point_grid_10m_cells", static_cast<double>(points.CellCount()), "cells");

  const int all = mirvex::WorkerThreads();
  for (int threads : {1, all}) {
    mirvex::SetWorkerThreads(threads);
    double best = -1.0, first = -1.0;
    for (int run = 0; run < 3; ++run) {  // the best of three: the machine is shared
      PointGrid3D bulk;
      bench::Timer bulkTimer;
      const bool built = bulk.Build(box, n) && bulk.InsertPoints(xyz.data(), static_cast<int32_t>(n));
      const double s = bulkTimer.Seconds();
      if (built && (best < 0 || s < best)) best = s;
      if (run == 0 && built) first = s;
    }
    const std::string name = "point_grid_bulk_10m_threads_" + std::to_string(threads);
    bench::Report(name.c_str(), best, "s");
    bench::Report((name + "_first_run").c_str(), first, "s");
    if (best > 0)
      bench::Report((name + "_per_core").c_str(), static_cast<double>(n) / best / threads / 1e6, "Mpoints/s");
    if (threads == all) break;
  }
  mirvex::SetWorkerThreads(0);
  return 0;
}
