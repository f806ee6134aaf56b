// A plan's texts: a DXF drawing of 4,000 TEXT entities of 60 characters,
// loaded and drawn 800 x 600 by the probe of this build (load, lists, first
// frame in one process, on OSMesa): the time per character built and drawn
// (lists and first frame), and per character of a steady frame.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "BenchUtil.h"

namespace {

constexpr int kTexts = 4000;
constexpr int kCharacters = 60;

double Field(const std::string& report, const char* name) {
  const size_t at = report.find(std::string("\n") + name + ": ");
  return at == std::string::npos ? -1.0 : std::atof(report.c_str() + report.find(": ", at) + 2);
}

}  // namespace

int main() {
  const std::string path = bench::WorkDir() + "/texts_4000x60.dxf";
  bench::MakeOnce(path, -1, [](std::FILE* f) {
    std::mt19937 rng(7);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ";
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof alphabet) - 2);
    std::fputs("0\nSECTION\n2\nENTITIES\n", f);
    for (int i = 0; i < kTexts; ++i) {
      std::string text;
      for (int k = 0; k < kCharacters; ++k) text += alphabet[pick(rng)];
      std::fprintf(f, "0\nTEXT\n8\n0\n10\n%d\n20\n%d\n30\n0\n40\n2.5\n1\n%s\n", (i % 40) * 160, (i / 40) * 4,
                   text.c_str());
    }
    std::fputs("0\nENDSEC\n0\nEOF\n", f);
  });
  const std::string png = bench::WorkDir() + "/texts_4000x60.png";
  const std::string report =
      bench::RunCommand("'" + bench::ProbePath() + "' --render 800x600 '" + png + "' '" + path + "' 2>/dev/null");
  const double lists = Field(report, "build_lists_ms"), first = Field(report, "first_frame_ms");
  const double frame = Field(report, "frame_ms");
  if (lists < 0 || first < 0 || frame < 0) {
    std::printf("cad_text: the probe failed\n");
    return 1;
  }
  const double characters = static_cast<double>(kTexts) * kCharacters;
  bench::Report("cad_text_4000x60_built_and_drawn_per_character", (lists + first) * 1000.0 / characters, "us");
  bench::Report("cad_text_4000x60_steady_frame_per_character", frame * 1000.0 / characters, "us");
  bench::Report("cad_text_4000x60_lists", lists, "ms");
  bench::Report("cad_text_4000x60_first_frame", first, "ms");
  bench::Report("cad_text_4000x60_peak", Field(report, "peak_mib"), "MiB");
  return 0;
}
