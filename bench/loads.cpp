// Whole loads through the import dispatch, as the program's open command
// runs them (read, builds, deferred feature edges), each next to a reference
// measured in the same run:
//   LAS 1.2 format 3, 20 million points  vs numpy reading and scaling them;
//   binary STL, 2 million triangles      vs reading the file plus
//                                          meshopt_generateVertexRemap;
//   matrix table, 5 million values       vs numpy.loadtxt;
//   x,y,z table, 1 million points        vs numpy.loadtxt plus CGAL's Delaunay
//                                          (and the own triangulation alone).
// Inputs are made once into MIRVEX_BENCH_DIR by load_inputs.py (numpy).
// For each file also the whole process of `mirvex-probe FILE`, timed from
// outside, beyond the load_ms it prints: its start, printing and exit.
// MIRVEX_LOADS=las,stl,... picks some.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "CgalDelaunay.h"
#include "core/CGraphDrawCore.h"
#include "util/DelaunayTriangulator.h"
#include "util/WorkerThreads.h"

#ifdef MIRVEX_HAVE_MESHOPTIMIZER
#include <meshoptimizer.h>
#endif

namespace {

const std::string kScript = std::string(MIRVEX_BENCH_SOURCE_DIR) + "/load_inputs.py";

bool Wanted(const char* name) {
  const char* list = std::getenv("MIRVEX_LOADS");
  if (!list || !*list) return true;
  return ("," + std::string(list) + ",").find("," + std::string(name) + ",") != std::string::npos;
}

// First number printed by the numpy reference, or -1.
double RunPython(const std::string& mode, const std::string& path) {
  const std::string command = "/usr/bin/python3 '" + kScript + "' " + mode + " '" + path + "'";
  std::FILE* p = ::popen(command.c_str(), "r");
  if (!p) return -1.0;
  double seconds = -1.0;
  if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1.0;
  char rest[256];
  while (std::fgets(rest, sizeof rest, p)) {
  }
  ::pclose(p);
  return seconds;
}

// One whole load; prints its time, stages and peak memory; answers seconds.
double Load(const char* name, const std::string& path) {
  bench::ResetPeakMemory();
  const double base = bench::PeakMemoryMiB();
  bench::Timer timer;
  CShapeData data;
  std::vector<std::string> messages;
  bool ok = data.LoadFile(path, messages, true, true);
  if (ok) data.Model.Meshes.BuildFeatureEdges();  // deferred by the open path
  const double seconds = timer.Seconds();
  const std::string n(name);
  bench::Report((n + "_load").c_str(), ok ? seconds : -1.0, "s");
  const StageTimes& times = data.Model.Meshes.Times;
  for (const auto& [stage, ms] : times.Stages) bench::Report((n + "_stage_" + stage).c_str(), ms / 1000.0, "s");
  // Peak resident memory at the end of each stage, and how far above the
  // reader's own it went.
  for (size_t i = 0; i < times.Stages.size(); ++i)
    bench::Report((n + "_stage_peak_" + times.Stages[i].first).c_str(), times.PeakMiB[i], "MiB");
  if (!times.PeakMiB.empty() && times.Stages[0].first == "read" && times.PeakMiB[0] > base)
    bench::Report((n + "_peak_over_read").c_str(), (bench::PeakMemoryMiB() - base) / (times.PeakMiB[0] - base), "x");
  bench::Report((n + "_peak").c_str(), bench::PeakMemoryMiB(), "MiB");
  bench::Report((n + "_peak_extra").c_str(), bench::PeakMemoryMiB() - base, "MiB");
  return ok ? seconds : -1.0;
}

// The milliseconds a run of `mirvex-probe path` takes beyond its load_ms,
// spawn to exit (median of three runs), or -1.
double ProbeOverheadMs(const std::string& path) {
  std::vector<double> overheads;
  for (int run = 0; run < 3; ++run) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1.0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string program = MIRVEX_PROBE;
    std::string file = path;
    char* argv[] = {program.data(), file.data(), nullptr};
    bench::Timer timer;
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return -1.0;
    const double processMs = timer.Seconds() * 1000.0;
    const size_t at = out.find("\nload_ms: ");
    if (at == std::string::npos) return -1.0;
    overheads.push_back(processMs - std::atof(out.c_str() + at + 10));
  }
  std::sort(overheads.begin(), overheads.end());
  return overheads[1];
}

void ProbeOverhead(const char* name, const std::string& path) {
  bench::Report((std::string(name) + "_probe_overhead").c_str(), ProbeOverheadMs(path), "ms");
}

void Ratio(const char* name, double load, double reference) {
  if (load > 0 && reference > 0) bench::Report(name, load / reference, "x");
}

void LasLoad(const std::string& dir) {
  const std::string path = dir + "/points20m.las";
  const double reference = RunPython("las", path);
  bench::Report("las20m_numpy_reference", reference, "s");
  Ratio("las20m_load_per_numpy", Load("las20m", path), reference);
  ProbeOverhead("las20m", path);
}

void StlLoad(const std::string& dir) {
  const std::string path = dir + "/triangles2m.stl";
#ifdef MIRVEX_HAVE_MESHOPTIMIZER
  double reference = -1.0;
  {
    bench::Timer timer;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<char> bytes;
    if (f) {
      std::fseek(f, 0, SEEK_END);
      bytes.resize(static_cast<size_t>(std::ftell(f)));
      std::fseek(f, 0, SEEK_SET);
      if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
      std::fclose(f);
    }
    if (bytes.size() >= 84) {
      uint32_t count = 0;
      std::memcpy(&count, bytes.data() + 80, 4);
      std::vector<float> vertices(static_cast<size_t>(count) * 9);
      for (uint32_t t = 0; t < count; ++t) std::memcpy(&vertices[t * 9], bytes.data() + 84 + 50 * size_t(t) + 12, 36);
      std::vector<unsigned int> remap(static_cast<size_t>(count) * 3);
      const size_t unique = meshopt_generateVertexRemap(remap.data(), nullptr, remap.size(), vertices.data(),
                                                        remap.size(), 3 * sizeof(float));
      reference = timer.Seconds();
      bench::Report("stl2m_meshopt_unique_vertices", static_cast<double>(unique), "vertices");
    }
  }
  bench::Report("stl2m_meshopt_reference", reference, "s");
  Ratio("stl2m_load_per_meshopt", Load("stl2m", path), reference);
#else
  std::puts("stl2m_meshopt_reference: skipped (libmeshoptimizer-dev not installed)");
  Load("stl2m", path);
#endif
  ProbeOverhead("stl2m", path);
}

void MatrixLoad(const std::string& dir) {
  const std::string path = dir + "/matrix5m.csv";
  const double reference = RunPython("loadtxt", path);
  bench::Report("matrix5m_loadtxt_reference", reference, "s");
  Ratio("matrix5m_load_per_loadtxt", Load("matrix5m", path), reference);
  ProbeOverhead("matrix5m", path);
}

void CubeLoad(const std::string& dir) {
  const std::string path = dir + "/cube1m.csv";
  // The same points as the file holds, triangulated alone.
  std::vector<DelaunayTriangulator::Point> points;
  if (std::FILE* f = std::fopen(path.c_str(), "r")) {
    DelaunayTriangulator::Point p;
    while (std::fscanf(f, "%lf,%lf,%lf", &p[0], &p[1], &p[2]) == 3) points.push_back(p);
    std::fclose(f);
  }
  bench::Timer timer;
  DelaunayTriangulator triangulator;
  const size_t triangles = triangulator.Run(points).size();
  const double own = timer.Seconds();
  bench::Report("cube1m_triangulation_own", own, "s");
  bench::Report("cube1m_triangles", static_cast<double>(triangles), "triangles");
  // The reference: numpy.loadtxt of the table, then CGAL's Delaunay of its
  // points.
  const double loadtxt = RunPython("loadtxt_xyz", path);
  bench::Report("cube1m_loadtxt_reference", loadtxt, "s");
#ifdef MIRVEX_HAVE_CGAL
  timer = bench::Timer();
  bench::CgalDelaunay(points);
  const double cgal = timer.Seconds();
  bench::Report("cube1m_cgal_reference", cgal, "s");
  const double reference = loadtxt > 0 ? loadtxt + cgal : -1.0;
#else
  std::puts("cube1m_cgal_reference: skipped (CGAL not installed)");
  const double reference = -1.0;
#endif
  std::vector<DelaunayTriangulator::Point>().swap(points);
  const double load = Load("cube1m", path);
  Ratio("cube1m_load_per_triangulation", load, own);
  Ratio("cube1m_load_per_loadtxt_cgal", load, reference);
  ProbeOverhead("cube1m", path);
}

}  // namespace

int main() {
  const std::string dir = bench::WorkDir();
  if (std::system(("/usr/bin/python3 '" + kScript + "' make '" + dir + "'").c_str()) != 0) {
    std::fputs("loads: could not make the inputs (numpy missing?)\n", stderr);
    return 1;
  }
  bench::Report("loads_threads", mirvex::WorkerThreads(), "threads");
  if (Wanted("las")) LasLoad(dir);
  if (Wanted("stl")) StlLoad(dir);
  if (Wanted("matrix")) MatrixLoad(dir);
  if (Wanted("cube")) CubeLoad(dir);
  return 0;
}
