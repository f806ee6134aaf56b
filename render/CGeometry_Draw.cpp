#include "CGeometry_Draw.h"

#include <GL/gl.h>

void CGeometry_Draw::DeleteDisplayLists() {
  for (const std::pair<int, int>& range : TextListRanges)
    if (range.first > 0 && range.second > 0)
      glDeleteLists(static_cast<GLuint>(range.first), static_cast<GLsizei>(range.second));
  TextListRanges.clear();
}
