#pragma once
// Meshes of NURBS surfaces and trimmed B-rep faces, and the polylines of
// their trimming loops, written into the entities' ModelData.
#include <cstdint>
#include <vector>

#include "DomainTriangulator.h"

class CGeometry;
class CGeometry_BrepFace;
class CGeometry_BrepLoop;
class CGeometry_Circle;
class CGeometry_Ellipse;
class CGeometry_NurbsSurface;

// The grid triangulation of the whole surface (a face without loops too).
bool TessellateNurbsSurface(DomainTriangulator& triangulator, CGeometry_NurbsSurface& surface,
                            double surfaceChordTolerance, double surfaceMaxChordLength);
// The grid cut by each loop of the face in turn; every loop gets its polyline.
bool TessellateTrimmedSurface(DomainTriangulator& triangulator, CGeometry_BrepFace& face, double trimCurveTolerance,
                              double surfaceChordTolerance, double surfaceMaxChordLength);
// Used samples in order of first use with negated normals, one triangle element per triangle.
bool StoreSurfaceMesh(CGeometry& entity, const std::vector<DomainTriangle>& triangles, int activeCount,
                      const std::vector<SurfaceSample>& samples);
// Closed polyline of the boundary samples.
bool StoreTrimLoopPolyline(CGeometry_BrepLoop& loop, const std::vector<SurfaceSample>& boundary);
bool SampleTrimCircle(const CGeometry_Circle& circle, const NurbsSurfaceData& surface,
                      std::vector<SurfaceSample>& samples, double tolerance);
bool SampleTrimEllipse(const CGeometry_Ellipse& ellipse, const NurbsSurfaceData& surface,
                       std::vector<SurfaceSample>& samples, double tolerance);
