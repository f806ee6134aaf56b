// Mesh exports of a height field of 2 million triangles (1001 x 1001 points)
// as ASCII STL, OBJ and DXF, and the own text document of the same mesh with
// two data arrays, saved and reopened. References in the same run: numpy-stl
// (Debian python3-stl) writing the same ASCII STL and meshio (python3-meshio)
// writing the same OBJ, each timed around its write only.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchUtil.h"
#include "HeightField.h"
#include "cad/CGeometry.h"
#include "core/CGraphDrawCore.h"
#include "import/MeshExport.h"

namespace {

// The script in kPythonMesh repeats this number as s = 1000. Change both together, or the speed
// ratios compare two different meshes.
constexpr int kSide = 1000;  // cells per side; two triangles per cell

// Fills the model with the height field, then hangs two arrays on it with one value per point, in
// point order. The loops below rely on AddHeightField giving (kSide + 1) squared points, here 1001
// x 1001 = 1,002,001.
void BuildMesh(GeometryModel& model) {
  ModelData& data = bench::AddHeightField(model, kSide);
  const int n = kSide + 1;
  // Two named arrays for the document: height and distance from the centre.
  data.DataArrays.Items.resize(2);
  for (int k = 0; k < 2; ++k) {
    DataArray& a = data.DataArrays.Items[static_cast<size_t>(k)];
    a.Name = k == 0 ? "Height" : "Distance";
    a.Components = 1;
    a.ValueCount = n * n;
    a.Values.resize(static_cast<size_t>(n) * n);
    for (int p = 0; p < n * n; ++p) {
      const double* q = data.Points.Point(p);
      // The centre is (0.5, 0.5) because the grid spans the unit square; a point at (0, 0) gets a
      // distance of about 0.7071.
      a.Values[static_cast<size_t>(p)] = k == 0 ? q[2] : std::hypot(q[0] - 0.5, q[1] - 0.5);
    }
  }
  model.Update(false, nullptr);
}

// Python that builds the same points and triangles with numpy; the writes
// below time only the write.
const char* kPythonMesh =
    "import sys, time, numpy as np\n"
    "s = 1000; n = s + 1\n"
    "j, i = np.mgrid[0:n, 0:n]\n"
    "x = i.ravel() / s; y = j.ravel() / s\n"
    "pts = np.column_stack([x, y, 0.1 * np.sin(7.0 * x) * np.cos(5.0 * y)])\n"
    "jj, ii = np.mgrid[0:s, 0:s]\n"
    "a = (jj * n + ii).ravel(); b = a + 1; c = a + n + 1; d = a + n\n"
    "tri = np.empty((2 * s * s, 3), dtype=np.int64)\n"
    "tri[0::2] = np.column_stack([a, b, c]); tri[1::2] = np.column_stack([a, c, d])\n";

// Seconds the reference takes, or a negative value when it cannot run.
double ReferenceSeconds(const std::string& module, const std::string& write, const std::string& path) {
  // A trial import with its output thrown away: a missing module gives a nonzero status and ends
  // here, before a script is written.
  if (std::system(("/usr/bin/python3 -c 'import " + module + "' >/dev/null 2>&1").c_str()) != 0) return -1.0;
  const std::string script = bench::WorkDir() + "/mesh_exports_reference.py";
  const std::string out = bench::WorkDir() + "/mesh_exports_reference.txt";
  std::FILE* f = std::fopen(script.c_str(), "w");
  if (!f) return -1.0;
  // The script builds the mesh and imports the module before it reads the clock, so neither counts
  // in the seconds it prints. The mesh text goes in as an argument, not as the format, so a
  // percent sign in it would stay plain text.
  std::fprintf(f, "%simport %s\np = sys.argv[1]\nt = time.perf_counter()\n%s\nprint(time.perf_counter() - t)\n",
               kPythonMesh, module.c_str(), write.c_str());
  std::fclose(f);
  // The single quotes keep a path with spaces in one piece. The script's standard output lands in
  // a file, since std::system hands back only a status.
  const std::string command = "/usr/bin/python3 -W ignore '" + script + "' '" + path + "' > '" + out + "'";
  if (std::system(command.c_str()) != 0) return -1.0;
  double seconds = -1.0;
  if ((f = std::fopen(out.c_str(), "r"))) {
    if (std::fscanf(f, "%lf", &seconds) != 1) seconds = -1.0;
    std::fclose(f);
  }
  return seconds;
}

double MiB(const std::string& path) { return static_cast<double>(bench::FileSize(path)) / (1 << 20); }

// Times one export and returns its speed, which main passes on to Reference for the ratio. The
// clock is read before the file size is asked for. A failed write ends the whole program with
// status 1, so no speed is worked out from a broken file.
template <class Write>
double Measure(const char* name, const std::string& path, Write write) {
  bench::Timer timer;
  if (!write(path)) {
    std::fprintf(stderr, "%s export failed\n", name);
    std::exit(1);
  }
  const double seconds = timer.Seconds();
  bench::Report((std::string(name) + "_export_seconds").c_str(), seconds, "s");
  bench::Report((std::string(name) + "_export_speed").c_str(), MiB(path) / seconds, "MB/s");
  return MiB(path) / seconds;
}

// Runs the reference writer and sets our speed against its speed. The ratio is of MiB per second,
// not of seconds, because the two writers may format numbers differently and so produce files of
// different length: 300 against 20 gives 15 x.
void Reference(const char* name, const std::string& module, const std::string& write, const std::string& path,
               double ownSpeed) {
  const double seconds = ReferenceSeconds(module, write, path);
  // Catches the -1 of a reference that could not run, and also a zero that would spoil the
  // division below.
  if (seconds <= 0.0) {
    std::printf("%s_reference: skipped (%s is not installed)\n", name, module.c_str());
    return;
  }
  const double speed = MiB(path) / seconds;
  bench::Report((std::string(name) + "_reference_seconds").c_str(), seconds, "s");
  bench::Report((std::string(name) + "_reference_speed").c_str(), speed, "MB/s");
  bench::Report((std::string(name) + "_speed_ratio_to_reference").c_str(), ownSpeed / speed, "x");
}

}  // namespace

int main() {
  CGraphDrawCore core;
  if (!core.AddData()) return 1;
  CShapeData& data = core.GetDataAt(0)->Data;
  GeometryModel& model = data.Model;
  BuildMesh(model);
  data.FormatType = 200;
  data.SetDataKind(kKindMesh);
  const GeometryModelList scope = {&model};
  const std::string dir = bench::WorkDir();

  const std::string document = dir + "/mesh_exports.mirvex";
  Measure("document_save", document, [&](const std::string& p) { return core.SaveGraphFile(p, false); });
  {
    // The second core lives only in this block, so the reopened copy of the mesh is released
    // before the exports are timed. Its construction comes before the timer starts.
    CGraphDrawCore fresh;
    std::vector<std::string> messages;
    bench::Timer timer;
    // One data set was added and saved, so a reopened document with another count is treated as a
    // failure.
    if (!fresh.LoadDataFile(document, &messages, false) || fresh.GetDataCount() != 1) {
      std::fprintf(stderr, "document reopen failed\n");
      return 1;
    }
    const double seconds = timer.Seconds();
    bench::Report("document_reopen_seconds", seconds, "s");
    bench::Report("document_reopen_speed", MiB(document) / seconds, "MB/s");
  }
  std::remove(document.c_str());

  const double stl = Measure("stl", dir + "/mesh_exports.stl", [&](const std::string& p) { return WriteMeshStl(p, scope); });
  const double obj = Measure("obj", dir + "/mesh_exports.obj", [&](const std::string& p) { return WriteMeshObj(p, scope); });
  // The DXF speed is only reported; no reference writer is run for it, so the result is dropped.
  Measure("dxf", dir + "/mesh_exports.dxf", [&](const std::string& p) { return WriteMeshDxf(p, scope); });
  std::remove((dir + "/mesh_exports.dxf").c_str());
  std::remove((dir + "/mesh_exports.stl").c_str());
  std::remove((dir + "/mesh_exports.obj").c_str());

  // Indexing pts with tri yields three corners of three coordinates per triangle, the shape of the
  // vectors field. The reference writes to a _ref file of its own.
  Reference("stl_numpy_stl", "stl",
            "from stl import mesh, Mode\n"
            "m = mesh.Mesh(np.zeros(len(tri), dtype=mesh.Mesh.dtype))\n"
            "m.vectors[:] = pts[tri]\n"
            "m.save(p, mode=Mode.ASCII)",
            dir + "/mesh_exports_ref.stl", stl);
  Reference("obj_meshio", "meshio", "meshio.write_points_cells(p, pts, [(\"triangle\", tri)])",
            dir + "/mesh_exports_ref.obj", obj);
  // When a reference was skipped its file may not exist; remove then just returns an error, which
  // is ignored.
  std::remove((dir + "/mesh_exports_ref.stl").c_str());
  std::remove((dir + "/mesh_exports_ref.obj").c_str());
  return 0;
}
