#pragma once
// The outline of an axis-parallel rectangle at depth z as a closed line
// strip, counter-clockwise from (x0, y0); the context must be current.
#include <GL/gl.h>

inline void DrawRectangleOutline(double x0, double y0, double x1, double y1, double z) {
  glBegin(GL_LINE_STRIP);
  glVertex3d(x0, y0, z);
  glVertex3d(x1, y0, z);
  glVertex3d(x1, y1, z);
  glVertex3d(x0, y1, z);
  glVertex3d(x0, y0, z);
  glEnd();
}
