#pragma once
// Drop lines and bars of a data set ([GraphLine]): for every point of a mesh
// entity a line from the point to the base plane of one axis, or a box
// standing on that plane up to the point, in a fixed or the contour colour.
// Colour mode and shape together make LineType.
#include <cstddef>

#include "CBaseMultiDraw.h"
#include "GraphDrawState.h"
#include "RenderContext.h"

class CGeometry;
class ContourScale;
class ScaleSetting;
struct MappedPoints;
class PointMapping;

class CGeometry_LineDraw : public CBaseMultiDraw {
 public:
  // Most drop lines or bars in one list.
  static constexpr size_t kLineChunkLimit = 200000;

  // 1/2 drop lines, 3/4 bars, odd codes in the fixed colour and even ones in
  // contour colours; 0 and any other code draw nothing.
  void SetLineType(int type) {
    if (type < 1 || type > 4) {
      ColorMode = 0;
      Shape = 0;
      return;
    }
    ColorMode = (type % 2 == 1) ? 1 : 2;
    Shape = type <= 2 ? 1 : 2;
  }
  int GetLineType() const {
    if (ColorMode != 1 && ColorMode != 2) return 0;
    if (Shape == 1) return ColorMode;
    if (Shape == 2) return 2 + ColorMode;
    return 0;
  }
  // 0 X, 1 Y, 2 Z; any other direction becomes Z.
  void SetBarDirectionType(int type) { BarDirectionType = (type >= 0 && type <= 2) ? type : 2; }
  // Bar size from the axis ranges: (X range / nx, Y range / ny, Z range / 20)
  // for a grid of nx x ny points, else every range / 20.
  void SetDefaultBarSize(int nx, int ny, const ScaleSetting axes[3]);

  // The lists of one mesh entity by the calling rules (colour mode, per-
  // element data, bars only without a flat axis), in chunks of at most
  // kLineChunkLimit points. `points` are the entity's points in graph space.
  void BuildLists(const CGeometry& mesh, const PointMapping& points, const RenderContext& context,
                  const GraphDrawState& state, const ContourScale* scale);
  // One list of drop lines of the points [first, last).
  void BuildDropLineList(size_t first, size_t last, const CGeometry& mesh, const MappedPoints& points,
                         const RenderContext& context, const GraphDrawState& state, const ContourScale* scale);
  // One list of bars of the points [first, last); none when a bar size is 0.
  void BuildBarList(size_t first, size_t last, const CGeometry& mesh, const MappedPoints& points,
                    const RenderContext& context, const GraphDrawState& state, const ContourScale* scale);

  int ColorMode = 0;  // 0 nothing drawn, 1 fixed colour, 2 contour colour
  int Shape = 1;      // 1 drop lines, 2 bars, 0 none
  double LineWidth = 2.0;
  double LineColor[3] = {0.0, 0.0, 0.0};
  int LineDirectionType = 2;  // 0 X, 1 Y, 2 Z (any other: Z)
  double BarSize[3] = {1.0, 1.0, 1.0};
  double BarColor[3] = {1.0, 0.0, 1.0};
  double BarFrameColor[3] = {0.0, 0.0, 0.0};
  bool BarFrameFlg = true;
  int BarDirectionType = 2;
  double BarFrameWidth = 1.0;
};
