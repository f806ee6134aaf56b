/*
 * Keeps OpenGL list and texture names together with the buffer draws that belong to some of the
 * lists. A list compiled through CompileArrayList may have its vertices in an entry of arrayDraws_
 * under the same name, so drawing and deleting go through CallList and DeleteList, which handle
 * both halves. Calling or deleting such a list directly would lose its vertices or leave the entry
 * behind.
 */
#include "CBaseMultiDraw.h"

#include <GL/gl.h>

void CBaseMultiDraw::CallList(uint32_t list) const {
  glCallList(list);
  if (arrayDraws_.empty()) return;
  const auto found = arrayDraws_.find(list);
  if (found != arrayDraws_.end()) found->second.Draw();
}

// The entry must go with the name: OpenGL may hand a deleted name out again, and a stale entry
// would then draw old vertices after the new list.
void CBaseMultiDraw::DeleteList(uint32_t list) {
  glDeleteLists(list, 1);
  if (arrayDraws_.empty()) return;
  const auto found = arrayDraws_.find(list);
  if (found == arrayDraws_.end()) return;
  found->second.Delete();
  arrayDraws_.erase(found);
}

void CBaseMultiDraw::CompileArrayList(uint32_t list, const VertexArrays& arrays, const std::function<void()>& head,
                                      const std::function<void()>& tail) {
  ArrayBufferDraw draw;
  // Without an entry, CallList runs the display list alone.
  if (draw.Compile(list, arrays, head, tail)) arrayDraws_[list] = draw;
}

void CBaseMultiDraw::DrawLists() const {
  if (Lists.empty()) return;
  glPushMatrix();
  // A false result means the joint point drawing does not apply, so the lists are called one by
  // one in order.
  if (!DrawNearestPoints()) {
    for (uint32_t list : Lists) CallList(list);
  }
  glPopMatrix();
}

bool CBaseMultiDraw::DrawNearestPoints() const {
  // A quick way out: with fewer entries than lists, some list has no buffer. Enough entries prove
  // nothing, since sub-lists share the map, so each list is still looked up below.
  if (arrayDraws_.size() < Lists.size()) return false;
  std::vector<std::pair<uint32_t, const ArrayBufferDraw*>> draws;
  draws.reserve(Lists.size());
  for (uint32_t list : Lists) {
    const auto found = arrayDraws_.find(list);
    if (found == arrayDraws_.end() || found->second.Mode() != GL_POINTS) return false;
    draws.emplace_back(list, &found->second);
  }
  return ArrayBufferDraw::DrawNearestPoints(draws);
}

void CBaseMultiDraw::DeleteLists() {
  for (uint32_t list : Lists) DeleteList(list);
  Lists.clear();
}

void CBaseMultiDraw::PopList() {
  if (Lists.empty()) return;
  DeleteList(Lists.back());
  Lists.pop_back();
}

void CBaseMultiDraw::DrawSubLists() const {
  if (SubLists.empty()) return;
  glPushMatrix();
  for (int32_t list : SubLists) CallList(static_cast<uint32_t>(list));
  glPopMatrix();
}

void CBaseMultiDraw::DeleteSubLists() {
  for (int32_t list : SubLists) DeleteList(static_cast<uint32_t>(list));
  SubLists.clear();
}

void CBaseMultiDraw::PopSubList() {
  if (SubLists.empty()) return;
  DeleteList(static_cast<uint32_t>(SubLists.back()));
  SubLists.pop_back();
}

void CBaseMultiDraw::DeleteTextureArray() {
  if (TextureArray[0] != -1) {
    GLuint names[kTextureArraySize];
    // Entry 0 is set, so at least one name is deleted even if the count says 0, and a count above
    // 10 is cut to the array's size.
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
  // Name 0 is glGenLists' failure value and is never stored, so the vectors hold only names that
  // can be called and deleted.
  if (list != 0) Lists.push_back(list);
  return list;
}

uint32_t CBaseMultiDraw::NewSubList() {
  const GLuint list = glGenLists(1);
  if (list != 0) SubLists.push_back(static_cast<int32_t>(list));
  return list;
}
