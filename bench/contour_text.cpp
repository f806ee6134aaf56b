// Colour-level lookup of 10 million values for each contour type (the
// linear boundary search as the reference for the types with boundary
// tables), and the build of 10,000 bitmap-text point labels and 1,000
// texture labels in an offscreen OpenGL context.
#include <GL/gl.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "platform/offscreen/OffscreenGlContext.h"
#include "render/CTextDraw.h"
#include "render/ContourScale.h"
#include "render/TextLabelTexture.h"

namespace {

// Sets both the length of the value array in main and the numerator of the rates, so the two must
// stay equal.
constexpr int kValues = 10000000;

// The first boundary above v, minus one, by walking the table.
int LinearLevel(const ContourScale& s, double t) {
  // Written as a negated comparison so that NaN falls to -1 too, along with zero, negatives and
  // anything below the smallest normal double.
  if (!(t >= 2.2250738585072014e-308)) return -1;
  const int n = s.ColorCount;
  if (t >= 1.0) return n;
  const double* d = s.GetDetailValues();
  const double v = s.CurrentMin + s.CurrentWidth * t;
  if (v > d[n]) return n;
  // With n = 3 and boundaries 0, 1, 2, 3, a value of 1.5 stops at k = 2 and gives level 1. The
  // table is read up to index n, so it needs ColorCount + 1 entries.
  for (int k = 0; k < n; ++k)
    if (d[k] > v) return k - 1;
  // Reached when v lies between the last two boundaries or exactly on d[n]; both belong to the top
  // level.
  return n - 1;
}

ContourScale MakeScale(int type) {
  ContourScale s;
  s.DataItems.push_back({"Data", 1.0, 1000.0});
  s.ScaleMin[3] = 1.0;
  s.ScaleMax[3] = 1000.0;
  s.SetContourType(type);
  s.SetColorCount(type == 1 ? 20 : 256);
  // Type 1 alone runs with automatic scaling and 20 levels; the others get 256, which makes the
  // linear reference walk longer tables for types 3 and 4.
  s.AutoScaleFlg = type == 1;
  s.UpdateScale();
  return s;
}

void MeasureColouring(const char* name, int type, const std::vector<double>& t) {
  const ContourScale s = MakeScale(type);
  double sum = 0.0;
  bench::Timer timer;
  for (double v : t) {
    // The clamp keeps the index inside DetailColor for inputs below 0 or above 1, and its cost is
    // part of the measured rate.
    const int k = std::clamp(s.ValueToColorIndex(v), 0, s.ColorCount - 1);
    sum += s.DetailColor[0][k];
  }
  const double seconds = timer.Seconds();
  const std::string base = std::string("contour_colour_") + name;
  bench::Report(base.c_str(), kValues / seconds / 1e6, "Mvalues/s");
  if (type == 1 || type == 3 || type == 4) {
    bench::Timer linear;
    long long check = 0;
    for (double v : t) check += LinearLevel(s, v);
    bench::Report((base + "_linear_reference").c_str(), kValues / linear.Seconds() / 1e6, "Mvalues/s");
    if (check == 42) std::printf("#\n");
  }
  // Using the sum in a condition keeps the compiler from dropping the timed loop; check serves the
  // same purpose above.
  if (sum < 0) std::printf("#\n");
  bench::Report((base + "_levels").c_str(), s.ColorCount, "levels");
}

}  // namespace

int main() {
  std::mt19937 rng(99);
  // Reaches 0.05 past either end, so about 4.5 % of the values fall below the scale and as many
  // above it.
  std::uniform_real_distribution<double> unit(-0.05, 1.05);
  std::vector<double> t(kValues);
  for (double& v : t) v = unit(rng);
  MeasureColouring("standard", 0, t);
  MeasureColouring("logarithm", 1, t);
  MeasureColouring("absolute", 2, t);
  MeasureColouring("tolerance", 3, t);
  MeasureColouring("numerical_input", 4, t);

  mirvex::OffscreenGlContext gl;
  if (!gl.Create(64, 64)) {
    std::printf("contour_text_error: no offscreen context\n");
    return 1;
  }
  {
    std::vector<CTextDraw> labels(10000);
    bench::Timer timer;
    for (size_t i = 0; i < labels.size(); ++i) {
      labels[i].SetNumberText(static_cast<double>(i) * 0.37);
      labels[i].CreateFontLists(&gl);
    }
    // Waits for outstanding GL work, so that the time covers finished lists and not just queued
    // commands.
    glFinish();
    bench::Report("bitmap_text_labels_10000_build", timer.Seconds(), "s");
    bench::Timer draw;
    for (CTextDraw& label : labels) label.Draw();
    glFinish();
    bench::Report("bitmap_text_labels_10000_draw", draw.Seconds(), "s");
    // Deleted here while the context still exists; gl is declared outside the block and outlives
    // the labels.
    for (CTextDraw& label : labels) label.DeleteLists();
  }
  {
    std::vector<TextLabelTexture> labels(1000);
    bench::Timer timer;
    for (size_t i = 0; i < labels.size(); ++i) {
      labels[i].SetNumberText(static_cast<double>(i) * 12.5);
      labels[i].RenderText(1.0, TextRasterContext{});
      labels[i].BuildList();
    }
    glFinish();
    bench::Report("texture_labels_1000_build", timer.Seconds(), "s");
    for (TextLabelTexture& label : labels) label.DeleteGlObjects();
  }
  return 0;
}
