// Delaunay triangulation of 1,000,000 uniformly random points, of a
// 1000 x 1000 grid with every point jittered by up to 0.3 of the spacing and
// of the exact 1000 x 1000 grid; with CGAL's Delaunay_triangulation_2 (its
// spatial sort) on the same points as the reference where it is installed.
// Then the load of a 1000 x 1000 grid as a headerless x, y, z table.
#include <array>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BenchUtil.h"
#include "import/CCSVReader.h"
#include "util/DelaunayTriangulator.h"

#include "CgalDelaunay.h"

namespace {

using Points = std::vector<DelaunayTriangulator::Point>;

// Seconds of the run; reports the time, the memory above what was resident
// before, per point, and the triangle count.
template <class Triangulate>
double Measure(const std::string& name, const Points& points, Triangulate triangulate) {
  bench::ResetPeakMemory();
  const double before = bench::CurrentMemoryMiB();
  bench::Timer timer;
  const size_t triangles = triangulate(points);
  const double seconds = timer.Seconds();
  const double bytes = (bench::PeakMemoryMiB() - before) * 1048576.0 / static_cast<double>(points.size());
  bench::Report(name.c_str(), seconds, "s");
  bench::Report((name + "_bytes_per_point").c_str(), bytes, "B");
  bench::Report((name + "_triangles").c_str(), static_cast<double>(triangles), "triangles");
  return seconds;
}

size_t Own(const Points& points) { return DelaunayTriangulator().Run(points).size(); }


void Compare(const std::string& name, const Points& points) {
  const double own = Measure(name, points, Own);
#ifdef MIRVEX_HAVE_CGAL
  const double cgal = Measure(name + "_cgal", points, bench::CgalDelaunay);
  bench::Report((name + "_ratio_to_cgal").c_str(), own / cgal, "x");
#else
  (void)own;
#endif
}

// A 1000 x 1000 grid as a headerless x, y, z table, loaded as a triangulated
// surface.
void LoadGridTable() {
  const std::string path = bench::WorkDir() + "/delaunay_grid_1000.csv";
  {
    std::ofstream out(path);
    for (int j = 0; j < 1000; ++j)
      for (int i = 0; i < 1000; ++i) out << i * 0.001 << ',' << j * 0.001 << ',' << (i + j) % 7 << '\n';
  }
  bench::Timer timer;
  CCSVReader reader;
  reader.LineReader.FileName = path;
  const bool ok = reader.OpenFile();
  bench::Report("delaunay_csv_grid_1000_load", timer.Seconds(), "s");
  bench::Report("delaunay_csv_grid_1000_triangles", ok ? static_cast<double>(reader.Elements.size()) : -1.0,
                "triangles");
}

}  // namespace

int main() {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> unit(0.0, 1.0), jitter(-0.3, 0.3);
  {
    Points points(1000000);
    for (auto& p : points) p = {unit(rng), unit(rng), unit(rng)};
    Compare("delaunay_random_1m", points);
  }
  {
    Points points;
    points.reserve(1000000);
    for (int j = 0; j < 1000; ++j)
      for (int i = 0; i < 1000; ++i) points.push_back({i + jitter(rng), j + jitter(rng), 0.0});
    Compare("delaunay_jittered_grid_1m", points);
  }
  {
    Points points;
    points.reserve(1000000);
    for (int j = 0; j < 1000; ++j)
      for (int i = 0; i < 1000; ++i) points.push_back({static_cast<double>(i), static_cast<double>(j), 0.0});
    Compare("delaunay_exact_grid_1m", points);
  }
  LoadGridTable();
  return 0;
}
