#pragma once
// What the X server shows, read from outside the program's drawing: the
// screen through ImageMagick's `import`, as RGB bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/gdicmn.h>

#include "platform/ImageCodec.h"

namespace mirvex::test {

// The screen's pixels in `rect` (RGB, rows top down), saved under `file`
// first; empty when the screen could not be read.
inline std::vector<uint8_t> ScreenPixels(const std::string& file, const wxRect& rect) {
  std::remove(file.c_str());
  if (std::system(("import -window root '" + file + "' >/dev/null 2>&1").c_str()) != 0) return {};
  std::vector<uint8_t> rgba;
  int32_t w = 0, h = 0;
  if (!mirvex::DecodeImageFile(file, rgba, w, h)) return {};
  std::vector<uint8_t> out;
  for (int y = rect.y; y < rect.GetBottom() && y < h; ++y)
    for (int x = rect.x; x < rect.GetRight() && x < w; ++x)
      out.insert(out.end(), &rgba[(static_cast<size_t>(y) * w + x) * 4], &rgba[(static_cast<size_t>(y) * w + x) * 4 + 3]);
  return out;
}

}  // namespace mirvex::test
