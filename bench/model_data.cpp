// Point grids of a 10,000,000-point cloud and the feature edges of a
// 10,000,000-triangle mesh (a creased, wavy height field whose triangles come
// in a shuffled order, as a merged STL file gives them).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "BenchUtil.h"
#include "cad/ModelData.h"
#include "util/PointGrid2D.h"

namespace {

constexpr int32_t kCloudPoints = 10000000;
constexpr int kSide = 2236;  // cells per side: 2 x 2236 x 2236 = 9,999,392 triangles

// Extra memory of a stage: its peak above the resident size when it began.
struct Stage {
  double base;
  bench::Timer timer;
  Stage() : base((bench::ResetPeakMemory(), bench::PeakMemoryMiB())) {}
  void Report(const char* name) const {
    const double seconds = timer.Seconds();
    bench::Report(name, seconds, "s");
    std::string peak = std::string(name) + "_peak";
    std::string extra = std::string(name) + "_extra";
    bench::Report(peak.c_str(), bench::PeakMemoryMiB(), "MiB");
    bench::Report(extra.c_str(), bench::PeakMemoryMiB() - base, "MiB");
  }
};

void PointGrids() {
  ModelData cloud;
  if (!cloud.Points.Allocate(kCloudPoints)) return;
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int32_t i = 0; i < kCloudPoints; ++i) {
    // A dense core and a thin halo: the cells are far from evenly filled.
    const double r = i % 4 == 0 ? 1.0 : 0.2;
    cloud.SetPoint(i, 50 + r * 50 * (unit(random) - 0.5), 50 + r * 50 * (unit(random) - 0.5), 5 * unit(random));
  }
  double box[6] = {1e300, -1e300, 1e300, -1e300, 1e300, -1e300};
  for (int32_t i = 0; i < kCloudPoints; ++i)
    for (int a = 0; a < 3; ++a) {
      box[2 * a] = std::min(box[2 * a], cloud.Points.Point(i)[a]);
      box[2 * a + 1] = std::max(box[2 * a + 1], cloud.Points.Point(i)[a]);
    }
  {
    Stage s;
    PointGrid3D grid;
    bool ok = grid.Build(box, kCloudPoints);
    for (int32_t i = 0; ok && i < kCloudPoints; ++i) ok = grid.Insert(i, cloud.Points.Point(i));
    s.Report("point_grid_3d_10m");
    if (!ok) bench::Report("point_grid_3d_10m_failed", 1, "");
  }
  {
    Stage s;
    PointGrid2D grid;
    bool ok = grid.Build(box, kCloudPoints);
    for (int32_t i = 0; ok && i < kCloudPoints; ++i) {
      const double* p = cloud.Points.Point(i);
      ok = grid.Append(grid.CellIndex(p[0], p[1]), i);
    }
    s.Report("point_grid_2d_10m");
    if (!ok) bench::Report("point_grid_2d_10m_failed", 1, "");
  }
}

void FeatureEdges() {
  ModelData mesh;
  const int side = kSide + 1;
  if (!mesh.Points.Allocate(side * side)) return;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      const double x = static_cast<double>(i) / kSide, y = static_cast<double>(j) / kSide;
      // A crease along x = 0.5 (about 33 degrees) on gentle waves.
      mesh.SetPoint(j * side + i, x, y, 0.3 * std::fabs(x - 0.5) + 0.002 * std::sin(40 * x) * std::cos(30 * y));
    }
  std::vector<uint32_t> order(static_cast<size_t>(2) * kSide * kSide);
  for (size_t t = 0; t < order.size(); ++t) order[t] = static_cast<uint32_t>(t);
  std::shuffle(order.begin(), order.end(), std::mt19937(5));
  mesh.Elements.resize(order.size());
  for (size_t k = 0; k < order.size(); ++k) {
    const uint32_t t = order[k];
    const int cell = static_cast<int>(t / 2), i = cell % kSide, j = cell / kSide;
    const int a = j * side + i, b = a + 1, c = a + side + 1, d = a + side;
    mesh.Elements[k] = t % 2 == 0 ? ElementRecord{20, {a, b, c, 0}} : ElementRecord{20, {a, c, d, 0}};
  }
  std::vector<uint32_t>().swap(order);
  {
    Stage s;
    const bool ok = mesh.ComputeElementNormals() && mesh.ComputePointNormals();
    s.Report("mesh_normals_10m");
    if (!ok) bench::Report("mesh_normals_10m_failed", 1, "");
  }
  {
    Stage s;
    const bool ok = mesh.FeatureEdges.Build(mesh.Elements, mesh.ElementNormals, mesh.PointCount(), mesh.PointNormals);
    s.Report("feature_edges_10m");
    if (!ok) bench::Report("feature_edges_10m_failed", 1, "");
    bench::Report("feature_edges_10m_feature_edges", mesh.FeatureEdges.FeatureEdgeCount(), "edges");
    bench::Report("feature_edges_10m_boundary_edges", mesh.FeatureEdges.BoundaryEdgeCount(), "edges");
  }
}

}  // namespace

int main() {
  PointGrids();
  FeatureEdges();
  return 0;
}
