#pragma once
// Display lists of single glyphs, shared by every text of one OpenGL
// context, face, size and kind: a glyph is built once, the first time a text
// of the set needs it, and the set's lists go when its last user lets it go.
// A drawing of thousands of texts thus builds each character once instead of
// once per occurrence.
#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace mirvex {
class GlContext;
}

struct GlyphListCache;

// Takes a share of the set of the context, face, em size in pixels and kind
// (bitmap glyphs, or filled outlines in em units, which ignore the size).
// The context only tells sets apart: the lists are made in the current one.
GlyphListCache* AcquireGlyphLists(const mirvex::GlContext* context, const std::string& face, double emPixels,
                                  bool outline);
// Gives the share back; the last user deletes the set's lists (the context
// current). Null does nothing.
void ReleaseGlyphLists(GlyphListCache* cache);
// The list of one code point, compiled on its first use (not while another
// list is being compiled); 0 when the face has no glyph for it. Throws
// ListMemoryError when a new bitmap glyph would not fit in the memory left.
GLuint GlyphList(GlyphListCache& cache, char32_t codePoint);
// Glyph lists the set holds.
size_t GlyphListCount(const GlyphListCache& cache);

// One owner's share of a set. A copy holds no share (the share stays with
// its owner); the owner gives it back with Release, the context current.
class GlyphListShare {
 public:
  GlyphListShare() = default;
  GlyphListShare(const GlyphListShare&) {}
  GlyphListShare& operator=(const GlyphListShare& other) {
    if (this != &other) Release();
    return *this;
  }
  // Gives the old share back and takes the set's (see AcquireGlyphLists).
  void Acquire(const mirvex::GlContext* context, const std::string& face, double emPixels, bool outline) {
    Release();
    cache_ = AcquireGlyphLists(context, face, emPixels, outline);
  }
  void Release() {
    ReleaseGlyphLists(cache_);
    cache_ = nullptr;
  }
  GlyphListCache* Get() const { return cache_; }

 private:
  GlyphListCache* cache_ = nullptr;
};
