// Draws a picture offscreen the way the graph's lists do (vertex arrays
// handed to the driver in a display list, checked against the memory left
// first) and says what came of it: "picture N" with the pixels drawn, or
// "not enough memory". Built without the sanitizers, whose shadow memory
// no cap of the address space (ulimit -v) leaves room for.
//
//   offscreen_cap_picture WIDTH HEIGHT TRIANGLES
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/offscreen/OffscreenGlContext.h"
#include "render/ListMemory.h"

namespace {

int NotEnoughMemory() {
  std::puts("not enough memory");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
  const long triangles = std::atol(argv[3]);
  mirvex::OffscreenGlContext context;
  if (!context.Create(width, height)) {
    if (context.OutOfMemory()) return NotEnoughMemory();
    std::puts("no offscreen OpenGL context");
    return 3;
  }
  try {
    // A fan of thin triangles over the middle of the picture, coloured.
    std::vector<float> positions, colours;
    positions.reserve(static_cast<size_t>(triangles) * 9);
    colours.reserve(static_cast<size_t>(triangles) * 9);
    for (long i = 0; i < triangles; ++i) {
      const float a = -0.5f + static_cast<float>(i) / static_cast<float>(triangles), b = a + 1.0f / triangles;
      for (const float p : {0.0f, -0.5f, 0.0f, a, 0.5f, 0.0f, b, 0.5f, 0.0f}) positions.push_back(p);
      for (int k = 0; k < 3; ++k)
        for (const float c : {1.0f, 0.2f, 0.1f}) colours.push_back(c);
    }
    ReserveListBytes((positions.size() + colours.size()) * sizeof(float));
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    glColorPointer(3, GL_FLOAT, 0, colours.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles * 3));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glEndList();
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(list);
    const std::vector<uint8_t> pixels = context.ReadPixels();
    long drawn = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) drawn += pixels[i] == 255 && pixels[i + 1] < 128;
    std::printf("picture %ld\n", drawn);
    return 0;
  } catch (const std::bad_alloc&) {
    return NotEnoughMemory();
  }
}
