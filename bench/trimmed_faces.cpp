// Tessellates generated trimmed faces: a curved surface whose grid is about
// 100 x 100 samples, each with a hole bounded by a 2,000-sample NURBS circle.
#include <algorithm>
#include <cmath>
#include <vector>

#include "BenchUtil.h"
#include "NurbsCurveMath.h"
#include "NurbsSurfaceMath.h"
#include "SurfaceTessellator.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A clamped bicubic over a 12 x 12 net on a dome with a ridge, slightly
// varied per face; the chord tolerance gives a grid of about 100 x 100 samples.
NurbsSurfaceData MakeSurface(int face) {
  const int n = 12, p = 3;
  NurbsSurfaceData s;
  s.Init(false, p, p, n, n);
  for (int i = 0; i < n + p - 1; ++i) {
    const double k = std::min(std::max(i - (p - 1), 0), n - p) / double(n - p);
    s.KnotsU[i] = s.KnotsV[i] = k;
  }
  const double height = 2.0 + 0.01 * (face % 10);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double x = 10.0 * i / (n - 1), y = 10.0 * j / (n - 1);
      const double z = height * std::sin(kPi * x / 10.0) * std::sin(kPi * y / 10.0) + 0.3 * std::cos(kPi * x / 2.5);
      const double q[3] = {x, y, z};
      s.SetControlPoint(i, j, q);
    }
  return s;
}

}  // namespace

int main() {
  const int faces = 1000;
  const double tolerance = 0.001;
  std::size_t triangles = 0, holeSamples = 0;
  double seconds = 0.0;
  std::vector<DomainTriangle> tris;
  std::vector<SurfaceSample> uLine, vLine, samples, loop, part;
  std::vector<double> points, normals;
  std::vector<std::int32_t> corners;
  for (int f = 0; f < faces; ++f) {
    const NurbsSurfaceData surface = MakeSurface(f);
    const double c[3] = {0.5 + 0.001 * (f % 7), 0.5, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    bench::Timer timer;
    SurfaceTessellator tess;
    // Two half circles of 1,001 samples each (the sampling cap), each without its last.
    loop.clear();
    for (int half = 0; half < 2; ++half) {
      SampleTrimArc(c, x, y, 0.25, 0.25, half * kPi, (half + 1) * kPi, surface, part, 1e-9);
      loop.insert(loop.end(), part.begin(), part.end() - 1);
    }
    holeSamples += loop.size();
    if (!tess.BuildGrid(surface, tris, uLine, vLine, samples, tolerance, 1000.0)) return 1;
    int active = static_cast<int>(tris.size());
    tess.InsertTrimLoop(surface, active, tris, samples, loop);
    if (!tess.TrimTriangles(2, active, tris, samples, loop)) return 1;
    tris.resize(active);
    CollectSurfaceMesh(tris, active, samples, points, normals, corners);
    seconds += timer.Seconds();
    triangles += corners.size() / 3;
  }
  bench::Report("trimmed_faces_grid_u", double(uLine.size()), "samples");
  bench::Report("trimmed_faces_grid_v", double(vLine.size()), "samples");
  bench::Report("trimmed_faces_hole", double(holeSamples) / faces, "samples");
  bench::Report("trimmed_faces_triangles", double(triangles) / faces, "per face");
  bench::Report("trimmed_faces_1000", seconds, "s");
  return 0;
}
