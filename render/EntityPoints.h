#pragma once
// What the point-wise drawings of one entity share: its points mapped once
// into graph space with their in-box flags, and the contour colour of a point.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GraphSpaceMapping.h"

class ContourScale;
class ModelData;
struct DataArray;

struct MappedPoints {
  std::vector<double> Mapped;   // x, y, z per point in graph space
  std::vector<uint8_t> Inside;  // 1 for a point in the axis box
  size_t Count = 0;

  // Maps every point, a share of them on each worker thread.
  void Map(const ModelData& model, const GraphSpaceMapping& mapping);
  const double* At(size_t i) const { return &Mapped[i * 3]; }
};

// An entity's points mapped at the first Get, so that drawings which turn
// out to show nothing cost no mapping; not to be shared between threads
// before that.
class PointMapping {
 public:
  PointMapping(const ModelData& model, const GraphSpaceMapping& mapping) : model_(model), mapping_(mapping) {}
  const MappedPoints& Get() const;
  // The mapped points when Get has made them, else null.
  const MappedPoints* Made() const { return made_ ? &points_ : nullptr; }

 private:
  const ModelData& model_;
  GraphSpaceMapping mapping_;
  mutable MappedPoints points_;
  mutable bool made_ = false;
};

// The colour of point i from the scale's colour table; false when the point
// has no scale value, or when `overCut` is set with the scale's
// ScaleOverCutFlg and the normalised value lies outside [-DBL_MIN, 1].
bool PointContourColour(const ContourScale& scale, const ModelData& model, const DataArray* current, size_t i,
                        bool overCut, double colour[3]);
