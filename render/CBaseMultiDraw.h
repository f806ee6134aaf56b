#pragma once
// Display-list container of a data set's drawing objects: the lists of the
// first (opaque) pass, the sub-lists of the second (translucent) pass, and the
// texture names the lists use. The object owns every name it holds and
// deletes them only through its own slots, with the context current; the
// destructor issues no OpenGL call.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "VertexArrayList.h"

class CBaseMultiDraw {
 public:
  static constexpr int kTextureArraySize = 10;

  CBaseMultiDraw() = default;
  virtual ~CBaseMultiDraw() = default;
  CBaseMultiDraw(const CBaseMultiDraw&) = delete;
  CBaseMultiDraw& operator=(const CBaseMultiDraw&) = delete;

  // Calls every list inside one matrix push; nothing at all when empty.
  // Lists all of points draw as one set, each point left out that is
  // surely hidden behind a nearer one of any of them.
  virtual void DrawLists() const;
  // Deletes every list; the vector keeps its capacity.
  virtual void DeleteLists();
  // Deletes the last list (one a builder opened and found empty).
  virtual void PopList();
  virtual void DrawSubLists() const;
  virtual void DeleteSubLists();
  virtual void PopSubList();
  // Deletes the live entries of the texture array when entry 0 is set; then
  // entry 0 is -1 and the count 1 in any case.
  virtual void DeleteTextureArray();
  // Deletes every texture of the texture vector and empties it.
  virtual void DeleteTextures();

  // A new list name appended to the list (or sub-list) vector; 0 when none
  // could be made.
  uint32_t NewList();
  uint32_t NewSubList();
  // Compiles list (or sub-list) `list` from head(), the vertices of `arrays`
  // and tail(). With buffer objects the vertices stay in a buffer drawn
  // right after the list, and go with it when it is deleted.
  void CompileArrayList(uint32_t list, const VertexArrays& arrays, const std::function<void()>& head,
                        const std::function<void()>& tail);

  std::vector<uint32_t> Lists;
  std::vector<int32_t> SubLists;
  int32_t TextureArray[kTextureArraySize] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t TextureCount = 1;
  std::vector<int32_t> Textures;

 private:
  void CallList(uint32_t list) const;
  bool DrawNearestPoints() const;
  void DeleteList(uint32_t list);

  std::unordered_map<uint32_t, ArrayBufferDraw> arrayDraws_;  // by list name
};

// The single-list form of the screen decorations (scale planes, background).
class CBaseDraw {
 public:
  struct Value {
    double First = 0.0;
    double Second = 0.0;
  };

  virtual ~CBaseDraw() = default;
  virtual void SetValue(const Value& value) { value_ = value; }
  virtual Value& GetValue(Value& out) const {
    out = value_;
    return out;
  }

  bool DrawFlg = true;
  int32_t DisplayList = -1;

 private:
  Value value_;
};
