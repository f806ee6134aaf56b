#pragma once
// The reference of the bitmap-text tests: glyphs and lines of text as PIL's
// ImageFont draws them from a font file (tests/data/fonts/pil_glyphs.py), as
// sets of pixels, and how far two such sets differ.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"

namespace mirvex::test {

// Set pixels from the pen (x right, y down from the baseline) in a box.
struct Ink {
  int X0 = 0, Y0 = 0, W = 0, H = 0;
  std::vector<uint8_t> Set;
  bool At(int x, int y) const {
    x -= X0, y -= Y0;
    return x >= 0 && y >= 0 && x < W && y < H && Set[static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)];
  }
  int Count() const { return static_cast<int>(std::count(Set.begin(), Set.end(), 1)); }
};

// "X Y W H ROWS" (rows of hexadecimal bytes joined by '/'), or "-".
inline Ink ParseInk(std::istringstream& in) {
  Ink ink;
  std::string x;
  in >> x;
  if (x == "-") return ink;
  std::string rows;
  ink.X0 = std::stoi(x);
  in >> ink.Y0 >> ink.W >> ink.H >> rows;
  ink.Set.assign(static_cast<size_t>(ink.W) * static_cast<size_t>(ink.H), 0);
  const size_t stride = static_cast<size_t>(ink.W + 7) / 8 * 2 + 1;
  for (int r = 0; r < ink.H; ++r)
    for (int c = 0; c < ink.W; ++c) {
      const size_t at = static_cast<size_t>(r) * stride + static_cast<size_t>(c / 8 * 2);
      const int byte = std::stoi(rows.substr(at, 2), nullptr, 16);
      ink.Set[static_cast<size_t>(r) * static_cast<size_t>(ink.W) + static_cast<size_t>(c)] = (byte >> (7 - c % 8)) & 1;
    }
  return ink;
}

// Pixels set in one and not in the other, the second moved by at most one
// pixel each way to fit best.
inline int InkDifference(const Ink& a, const Ink& b) {
  std::vector<std::pair<int, int>> set;
  for (int y = 0; y < b.H; ++y)
    for (int x = 0; x < b.W; ++x)
      if (b.Set[static_cast<size_t>(y) * static_cast<size_t>(b.W) + static_cast<size_t>(x)]) set.push_back({b.X0 + x, b.Y0 + y});
  const int total = a.Count() + static_cast<int>(set.size());
  int best = total;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      int common = 0;
      for (const auto& [x, y] : set) common += a.At(x + dx, y + dy);
      best = std::min(best, total - 2 * common);
    }
  return best;
}

// The output of pil_glyphs.py with `arguments` (each quoted by the caller);
// empty when it fails.
inline FILE* StartPil(const std::string& arguments) {
  return popen(("/usr/bin/python3 '" + DataPath("fonts/pil_glyphs.py") + "' " + arguments).c_str(), "r");
}
inline bool FinishPil(FILE* run, std::string& out) {
  char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, run)) > 0) out.append(chunk, n);
  return pclose(run) == 0;
}
// A text as one shell word.
inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace mirvex::test
