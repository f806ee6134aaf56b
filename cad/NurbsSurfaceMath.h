#pragma once
// Storage and evaluation of a tensor-product (rational) B-spline surface.
// Control point (i, j) starts at (i * CountV + j) * Stride; knots are stored
// as for curves (NurbsCurveMath.h), the domain in u is
// [KnotsU[DegreeU - 1], KnotsU[CountU - 1]], likewise in v.
#include <cstdint>
#include <vector>

class NurbsCurveData;

class NurbsSurfaceData {
 public:
  std::uint8_t Rational = 0;
  std::int32_t DegreeU = 0;
  std::int32_t DegreeV = 0;
  std::int32_t CountU = 0;
  std::int32_t CountV = 0;
  std::int32_t Stride = 3;  // 3 + Rational
  std::vector<double> ControlNet;
  std::vector<double> KnotsU;
  std::vector<double> KnotsV;

  bool Init(bool isRational, int uDegree, int vDegree, int uCount, int vCount);
  void ReleaseArrays();
  // Setters ignore indices outside the arrays.
  void SetControlPoint(int i, int j, const double point[3]);
  void SetWeight(double weight, int i, int j);
  void SetKnotU(double value, int index);
  void SetKnotV(double value, int index);
  bool MakeRational();
  void Transform(const double matrix[16]);

  // Arrays sized consistently with degrees, counts and stride.
  bool HasConsistentArrays() const;
  // Consistent arrays, degrees 1..100, finite knots that never decrease (or a
  // single backward span) and non-empty domains in both directions.
  bool IsEvaluable() const;

  // The flat bilinear patch over [uStart, uEnd] x [vStart, vEnd] of a frame.
  bool SetPlanarPatch(double vStart, double vEnd, const double origin[3], const double xAxis[3],
                      const double yAxis[3], double uStart, double uEnd);
  // The ruled surface between two compatible curves (same degree, count and
  // knots): the first at v = 0, the second at v = 1.
  bool SetRuled(const NurbsCurveData& first, const NurbsCurveData& second);
};

// Point and unit normal (on the side of Su x Sv) at (u, v); both zero for a
// degree outside 1..100 or inconsistent arrays.
void EvaluateNurbsSurface(const NurbsSurfaceData& surface, double u, double v, double point[3], double normal[3]);
// Unit normal from the first and second derivatives; at a degenerate point
// (pole, parallel derivatives) from the second-order formula.
void SurfaceNormalFromDerivatives(const double su[3], const double sv[3], const double suu[3], const double suv[3],
                                  const double svv[3], double normal[3]);
// Homogeneous point and derivatives (4 values each: S, Su, Sv, Suu, Suv, Svv)
// into Euclidean ones, in place.
void RationalDerivativeQuotient(double s[4], double su[4], double sv[4], double suu[4], double suv[4], double svv[4]);
