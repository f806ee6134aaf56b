#include "platform/offscreen/OffscreenGlContext.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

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

}  // namespace
