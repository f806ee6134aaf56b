#pragma once
// Turns the exact geometry of leaf entities (curves, surfaces, faces) into the
// polylines and meshes of their ModelData.
#include <cstdint>

class CGeometry;

// Visits every entity in order, also after a failure; true when every entity
// was tessellated (and for an empty list).
bool TessellateGeometry(CGeometry* const* entities, int32_t count, double surfaceChordTolerance,
                        double surfaceMaxChordLength, double trimCurveTolerance, double curveChordTolerance);
