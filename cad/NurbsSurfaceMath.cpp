#include "NurbsSurfaceMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "NurbsCurveMath.h"

namespace {

double Dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross3(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

bool SizeFits(long long value) { return value > 0 && value <= std::numeric_limits<int>::max(); }

}  // namespace

bool NurbsSurfaceData::Init(bool isRational, int uDegree, int vDegree, int uCount, int vCount) {
  ReleaseArrays();
  rational = isRational;
  degreeU = uDegree;
  degreeV = vDegree;
  stride = 3 + (isRational ? 1 : 0);
  const long long values = static_cast<long long>(uCount) * vCount * stride;
  const long long ku = static_cast<long long>(uDegree) + uCount - 1;
  const long long kv = static_cast<long long>(vDegree) + vCount - 1;
  if (uCount < 0 || vCount < 0 || !SizeFits(values) || !SizeFits(ku) || !SizeFits(kv)) return false;
  try {
    net.assign(static_cast<std::size_t>(values), 0.0);
    knotsU.assign(static_cast<std::size_t>(ku), 0.0);
    knotsV.assign(static_cast<std::size_t>(kv), 0.0);
  } catch (const std::bad_alloc&) {
    ReleaseArrays();
    return false;
  }
  countU = uCount;
  countV = vCount;
  return true;
}

void NurbsSurfaceData::ReleaseArrays() {
  std::vector<double>().swap(net);
  std::vector<double>().swap(knotsU);
  std::vector<double>().swap(knotsV);
  countU = countV = 0;
}

void NurbsSurfaceData::SetControlPoint(int i, int j, const double point[3]) {
  if (i < 0 || j < 0 || i >= countU || j >= countV) return;
  const std::size_t at = (static_cast<std::size_t>(i) * countV + j) * stride;
  if (at + 3 > net.size()) return;
  for (int c = 0; c < 3; ++c) net[at + c] = point[c];
}

void NurbsSurfaceData::SetWeight(double weight, int i, int j) {
  if (!rational || i < 0 || j < 0 || i >= countU || j >= countV) return;
  const std::size_t at = (static_cast<std::size_t>(i) * countV + j) * stride;
  if (at + 4 > net.size()) return;
  net[at + 3] = weight;
}

void NurbsSurfaceData::SetKnotU(double value, int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < knotsU.size()) knotsU[index] = value;
}

void NurbsSurfaceData::SetKnotV(double value, int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < knotsV.size()) knotsV[index] = value;
}

bool NurbsSurfaceData::MakeRational() {
  if (rational) return true;
  const std::size_t points = static_cast<std::size_t>(countU) * countV;
  std::vector<double> values;
  try {
    values.assign(points * 4, 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (std::size_t i = 0; i < points; ++i) {
    for (int c = 0; c < 3; ++c) {
      const std::size_t from = i * stride + c;
      values[i * 4 + c] = from < net.size() ? net[from] : 0.0;
    }
    values[i * 4 + 3] = 1.0;
  }
  net.swap(values);
  rational = true;
  stride = 4;
  return true;
}

void NurbsSurfaceData::Transform(const double m[16]) {
  if (!MakeRational()) return;
  const std::size_t points = static_cast<std::size_t>(countU) * countV;
  for (std::size_t i = 0; i < points; ++i) {
    double* v = &net[i * 4];
    double out[4];
    for (int r = 0; r < 4; ++r) out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
    for (int r = 0; r < 4; ++r) v[r] = out[r];
  }
}

bool NurbsSurfaceData::HasConsistentArrays() const {
  if (degreeU < 1 || degreeV < 1 || countU < degreeU + 1 || countV < degreeV + 1) return false;
  if (stride != 3 + (rational ? 1 : 0)) return false;
  return net.size() >= static_cast<std::size_t>(countU) * countV * stride &&
         knotsU.size() >= static_cast<std::size_t>(degreeU) + countU - 1 &&
         knotsV.size() >= static_cast<std::size_t>(degreeV) + countV - 1;
}

bool NurbsSurfaceData::IsEvaluable() const {
  return degreeU <= kNurbsMaxDegree && degreeV <= kNurbsMaxDegree && HasConsistentArrays() &&
         NurbsKnotsValid(knotsU.data(), degreeU, countU) && NurbsKnotsValid(knotsV.data(), degreeV, countV);
}

bool NurbsSurfaceData::SetPlanarPatch(double vs, double ve, const double o[3], const double x[3], const double y[3],
                                      double us, double ue) {
  if (!Init(false, 1, 1, 2, 2)) return false;
  knotsU = {0.0, 1.0};
  knotsV = {0.0, 1.0};
  const double corners[4][2] = {{us, vs}, {us, ve}, {ue, vs}, {ue, ve}};
  for (int k = 0; k < 4; ++k) {
    double p[3];
    for (int c = 0; c < 3; ++c) p[c] = o[c] + corners[k][0] * x[c] + corners[k][1] * y[c];
    SetControlPoint(k / 2, k % 2, p);
  }
  return true;
}

bool NurbsSurfaceData::SetRuled(const NurbsCurveData& first, const NurbsCurveData& second) {
  if (first.degree != second.degree || first.count != second.count || first.rational != second.rational ||
      !first.HasConsistentArrays() || !second.HasConsistentArrays())
    return false;
  if (!Init(first.rational, first.degree, 1, first.count, 2)) return false;
  std::copy(first.knots.begin(), first.knots.begin() + knotsU.size(), knotsU.begin());
  knotsV = {0.0, 1.0};
  for (int i = 0; i < countU; ++i)
    for (int c = 0; c < stride; ++c) {
      net[(static_cast<std::size_t>(i) * 2) * stride + c] = first.controlValues[static_cast<std::size_t>(i) * stride + c];
      net[(static_cast<std::size_t>(i) * 2 + 1) * stride + c] =
          second.controlValues[static_cast<std::size_t>(i) * stride + c];
    }
  return true;
}

void SurfaceNormalFromDerivatives(const double su[3], const double sv[3], const double suu[3], const double suv[3],
                                  const double svv[3], double normal[3]) {
  const double a = Dot3(su, su), b = Dot3(sv, sv), d = Dot3(su, sv), c = d * d;
  if (a > b * kNurbsEpsilon && b > a * kNurbsEpsilon && std::fabs(a * b - c) > std::max(a * b, c) * kNurbsSqrtEpsilon) {
    Cross3(su, sv, normal);
  } else {
    double s1[3], s2[3], n1[3], n2[3];
    for (int k = 0; k < 3; ++k) {
      s1[k] = suv[k] + svv[k];
      s2[k] = suu[k] + suv[k];
    }
    Cross3(su, s1, n1);
    Cross3(s2, sv, n2);
    for (int k = 0; k < 3; ++k) normal[k] = n1[k] + n2[k];
  }
  const double len = std::sqrt(Dot3(normal, normal));
  if (len != 0.0)
    for (int k = 0; k < 3; ++k) normal[k] /= len;
}

void RationalDerivativeQuotient(double s[4], double su[4], double sv[4], double suu[4], double suv[4], double svv[4]) {
  const double w = s[3];
  if (w == 0.0) return;
  double* all[6] = {s, su, sv, suu, suv, svv};
  for (double* v : all)
    for (int k = 0; k < 4; ++k) v[k] /= w;
  const double wu = su[3], wv = sv[3], wuu = suu[3], wuv = suv[3], wvv = svv[3];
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
  if (f.degreeU < 1 || f.degreeU > kNurbsMaxDegree || f.degreeV < 1 || f.degreeV > kNurbsMaxDegree) return;
  if (!f.HasConsistentArrays()) return;
  const int pu = f.degreeU, pv = f.degreeV;
  const int spanU = FindKnotSpan(pu, f.countU, u, f.knotsU.data());
  const int spanV = FindKnotSpan(pv, f.countV, v, f.knotsV.data());
  const int du = std::min(pu, 2), dv = std::min(pv, 2);
  double nu[3 * (kNurbsMaxDegree + 1)], nv[3 * (kNurbsMaxDegree + 1)];
  EvaluateBasisDerivatives(f.knotsU.data() + spanU, pu, du, u, nu);
  EvaluateBasisDerivatives(f.knotsV.data() + spanV, pv, dv, v, nv);
  EvaluateBasisFunctions(f.knotsU.data() + spanU, pu, u, nu);
  EvaluateBasisFunctions(f.knotsV.data() + spanV, pv, v, nv);
  const int wu = pu + 1, wv = pv + 1, dim = f.stride;
  double s[4] = {0}, su[4] = {0}, sv[4] = {0}, suu[4] = {0}, suv[4] = {0}, svv[4] = {0};
  for (int i = 0; i <= pu; ++i) {
    const double n0 = nu[i], n1 = nu[wu + i], n2 = pu >= 2 ? nu[2 * wu + i] : 0.0;
    for (int j = 0; j <= pv; ++j) {
      const double m0 = nv[j], m1 = nv[wv + j], m2 = pv >= 2 ? nv[2 * wv + j] : 0.0;
      const double* cp = &f.net[(static_cast<std::size_t>(spanU + i) * f.countV + (spanV + j)) * dim];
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
  if (f.rational) RationalDerivativeQuotient(s, su, sv, suu, suv, svv);
  for (int k = 0; k < 3; ++k) point[k] = s[k];
  SurfaceNormalFromDerivatives(su, sv, suu, suv, svv, normal);
}
