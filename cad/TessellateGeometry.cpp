#include "TessellateGeometry.h"

#include "CGeometry.h"

// The tessellation by entity kind is not built yet: every entity that needs it
// fails, entities that arrive in drawable form (points, meshes) and containers
// pass.
bool TessellateGeometry(CGeometry* const* entities, int32_t count, double, double, double, double) {
  bool ok = true;
  for (int32_t i = 0; i < count; ++i) {
    const CGeometry* e = entities[i];
    if (!e) continue;
    if (e->Type != GeometryPoint && e->Type != GeometryMesh && e->Type != GeometryBare) ok = false;
  }
  return ok;
}
