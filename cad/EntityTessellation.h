#pragma once
// Turns the exact geometry of leaf entities (curves, surfaces, faces) into the
// polylines and meshes of their ModelData.
#include <cstdint>
#include <vector>

class CGeometry;
class CGeometry_Line;
class CGeometry_Circle;
class CGeometry_Ellipse;
class CGeometry_NurbsCurve;

// Visits every entity in order, also after a failure; true when every entity
// was tessellated (and for an empty list). A surface's grid takes at most
// the points left of `pointBudget` (or kPastBudgetGridSamples, where that is
// more): the points stay within the budget, and past it within a few hundred
// a surface. Once the entities done hold more than the budget, each later
// curve and surface is sampled at a hundredth of its own size (its radius or
// the extent of its control points) where that is coarser than the
// tolerances. The positions of the entities that failed go to `failed` when
// given.
constexpr int64_t kPastBudgetGridSamples = 256;
bool TessellateEntities(CGeometry* const* entities, int32_t count, double surfaceChordTolerance,
                        double surfaceMaxChordLength, double trimCurveTolerance, double curveChordTolerance,
                        int64_t pointBudget = INT64_MAX, std::vector<int32_t>* failed = nullptr);

// Two points and one line element, whatever the length.
bool TessellateLine(CGeometry_Line& line);
// Polylines within the chord tolerance; they replace the entity's points and
// elements (the rest of its ModelData stays).
bool TessellateCircle(CGeometry_Circle& circle, double tolerance);
bool TessellateEllipse(CGeometry_Ellipse& ellipse, double tolerance);
// False, with no polyline, for a curve that cannot be evaluated (too few
// control points, degree below 1, decreasing knots, empty domain).
bool TessellateNurbsCurvePolyline(CGeometry_NurbsCurve& curve, double tolerance);
