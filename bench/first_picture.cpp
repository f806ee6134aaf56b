// What the user waits for before the first picture, and the steady frame:
// a binary STL of 2 million triangles, a LAS cloud of 20 million points and
// a matrix table of 5 million values (contour surface), each drawn 800 x 600
// by the probe of this build (load, lists, first frame, in one process, on
// OSMesa). Reference in the same run: VTK (python3-vtk9) reading the same
// file and drawing its first frame (first_picture_vtk.py, on Mesa through
// Xvfb when there is no display), once in VTK's own view and once in the
// view of the program's picture (the *_same_view_* lines). Inputs are those
// of bench_loads. Each figure is the median of three runs of its side. The
// case names on the command line pick cases (stl las matrix).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchUtil.h"

namespace {

const std::string kSource = MIRVEX_BENCH_SOURCE_DIR;

// "name: value" lines of the probe's report.
std::map<std::string, double> Fields(const std::string& report) {
  std::map<std::string, double> fields;
  size_t at = 0;
  while (at < report.size()) {
    const size_t end = report.find('\n', at);
    const std::string line = report.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t colon = line.find(": ");
    if (colon != std::string::npos) fields[line.substr(0, colon)] = std::atof(line.c_str() + colon + 2);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return fields;
}

bool Wanted(int argc, char** argv, const char* name) {
  if (argc < 2) return true;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return true;
  return false;
}

// The median of each value over the runs that gave it.
std::map<std::string, double> Medians(const std::vector<std::map<std::string, double>>& runs) {
  std::map<std::string, std::vector<double>> values;
  for (const auto& run : runs)
    for (const auto& [key, value] : run) values[key].push_back(value);
  std::map<std::string, double> medians;
  for (const auto& [key, v] : values) medians[key] = bench::Median(v);
  return medians;
}

// Each side runs kRuns times, the program and the references in turn, so
// that a slow spell of the machine falls on both; the medians are compared.
constexpr int kRuns = 3;

void Case(const char* name, const std::string& path, const char* kind, bool vtkThere, const std::string& display) {
  const std::string png = bench::WorkDir() + "/first_picture_" + name + ".png";
  const std::string prefix = std::string("first_picture_") + name;
  // VTK in its own view, then in the view of the program's picture.
  const char* views[] = {"", "same-view"};
  std::vector<std::map<std::string, double>> ourRuns;
  std::vector<std::map<std::string, double>> vtkRuns[2];
  for (int run = 0; run < kRuns; ++run) {
    const std::map<std::string, double> ours =
        Fields(bench::RunCommand("'" + bench::ProbePath() + "' --render 800x600 '" + png + "' '" + path +
                                 "' 2>/dev/null"));
    if (!ours.count("picture_ms")) {
      std::printf("%s: the probe failed\n", name);
      return;
    }
    ourRuns.push_back(ours);
    for (int v = 0; vtkThere && v < 2; ++v) {
      double picture = 0.0, frame = 0.0;
      const std::string reference = bench::RunCommand(display + "/usr/bin/python3 '" + kSource + "/first_picture_vtk.py' " + kind +
                                        " '" + path + "' " + views[v]);
      if (std::sscanf(reference.c_str(), "%lf %lf", &picture, &frame) == 2)
        vtkRuns[v].push_back({{"picture_ms", picture}, {"frame_ms", frame}});
    }
  }
  const std::map<std::string, double> ours = Medians(ourRuns);
  for (const char* key : {"load_ms", "build_lists_ms", "first_frame_ms", "picture_ms", "frame_ms"})
    if (ours.count(key)) bench::Report((prefix + "_" + key).c_str(), ours.at(key), "ms");
  bench::Report((prefix + "_loaded_peak").c_str(), ours.at("loaded_peak_mib"), "MiB");
  bench::Report((prefix + "_peak").c_str(), ours.at("peak_mib"), "MiB");
  if (!vtkThere) return;
  for (int v = 0; v < 2; ++v) {
    const std::string tag = v ? "_same_view" : "";
    if (vtkRuns[v].size() != static_cast<size_t>(kRuns)) {
      std::printf("%s_vtk%s: failed\n", prefix.c_str(), tag.c_str());
      continue;
    }
    const std::map<std::string, double> reference = Medians(vtkRuns[v]);
    bench::Report((prefix + "_vtk" + tag + "_picture_ms").c_str(), reference.at("picture_ms"), "ms");
    bench::Report((prefix + "_vtk" + tag + "_frame_ms").c_str(), reference.at("frame_ms"), "ms");
    bench::Report((prefix + tag + "_picture_ratio").c_str(), ours.at("picture_ms") / reference.at("picture_ms"), "x");
    bench::Report((prefix + tag + "_frame_ratio").c_str(), ours.at("frame_ms") / reference.at("frame_ms"), "x");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = bench::WorkDir();
  if (std::system(("/usr/bin/python3 '" + kSource + "/load_inputs.py' make '" + dir + "'").c_str()) != 0) {
    std::fputs("first_picture: could not make the inputs (numpy missing?)\n", stderr);
    return 1;
  }
  const bool vtkThere = std::system("/usr/bin/python3 -c 'import vtk' >/dev/null 2>&1") == 0;
  if (!vtkThere) std::printf("first_picture_vtk: skipped (python3-vtk9 is not installed)\n");
  const char* shown = std::getenv("DISPLAY");
  const std::string display = shown && *shown ? "" : "xvfb-run -a -s '-screen 0 1280x1024x24' ";
  if (Wanted(argc, argv, "stl")) Case("stl", dir + "/triangles2m.stl", "stl", vtkThere, display);
  if (Wanted(argc, argv, "las")) Case("las", dir + "/points20m.las", "las", vtkThere, display);
  if (Wanted(argc, argv, "matrix")) Case("matrix", dir + "/matrix5m.csv", "matrix", vtkThere, display);
  return 0;
}
