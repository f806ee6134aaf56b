// Section lines through a grid surface of 2,000,000 triangles at ten Z
// positions: the cut of the mesh, then the display lists of the lines (in
// OSMesa). The reference is VTK's vtkCutter (Debian python3-vtk9) cutting
// the same surface with the same planes in the same run.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "cad/CGeometry.h"
#include "platform/offscreen/OffscreenGlContext.h"
#include "render/CGeometry_SectionDraw.h"
#include "render/GraphDrawState.h"

namespace {

// Counts points, not cells: 2 x (1001 - 1)² = 2,000,000 triangles. The same value is passed to the
// reference script.
constexpr int kGrid = 1001;  // 1000 x 1000 cells, two triangles each
constexpr int kLevels = 10;

// Runs from -0.9 for k = 0 to 0.9 for k = 9, inside the surface's height range of -1 to 1.
double Level(int k) { return -0.9 + 0.2 * k; }

// Median seconds and line count of vtkCutter, or a negative time without VTK.
double VtkCutterSeconds(long& lines) {
  if (std::system("/usr/bin/python3 -c 'import vtkmodules.vtkFiltersCore' >/dev/null 2>&1") != 0) return -1.0;
  std::string command =
      "/usr/bin/python3 '" + std::string(MIRVEX_BENCH_SOURCE_DIR) + "/section_cuts.py' " + std::to_string(kGrid);
  // The planes come from the same Level function as our own cut, written with six decimals.
  for (int k = 0; k < kLevels; ++k) command += " " + std::to_string(Level(k));
  std::FILE* p = ::popen(command.c_str(), "r");
  if (!p) return -1.0;
  double seconds = -1.0;
  if (std::fscanf(p, "%lf %ld", &seconds, &lines) != 2) seconds = -1.0;
  // A non-zero exit discards the time even if both numbers were read, so lines is meaningful only
  // when the result is not negative.
  if (::pclose(p) != 0) seconds = -1.0;
  return seconds;
}

}  // namespace

int main() {
  mirvex::OffscreenGlContext context;
  // The context must be current before BuildLists makes its OpenGL calls. It is declared before
  // draw and so is destroyed after it.
  if (!context.Create(64, 64) || !context.MakeCurrent()) return 1;
  GeometryList list;
  CGeometry* mesh = list.AddNew(GeometryMesh);
  ModelData& model = mesh->Model;
  model.Points.Allocate(kGrid * kGrid);
  for (int j = 0; j < kGrid; ++j)
    for (int i = 0; i < kGrid; ++i) {
      const double x = i / (kGrid - 1.0), y = j / (kGrid - 1.0);
      model.SetPoint(j * kGrid + i, x, y, std::sin(6 * x) * std::cos(5 * y));
    }
  // Reserving the exact count avoids regrowing the vector during the two million appends.
  model.Elements.reserve(2u * (kGrid - 1) * (kGrid - 1));
  for (int j = 0; j + 1 < kGrid; ++j)
    for (int i = 0; i + 1 < kGrid; ++i) {
      // Both triangles share the diagonal a-d. For the first cell a, b, c, d are 0, 1, 1001, 1002,
      // giving (0, 1, 1002) and (0, 1002, 1001), which turn the same way.
      const int a = j * kGrid + i, b = a + 1, c = a + kGrid, d = c + 1;
      model.Elements.push_back({20, {a, b, d, 0}});
      model.Elements.push_back({20, {a, d, c, 0}});
    }
  ScaleSetting axes[3];
  for (ScaleSetting& axis : axes) {
    axis.ScaleMin = -1.0;
    axis.ScaleMax = 1.0;
  }
  GraphDrawState state;
  state.Axes = axes;

  CGeometry_SectionDraw draw;
  size_t segments = 0;
  const double cutMs = bench::MedianMs(
      [&] {
        // The lambda runs several times. Without this clearing each run would add another record,
        // and BuildLists would later work on all of them instead of the last run's one.
        draw.ClearRecords();
        SectionCutRecord& record = draw.AddRecord();
        record.SectionType = 2;
        for (int k = 0; k < kLevels; ++k) record.AddItem().Position = Level(k);
        draw.Prepare(state);
        draw.CutEntity(*mesh, state, nullptr);
        // Reset in each run, so that the reported figure is the total of one cut over its ten
        // levels.
        segments = 0;
        for (const SectionCutItem& item : record.Items) segments += item.Segments.size();
      },
      3);
  bench::Timer lists;
  draw.BuildLists(state);
  // Waits until OpenGL has finished the submitted work, so that the time covers it.
  glFinish();
  const double listMs = lists.Seconds() * 1000.0;
  draw.DeleteLists();

  bench::Report("section_triangles", static_cast<double>(model.Elements.size()), "triangles");
  bench::Report("section_segments", static_cast<double>(segments), "segments");
  bench::Report("section_cut_ms", cutMs, "ms");
  bench::Report("section_list_build_ms", listMs, "ms");
  long lines = 0;
  const double reference = VtkCutterSeconds(lines);
  if (reference < 0.0) {
    std::printf("vtkcutter_reference: skipped (python3-vtk9 is not installed)\n");
    // A missing reference is not a failure; our own figures are already reported.
    return 0;
  }
  bench::Report("vtkcutter_lines", static_cast<double>(lines), "lines");
  bench::Report("vtkcutter_ms", reference * 1000.0, "ms");
  bench::Report("section_cut_ratio_to_vtkcutter", cutMs / (reference * 1000.0), "x");
  return 0;
}
