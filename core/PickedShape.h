#pragma once
// What lies under the mouse in the 3-D graph. Holds the projection of the
// current view (the axis box as cut by the view section, the camera's
// model-view matrix) and the best hit so far, and tests the points or the
// elements of one data set against the pick square in screen space (view
// units: 0.005 a window pixel, origin at the window centre, y up). Callers
// reset the hit before each data set; a hit of an earlier data set stays
// unless a nearer one (greater depth) replaces it.
#include <cstddef>
#include <cstdint>
#include <vector>

class CGraphDrawCore;
class CShapeData;
class ContourScale;
class ModelData;

class PickedShape {
 public:
  // Axis box, view-section cut and camera matrix of the current view.
  void Setup(const CGraphDrawCore& core);
  // The data set's box clamped to the axis box, projected: ProjectedBox.
  void ProjectBoundingBox(const CShapeData& data, const CGraphDrawCore& core);
  // Point and element tests at pick position (px, py) in view units; true
  // when a hit point or a hit element is set afterwards. `scale` may be null
  // (nothing is hidden then).
  bool HitTestPoints(const CShapeData& data, const CGraphDrawCore& core, const ContourScale* scale, double px,
                     double py);
  bool HitTestElements(const CShapeData& data, const CGraphDrawCore& core, const ContourScale* scale, double px,
                       double py);
  // The ray through (px, py) along the depth of the projected box against
  // the screen-space triangle a, b, c (x, y, depth each); `e` the squared
  // pick size. On a hit `depth` gets the depth of the crossing. A point on
  // an edge is outside.
  bool IntersectTriangle(const double a[3], const double b[3], const double c[3], double px, double py, double e,
                         double& depth) const;
  // Passes the custom section plane (always when there is none).
  bool PassesSection(const double p[3]) const;
  bool InAxisBox(const double p[3]) const;
  // Frees the scratch array of the element test.
  void Clear();
  void ResetHit() {
    HitPoint = -1;
    HitElement = -1;
    HitDepth = 0.0;
  }

  double PickSize = 0.025;  // half the side of the pick square (5 pixels)
  double EffectivePickSize = 0.025;
  double AxisBox[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  double ProjectedBox[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};  // x, y, depth ranges
  double ModelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool SectionFlg = false;
  double SectionPlane[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool KeptSide = true;  // true: distance >= 0 passes; false: <= 0
  int32_t HitPoint = -1;
  int32_t HitElement = -1;
  int32_t HitEntity = 0;
  double HitCoordinates[3] = {0.0, 0.0, 0.0};
  double HitDepth = 0.0;  // larger is nearer the viewer
  bool ExcludeHidden = false;

 private:
  // Screen x, y and depth of every point of the entity into the scratch.
  void ProjectPoints(const ModelData& model, const CGraphDrawCore& core);
  static void ElementDataBox(const ModelData& model, const int32_t* nodes, int count, double box[6]);
  const double* Screen(int32_t node) const { return &screen_[static_cast<size_t>(node) * 3]; }

  // Scratch of the element test, kept between picks: screen x, y and depth
  // per point.
  std::vector<double> screen_;
};
