#pragma once
// The scale axes of the data box ([ScaleDraw]): per axis an axis line with
// main marks, value labels, title and unit, and grid lines of the main and
// sub steps on the two back planes that hold the axis. Which box edge
// carries an axis depends on the view direction, so the lists are rebuilt
// whenever the camera changes (labels are then only moved). The scale
// planes are the graph's three CScalePlaneDraw, placed on the far side.
#include <cstdint>
#include <vector>

#include "CScalePlaneDraw.h"
#include "CTextureLabelDraw.h"
#include "RenderContext.h"
#include "ScaleSetting.h"
#include "TextLabelTexture.h"
#include "ViewTransform.h"

class ScaleAxesDraw {
 public:
  // Deletes the axis and label lists; with withLabels also the title, unit
  // and value labels' lists and textures.
  void DeleteLists(bool withLabels);
  // Face lists of the planes whose two axes are not flat (their old lists
  // deleted first; none while the axes are off).
  void BuildScalePlanes(const ScaleSetting axes[3], CScalePlaneDraw planes[3]);
  // Ranges, view directions, near and along flags, grid flags; false while
  // the axes are off.
  bool PrepareAxes(const ViewTransform& camera, const ScaleSetting axes[3], const CScalePlaneDraw planes[3]);
  // The complete rebuild; withLabels renders the labels again. Needs the
  // context, and no list may be compiling.
  void BuildLists(const RenderContext& render, const TextRasterContext& text, const ViewTransform& camera,
                  const ScaleSetting axes[3], CScalePlaneDraw planes[3], bool withLabels);
  void Draw(const RenderContext& render, const ViewTransform& camera, const CScalePlaneDraw planes[3]) const;
  // Outward length of the main marks, in graph units, at the camera's zoom.
  double TickLength(const ViewTransform& camera) const { return TickSize * 100.0 / (camera.Scale * 0.5 + 50.0); }

  bool DrawFlg = true;
  int32_t AxisLists[3] = {-1, -1, -1};   // X, Y, Z: lines, marks, grids
  int32_t LabelLists[3] = {-1, -1, -1};  // values, title and unit
  bool NearHigh[3] = {false, false, false};
  double TickSize = 0.035;
  bool Grid[3] = {true, true, true};  // planes XY, XZ, YZ draw grid lines
  bool Along[3] = {false, false, false};
  double ScaleMin[3] = {}, ScaleMax[3] = {}, ScaleStep[3] = {}, ScaleSubStep[3] = {};
  double LowCoord[3] = {}, HighCoord[3] = {};
  double DirPlus[3][3] = {}, DirMinus[3][3] = {};
  double TickOffset[3][3] = {};  // axis line to the outer mark end; zero when not built
  // Graph positions of the axis line at each main value (built axes only).
  std::vector<double> MarkPoints[3];
  TextLabelTexture NameLabels[3];  // X, Y, Z axis titles
  TextLabelTexture UnitLabels[3];
  // The value labels; the template's style comes from each ScaleSetting's
  // ValueLabel at every labelled build.
  TextLabelArray ValueLabels[3];

 private:
  void BuildAxis(int a, const RenderContext& render, const ViewTransform& camera, const ScaleSetting axes[3],
                 const CScalePlaneDraw planes[3], std::vector<double>& values, std::vector<double>& ends);
  void BuildAxisLabels(int a, const RenderContext& render, const TextRasterContext& text,
                       const ViewTransform& camera, const ScaleSetting axes[3], const std::vector<double>& values,
                       const std::vector<double>& ends, bool withLabels);
};
