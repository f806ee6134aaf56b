#pragma once
// Simplified drawing of a data set ([GraphSimpleDraw]): while the view is
// dragged, a mesh entity of many points is drawn as a sample of at most
// SampleSize of its points, one from each stretch of consecutive points.
#include <cstdint>

#include "CBaseMultiDraw.h"
#include "GraphDrawState.h"
#include "RenderContext.h"

class CGeometry;

// The sample's random numbers 0 .. 32767: a linear congruential generator
// (x := x 214013 + 2531011, value (x >> 16) & 0x7FFF), seeded 0 per build so
// that every build picks the same points (the seed is that of srand).
class SampleGenerator {
 public:
  SampleGenerator() = default;
  explicit SampleGenerator(uint32_t seed) : state_(seed) {}
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
  }

 private:
  uint32_t state_ = 0;
};

class CGeometry_SimpleDraw : public CBaseMultiDraw {
 public:
  // A list of the sample when the entity has at least NumberOfPointLimit
  // points; returns the entity's point count.
  int BuildList(const CGeometry& mesh, const GraphDrawState& state);
  // Draws the lists in the camera transform with the view section's plane.
  void Draw(const RenderContext& context, const GraphDrawState& state) const;

  int SampleSize = 750;
  int NumberOfPointLimit = 100000;
  double PointSize = 5.0;
  double PointColor[3] = {1.0, 0.0, 0.0};
};
