#pragma once
// Deletes a display list that was built (a name above 0) and marks it as
// none (-1); the context must be current.
#include <GL/gl.h>

#include <cstdint>

inline void DeleteList(int32_t& list) {
  if (list > 0) glDeleteLists(static_cast<GLuint>(list), 1);
  list = -1;
}
