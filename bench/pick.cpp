// One pick of the selection tool on a cloud of 10,000,000 points and on a
// height field of 2,000,000 triangles (HeightField.h), in an isometric view. The reference
// is a brute-force numpy projection of the same points (bench/pick.py) that
// finds the nearest point under the same pick square, in the same run.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "HeightField.h"
#include "cad/CGeometry.h"
#include "core/CGraphDrawCore.h"

namespace {

constexpr int kCloudColumns = 4000;  // 4000 x 2500 points
constexpr int kCloudRows = 2500;
constexpr int kSide = 1000;  // 1000 x 1000 cells, two triangles each

struct Reference {
  double Seconds = -1.0;
  long Index = -1;
};

// The pick in view units and the projection handed to the reference.
std::string Arguments(const CGraphDrawCore& core, double px, double py) {
  double m[16];
  core.View.GetModelViewMatrix(core.Render.DpiFactor, m);
  std::string out;
  char number[64];
  auto add = [&](double v) {
    std::snprintf(number, sizeof number, " %.17g", v);
    out += number;
  };
  for (double v : m) add(v);
  for (const ScaleSetting& axis : core.AxisScales) {
    add(axis.MapScale);
    add(axis.MapOffset);
  }
  add(px);
  add(py);
  add(0.025);
  return out;
}

Reference NumpyPick(const std::string& shape, const std::string& arguments) {
  Reference r;
  if (std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") != 0) return r;
  const std::string command =
      "/usr/bin/python3 '" + std::string(MIRVEX_BENCH_SOURCE_DIR) + "/pick.py' " + shape + arguments;
  std::FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  if (std::fscanf(p, "%lf %ld", &r.Seconds, &r.Index) != 2) r.Seconds = -1.0;
  if (::pclose(p) != 0) r.Seconds = -1.0;
  return r;
}

// A graph of one data set whose model `fill` makes; axes from its box,
// camera isometric and fitted.
void Build(CGraphDrawCore& core, void (*fill)(GeometryModel&)) {
  core.AddData();
  CShapeData& data = core.GetDataAt(0)->Data;
  fill(data.Model);
  data.Model.Update(false, nullptr);
  data.DataKind = data.Model.Meshes.CountMultiNodeElements() == 0 ? kKindPoints : kKindMesh;
  const std::array<double, 6> box = data.GetBoundingBox();
  core.ResetAxisScales(box.data());
  core.SetupAxisRanges();
  core.Legends.CreateContourLegend(1);
  core.RebuildGroupMembers();
  core.View.SetWindowSize(1000, 800, false);
  core.View.SetPresetView(0);
  core.View.FitToWindow(1.0, core.AxisScales);
}

void FillCloud(GeometryModel& model) {
  ModelData& data = model.Entities.AddNew(GeometryMesh)->Model;
  data.Points.Allocate(kCloudColumns * kCloudRows);
  for (int i = 0; i < kCloudColumns * kCloudRows; ++i) {
    const double x = (i % kCloudColumns) / (kCloudColumns - 1.0);
    const double y = ((i / kCloudColumns) % kCloudRows) / (kCloudRows - 1.0);
    data.SetPoint(i, x, y, bench::Height(x, y));
  }
}

void FillSurface(GeometryModel& model) { bench::AddHeightField(model, kSide); }

// Median milliseconds of one pick at the screen position of data point
// `target`, and the picked point.
double PickMs(CGraphDrawCore& core, int32_t target, double& px, double& py, int32_t& picked) {
  const ModelData& model = core.GetDataAt(0)->Data.Model.Meshes.Entities[0]->Model;
  double g[3], m[16];
  core.MapToGraphSpace(model.Points.Point(target), g);
  core.View.GetModelViewMatrix(core.Render.DpiFactor, m);
  px = m[0] * g[0] + m[4] * g[1] + m[8] * g[2] + m[12];
  py = m[1] * g[0] + m[5] * g[1] + m[9] * g[2] + m[13];
  CSelectTool& tool = core.ActiveTool();
  tool.Start(CSelectTool::kPointSelect);
  tool.Corners.assign(1, {px, py, 0.0});
  const double ms = bench::MedianMs([&] { tool.PickGraphs(core); }, 5);
  picked = tool.CurrentHit.PointIndex;
  return ms;
}

void Run(const char* name, const char* shape, void (*fill)(GeometryModel&), int32_t target) {
  CGraphDrawCore core;
  Build(core, fill);
  double px = 0, py = 0;
  int32_t picked = -1;
  const double ms = PickMs(core, target, px, py, picked);
  bench::Report(name, ms, "ms");
  std::printf("%s_index: %d\n", name, picked);
  const Reference ref = NumpyPick(shape, Arguments(core, px, py));
  if (ref.Seconds < 0) {
    std::printf("%s_numpy: skipped (python3-numpy is not installed)\n", name);
    return;
  }
  std::printf("%s_numpy_index: %ld\n", name, ref.Index);
  bench::Report((std::string(name) + "_numpy_ms").c_str(), ref.Seconds * 1000.0, "ms");
  bench::Report((std::string(name) + "_ratio_to_numpy").c_str(), ms / (ref.Seconds * 1000.0), "x");
}

}  // namespace

int main() {
  Run("pick_10m_points", "cloud", FillCloud, kCloudColumns * 1250 + 2000);
  Run("pick_2m_triangles", "surface", FillSurface, (kSide + 1) * 500 + 500);
  return 0;
}
