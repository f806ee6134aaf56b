#pragma once
// A colour and depth framebuffer object that drawing goes to while it
// lives: a picture drawn whole at a size of its own, whatever the window's
// drawable holds. Needs the context current.
#include <GL/gl.h>

class OffscreenTarget {
 public:
  OffscreenTarget() = default;
  // Unbinds (back to the window's framebuffer) and deletes the buffers.
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  // Whether the current context has framebuffer objects (GL 3 or the ARB
  // extension).
  static bool Available();
  // Makes and binds a width x height target; false when the context has no
  // framebuffers, the size passes its limits or the target is incomplete
  // (the window's framebuffer is bound again then).
  bool Create(int width, int height);

 private:
  GLuint frame_ = 0;
  GLuint buffers_[2] = {0, 0};
};
