/*
 * Redirects OpenGL drawing into a colour and a depth renderbuffer while the object lives. Create
 * checks support and limits, allocates, and leaves the target bound on success; the destructor
 * returns drawing to framebuffer 0. The viewport is left for the caller to set.
 */
#include "OffscreenTarget.h"

#include <GL/glext.h>

#include <cstdlib>
#include <cstring>

bool OffscreenTarget::Available() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // atoi stops at the dot: "3.1" reads as 3, while "2.1" goes on to the extension test.
  if (version && std::atoi(version) >= 3) return true;
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return extensions && std::strstr(extensions, "GL_ARB_framebuffer_object");
}

bool OffscreenTarget::Create(int width, int height) {
  if (frame_ || width <= 0 || height <= 0 || !Available()) return false;
  GLint maxBuffer = 0;
  GLint maxViewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxBuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
  if (width > maxBuffer || height > maxBuffer || width > maxViewport[0] || height > maxViewport[1]) return false;
  // Drops errors left by earlier calls, so that the final check sees only those of this setup,
  // such as storage running out of memory.
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenFramebuffers(1, &frame_);
  glGenRenderbuffers(2, buffers_);
  glBindRenderbuffer(GL_RENDERBUFFER, buffers_[0]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, buffers_[1]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, frame_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers_[0]);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers_[1]);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && glGetError() == GL_NO_ERROR) return true;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // frame_ stays set, so the destructor still frees the buffers and a second Create on this object
  // is refused.
  return false;
}

OffscreenTarget::~OffscreenTarget() {
  if (!frame_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &frame_);
  glDeleteRenderbuffers(2, buffers_);
}
