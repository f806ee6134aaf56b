// Tessellates 1,000 generated trimmed faces: a curved bicubic face whose grid
// is about 100 x 100 samples, each with a hole of two half circles that give
// 2,000 trimming samples (1,001 each, the circle sampling cap, less the last).
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "cad/CGeometry.h"
#include "cad/EntityTessellation.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A dome with a ridge over a 12 x 12 net, slightly varied per face.
std::unique_ptr<CGeometry_BrepFace> MakeFace(int face) {
  const int n = 12, p = 3;
  auto f = std::make_unique<CGeometry_BrepFace>();
  f->Init(false, p, p, n, n);
  for (int i = 0; i < n + p - 1; ++i) {
    const double k = std::min(std::max(i - (p - 1), 0), n - p) / double(n - p);
    f->KnotsU[i] = f->KnotsV[i] = k;
  }
  const double height = 2.0 + 0.01 * (face % 10);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double x = 10.0 * i / (n - 1), y = 10.0 * j / (n - 1);
      const double z = height * std::sin(kPi * x / 10.0) * std::sin(kPi * y / 10.0) + 0.3 * std::cos(kPi * x / 2.5);
      const double q[3] = {x, y, z};
      f->SetControlPoint(i, j, q);
    }
  auto* hole = static_cast<CGeometry_BrepLoop*>(f->Loops.AddNew(GeometryBrepLoop));
  hole->LoopKind = CGeometry_BrepLoop::Inner;
  for (int half = 0; half < 2; ++half) {
    auto* arc = static_cast<CGeometry_Circle*>(hole->ParameterCurves.AddNew(GeometryCircle));
    arc->Frame.Origin[0] = 0.5 + 0.001 * (face % 7);
    arc->Frame.Origin[1] = 0.5;
    arc->Radius = 0.25;
    arc->StartAngle = half * kPi;
    arc->EndAngle = (half + 1) * kPi;
  }
  return f;
}

// A plane bounded by n lines whose ends lie on one circle.
std::unique_ptr<CGeometry_BrepFace> MakeCircleBoundedPlane(int n) {
  const double origin[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  auto f = std::make_unique<CGeometry_BrepFace>();
  f->SetPlanarPatch(0.0, 10.0, origin, x, y, 0.0, 10.0);
  auto* outer = static_cast<CGeometry_BrepLoop*>(f->Loops.AddNew(GeometryBrepLoop));
  outer->LoopKind = CGeometry_BrepLoop::Outer;
  auto at = [&](int k, double p[3]) {
    p[0] = 0.5 + 0.4 * std::cos(2 * kPi * k / n);
    p[1] = 0.5 + 0.4 * std::sin(2 * kPi * k / n);
    p[2] = 0.0;
  };
  for (int k = 0; k < n; ++k) {
    auto* line = static_cast<CGeometry_Line*>(outer->ParameterCurves.AddNew(GeometryLine));
    at(k, line->Start);
    at(k + 1, line->End);
  }
  return f;
}

}  // namespace

int main() {
  const int faces = 1000;
  double seconds = 0.0, triangles = 0.0, hole = 0.0;
  bool ok = true;
  bench::ResetPeakMemory();
  for (int f = 0; f < faces; ++f) {
    std::unique_ptr<CGeometry_BrepFace> face = MakeFace(f);
    CGeometry* entity = face.get();
    bench::Timer timer;
    ok = TessellateEntities(&entity, 1, 0.001, 1000.0, 1e-9, 0.01) && ok;
    seconds += timer.Seconds();
    triangles += face->Model.ElementCount();
    hole += face->Loops.First()->Model.PointCount();
  }
  bench::Report("trimmed_faces_triangles", triangles / faces, "per face");
  bench::Report("trimmed_faces_hole_boundary", hole / faces, "samples");
  bench::Report("trimmed_faces_peak_memory", bench::PeakMemoryMiB(), "MiB");
  bench::Report("trimmed_faces_1000", seconds, "s");
  // Near-linear insertion: four times the samples, about four times the time.
  for (int n : {4000, 16000}) {
    std::unique_ptr<CGeometry_BrepFace> plane = MakeCircleBoundedPlane(n);
    CGeometry* entity = plane.get();
    bench::Timer timer;
    ok = TessellateEntities(&entity, 1, 0.001, 1000.0, 1e-9, 0.01) && ok;
    bench::Report(("trimmed_faces_cocircular_" + std::to_string(n)).c_str(), timer.Seconds(), "s");
  }
  return ok ? 0 : 1;
}
