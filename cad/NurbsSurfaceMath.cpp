/*
 * Stores a tensor-product B-spline surface and evaluates its point and unit normal. Init sizes the
 * control net and both knot arrays, and the setters or the two patch builders then fill them.
 * Evaluation finds the knot span in each direction, blends the control points of that span with
 * products of basis values, divides out the weight of a rational surface, and derives the normal
 * from the resulting derivatives. The fields are public, so the array sizes are checked again
 * before they are relied on.
 */
#include "NurbsSurfaceMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "CadCommon.h"
#include "NurbsCurveMath.h"

namespace {

double Dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross3(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

// The counts are set last: after a failure they stay 0 with empty arrays, although the degrees and
// stride already hold the new values.
bool NurbsSurfaceData::Init(bool isRational, int uDegree, int vDegree, int uCount, int vCount) {
  ReleaseArrays();
  Rational = isRational;
  DegreeU = uDegree;
  DegreeV = vDegree;
  Stride = 3 + (isRational ? 1 : 0);
  const long long values = static_cast<long long>(uCount) * vCount * Stride;
  const long long ku = static_cast<long long>(uDegree) + uCount - 1;
  const long long kv = static_cast<long long>(vDegree) + vCount - 1;
  if (uCount < 0 || vCount < 0 || !SizeFits(values) || !SizeFits(ku) || !SizeFits(kv)) return false;
  try {
    ControlNet.assign(static_cast<std::size_t>(values), 0.0);
    KnotsU.assign(static_cast<std::size_t>(ku), 0.0);
    KnotsV.assign(static_cast<std::size_t>(kv), 0.0);
  } catch (const std::bad_alloc&) {
    ReleaseArrays();
    return false;
  }
  CountU = uCount;
  CountV = vCount;
  return true;
}

void NurbsSurfaceData::ReleaseArrays() {
  // Swapping with a temporary gives the memory back, whereas clear() would keep the capacity.
  std::vector<double>().swap(ControlNet);
  std::vector<double>().swap(KnotsU);
  std::vector<double>().swap(KnotsV);
  CountU = CountV = 0;
}

// On a rational surface the three values are stored as given, so the caller passes w*x, w*y, w*z;
// the weight is left alone.
void NurbsSurfaceData::SetControlPoint(int i, int j, const double point[3]) {
  if (i < 0 || j < 0 || i >= CountU || j >= CountV) return;
  const std::size_t at = (static_cast<std::size_t>(i) * CountV + j) * Stride;
  if (at + 3 > ControlNet.size()) return;
  for (int c = 0; c < 3; ++c) ControlNet[at + c] = point[c];
}

// Replaces only the fourth value, without rescaling the other three: (2, 0, 0, 1) given weight 2
// then stands for the position (1, 0, 0).
void NurbsSurfaceData::SetWeight(double weight, int i, int j) {
  if (!Rational || i < 0 || j < 0 || i >= CountU || j >= CountV) return;
  const std::size_t at = (static_cast<std::size_t>(i) * CountV + j) * Stride;
  if (at + 4 > ControlNet.size()) return;
  ControlNet[at + 3] = weight;
}

void NurbsSurfaceData::SetKnotU(double value, int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < KnotsU.size()) KnotsU[index] = value;
}

void NurbsSurfaceData::SetKnotV(double value, int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < KnotsV.size()) KnotsV[index] = value;
}

bool NurbsSurfaceData::MakeRational() {
  if (Rational) return true;
  // Rational and Stride change only after the values were converted, so a failed allocation leaves
  // a usable non-rational surface.
  if (!MakeControlValuesRational(ControlNet, static_cast<std::size_t>(CountU) * CountV, Stride)) return false;
  Rational = true;
  Stride = 4;
  return true;
}

void NurbsSurfaceData::Transform(const double m[16]) {
  // The 4x4 matrix needs a fourth coordinate, so the surface stays rational afterwards. If the
  // conversion fails, it is left untransformed.
  if (MakeRational()) TransformHomogeneousPoints(ControlNet, static_cast<std::size_t>(CountU) * CountV, m);
}

bool NurbsSurfaceData::HasConsistentArrays() const {
  if (DegreeU < 1 || DegreeV < 1 || CountU < DegreeU + 1 || CountV < DegreeV + 1) return false;
  if (Stride != 3 + (Rational ? 1 : 0)) return false;
  return ControlNet.size() >= static_cast<std::size_t>(CountU) * CountV * Stride &&
         KnotsU.size() >= static_cast<std::size_t>(DegreeU) + CountU - 1 &&
         KnotsV.size() >= static_cast<std::size_t>(DegreeV) + CountV - 1;
}

bool NurbsSurfaceData::IsEvaluable() const {
  // The array check must come before the knot checks, which read degree + count - 1 values through
  // a bare pointer.
  return DegreeU <= kNurbsMaxDegree && DegreeV <= kNurbsMaxDegree && HasConsistentArrays() &&
         NurbsKnotsValid(KnotsU.data(), DegreeU, CountU) && NurbsKnotsValid(KnotsV.data(), DegreeV, CountV);
}

bool NurbsSurfaceData::SetPlanarPatch(double vs, double ve, const double o[3], const double x[3], const double y[3],
                                      double us, double ue) {
  if (!Init(false, 1, 1, 2, 2)) return false;
  // Degree 1 with two points stores 1 + 2 - 1 = 2 knots. The parameters therefore run over 0..1,
  // with u = 0 at us and u = 1 at ue.
  KnotsU = {0.0, 1.0};
  KnotsV = {0.0, 1.0};
  const double corners[4][2] = {{us, vs}, {us, ve}, {ue, vs}, {ue, ve}};
  for (int k = 0; k < 4; ++k) {
    double p[3];
    for (int c = 0; c < 3; ++c) p[c] = o[c] + corners[k][0] * x[c] + corners[k][1] * y[c];
    // k / 2 is the u index and k % 2 the v index, matching the corner order: k = 2 gives point (1,
    // 0), at (ue, vs).
    SetControlPoint(k / 2, k % 2, p);
  }
  return true;
}

// Knots are not compared: those of the first curve serve both, so the caller must make them equal
// beforehand.
bool NurbsSurfaceData::SetRuled(const NurbsCurveData& first, const NurbsCurveData& second) {
  if (first.Degree != second.Degree || first.ControlPointCount != second.ControlPointCount || first.Rational != second.Rational ||
      !first.HasConsistentArrays() || !second.HasConsistentArrays())
    return false;
  if (!Init(first.Rational, first.Degree, 1, first.ControlPointCount, 2)) return false;
  // Copies just the needed knots, since a consistent curve may hold a longer array.
  std::copy(first.Knots.begin(), first.Knots.begin() + KnotsU.size(), KnotsU.begin());
  KnotsV = {0.0, 1.0};
  for (int i = 0; i < CountU; ++i)
    for (int c = 0; c < Stride; ++c) {
      // With CountV = 2 the points of the two curves alternate: for i = 3 and stride 3 they start
      // at 18 and 21.
      ControlNet[(static_cast<std::size_t>(i) * 2) * Stride + c] = first.ControlValues[static_cast<std::size_t>(i) * Stride + c];
      ControlNet[(static_cast<std::size_t>(i) * 2 + 1) * Stride + c] =
          second.ControlValues[static_cast<std::size_t>(i) * Stride + c];
    }
  return true;
}

void SurfaceNormalFromDerivatives(const double su[3], const double sv[3], const double suu[3], const double suv[3],
                                  const double svv[3], double normal[3]) {
  const double a = Dot3(su, su), b = Dot3(sv, sv), d = Dot3(su, sv), c = d * d;
  // a * b - c equals |su x sv|^2, so the last test asks for sin^2 of the angle above about 1.5e-8,
  // whatever the scale. The first two reject a derivative that is zero or negligible beside the
  // other.
  if (a > b * kNurbsEpsilon && b > a * kNurbsEpsilon && std::fabs(a * b - c) > std::max(a * b, c) * kNurbsSqrtEpsilon) {
    Cross3(su, sv, normal);
  } else {
    double s1[3], s2[3], n1[3], n2[3];
    for (int k = 0; k < 3; ++k) {
      // A small step e along both u and v changes su by e * s2 and sv by e * s1. Where su x sv
      // vanishes, su x s1 + s2 x sv is the leading term of the cross product there. At a pole with
      // su = 0 only s2 x sv remains.
      s1[k] = suv[k] + svv[k];
      s2[k] = suu[k] + suv[k];
    }
    Cross3(su, s1, n1);
    Cross3(s2, sv, n2);
    for (int k = 0; k < 3; ++k) normal[k] = n1[k] + n2[k];
  }
  const double len = std::sqrt(Dot3(normal, normal));
  // A zero vector stays zero instead of being divided by its length.
  if (len != 0.0)
    for (int k = 0; k < 3; ++k) normal[k] /= len;
}

void RationalDerivativeQuotient(double s[4], double su[4], double sv[4], double suu[4], double suv[4], double svv[4]) {
  // Copied because the loop below overwrites s[3]. With zero weight all values stay homogeneous.
  const double w = s[3];
  if (w == 0.0) return;
  double* all[6] = {s, su, sv, suu, suv, svv};
  for (double* v : all)
    for (int k = 0; k < 4; ++k) v[k] /= w;
  const double wu = su[3], wv = sv[3], wuu = suu[3], wuv = suv[3], wvv = svv[3];
  // First derivatives must be finished before the second ones, which use them in Euclidean form.
  // Example in x: s = 4, w = 2, su = 2, wu = 2 become 2, 1, 1, 1 after the division, and su = 1 -
  // 1 * 2 = -1.
  for (int k = 0; k < 3; ++k) {
    su[k] -= wu * s[k];
    sv[k] -= wv * s[k];
  }
  for (int k = 0; k < 3; ++k) {
    suu[k] -= 2.0 * wu * su[k] + wuu * s[k];
    suv[k] -= wv * su[k] + wu * sv[k] + wuv * s[k];
    svv[k] -= 2.0 * wv * sv[k] + wvv * s[k];
  }
}

void EvaluateNurbsSurface(const NurbsSurfaceData& f, double u, double v, double point[3], double normal[3]) {
  for (int k = 0; k < 3; ++k) point[k] = normal[k] = 0.0;
  // The degree limit also protects the fixed basis buffers below, which hold three rows of at most
  // 101 values.
  if (f.DegreeU < 1 || f.DegreeU > kNurbsMaxDegree || f.DegreeV < 1 || f.DegreeV > kNurbsMaxDegree) return;
  if (!f.HasConsistentArrays()) return;
  const int pu = f.DegreeU, pv = f.DegreeV;
  const int spanU = FindKnotSpan(pu, f.CountU, u, f.KnotsU.data());
  const int spanV = FindKnotSpan(pv, f.CountV, v, f.KnotsV.data());
  // A degree 1 direction has no second derivative, so just two rows are requested and n2 or m2 is
  // taken as 0 below.
  const int du = std::min(pu, 2), dv = std::min(pv, 2);
  double nu[3 * (kNurbsMaxDegree + 1)], nv[3 * (kNurbsMaxDegree + 1)];
  EvaluateBasisDerivatives(f.KnotsU.data() + spanU, pu, du, u, nu);
  EvaluateBasisDerivatives(f.KnotsV.data() + spanV, pv, dv, v, nv);
  // Rewrites row 0 alone, so this must follow the derivative call; the derivative rows behind it
  // are kept.
  EvaluateBasisFunctions(f.KnotsU.data() + spanU, pu, u, nu);
  EvaluateBasisFunctions(f.KnotsV.data() + spanV, pv, v, nv);
  const int wu = pu + 1, wv = pv + 1, dim = f.Stride;
  double s[4] = {0}, su[4] = {0}, sv[4] = {0}, suu[4] = {0}, suv[4] = {0}, svv[4] = {0};
  for (int i = 0; i <= pu; ++i) {
    const double n0 = nu[i], n1 = nu[wu + i], n2 = pu >= 2 ? nu[2 * wu + i] : 0.0;
    for (int j = 0; j <= pv; ++j) {
      const double m0 = nv[j], m1 = nv[wv + j], m2 = pv >= 2 ? nv[2 * wv + j] : 0.0;
      // The span is at most count - degree - 1, so spanU + i and spanV + j stay inside the net
      // even for parameters outside the domain.
      const double* cp = &f.ControlNet[(static_cast<std::size_t>(spanU + i) * f.CountV + (spanV + j)) * dim];
      for (int c = 0; c < dim; ++c) {
        s[c] += n0 * m0 * cp[c];
        su[c] += n1 * m0 * cp[c];
        sv[c] += n0 * m1 * cp[c];
        suv[c] += n1 * m1 * cp[c];
        suu[c] += n2 * m0 * cp[c];
        svv[c] += n0 * m2 * cp[c];
      }
    }
  }
  // Must precede the normal, which needs Euclidean derivatives. Without weights s[3] is still 0
  // and the sums are already Euclidean.
  if (f.Rational) RationalDerivativeQuotient(s, su, sv, suu, suv, svv);
  for (int k = 0; k < 3; ++k) point[k] = s[k];
  SurfaceNormalFromDerivatives(su, sv, suu, suv, svv, normal);
}
