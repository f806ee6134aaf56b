#pragma once
// A band of a picture that the view never drew.
#include <cstdint>
#include <string>
#include <vector>

namespace mirvex::test {

// The first row, then column, of a width x height RGBA picture in which
// every pixel is black ("black row 3"); empty when there is none.
inline std::string BlackBand(const std::vector<uint8_t>& rgba, int width, int height) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return "no picture";
  auto black = [&](int x, int y) {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return p[0] < 16 && p[1] < 16 && p[2] < 16;
  };
  for (int y = 0; y < height; ++y) {
    int n = 0;
    for (int x = 0; x < width; ++x) n += black(x, y);
    if (n == width) return "black row " + std::to_string(y);
  }
  for (int x = 0; x < width; ++x) {
    int n = 0;
    for (int y = 0; y < height; ++y) n += black(x, y);
    if (n == height) return "black column " + std::to_string(x);
  }
  return std::string();
}

}  // namespace mirvex::test
