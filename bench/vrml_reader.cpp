// VRML97 reader on generated scenes: 1,000 shapes sharing one coordinate
// list of 1 million points (each shape uses its own part of it), and one
// shape of 2 million triangles. The inputs are made once in the bench folder
// and reused. When Debian's VTK for Python is installed, its vtkVRMLImporter
// reads the same files as the reference.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "cad/CGeometry.h"
#include "import/FailureMessage.h"
#include "import/VrmlReader.h"

namespace {

// Must not exceed kSharedSide: shape s takes the cells between point rows s and s + 1, and the
// shared list has kSharedSide + 1 rows.
constexpr int kShapes = 1000;
constexpr int kSharedSide = 1000;  // 1000 x 1001 shared points, a row of cells per shape
constexpr int kBigSide = 1000;     // 1001 x 1001 points, 2 million triangles

double FileMiB(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) / (1024.0 * 1024.0) : 0.0;
}

// An empty file counts as absent, so it is written again.
bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Writes i fastest, so point (i, j) gets index j * nx + i; WriteFaces computes its indices from
// the same order.
void WritePoints(std::FILE* f, int nx, int ny) {
  std::fprintf(f, "      point [\n");
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      const double x = static_cast<double>(i) / nx, y = static_cast<double>(j) / ny;
      std::fprintf(f, "        %.6f %.6f %.6f,\n", x, y, 0.1 * std::sin(7.0 * x) * std::cos(5.0 * y));
    }
  }
  std::fprintf(f, "      ]\n");
}

// The two triangles of every cell of rows [row0, row1) of an nx-wide grid.
void WriteFaces(std::FILE* f, int nx, int row0, int row1) {
  std::fprintf(f, "    coordIndex [\n");
  for (int j = row0; j < row1; ++j) {
    for (int i = 0; i + 1 < nx; ++i) {
      // Corners run around the cell and -1 ends each face. With nx = 1000, j = 1, i = 0 the line
      // holds 1000, 1001, 2001, -1, 1000, 2001, 2000, -1.
      const int a = j * nx + i, b = a + 1, c = a + nx + 1, d = a + nx;
      std::fprintf(f, "      %d, %d, %d, -1, %d, %d, %d, -1,\n", a, b, c, a, c, d);
    }
  }
  std::fprintf(f, "    ]\n");
}

// Ends the program when the file can't be opened, so callers use the result unchecked; they close
// it themselves. The header has to be the first line of a VRML97 file.
std::FILE* Create(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  std::fprintf(f, "#VRML V2.0 utf8\n");
  return f;
}

void MakeShared(const std::string& path) {
  // A file that is not empty is reused as it stands, so delete it after changing the generator or
  // its sizes.
  if (Exists(path)) return;
  std::FILE* f = Create(path);
  for (int s = 0; s < kShapes; ++s) {
    std::fprintf(f, "Shape {\n  appearance Appearance { material Material { diffuseColor 0.8 0.8 0.8 } }\n");
    std::fprintf(f, "  geometry IndexedFaceSet {\n");
    // The first shape has to carry the DEF, because USE can only refer to a name defined earlier
    // in the file.
    if (s == 0) {
      std::fprintf(f, "    coord DEF Shared Coordinate {\n");
      WritePoints(f, kSharedSide, kSharedSide + 1);
      std::fprintf(f, "    }\n");
    } else {
      std::fprintf(f, "    coord USE Shared\n");
    }
    // The indices count from the start of the shared list, not of the row: the last shape, s =
    // 999, uses points 999000 to 1000999.
    WriteFaces(f, kSharedSide, s, s + 1);
    std::fprintf(f, "  }\n}\n");
  }
  std::fclose(f);
}

void MakeBig(const std::string& path) {
  if (Exists(path)) return;
  std::FILE* f = Create(path);
  // One more point than cells in each direction: 1001 x 1001 points give 1000 x 1000 cells of two
  // triangles.
  const int n = kBigSide + 1;
  std::fprintf(f, "Transform {\n  children [\n  Shape {\n  geometry IndexedFaceSet {\n    coord Coordinate {\n");
  WritePoints(f, n, n);
  std::fprintf(f, "    }\n");
  WriteFaces(f, n, 0, kBigSide);
  std::fprintf(f, "  }\n  }\n  ]\n}\n");
  std::fclose(f);
}

void Measure(const char* name, const std::string& path) {
  GeometryList list;
  FailureReason reason;
  bench::ResetPeakMemory();
  bench::Timer timer;
  const bool ok = ReadVrmlFile(path, list, &reason);
  // Taken before the tree is walked, so counting and reporting don't add to the reading time.
  const double seconds = timer.Seconds();
  if (!ok) {
    std::fprintf(stderr, "%s\n", ReadFailureMessage(reason, path, mirvex::Language::English).c_str());
    std::exit(1);
  }
  int64_t points = 0, elements = 0;
  // Walks the group tree with an explicit stack instead of recursion; the visiting order doesn't
  // matter for sums. Entities that stand in a list outside a group's Items are not counted.
  std::vector<const GeometryList*> stack{&list};
  while (!stack.empty()) {
    const GeometryList* l = stack.back();
    stack.pop_back();
    for (const CGeometry* e : *l) {
      if (e->Type != GeometryGroup) continue;
      const auto* g = static_cast<const CGeometry_Group*>(e);
      for (const CGeometry* item : g->Items) points += item->Model.PointCount(), elements += item->Model.ElementCount();
      stack.push_back(&g->Children);
    }
  }
  const std::string prefix(name);
  bench::Report((prefix + "_seconds").c_str(), seconds, "s");
  bench::Report((prefix + "_speed").c_str(), FileMiB(path) / seconds, "MB/s");
  bench::Report((prefix + "_points").c_str(), static_cast<double>(points), "points");
  bench::Report((prefix + "_elements").c_str(), static_cast<double>(elements), "elements");
  bench::Report((prefix + "_peak_memory").c_str(), bench::PeakMemoryMiB(), "MiB");
}

// Seconds VTK's importer takes for the file, or a negative value when it
// can't be run.
double VtkSeconds(const std::string& path) {
  // Only Read() is timed, so starting Python and importing VTK stay out of the figure. Exit code 3
  // reports a missing package to the pclose test below.
  const std::string script =
      "import sys, time\n"
      "try:\n import vtk\nexcept ImportError:\n sys.exit(3)\n"
      "i = vtk.vtkVRMLImporter(); i.SetFileName(sys.argv[1]); t = time.time(); i.Read()\n"
      "print(time.time() - t)\n";
  const std::string scriptPath = bench::WorkDir() + "/vrml_vtk_reference.py";
  std::FILE* f = std::fopen(scriptPath.c_str(), "wb");
  if (!f) return -1.0;
  std::fputs(script.c_str(), f);
  std::fclose(f);
  const std::string command = "/usr/bin/python3 " + scriptPath + " '" + path + "' 2>/dev/null";
  std::FILE* p = ::popen(command.c_str(), "r");
  if (!p) return -1.0;
  double seconds = -1.0;
  if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1.0;
  // A nonzero exit status discards the time even when a number was printed, so a run that fails
  // late doesn't count.
  return ::pclose(p) == 0 ? seconds : -1.0;
}

void Reference(const char* name, const std::string& path) {
  const double seconds = VtkSeconds(path);
  // Zero is dropped along with the failure value because the speed below divides by it.
  if (seconds <= 0.0) return;
  const std::string prefix(name);
  bench::Report((prefix + "_vtk_seconds").c_str(), seconds, "s");
  bench::Report((prefix + "_vtk_speed").c_str(), FileMiB(path) / seconds, "MB/s");
}

}  // namespace

int main() {
  const std::string shared = bench::WorkDir() + "/vrml_shared_1000x1M.wrl";
  const std::string big = bench::WorkDir() + "/vrml_one_shape_2M.wrl";
  // Both inputs exist before the first measurement. The VTK runs come last, so a missing VTK only
  // leaves out their lines, whereas a failed read in Measure ends the program before them.
  MakeShared(shared);
  MakeBig(big);
  Measure("vrml_shared_coordinates", shared);
  Measure("vrml_one_shape_2m_triangles", big);
  Reference("vrml_shared_coordinates", shared);
  Reference("vrml_one_shape_2m_triangles", big);
  return 0;
}
