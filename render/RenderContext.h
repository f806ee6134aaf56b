#pragma once
// What every drawing call gets: the window's OpenGL context (held, not owned)
// and the ratio of device pixels to logical pixels.
#include "platform/GlContext.h"

struct RenderContext {
  mirvex::GlContext* Context = nullptr;
  double DpiFactor = 1.0;
};
