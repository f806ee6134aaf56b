#include "platform/offscreen/OffscreenGlContext.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

TEST(OffscreenGlContext, DrawsADisplayListIntoPixels) {
  mirvex::OffscreenGlContext context;
  ASSERT_TRUE(context.Create(64, 48));
  EXPECT_EQ(context.Width(), 64);
  EXPECT_EQ(context.Height(), 48);

  GLuint list = glGenLists(1);
  ASSERT_NE(list, 0u);
  glNewList(list, GL_COMPILE);
  glColor3f(1.0f, 0.0f, 0.0f);
  glBegin(GL_QUADS);
  glVertex2f(-0.5f, -0.5f);
  glVertex2f(0.5f, -0.5f);
  glVertex2f(0.5f, 0.5f);
  glVertex2f(-0.5f, 0.5f);
  glEnd();
  glEndList();

  glViewport(0, 0, 64, 48);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glCallList(list);
  context.SwapBuffers();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  EXPECT_EQ(context.PixelAt(32, 24), 0xFF0000FFu);  // inside the square
  EXPECT_EQ(context.PixelAt(2, 2), 0x0000FFFFu);    // background
  EXPECT_EQ(context.PixelAt(63, 47), 0x0000FFFFu);
  std::vector<uint8_t> pixels = context.ReadPixels();
  ASSERT_EQ(pixels.size(), 64u * 48u * 4u);
  // Row 0 is the bottom row; the square spans the middle half.
  size_t inside = (size_t(24) * 64 + 32) * 4;
  EXPECT_EQ(pixels[inside], 255);
  EXPECT_EQ(pixels[inside + 2], 0);
  glDeleteLists(list, 1);
}

TEST(OffscreenGlContext, RefusesAnEmptySize) {
  mirvex::OffscreenGlContext context;
  EXPECT_FALSE(context.Create(0, 10));
  EXPECT_FALSE(context.MakeCurrent());
  EXPECT_EQ(context.PixelAt(0, 0), 0u);
}

// Under a cap of the address space the driver's workers once took more
// than the cap left (a stack and a 64 MiB heap arena each) and the driver
// then crashed or waited forever for a worker that never started. At any
// cap a picture is drawn whole, or the run says there is not enough
// memory, within a bound that turns a hang into a failure; without a cap,
// and under a generous one, it draws.
TEST(OffscreenGlContext, UnderAMemoryCapDrawsOrSaysThereIsNotEnoughMemory) {
  struct Case {
    int capMiB;  // 0: none
    int triangles;
  };
  long whole = -1;  // the pixels drawn without a cap
  for (const Case& c : {Case{0, 20000}, Case{200, 20000}, Case{260, 20000}, Case{300, 20000},
                        Case{360, 20000}, Case{520, 2000000}, Case{600, 2000000}, Case{1500, 20000},
                        Case{4000, 20000}}) {
    SCOPED_TRACE(c.capMiB);
    const std::string cap = c.capMiB ? "ulimit -v " + std::to_string(c.capMiB * 1024) + "; " : "";
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = ::popen(("(" + cap + "exec timeout -s KILL 60 " MIRVEX_CAP_PICTURE " 64 64 " +
                          std::to_string(c.triangles) + ") 2>&1")
                             .c_str(),
                         "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = ::pclose(pipe);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 60.0) << output;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal (a crash, or killed hanging): " << output;
    long drawn = -1;
    if (WEXITSTATUS(status) == 0 && std::sscanf(output.c_str(), "picture %ld", &drawn) == 1) {
      if (whole < 0) whole = drawn;
      EXPECT_GT(drawn, 64 * 64 / 16) << output;
      if (c.triangles == 20000) {
        EXPECT_EQ(drawn, whole) << output;
      }
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 1) << output;
      EXPECT_EQ(output, "not enough memory\n");
      EXPECT_GT(c.capMiB, 0);
    }
    if (c.capMiB == 0 || c.capMiB >= 1500) {
      EXPECT_GT(drawn, 0) << output;
    }
  }
}

}  // namespace
