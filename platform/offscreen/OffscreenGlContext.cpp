#include "OffscreenGlContext.h"

#include <pthread.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <string>

#include <GL/osmesa.h>

#include "platform/ProcessMemory.h"

namespace mirvex {

namespace {

// Pending drawing is finished first: OSMesa can crash when a context is
// destroyed with an unflushed glBitmap.
void Destroy(void* context) {
  if (OSMesaGetCurrentContext() == static_cast<OSMesaContext>(context)) glFinish();
  OSMesaDestroyContext(static_cast<OSMesaContext>(context));
}

// Under a cap of the address space (ulimit -v) the driver's rasterizer
// starts two worker threads per core, each with a stack and, on its first
// allocation, a heap arena that reserves 64 MiB: on sixteen cores over 2 GB
// before anything is drawn, and an allocation that then fails crashes the
// driver or leaves it waiting for a worker that never started. Before the
// driver's first context, under a cap, the heap keeps to one arena and only
// as many workers start (LP_NUM_THREADS, unless the environment sets it) as
// fit in a quarter of what the driver's reserve leaves; without a cap
// nothing changes.
void FitDriverThreads() {
  static bool done = false;
  if (done) return;
  done = true;
  const unsigned long long left = AddressSpaceLeftBytes();
  if (left == ULLONG_MAX) return;
  ShareHeapUnderAddressLimit();
  size_t stack = 8u << 20;
  pthread_attr_t attr;
  if (pthread_getattr_default_np(&attr) == 0) {
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
  }
  // A context takes about 13 MiB besides its workers.
  const unsigned long long perWorker = 2ull * (stack + (64u << 10)), context = 16ull << 20;
  const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
  const unsigned long long need = kDriverReserveBytes + context;
  // The workers' stacks take at most a quarter of what is left: the rest is
  // for the lists handed to the driver.
  unsigned long long workers = left > need ? (left - need) / 4 / perWorker : 0;
  if (cores > 0 && workers > static_cast<unsigned long long>(cores)) workers = static_cast<unsigned long long>(cores);
  ::setenv("LP_NUM_THREADS", std::to_string(workers).c_str(), 0);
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
  outOfMemory_ = false;
  FitDriverThreads();
  const unsigned long long frame = static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) * 8;
  auto tooLittle = [frame] { return AddressSpaceLeftBytes() < kDriverReserveBytes + frame; };
  if (tooLittle()) {
    outOfMemory_ = true;
    return false;
  }
  const int attributes[] = {OSMESA_FORMAT, OSMESA_RGBA, OSMESA_DEPTH_BITS, 24, OSMESA_STENCIL_BITS, 8,
                            OSMESA_PROFILE, OSMESA_COMPAT_PROFILE, 0};
  OSMesaContext ctx = OSMesaCreateContextAttribs(attributes, nullptr);
  if (!ctx) ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
  // What the context took may leave too little for any picture.
  if (ctx && tooLittle()) {
    OSMesaDestroyContext(ctx);
    outOfMemory_ = true;
    return false;
  }
  if (!ctx) {
    outOfMemory_ = tooLittle();
    return false;
  }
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
