// The binary document saved and opened: a grid of 5 million points (2237 x
// 2237, quadrilaterals, one value per point) and a mesh of 2 million
// triangles (1001 x 1001 points). The reference in the same run is numpy
// writing and reading the same arrays (tofile / fromfile) through python's
// zlib at the same level, each timed around its own work only. The open of
// the document also builds what drawing needs (grids, normals, feature
// edges), which the reference does not.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchUtil.h"
#include "cad/CGeometry.h"
#include "core/CGraphDrawCore.h"

namespace {

double Height(double x, double y) { return 0.1 * std::sin(7.0 * x) * std::cos(5.0 * y); }

// A height field of n x n points: quadrilaterals, or two triangles per cell.
void BuildField(CShapeData& data, int n, bool triangles) {
  CGeometry* mesh = data.Model.Entities.AddNew(GeometryMesh);
  ModelData& m = mesh->Model;
  m.Points.Allocate(n * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const double x = static_cast<double>(i) / (n - 1), y = static_cast<double>(j) / (n - 1);
      m.SetPoint(j * n + i, x, y, Height(x, y));
    }
  const size_t cells = static_cast<size_t>(n - 1) * static_cast<size_t>(n - 1);
  m.Elements.reserve(cells * (triangles ? 2 : 1));
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      const int a = j * n + i, b = a + 1, c = a + n, d = c + 1;
      if (triangles) {
        m.Elements.push_back({20, {a, b, d, 0}});
        m.Elements.push_back({20, {a, d, c, 0}});
      } else {
        m.Elements.push_back({30, {a, b, c, d}});
      }
    }
  DataArray& values = m.DataArrays.Items.emplace_back();
  values.Allocate(n * n, 1, kArrayValue);
  values.Name = "Height";
  for (int p = 0; p < n * n; ++p) values.Values[static_cast<size_t>(p)] = m.Points.Points[static_cast<size_t>(p) * 3 + 2];
  data.SetDataKind(triangles ? 5 : 1);
  data.SetFilePath("/data/field.csv", true);
  data.Model.Update(false, nullptr);
}

// The same arrays in numpy: points (n*n, 3) float64, element records
// (type and nodes) int32, values float64; saved as one zlib stream of their
// bytes with tofile, opened with fromfile, decompression and the arrays.
const char* kPython =
    "import sys, time, zlib, numpy as np\n"
    "n, tri, path = int(sys.argv[1]), sys.argv[2] == '1', sys.argv[3]\n"
    "j, i = np.mgrid[0:n, 0:n]\n"
    "x = i.ravel() / (n - 1); y = j.ravel() / (n - 1)\n"
    "pts = np.column_stack([x, y, 0.1 * np.sin(7 * x) * np.cos(5 * y)])\n"
    "a = (j[:-1, :-1] * n + i[:-1, :-1]).ravel().astype(np.int32)\n"
    "b, c = a + 1, a + n\n"
    "d = c + 1\n"
    "if tri:\n"
    "  t = np.full(a.shape, 20, np.int32)\n"
    "  el = np.column_stack([t, a, b, d, t, a, d, c]).reshape(-1, 4)\n"
    "else:\n"
    "  el = np.column_stack([np.full(a.shape, 30, np.int32), a, b, c, d])\n"
    "vals = pts[:, 2].copy()\n"
    "t0 = time.perf_counter()\n"
    "body = zlib.compress(pts.tobytes() + el.tobytes() + vals.tobytes(), 6)\n"
    "np.frombuffer(body, np.uint8).tofile(path)\n"
    "save = time.perf_counter() - t0\n"
    "t0 = time.perf_counter()\n"
    "raw = zlib.decompress(np.fromfile(path, np.uint8).tobytes())\n"
    "p = np.frombuffer(raw, np.float64, pts.size).reshape(-1, 3).copy()\n"
    "e = np.frombuffer(raw, np.int32, el.size, pts.nbytes).reshape(el.shape).copy()\n"
    "v = np.frombuffer(raw, np.float64, vals.size, pts.nbytes + el.nbytes).copy()\n"
    "load = time.perf_counter() - t0\n"
    "print(save, load)\n";

bool Reference(int n, bool triangles, const std::string& path, double& save, double& load) {
  const std::string script = bench::WorkDir() + "/binary_document_reference.py";
  if (std::FILE* f = std::fopen(script.c_str(), "w")) {
    std::fputs(kPython, f);
    std::fclose(f);
  }
  const std::string command = "/usr/bin/python3 '" + script + "' " + std::to_string(n) + " " +
                              (triangles ? "1" : "0") + " '" + path + "'";
  std::FILE* p = ::popen(command.c_str(), "r");
  if (!p) return false;
  const bool ok = std::fscanf(p, "%lf %lf", &save, &load) == 2;
  return ::pclose(p) == 0 && ok;
}

void Run(const char* name, int n, bool triangles) {
  const std::string path = bench::WorkDir() + "/bench_" + name + ".mirvex";
  double save = 0.0, load = 0.0;
  {
    CGraphDrawCore core;
    core.AddData();
    BuildField(core.GetDataAt(0)->Data, n, triangles);
    core.RebuildGroupMembers();
    bench::Timer t;
    if (!core.SaveGraphFile(path, true)) {
      std::fprintf(stderr, "%s: save failed\n", name);
      std::exit(1);
    }
    save = t.Seconds();
  }
  {
    CGraphDrawCore core;
    std::vector<std::string> messages;
    bench::ResetPeakMemory();
    bench::Timer t;
    if (!core.LoadDataFile(path, &messages, false)) {
      std::fprintf(stderr, "%s: open failed: %s\n", name, messages.empty() ? "" : messages[0].c_str());
      std::exit(1);
    }
    load = t.Seconds();
    // Where the open went: the post-read builds by stage, the read the rest.
    double builds = 0.0;
    for (const auto& [stage, ms] : core.GetDataAt(0)->Data.Model.Meshes.Times.Stages) {
      std::printf("%s_open_%s: %.1f ms\n", name, stage.c_str(), ms);
      builds += ms;
    }
    std::printf("%s_open_read: %.1f ms\n", name, load * 1000.0 - builds);
  }
  std::printf("%s_file: %.1f MiB\n", name, static_cast<double>(bench::FileSize(path)) / (1 << 20));
  std::printf("%s_save: %.3f s\n", name, save);
  std::printf("%s_open: %.3f s\n", name, load);
  std::printf("%s_open_peak: %.1f MiB\n", name, bench::PeakMemoryMiB());
  double refSave = 0.0, refLoad = 0.0;
  if (!Reference(n, triangles, bench::WorkDir() + "/bench_" + name + ".npz", refSave, refLoad)) {
    std::printf("%s_reference: skipped (python3-numpy is not installed)\n", name);
    return;
  }
  std::printf("%s_numpy_zlib_save: %.3f s\n", name, refSave);
  std::printf("%s_numpy_zlib_open: %.3f s\n", name, refLoad);
  std::printf("%s_save_ratio: %.2f x\n", name, save / refSave);
  std::printf("%s_open_ratio: %.2f x\n", name, load / refLoad);
}

}  // namespace

// Arguments name the cases to run (all without).
int main(int argc, char** argv) {
  auto wanted = [&](const char* name) {
    for (int i = 1; i < argc; ++i)
      if (std::string(argv[i]) == name) return true;
    return argc < 2;
  };
  if (wanted("grid_5m")) Run("grid_5m", 2237, false);
  if (wanted("mesh_2m_triangles")) Run("mesh_2m_triangles", 1001, true);
  return 0;
}
