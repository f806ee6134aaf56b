#pragma once
// Trimming loops given only in model space, carried into the parameter plane
// of their surface: each curve is sampled, each sample inverted onto the
// surface, and points on a seam or at a pole are resolved along the loop.
#include <vector>

class CGeometry;
class NurbsSurfaceData;

// The polyline (x, y, z triples) of a line, circle, ellipse or NURBS curve;
// straight lines are cut into `lineSegments` pieces. False for other kinds or
// a curve that can't be evaluated.
bool SampleModelCurve(const CGeometry& curve, double tolerance, int lineSegments, std::vector<double>& points);

// Finds (u, v) of the surface point nearest to model points.
class SurfaceInverter {
 public:
  explicit SurfaceInverter(const NurbsSurfaceData& surface);
  bool Valid() const { return valid_; }
  // Nearest (u, v); starts from (u, v) when `guess` is set.
  void Invert(const double point[3], double& u, double& v, bool guess) const;
  // Squared distance of the surface point at (u, v) to the point.
  double Distance2(const double point[3], double u, double v) const;

  double U0 = 0.0, U1 = 0.0, V0 = 0.0, V1 = 0.0;
  bool ClosedU = false, ClosedV = false;           // the two edges of a direction coincide
  bool PoleU0 = false, PoleU1 = false;             // the edge u = U0 (U1) is one point
  bool PoleV0 = false, PoleV1 = false;
  double Size = 0.0;                               // diagonal of the sampled surface

 private:
  void Newton(const double point[3], double& u, double& v) const;
  const NurbsSurfaceData& surface_;
  bool valid_ = false;
  int gridU_ = 0, gridV_ = 0;
  std::vector<double> grid_;  // x, y, z of the grid samples, u fastest
};

// Polylines of the loop's curves (x, y, z triples, in loop order) as
// polylines of (u, v) pairs. False when the surface can't be evaluated.
bool ProjectLoopOntoSurface(const SurfaceInverter& inverter, const std::vector<std::vector<double>>& curves,
                            std::vector<std::vector<double>>& parameterCurves);

// True when every point of the (u, v) polylines lies on the edge of the
// domain and together they reach all four edges: the loop is the surface's
// own boundary.
bool LoopFollowsDomainEdge(const SurfaceInverter& inverter, const std::vector<std::vector<double>>& parameterCurves);
