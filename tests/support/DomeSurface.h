#pragma once
// A small IGES file (fixed 80-column form) of one bicubic B-spline surface
// (type 128): a dome `side` wide and 0.3 * side high. At the readers' chord
// tolerance a few bytes tessellate to many points: about 263,000 at side
// 10,000 and about 1,045,000 at side 100,000.
#include <cstdio>
#include <string>
#include <vector>

namespace mirvex::test {

inline std::string DomeSurfaceIges(double side) {
  std::vector<std::string> tokens = {"128", "3", "3", "3", "3", "0", "0", "0", "0", "0"};
  // One clamped knot vector per direction: degree 3 with 4 control points needs 4 + 3 + 1 = 8
  // knots.
  for (int k = 0; k < 2; ++k)
    for (const char* knot : {"0", "0", "0", "0", "1", "1", "1", "1"}) tokens.push_back(knot);
  for (int w = 0; w < 16; ++w) tokens.push_back("1");
  char number[128];
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      // Only the four middle control points are raised, so the patch's border stays at z = 0.
      const bool inner = (i == 1 || i == 2) && (j == 1 || j == 2);
      for (double c : {side * i / 3.0, side * j / 3.0, inner ? 0.3 * side : 0.0}) {
        std::snprintf(number, sizeof number, "%.17g", c);
        std::string text = number;
        // Keeps whole numbers real: 10000 is written as 10000.0.
        if (text.find_first_of(".e") == std::string::npos) text += ".0";
        tokens.push_back(text);
      }
    }
  for (const char* range : {"0", "1", "0", "1"}) tokens.push_back(range);
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::string piece = tokens[i] + (i + 1 < tokens.size() ? "," : ";");
    // A token is never split; one that would pass column 64 starts a new line.
    if (lines.back().size() + piece.size() > 64) lines.emplace_back();
    lines.back() += piece;
  }
  auto pad = [](std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
  };
  std::string out = pad("Generated surface", 72) + "S0000001\n";
  const std::string global = "1H,,1H;,7Hfixture,8Hdome.igs,4Hhand,4Hhand,32,38,6,308,15,7Hfixture,1.,2,2HMM,1,0.01,"
                             "15H20260101.000000,1E-07,10.,4Hhand,4Hhand,11,0,15H20260101.000000;";
  // Rounds up: 73 characters would take (73 + 71) / 72 = 2 lines.
  const int globalLines = static_cast<int>((global.size() + 71) / 72);
  for (int g = 0; g < globalLines; ++g) {
    std::snprintf(number, sizeof number, "G%7d\n", g + 1);
    out += pad(global.substr(72 * static_cast<size_t>(g), 72), 72) + number;
  }
  std::snprintf(number, sizeof number, "%8d%8d%8d%8d%8d%8d%8d%8d%8sD%7d\n", 128, 1, 0, 0, 0, 0, 0, 0, "00000000", 1);
  out += number;
  std::snprintf(number, sizeof number, "%8d%8d%8d%8d%8d%8s%8s%8s%8dD%7d\n", 128, 0, 0, static_cast<int>(lines.size()),
                0, "", "", "", 0, 2);
  out += number;
  for (size_t l = 0; l < lines.size(); ++l) {
    std::snprintf(number, sizeof number, "%8dP%7d\n", 1, static_cast<int>(l + 1));
    out += pad(lines[l], 64) + number;
  }
  std::snprintf(number, sizeof number, "S%7dG%7dD%7dP%7d", 1, globalLines, 2, static_cast<int>(lines.size()));
  out += pad(number, 72) + "T0000001\n";
  return out;
}

}  // namespace mirvex::test
