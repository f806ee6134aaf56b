// Data-to-graph mapping of 10,000,000 points as every list build and export
// runs it: all axes linear, one logarithmic axis, one flat axis; beside it a
// plain 4x4 matrix multiply of the same points.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "core/CGraphDrawCore.h"

namespace {

// Compares the core's mapping, called once for the whole array and once per point, with a bare
// matrix product over the same random points. Each axis case sets up a fresh core from a box, and
// that core's transform then serves the matrix product too. The timed bodies overwrite one shared
// output buffer and add a result to a volatile sink, so the work cannot be dropped as unused.
constexpr size_t kPoints = 10000000;
volatile double g_sink = 0.0;

// The fastest of three rounds counts, so one slow round does not lower the figure: 0.1 s for the
// 10 million points gives 100.
template <class F>
double BestMillionsPerSecond(F run) {
  double best = 0.0;
  for (int round = 0; round < 3; ++round) {
    bench::Timer timer;
    run();
    best = std::max(best, kPoints / timer.Seconds() / 1e6);
  }
  return best;
}

// The matrix is stored by columns, with the shift in m[12] to m[14]. Its bottom row is ignored and
// nothing is divided by w, so the result is right for affine matrices only.
void MultiplyByMatrix(const double m[16], const double* in, double* out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const double x = in[3 * i], y = in[3 * i + 1], z = in[3 * i + 2];
    out[3 * i] = m[0] * x + m[4] * y + m[8] * z + m[12];
    out[3 * i + 1] = m[1] * x + m[5] * y + m[9] * z + m[13];
    out[3 * i + 2] = m[2] * x + m[6] * y + m[10] * z + m[14];
  }
}

}  // namespace

int main() {
  std::vector<double> points(3 * kPoints), out(3 * kPoints);
  std::mt19937 rng(3);
  // Values start at 1 because the logarithmic case needs positive coordinates.
  std::uniform_real_distribution<double> u(1.0, 1000.0);
  for (double& p : points) p = u(rng);
  std::vector<uint8_t> inside(kPoints);

  struct Case {
    const char* name;
    int logAxis, flatAxis;
  } cases[] = {{"graph_mapping_linear_10m", -1, -1},
               {"graph_mapping_one_log_10m", 1, -1},
               {"graph_mapping_one_flat_10m", -1, 2}};
  for (const Case& c : cases) {
    CGraphDrawCore core;
    double box[6] = {1, 1000, 1, 1000, 1, 1000};
    // Equal ends make an axis flat: flatAxis 2 sets box[4] and box[5] to 500.
    if (c.flatAxis >= 0) box[2 * c.flatAxis] = box[2 * c.flatAxis + 1] = 500;
    core.ResetAxisScales(box);
    if (c.logAxis >= 0) core.AxisScales[c.logAxis].LogScaleFlg = true;
    core.SetupAxisRanges();
    const double span = BestMillionsPerSecond([&] {
      g_sink = g_sink + static_cast<double>(core.MapToGraphSpace(points.data(), out.data(), kPoints, inside.data()));
    });
    const double single = BestMillionsPerSecond([&] {
      size_t kept = 0;
      for (size_t i = 0; i < kPoints; ++i) kept += core.MapToGraphSpace(&points[3 * i], &out[3 * i]) ? 1 : 0;
      g_sink = g_sink + static_cast<double>(kept);
    });
    const double matrix = BestMillionsPerSecond([&] {
      MultiplyByMatrix(core.GraphTransform, points.data(), out.data(), kPoints);
      g_sink = g_sink + out[3 * kPoints - 1];
    });
    const std::string name = c.name;
    bench::Report(name.c_str(), span, "Mpoints/s");
    bench::Report((name + "_single").c_str(), single, "Mpoints/s");
    bench::Report((name + "_matrix_reference").c_str(), matrix, "Mpoints/s");
    bench::Report((name + "_ratio").c_str(), span / matrix, "x");
  }
  return 0;
}
