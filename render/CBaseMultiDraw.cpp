#include "CBaseMultiDraw.h"

#include <GL/gl.h>

void CBaseMultiDraw::DrawLists() const {
  if (Lists.empty()) return;
  glPushMatrix();
  for (uint32_t list : Lists) glCallList(list);
  glPopMatrix();
}

void CBaseMultiDraw::DeleteLists() {
  for (uint32_t list : Lists) glDeleteLists(list, 1);
  Lists.clear();
}

void CBaseMultiDraw::PopList() {
  if (Lists.empty()) return;
  glDeleteLists(Lists.back(), 1);
  Lists.pop_back();
}

void CBaseMultiDraw::DrawSubLists() const {
  if (SubLists.empty()) return;
  glPushMatrix();
  for (int32_t list : SubLists) glCallList(static_cast<GLuint>(list));
  glPopMatrix();
}

void CBaseMultiDraw::DeleteSubLists() {
  for (int32_t list : SubLists) glDeleteLists(static_cast<GLuint>(list), 1);
  SubLists.clear();
}

void CBaseMultiDraw::PopSubList() {
  if (SubLists.empty()) return;
  glDeleteLists(static_cast<GLuint>(SubLists.back()), 1);
  SubLists.pop_back();
}

void CBaseMultiDraw::DeleteTextureArray() {
  if (TextureArray[0] != -1) {
    GLuint names[kTextureArraySize];
    const int count = TextureCount < 1 ? 1 : (TextureCount > kTextureArraySize ? kTextureArraySize : TextureCount);
    for (int i = 0; i < count; ++i) names[i] = static_cast<GLuint>(TextureArray[i]);
    glDeleteTextures(count, names);
  }
  TextureArray[0] = -1;
  TextureCount = 1;
}

void CBaseMultiDraw::DeleteTextures() {
  for (int32_t name : Textures) {
    const GLuint n = static_cast<GLuint>(name);
    glDeleteTextures(1, &n);
  }
  Textures.clear();
}

uint32_t CBaseMultiDraw::NewList() {
  const GLuint list = glGenLists(1);
  if (list != 0) Lists.push_back(list);
  return list;
}

uint32_t CBaseMultiDraw::NewSubList() {
  const GLuint list = glGenLists(1);
  if (list != 0) SubLists.push_back(static_cast<int32_t>(list));
  return list;
}
