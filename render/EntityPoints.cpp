/*
 * Maps an entity's points into graph space once, on first demand, and looks up the contour colour
 * of single points for the drawings that share them.
 */
#include "EntityPoints.h"

#include <algorithm>
#include <cfloat>

#include "ContourScale.h"
#include "cad/ModelData.h"
#include "util/LargeVector.h"

void MappedPoints::Map(const ModelData& model, const GraphSpaceMapping& mapping) {
  Count = static_cast<size_t>(std::max(model.PointCount(), 0));
  mirvex::ResizeLarge(Mapped, Count * 3);
  mirvex::ResizeLarge(Inside, Count);
  if (Count) mapping.MapInParallel(model.Points.Points.data(), Mapped.data(), Count, Inside.data());
}

const MappedPoints& PointMapping::Get() const {
  if (!made_) {
    points_.Map(model_, mapping_);
    made_ = true;
  }
  return points_;
}

bool PointContourColour(const ContourScale& scale, const ModelData& model, const DataArray* current, size_t i,
                        bool overCut, double colour[3]) {
  if (scale.ColorCount < 1) return false;
  double v = 0.0;
  if (!scale.GetPointScaleValue(static_cast<int>(i), model, current, v)) return false;
  const double d = (v - scale.CurrentMin) / scale.CurrentWidth;
  // Negated so that a NaN is cut as well.
  if (overCut && scale.ScaleOverCutFlg && !(d >= -DBL_MIN && d <= 1.0)) return false;
  // Levels outside the table take its end colours: with ColorCount 10, level -1 becomes 0 and
  // level 10 becomes 9.
  const int index = std::clamp(scale.ValueToColorIndex(d), 0, scale.ColorCount - 1);
  for (int k = 0; k < 3; ++k) colour[k] = scale.DetailColor[k][index];
  return true;
}
