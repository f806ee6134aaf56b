#include "OffscreenGlContext.h"

#include <cstddef>

#include <GL/osmesa.h>

namespace mirvex {

namespace {

// Pending drawing is finished first: OSMesa can crash when a context is
// destroyed with an unflushed glBitmap.
void Destroy(void* context) {
  if (OSMesaGetCurrentContext() == static_cast<OSMesaContext>(context)) glFinish();
  OSMesaDestroyContext(static_cast<OSMesaContext>(context));
}

}  // namespace

OffscreenGlContext::~OffscreenGlContext() {
  if (context_) Destroy(context_);
}

bool OffscreenGlContext::Create(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  if (context_) {
    Destroy(context_);
    context_ = nullptr;
  }
  const int attributes[] = {OSMESA_FORMAT, OSMESA_RGBA, OSMESA_DEPTH_BITS, 24, OSMESA_STENCIL_BITS, 8,
                            OSMESA_PROFILE, OSMESA_COMPAT_PROFILE, 0};
  OSMesaContext ctx = OSMesaCreateContextAttribs(attributes, nullptr);
  if (!ctx) ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
  if (!ctx) return false;
  context_ = ctx;
  width_ = width;
  height_ = height;
  buffer_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  return MakeCurrent();
}

bool OffscreenGlContext::MakeCurrent() {
  if (!context_) return false;
  return OSMesaMakeCurrent(static_cast<OSMesaContext>(context_), buffer_.data(), GL_UNSIGNED_BYTE, width_,
                           height_) == GL_TRUE;
}

void OffscreenGlContext::SwapBuffers() { glFinish(); }

std::vector<uint8_t> OffscreenGlContext::ReadPixels() const {
  std::vector<uint8_t> pixels(buffer_.size());
  if (!context_) return pixels;
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

uint32_t OffscreenGlContext::PixelAt(int x, int y) const {
  if (!context_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  uint8_t p[4] = {0, 0, 0, 0};
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace mirvex
