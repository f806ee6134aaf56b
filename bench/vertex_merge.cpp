// Merge of the 3 x 10,000,000 corner vertices of a triangle soup: a wavy
// height field of 2 x 2236 x 2236 triangles, each written with its own
// corners and the triangles in a shuffled order, as an STL file holds them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "BenchUtil.h"
#include "util/MergeCoincidentVertices.h"

namespace {

constexpr int kSide = 2236;

template <class T>
void Corner(int i, int j, T* out) {
  // The position depends on (i, j) alone, so triangles meeting at a grid node get bit-identical
  // coordinates. Both indices run up to kSide inclusive, which puts the far edges at exactly 1.
  const double x = static_cast<double>(i) / kSide, y = static_cast<double>(j) / kSide;
  out[0] = static_cast<T>(x);
  out[1] = static_cast<T>(y);
  out[2] = static_cast<T>(0.1 * std::sin(7.0 * x) * std::cos(5.0 * y));
}

template <class T>
std::vector<T> Soup() {
  std::vector<uint32_t> order(static_cast<size_t>(2) * kSide * kSide);
  for (size_t t = 0; t < order.size(); ++t) order[t] = static_cast<uint32_t>(t);
  // The fixed seed gives the double and the float soup the same triangle order.
  std::shuffle(order.begin(), order.end(), std::mt19937(5));
  std::vector<T> xyz(order.size() * 9);
  T* p = xyz.data();
  for (uint32_t t : order) {
    // Triangles 2k and 2k + 1 are the halves of cell k: t = 4475 gives cell 2237, so i = 1 and j =
    // 1, and being odd it takes the corners (1, 1), (2, 2), (1, 2).
    const int cell = static_cast<int>(t / 2), i = cell % kSide, j = cell / kSide;
    if (t % 2 == 0) {
      Corner(i, j, p), Corner(i + 1, j, p + 3), Corner(i + 1, j + 1, p + 6);
    } else {
      Corner(i, j, p), Corner(i + 1, j + 1, p + 3), Corner(i, j + 1, p + 6);
    }
    p += 9;
  }
  return xyz;
}

}  // namespace

int main() {
  {
    std::vector<VertexRecord> v;
    {
      // The soup lives only in this inner block, so its roughly 720 MB are freed before the peak
      // is reset.
      const std::vector<double> xyz = Soup<double>();
      const size_t n = xyz.size() / 3;
      v.resize(n);
      for (size_t i = 0; i < n; ++i) v[i] = VertexRecord{xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], 0};
    }
    const size_t n = v.size();
    std::vector<VertexRemap> remap;
    remap.reserve(n);
    bench::ResetPeakMemory();
    bench::Timer timer;
    MergeCoincidentVertices(v, remap);
    bench::Report("vertex_merge_records_30m", timer.Seconds(), "s");
    bench::Report("vertex_merge_records_30m_peak", bench::PeakMemoryMiB(), "MiB");
    bench::Report("vertex_merge_records_30m_kept", static_cast<double>(v.size()), "vertices");
  }
  {
    const std::vector<float> xyz = Soup<float>();
    std::vector<float> kept;
    std::vector<int32_t> newIndex;
    bench::ResetPeakMemory();
    bench::Timer timer;
    // The input stays alive during this merge, unlike the soup above, and both outputs start
    // empty, so their allocation falls in the timed part.
    MergeCoincidentPoints(xyz.data(), xyz.size() / 3, kept, newIndex);
    bench::Report("vertex_merge_float_30m", timer.Seconds(), "s");
    bench::Report("vertex_merge_float_30m_peak", bench::PeakMemoryMiB(), "MiB");
    bench::Report("vertex_merge_float_30m_kept", static_cast<double>(kept.size() / 3), "vertices");
  }
  return 0;
}
