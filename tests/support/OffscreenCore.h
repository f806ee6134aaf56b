#pragma once
// A graph core drawing into an offscreen OpenGL context, set up as a new
// graph window sets up its own: preset camera, lighting, GL capabilities.
#include "core/CGraphDrawCore.h"
#include "platform/offscreen/OffscreenGlContext.h"

namespace mirvex::test {

inline bool StartOffscreenCore(mirvex::OffscreenGlContext& context, CGraphDrawCore& core, int width, int height) {
  if (!context.Create(width, height) || !context.MakeCurrent()) return false;
  core.Render.Context = &context;
  core.View.SetPresetView(0);
  core.InitLighting();
  core.CheckGlVersion();
  return true;
}

}  // namespace mirvex::test
