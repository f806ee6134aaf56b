#pragma once
// Vector drawing of a data set ([GraphVector]): an arrow (a line and a cone
// head) at every point of a mesh entity for its three-component vectors, in a
// fixed colour or in contour colours, with lengths between SizeMin and
// SizeMax or equal to the vector in the axes' scale.
#include <cstddef>

#include "CBaseMultiDraw.h"
#include "GraphDrawState.h"
#include "RenderContext.h"

class CGeometry;
class ContourScale;
struct MappedPoints;
class PointMapping;

class CGeometry_VectorDraw : public CBaseMultiDraw {
 public:
  // Most arrows in one list.
  static constexpr size_t kVectorChunkLimit = 250000;

  // Every list of one mesh entity whose current data array holds vectors
  // (kind 1 or 2), in chunks of at most kVectorChunkLimit points; nothing
  // when VectorType is 0. Throws ListMemoryError when the heads would not fit
  // in memory. `points` are the entity's points mapped into graph space.
  void BuildLists(const CGeometry& mesh, const PointMapping& points, const RenderContext& context,
                  const GraphDrawState& state, const ContourScale* scale);
  // One list of the points [first, last): lengths between SizeMin and SizeMax.
  void BuildSizeList(size_t first, size_t last, const CGeometry& mesh, const MappedPoints& points,
                     const RenderContext& context, const GraphDrawState& state, const ContourScale* scale);
  // The same with the vectors in the axes' scale.
  void BuildScaleList(size_t first, size_t last, const CGeometry& mesh, const MappedPoints& points,
                      const RenderContext& context, const GraphDrawState& state, const ContourScale* scale);

  int VectorType = 2;  // 0 not drawn, 1 fixed colour, 2 contour colour
  int VectorSizeType = 0;    // 1 length in the axes' scale
  int DrawPositionType = 0;  // the point is the arrow's 0 start, 1 middle, 2 end
  double ArrowSize = 25.0;   // head length in percent of 0.15 graph units
  double ArrowAngle = 60.0;  // opening angle of the head in degrees
  bool ArrowSizeLinkedWithLengthFlg = false;
  double ArrowSizeLinkedSizeMin = 25.0;
  double ArrowSizeLinkedSizeMax = 100.0;
  double SizeMin = 50.0;  // arrow lengths in percent of 0.15 graph units
  double SizeMax = 100.0;
  double SizeScaleRate = 1.0;
  double Width = 2.0;
  double VectorColor[3] = {0.0, 0.0, 0.0};

 private:
  void BuildList(size_t first, size_t last, const CGeometry& mesh, const MappedPoints& points,
                 const RenderContext& context, const GraphDrawState& state, const ContourScale* scale,
                 bool inScale);
};
