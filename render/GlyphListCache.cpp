#include "GlyphListCache.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ListMemory.h"
#include "platform/FontLayer.h"

struct GlyphListCache {
  const mirvex::GlContext* Context = nullptr;
  std::string Face;
  double EmPixels = 0.0;
  bool Outline = false;
  int Users = 0;
  std::unordered_map<char32_t, GLuint> Lists;  // 0: the face has no glyph
  uint64_t BitmapBytes = 0;
  // The lists went with their context (another one may now hold the same
  // key and list names): the set is no longer handed out and deletes nothing.
  bool Stale = false;
};

namespace {

std::vector<std::unique_ptr<GlyphListCache>>& GlyphListCaches() {
  static std::vector<std::unique_ptr<GlyphListCache>> caches;
  return caches;
}

// The bitmap glyphs of every set together: a few thousand characters of
// large labels fit; labels in hundreds of large sizes do not.
constexpr uint64_t kBitmapGlyphBudget = uint64_t{256} << 20;
uint64_t g_bitmapBytes = 0;

// Memory a new bitmap glyph may take: an em square of a byte a pixel, as
// the driver keeps a list's bitmap (the list's one-bit image is smaller).
uint64_t BitmapGlyphBytes(double emPixels) {
  const double side = std::ceil(std::clamp(emPixels, 1.0, 1e9));
  return SaturatingProduct(static_cast<uint64_t>(side), static_cast<uint64_t>(side));
}

}  // namespace

GlyphListCache* AcquireGlyphLists(const mirvex::GlContext* context, const std::string& face, double emPixels,
                                  bool outline) {
  if (outline) emPixels = 0.0;
  auto& caches = GlyphListCaches();
  for (const auto& cache : caches) {
    if (cache->Stale || cache->Context != context || cache->Outline != outline || cache->EmPixels != emPixels ||
        cache->Face != face)
      continue;
    const auto built = std::find_if(cache->Lists.begin(), cache->Lists.end(),
                                    [](const auto& entry) { return entry.second != 0; });
    if (built != cache->Lists.end() && !glIsList(built->second)) {
      cache->Stale = true;
      continue;
    }
    ++cache->Users;
    return cache.get();
  }
  auto cache = std::make_unique<GlyphListCache>();
  cache->Context = context;
  cache->Face = face;
  cache->EmPixels = emPixels;
  cache->Outline = outline;
  cache->Users = 1;
  caches.push_back(std::move(cache));
  return caches.back().get();
}

void ReleaseGlyphLists(GlyphListCache* cache) {
  if (!cache || --cache->Users > 0) return;
  if (!cache->Stale)
    for (const auto& [codePoint, list] : cache->Lists)
      if (list != 0) glDeleteLists(list, 1);
  g_bitmapBytes -= cache->BitmapBytes;
  auto& caches = GlyphListCaches();
  caches.erase(std::find_if(caches.begin(), caches.end(), [cache](const auto& c) { return c.get() == cache; }));
}

GLuint GlyphList(GlyphListCache& cache, char32_t codePoint) {
  const auto found = cache.Lists.find(codePoint);
  if (found != cache.Lists.end()) return found->second;
  const uint64_t bytes = cache.Outline ? 0 : BitmapGlyphBytes(cache.EmPixels);
  if (bytes != 0) {
    if (g_bitmapBytes + bytes > kBitmapGlyphBudget) throw ListMemoryError();
    ReserveListBytes(bytes);
  }
  GLuint list = glGenLists(1);
  if (list == 0) return 0;
  glNewList(list, GL_COMPILE);
  const bool made = cache.Outline ? mirvex::EmitGlyphOutline(cache.Face, codePoint)
                                  : mirvex::EmitGlyphBitmap(cache.Face, cache.EmPixels, codePoint);
  glEndList();
  if (!made) {
    glDeleteLists(list, 1);
    list = 0;
  }
  cache.Lists.emplace(codePoint, list);
  if (list != 0) {
    cache.BitmapBytes += bytes;
    g_bitmapBytes += bytes;
  }
  return list;
}

size_t GlyphListCount(const GlyphListCache& cache) {
  return static_cast<size_t>(
      std::count_if(cache.Lists.begin(), cache.Lists.end(), [](const auto& entry) { return entry.second != 0; }));
}
