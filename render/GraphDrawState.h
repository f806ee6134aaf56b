#pragma once
// The graph-wide state the drawing objects of a data set read while they
// build and draw: the three axis scales (mapping, logarithmic flags), the
// view section, the camera and the flat-axis count. The graph core fills it;
// every pointer is held, not owned, and must outlive the call.
#include <vector>

#include "GraphSpaceMapping.h"
#include "ScaleSetting.h"
#include "SectionLineData.h"
#include "ViewSectionSetting.h"
#include "ViewTransform.h"

struct TextRasterContext;

struct GraphDrawState {
  const ScaleSetting* Axes = nullptr;  // X, Y, Z
  const ViewSectionSetting* Section = nullptr;
  const ViewTransform* View = nullptr;
  int FlatAxisCount = 0;
  bool SameDataScaleFlg = false;
  // While one data set is built: its group's section lines (null: none) and
  // the raster context of their value labels (null: no labels).
  const std::vector<SectionLineData>* SectionLines = nullptr;
  const TextRasterContext* Text = nullptr;
  const double* BackColor = nullptr;  // red, green, blue 0..1 (null: white)

  // The colour a CAD entity of `color` shows in: white (DXF colour 7)
  // contrasts with the background, black on a light one.
  const double* ShownCadColor(const double color[3]) const;

  GraphSpaceMapping Mapping() const { return GraphSpaceMapping(Axes); }
  bool IsLogAxis(int axis) const { return Axes[axis].LogScaleFlg; }
  bool AnyLogAxis() const { return IsLogAxis(0) || IsLogAxis(1) || IsLogAxis(2); }
  bool ViewSectionOn() const { return Section && Section->OnFlg; }
};

// The clip planes of one drawing pass, with the context current: the view
// section's plane, then the box planes; after drawing, the box planes are
// disabled and the caller disables the section's plane (DisableSectionPlane).
void EnableSectionClipPlane(const GraphDrawState& state);
void EnableBoxClipPlanes(const GraphDrawState& state);
void DisableClipPlanes(const GraphDrawState& state);
void DisableSectionPlane(const GraphDrawState& state);
// glPushMatrix, then the camera's view matrix, the DPI scale, its rotation
// and translation (just the push without a camera). The caller pops.
void PushCameraTransform(const GraphDrawState& state, double dpiFactor);
