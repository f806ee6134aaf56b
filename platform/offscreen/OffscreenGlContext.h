#pragma once
// An OSMesa compatibility-profile context rendering into memory.
#include <cstdint>
#include <vector>

#include "platform/GlContext.h"

namespace mirvex {

class OffscreenGlContext : public GlContext {
 public:
  OffscreenGlContext() = default;
  ~OffscreenGlContext() override;
  OffscreenGlContext(const OffscreenGlContext&) = delete;
  OffscreenGlContext& operator=(const OffscreenGlContext&) = delete;

  // RGBA colour, 24-bit depth, 8-bit stencil. False when OSMesa refuses,
  // or when a cap of the address space leaves the driver too little to
  // draw in (OutOfMemory).
  bool Create(int width, int height);
  // Whether the last Create failed for want of memory.
  bool OutOfMemory() const { return outOfMemory_; }
  bool MakeCurrent() override;
  void SwapBuffers() override;  // finishes rendering; there is only one buffer
  int Width() const override { return width_; }
  int Height() const override { return height_; }

  // RGBA bytes of the colour buffer, rows bottom-up as glReadPixels gives them.
  std::vector<uint8_t> ReadPixels() const;
  // One pixel (x from the left, y from the bottom), RGBA packed as 0xRRGGBBAA.
  uint32_t PixelAt(int x, int y) const;

 private:
  void* context_ = nullptr;  // OSMesaContext
  std::vector<uint8_t> buffer_;
  int width_ = 0;
  int height_ = 0;
  bool outOfMemory_ = false;
};

}  // namespace mirvex
