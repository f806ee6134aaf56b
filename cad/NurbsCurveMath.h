#pragma once
// Storage and algorithms of a non-uniform rational B-spline curve.
//
// Knot vectors are stored without their first and last knot: a curve of
// degree p with n control points keeps p + n - 1 knots, its domain is
// [knot[p - 1], knot[n - 1]] and span i (0 <= i <= n - p - 1) is
// [knot[p - 1 + i], knot[p + i]], acted on by control points i .. i + p.
// Rational control points are homogeneous (w*x, w*y, w*z, w).
#include <cstddef>
#include <cstdint>
#include <vector>

// Tolerances of the spline code.
constexpr double kNurbsZeroTolerance = 2.3283064365386963e-10;      // 2^-32
constexpr double kNurbsRelativeTolerance = 2.2737367544323206e-13;  // 2^-42
constexpr double kNurbsSqrtEpsilon = 1.490116119385e-8;             // 2^-26
constexpr double kNurbsEpsilon = 2.220446049250313e-16;             // 2^-52
constexpr double kNurbsSmallestNormal = 2.2250738585072014e-308;
constexpr int kNurbsMaxDegree = 100;

// True when a and b are the same under the zero and relative tolerances.
bool NurbsValuesSame(double a, double b);

// Finite stored knots (degree + count - 1) that never decrease, with a domain
// of non-zero length; or the single backward span of an arc (s .. s, e .. e).
bool NurbsKnotsValid(const double* knots, int degree, int count);
// Span of t: the span i with knot[p - 1 + i] <= t < knot[p + i], clamped to
// [0, n - p - 1]; values below the domain give 0, at or past its end the last
// span that is not empty.
int FindKnotSpan(int degree, int count, double t, const double* knots);
// Basis values N0..Np of the span whose stored knots start at spanKnots
// (spanKnots[p - 1] and spanKnots[p] bound it). An empty span gives zeros.
void EvaluateBasisFunctions(const double* spanKnots, int degree, double t, double* basis);
// Basis values and their derivatives up to derivativeCount: row k (p + 1
// values) of ders holds the k-th derivatives.
void EvaluateBasisDerivatives(const double* spanKnots, int degree, int derivativeCount, double t, double* ders);
// How often knots[index] occurs in its run of equal knots; 0 outside the stored knots.
int KnotMultiplicity(int order, int count, const double* knots, int index);
// Turns one or both ends into Bezier form (end 0 start, 1 end, 2 both) without
// changing the shape; the end knots then repeat the domain ends.
bool ClampKnotVector(int dimension, int order, int count, int stride, double* controlValues, double* knots, int end);
// Whether two control points are the same (rational ones by position).
bool ControlPointsCoincide(int dimension, bool rational, const double* a, const double* b);

// Homogeneous form of `points` control points of the given stride: stride 4
// with weight 1; false when memory fails (values unchanged).
bool MakeControlValuesRational(std::vector<double>& values, std::size_t points, int stride);
// Every homogeneous control point (x, y, z, w) becomes M (x, y, z, w).
void TransformHomogeneousPoints(std::vector<double>& values, std::size_t points, const double matrix[16]);

class NurbsCurveData {
 public:
  std::uint8_t Rational = 0;
  std::int32_t Degree = 3;
  std::int32_t Stride = 3;  // 3 + Rational
  std::int32_t ControlPointCount = 0;
  std::vector<double> ControlValues;
  std::vector<double> Knots;

  // Sizes the curve with zeroed control values and knots.
  bool Init(bool isRational, int curveDegree, int controlCount);
  void ReleaseArrays();
  bool CopyCurveFrom(const NurbsCurveData& other);
  // Setters ignore indices outside the arrays.
  void SetControlPoint(int index, const double point[3]);
  void SetWeight(double weight, int index);
  void SetKnot(double value, int index);
  bool ReserveControlValues(int length);
  bool ReserveKnots(int length);

  // Arrays sized consistently with degree, count and stride (cheap; what
  // evaluation needs to stay within the arrays).
  bool HasConsistentArrays() const;
  // Consistent arrays, degree 1..100, at least degree + 1 control points,
  // finite knots that never decrease (or the single backward span of an arc)
  // and a domain of non-zero length. Tessellation refuses other curves.
  bool IsEvaluable() const;
  double DomainStart() const { return Knots[Degree - 1]; }
  double DomainEnd() const { return Knots[ControlPointCount - 1]; }

  // Curve point at t; (0, 0, 0) for a degree outside 1..100 or inconsistent arrays.
  void PointAt(double t, double point[3]) const;
  bool MakeRational();
  void Transform(const double matrix[16]);
  void Reverse();
  int SpanCount() const;
  bool IsPeriodic() const;
  bool InsertKnot(double t, int multiplicity);
  bool IncreaseDegree(int newDegree);

  // NURBS forms of the conics and of a line.
  bool SetLine(const double start[3], const double end[3]);
  bool SetArc(const double centre[3], const double xAxis[3], const double yAxis[3], double radius, double startAngle,
              double endAngle);
  bool SetFullEllipse(const double centre[3], const double xAxis[3], const double yAxis[3], double majorRadius,
                      double minorRadius);

 private:
  bool RaiseDegreeByOne();
};

// Gives both curves the same degree, control point count and knot vector.
bool MakeNurbsCurvesCompatible(NurbsCurveData& a, NurbsCurveData& b);
