#pragma once
// The OpenGL clip planes that confine drawing to the axis box or to the kept
// side of the view section, as plane equations (a, b, c, d) that keep the
// points where a x + b y + c z + d >= 0, in graph coordinates. Plane i is
// GL_CLIP_PLANE0 + i.
#include "GraphSpaceMapping.h"
#include "ViewSectionSetting.h"

struct ClipPlaneSet {
  bool Used[6] = {false, false, false, false, false, false};
  double Equation[6][4] = {};
};

// The box planes to define and enable: the axis box widened by 0.001 on
// every side, two planes per axis that is not flat, less those the view
// section takes over.
void ComputeBoxClipPlanes(const GraphSpaceMapping& mapping, const ViewSectionSetting& section, ClipPlaneSet& planes);
// The box planes to disable after drawing.
void ComputeBoxClipPlanesToDisable(const GraphSpaceMapping& mapping, const ViewSectionSetting& section,
                                   bool disable[6]);
// The view section's plane: false when none is to be set, else its index
// (0 to 5) and equation.
bool ComputeSectionClipPlane(const GraphSpaceMapping& mapping, const ViewSectionSetting& section, int& plane,
                             double equation[4]);
