// IGES reading on generated files: 100,000 lines and arcs, and 2,000 trimmed
// bicubic B-spline faces (surface, trimmed surface, curve on surface, two
// composite curves of four lines each). The inputs are made once in the bench
// folder and reused.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "cad/CGeometry.h"
#include "cad/GeometryModel.h"
#include "cad/IgesReader.h"

namespace {

// Generates two drawings and times the reader on them, with tessellation timed separately for the
// faces. The generators build their entities in memory on each run, because the entity count is
// needed for the rates, but write the file only when the size found here is zero or -1 for a
// missing one. A file left by an earlier run is therefore kept even if its generator has changed,
// and must be deleted to take effect. Each file is then read twice into a fresh model.
int64_t FileSize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// Collects entities and writes them as a fixed-column file.
class IgesWriter {
 public:
  // Appends an entity; its directory pointer.
  int Add(int type, const std::vector<std::string>& params) {
    // An entity takes two directory lines and is addressed by the first, so pointers are odd: 1,
    // 3, 5 and so on.
    const int de = 2 * count_ + 1;
    ++count_;
    std::vector<std::string> lines(1);
    std::vector<std::string> tokens = {std::to_string(type)};
    tokens.insert(tokens.end(), params.begin(), params.end());
    // Parameter data may fill columns 1 to 64. A token moves whole to the next line when it and
    // its separator no longer fit, so a number is never split.
    for (size_t i = 0; i < tokens.size(); ++i) {
      const std::string piece = tokens[i] + (i + 1 < tokens.size() ? "," : ";");
      if (lines.back().size() + piece.size() > 64) lines.emplace_back();
      lines.back() += piece;
    }
    char buffer[128];
    // The parameter start, pline_ + 1, must be taken before the loop below advances pline_. The
    // second directory line gives the number of parameter lines, which is why the text is wrapped
    // first.
    std::snprintf(buffer, sizeof buffer, "%8d%8d%8d%8d%8d%8d%8d%8d%8sD%7d\n", type, pline_ + 1, 0, 0, 0, 0, 0, 0,
                  "00000000", ++dline_);
    directory_ += buffer;
    std::snprintf(buffer, sizeof buffer, "%8d%8d%8d%8d%8d%32sD%7d\n", type, 0, 0, static_cast<int>(lines.size()), 0,
                  "", ++dline_);
    directory_ += buffer;
    for (const std::string& l : lines) {
      // Columns 65 to 72 point back to the entity's directory line.
      std::snprintf(buffer, sizeof buffer, "%-64s%8dP%7d\n", l.c_str(), de, ++pline_);
      parameters_ += buffer;
    }
    return de;
  }
  bool Write(const std::string& path) const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // The global section declares the comma and the semicolon as separators, matching what Add
    // writes. Strings carry their length before the H, as in 5Hbench.
    std::fprintf(f, "%-72sS%7d\n%-72sG%7d\n", "bench", 1, "1H,,1H;,5Hbench;", 1);
    std::fputs(directory_.c_str(), f);
    std::fputs(parameters_.c_str(), f);
    // The closing line repeats the line count of each section, so it relies on the counters Add
    // has kept.
    std::fprintf(f, "S%7dG%7dD%7dP%7d%40sT%7d\n", 1, 1, dline_, pline_, "", 1);
    return std::fclose(f) == 0;
  }
  int Count() const { return count_; }

 private:
  int count_ = 0, dline_ = 0, pline_ = 0;
  std::string directory_, parameters_;
};

std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

std::vector<std::string> Nums(std::initializer_list<double> values) {
  std::vector<std::string> out;
  for (double v : values) out.push_back(Num(v));
  return out;
}

int MakeCurves(const std::string& path) {
  IgesWriter w;
  for (int i = 0; i < 50000; ++i) {
    const double x = (i % 250) * 2.0, y = (i / 250) * 2.0;
    w.Add(110, Nums({x, y, 0.0, x + 1.5, y + 0.5, 0.25}));
    // Height, centre, start, end: a quarter circle of radius 0.7, running counterclockwise from
    // the right of the centre to above it.
    w.Add(100, Nums({0.5, x + 0.5, y + 0.5, x + 1.2, y + 0.5, x + 0.5, y + 1.2}));
  }
  if (FileSize(path) <= 0 && !w.Write(path)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return w.Count();
}

int MakeFaces(const std::string& path) {
  IgesWriter w;
  for (int n = 0; n < 2000; ++n) {
    const double ox = (n % 50) * 12.0, oy = (n / 50) * 12.0;
    // An upper index of 3 and degree 3 in both directions mean 4 x 4 control points and eight
    // knots per direction. With four zeros and four ones as knots, the face is a single Bezier
    // patch over 0 to 1.
    std::vector<std::string> p = {"3", "3", "3", "3", "0", "0", "1", "0", "0"};
    for (int k = 0; k < 2; ++k)
      for (double t : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) p.push_back(Num(t));
    for (int k = 0; k < 16; ++k) p.push_back("1");
    // The first index runs fastest, as the format requires. The even spacing of 3 makes x exactly
    // ox + 9u and y exactly oy + 9v, which the model curves below depend on.
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i)
        for (double v : {ox + i * 3.0, oy + j * 3.0, std::sin(0.7 * (i + n)) * std::cos(0.9 * j)}) p.push_back(Num(v));
    for (double v : {0.0, 1.0, 0.0, 1.0}) p.push_back(Num(v));
    // Directory pointers follow in the order of the entities below.
    const int first = 2 * w.Count() + 1;
    // These pointers are worked out ahead because entities refer to later ones. A face takes 13
    // entities, hence 26 directory lines: for the first face the surface is 1, the curve on
    // surface 5, the composites 7 and 17, and the second face starts at 27. Adding or reordering
    // an entity below means changing these offsets.
    const int surface = first, curve = first + 4, params = first + 6, models = first + 16;
    w.Add(128, p);
    w.Add(144, {std::to_string(surface), "1", "0", std::to_string(curve)});
    // The last value prefers the boundary given in the surface's parameters over the one in model
    // space.
    w.Add(142, {"1", std::to_string(surface), std::to_string(params), std::to_string(models), "1"});
    const double lo = 0.1, hi = 0.9;
    // The first corner is repeated at the end so that the four lines from c[k] to c[k + 1] close
    // the loop.
    const double c[5][2] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}, {lo, lo}};
    w.Add(102, {"4", std::to_string(params + 2), std::to_string(params + 4), std::to_string(params + 6),
                std::to_string(params + 8)});
    for (int k = 0; k < 4; ++k) w.Add(110, Nums({c[k][0], c[k][1], 0.0, c[k + 1][0], c[k + 1][1], 0.0}));
    w.Add(102, {"4", std::to_string(models + 2), std::to_string(models + 4), std::to_string(models + 6),
                std::to_string(models + 8)});
    for (int k = 0; k < 4; ++k)
      w.Add(110, Nums({ox + 9.0 * c[k][0], oy + 9.0 * c[k][1], 0.0, ox + 9.0 * c[k + 1][0], oy + 9.0 * c[k + 1][1],
                       0.0}));
  }
  if (FileSize(path) <= 0 && !w.Write(path)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return w.Count();
}

void Run(const char* name, const std::string& path, int entities, bool tessellate) {
  // The second pass reports under "_repeat", which shows what a warm process and file cache
  // change.
  for (int run = 0; run < 2; ++run) {
    const std::string base = std::string(name) + (run ? "_repeat" : "");
    GeometryModel model;
    IgesReader reader;
    bench::ResetPeakMemory();
    bench::Timer timer;
    if (!reader.Read(&model.Entities, &model.Layers, path)) std::fprintf(stderr, "%s: read failed\n", name);
    const double seconds = timer.Seconds();
    bench::Report((base + "_read_time").c_str(), seconds, "s");
    bench::Report((base + "_read_throughput").c_str(), static_cast<double>(FileSize(path)) / (1 << 20) / seconds,
                  "MB/s");
    // This rate counts the entities written to the file, 26,000 for the faces, while the
    // tessellation rate below uses those the reader put into the model.
    bench::Report((base + "_read_rate").c_str(), entities / seconds, "entities/s");
    bench::Report((base + "_converted").c_str(), model.Entities.Count(), "entities");
    if (tessellate) {
      bench::Timer t;
      model.Update(true, nullptr);
      bench::Report((base + "_tessellate_time").c_str(), t.Seconds(), "s");
      bench::Report((base + "_tessellate_rate").c_str(), model.Entities.Count() / t.Seconds(), "faces/s");
    }
    // Taken last, so for the faces the peak covers tessellation as well as reading.
    bench::Report((base + "_peak").c_str(), bench::PeakMemoryMiB(), "MiB");
  }
}

}  // namespace

int main() {
  const std::string dir = bench::WorkDir();
  const std::string curves = dir + "/bench_iges_100k_curves.igs";
  const std::string faces = dir + "/bench_iges_2k_faces.igs";
  const int curveEntities = MakeCurves(curves);
  const int faceEntities = MakeFaces(faces);
  Run("iges_100k_lines_arcs", curves, curveEntities, false);
  Run("iges_2k_trimmed_faces", faces, faceEntities, true);
  return 0;
}
