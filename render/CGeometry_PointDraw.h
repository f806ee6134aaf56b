#pragma once
// Point drawing settings of a data set ([GraphPoint]) and its point lists:
// pixels, circles (smoothed points) or bubbles (lit or translucent ellipsoids
// around the points), in a fixed colour, in contour colours, or in the
// colours of a colour data array. Colour mode and shape together make
// PointType.
#include <cstddef>

#include "CBaseMultiDraw.h"
#include "GraphDrawState.h"
#include "RenderContext.h"

class CGeometry;
class ContourScale;
class PointMapping;

class CGeometry_PointDraw : public CBaseMultiDraw {
 public:
  // Most points in one list.
  static constexpr size_t kPointChunkLimit = 200000;
  // More points than this are drawn as circles instead of bubbles.
  static constexpr size_t kBubbleLimit = 100000;

  // 0: colour mode 0 (shape kept); 1..6 as the table of PointType; other
  // values change nothing.
  void SetPointType(int type);
  int GetPointType() const;
  void SetBubbleSizeMin(double size) { BubbleSizeMin = size < 1.0 ? 1.0 : size; }
  void SetBubbleSizeMax(double size);         // at least 1.0
  void SetBubbleSubdivNumber(int count);      // at least 8
  void SetBubbleTranslucentAlpha(double alpha);  // within 0.00001 .. 1

  // Builds every point list of one point or mesh entity. `scale` may be
  // null (no contour colours). Point sizes are times the DPI factor.
  // `mapping`, when given, maps the entity's points for every drawing of
  // them; pixels and circles use it only when it has mapped them already.
  // Throws ListMemoryError when the bubbles would not fit in memory.
  void BuildLists(const CGeometry& entity, const RenderContext& context, const GraphDrawState& state,
                  const ContourScale* scale, const PointMapping* mapping = nullptr);

  int ColorMode = 0;  // 0 not drawn, 1 fixed colour, 2 contour colour
  int Shape = 1;      // 1 pixel, 2 circle, 3 bubble
  double PointSize = 3.0;
  double PointColor[3] = {0.0, 0.0, 0.0};
  double BubbleColor[3] = {1.0, 0.0, 0.0};
  double BubbleSizeMin = 100.0;  // radius in units of 0.0002 graph units
  double BubbleSizeMax = 300.0;
  int BubbleRadiusType = 0;  // 0 interpolated, 1 the data value in the axes' scale
  int BubbleSubdivNumber = 12;
  bool BubbleTranslucentFlg = false;
  double BubbleTranslucentAlpha = 0.5;
};
