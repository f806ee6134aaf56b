/*
 * Evaluates NURBS curves, builds lines, arcs and ellipses, and edits curves in place. A curve of
 * degree p with n control points keeps p + n - 1 knots, and its domain runs from knot p - 1 to
 * knot n - 1. Span s uses control points s to s + p and the 2p knots from s on, so callers find
 * the span first and shift the knot pointer by it. Rational points are stored multiplied by their
 * weight, so edits treat the weight as one more coordinate. Matching two curves chains the edits:
 * raise the degree, map the domain, clamp, insert knots.
 */
#include "NurbsCurveMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#include "CadCommon.h"

namespace {

// Scratch of a call: fixed storage for small sizes, the heap beyond.
template <std::size_t N>
class Scratch {
 public:
  // data_ may point into the object itself, so a Scratch must not be copied: the copy would still
  // use the storage of the source. The fixed part starts uninitialised; callers write an entry
  // before they read it.
  explicit Scratch(std::size_t size) {
    if (size > N) heap_.resize(size);
    data_ = size > N ? heap_.data() : fixed_;
  }
  double* data() { return data_; }
  double& operator[](std::size_t i) { return data_[i]; }

 private:
  double fixed_[N];
  std::vector<double> heap_;
  double* data_;
};

// Blossom (polar form) of the segment on span `span` at the p arguments args,
// by de Boor's algorithm on the span's control points. dim values per point.
void EvaluateBlossom(int dim, int degree, int stride, const double* controlValues, const double* knots, int span,
                     const double* args, double* out) {
  // The order of the arguments does not matter to the result. With all p arguments equal to t it
  // is the curve point at t; with p consecutive knots it is a control point, which is what
  // clamping and degree raising rely on.
  const int p = degree;
  Scratch<32 * 4> d(static_cast<std::size_t>(p + 1) * dim);
  for (int i = 0; i <= p; ++i)
    for (int c = 0; c < dim; ++c) d[i * dim + c] = controlValues[(span + i) * stride + c];
  const double* kk = knots + span;
  for (int r = 1; r <= p; ++r) {
    const double x = args[r - 1];
    // Running i downwards keeps d[i - 1] at its value from the previous round, so one array is
    // enough.
    for (int i = p; i >= r; --i) {
      const double denom = kk[i + p - r] - kk[i - 1];
      // Where two knots coincide there is nothing to interpolate over; alpha 0 then takes the
      // lower neighbour instead of dividing by zero.
      const double alpha = denom != 0.0 ? (x - kk[i - 1]) / denom : 0.0;
      for (int c = 0; c < dim; ++c)
        d[i * dim + c] = (1.0 - alpha) * d[(i - 1) * dim + c] + alpha * d[i * dim + c];
    }
  }
  for (int c = 0; c < dim; ++c) out[c] = d[p * dim + c];
}

// Longer arrays stay; others grow to the length, zeros behind.
bool ReserveArray(std::vector<double>& values, int length) {
  if (length <= 0) return false;
  if (values.size() > static_cast<std::size_t>(length)) return true;
  try {
    values.resize(length, 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

bool NurbsKnotsValid(const double* knots, int degree, int count) {
  const int size = degree + count - 1;
  for (int i = 0; i < size; ++i)
    if (!std::isfinite(knots[i])) return false;
  bool increasing = true;
  for (int i = 1; i < size && increasing; ++i) increasing = knots[i] >= knots[i - 1];
  // Rising knots are not enough, the domain must have a length too. For degree 2 and 3 points, 0 0
  // 1 1 passes with domain 0 to 1, while 0 0 0 1 fails because knots 1 and 2 are both 0.
  if (increasing) return knots[degree - 1] < knots[count - 1];
  // The single backward span of an arc: s .. s, e .. e with s > e.
  if (count != degree + 1) return false;
  for (int i = 1; i < size; ++i)
    if (knots[i] > knots[i - 1]) return false;
  return knots[degree - 1] > knots[count - 1];
}

// The absolute bound covers values near zero, where the relative one shrinks along with them. A
// NaN is the same as nothing, since both comparisons fail.
bool NurbsValuesSame(double a, double b) {
  const double d = std::fabs(a - b);
  return d <= kNurbsZeroTolerance || d <= (std::fabs(a) + std::fabs(b)) * kNurbsRelativeTolerance;
}

// The result is a span number from 0 to n - p - 1, not a knot index. With degree 2, 5 points and
// knots 0 0 1 1 2 2, t = 1 gives the last knot index 3 and so span 2, skipping the empty span 1. A
// t before the domain gives span 0, so evaluation there extends the first segment.
int FindKnotSpan(int degree, int count, double t, const double* knots) {
  const int p = degree, n = count;
  const int last = std::max(0, n - p - 1);
  if (p < 1 || n <= p || !knots) return 0;
  if (t < knots[p - 1]) return 0;
  if (t >= knots[n - 1]) {
    // The last span that is not empty, so that the domain end evaluates on it.
    int span = last;
    while (span > 0 && !(knots[p - 1 + span] < knots[p + span])) --span;
    return span;
  }
  // The last knot <= t among knot[p - 1] .. knot[n - 1]; a run of equal knots
  // therefore answers the span that starts at its last knot.
  const double* first = knots + (p - 1);
  const double* end = knots + n;
  const long idx = static_cast<long>(std::upper_bound(first, end, t) - knots) - 1;
  long span = idx - (p - 1);
  if (span < 0) span = 0;
  if (span > last) span = last;
  return static_cast<int>(span);
}

// Fills the p + 1 basis values by raising the degree one step per round, within basis itself. It
// reads 2p knots from spanKnots, and the degree must not exceed kNurbsMaxDegree, the size of the
// local arrays. For knots 0 0 1 1 and t = 0.25, round one gives 0.75, 0.25 and round two 0.5625,
// 0.375, 0.0625.
void EvaluateBasisFunctions(const double* spanKnots, int degree, double t, double* basis) {
  const int p = degree;
  const double* k = spanKnots;
  // The first divisor below is the length of this span, so an empty span has to leave here, with
  // zeros.
  if (k[p - 1] == k[p]) {
    for (int j = 0; j <= p; ++j) basis[j] = 0.0;
    return;
  }
  double left[kNurbsMaxDegree + 1], right[kNurbsMaxDegree + 1];
  basis[0] = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[j] = t - k[p - j];
    right[j] = k[p + j - 1] - t;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      const double temp = basis[r] / (right[r + 1] + left[j - r]);
      basis[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    basis[j] = saved;
  }
  // At a clamped end one basis value should be 1 and the rest 0. Rounding may leave it slightly
  // off, so it is set to exactly 1 when all others are exactly zero, and the curve end then
  // reproduces its control point.
  const double lo = 1.0 - kNurbsSqrtEpsilon, hi = 1.0 + kNurbsSqrtEpsilon;
  auto othersZero = [&](int skip) {
    for (int j = 0; j <= p; ++j)
      if (j != skip && basis[j] != 0.0) return false;
    return true;
  };
  if (basis[0] > lo) {
    if (basis[0] < hi && basis[0] != 1.0 && othersZero(0)) basis[0] = 1.0;
  } else if (basis[p] > lo && basis[p] < hi && basis[p] != 1.0 && othersZero(p)) {
    basis[p] = 1.0;
  }
}

// Row k of ders, p + 1 values wide, receives the k-th derivatives of the basis functions; row 0
// holds the functions themselves. Rows beyond the degree stay zero, as a polynomial of degree p
// has no higher derivatives.
void EvaluateBasisDerivatives(const double* spanKnots, int degree, int derivativeCount, double t, double* ders) {
  const int p = degree, nd = std::min(derivativeCount, p);
  const int w = p + 1;
  const double* k = spanKnots;
  for (int i = 0; i < (derivativeCount + 1) * w; ++i) ders[i] = 0.0;
  if (k[p - 1] == k[p]) return;
  // One square table serves two purposes: basis values of each degree on and above the diagonal,
  // and the knot differences that divided them below it. The derivative loop needs both.
  Scratch<17 * 17> ndu(static_cast<std::size_t>(w) * w);
  Scratch<2 * 17> a(static_cast<std::size_t>(2) * w);
  double left[kNurbsMaxDegree + 1], right[kNurbsMaxDegree + 1];
  ndu[0] = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[j] = t - k[p - j];
    right[j] = k[p + j - 1] - t;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      ndu[j * w + r] = right[r + 1] + left[j - r];  // lower triangle: knot differences
      const double temp = ndu[r * w + (j - 1)] / ndu[j * w + r];
      ndu[r * w + j] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    ndu[j * w + j] = saved;
  }
  for (int j = 0; j <= p; ++j) ders[j] = ndu[j * w + p];
  for (int r = 0; r <= p; ++r) {
    // Only the previous row of coefficients is needed for the next derivative, so two rows of a
    // change places after each order.
    int s1 = 0, s2 = 1;
    a[0] = 1.0;
    for (int kk = 1; kk <= nd; ++kk) {
      double d = 0.0;
      const int rk = r - kk, pk = p - kk;
      if (r >= kk) {
        a[s2 * w] = a[s1 * w] / ndu[(pk + 1) * w + rk];
        d = a[s2 * w] * ndu[rk * w + pk];
      }
      // The limits keep j on basis functions of the lower degree that exist on this span; outside
      // them the table holds knot differences or nothing.
      const int j1 = rk >= -1 ? 1 : -rk;
      const int j2 = (r - 1 <= pk) ? kk - 1 : p - r;
      for (int j = j1; j <= j2; ++j) {
        a[s2 * w + j] = (a[s1 * w + j] - a[s1 * w + j - 1]) / ndu[(pk + 1) * w + rk + j];
        d += a[s2 * w + j] * ndu[(rk + j) * w + pk];
      }
      if (r <= pk) {
        a[s2 * w + kk] = -a[s1 * w + kk - 1] / ndu[(pk + 1) * w + r];
        d += a[s2 * w + kk] * ndu[r * w + pk];
      }
      ders[kk * w + r] = d;
      std::swap(s1, s2);
    }
  }
  // The loops above leave out the factor p (p - 1) ... that each order gathers. For degree 3 the
  // rows are multiplied by 3, 6 and 6.
  double factor = p;
  for (int kk = 1; kk <= nd; ++kk) {
    for (int j = 0; j <= p; ++j) ders[kk * w + j] *= factor;
    factor *= (p - kk);
  }
}

// Equality is exact, so knots that differ only by rounding count as separate. An index outside the
// knots answers 0, which a valid index cannot.
int KnotMultiplicity(int order, int count, const double* knots, int index) {
  const int size = order + count - 2;
  if (!knots || index < 0 || index >= size) return 0;
  const double v = knots[index];
  int lo = index, hi = index;
  while (lo > 0 && knots[lo - 1] == v) --lo;
  while (hi + 1 < size && knots[hi + 1] == v) ++hi;
  return hi - lo + 1;
}

// Makes the first (end 0), last (end 1) or both (end 2) groups of p knots equal to the domain
// limit, and recomputes the control points so that the curve over its domain stays the same.
// Without controlValues only the knots change.
bool ClampKnotVector(int dimension, int order, int count, int stride, double* controlValues, double* knots, int end) {
  if (!knots || order < 2 || count < order || dimension < 1 || stride < dimension) return false;
  const int p = order - 1;
  std::vector<double> args(p), points(static_cast<std::size_t>(p + 1) * dimension);
  if (end == 0 || end == 2) {
    if (controlValues) {
      const double a = knots[p - 1];
      for (int j = 0; j < p; ++j) {
        // Control point j takes p - j copies of the start knot followed by the first j knots after
        // it. For degree 3 these are a a a, then a a k3, then a k3 k4. Point p depends on no
        // changed knot and stays.
        for (int r = 0; r < p; ++r) args[r] = r < p - j ? a : knots[p + (r - (p - j))];
        EvaluateBlossom(dimension, p, stride, controlValues, knots, 0, args.data(), &points[j * dimension]);
      }
      // The new points wait in a buffer until all are known, because every blossom reads the old
      // ones. For the same reason the knots are overwritten last.
      for (int j = 0; j < p; ++j)
        for (int c = 0; c < dimension; ++c) controlValues[j * stride + c] = points[j * dimension + c];
    }
    for (int i = 0; i < p - 1; ++i) knots[i] = knots[p - 1];
  }
  if (end == 1 || end == 2) {
    // With end 2 this works on the result of the start pass. On a curve of one span both passes
    // touch the same points, which is fine because knots and points already agree again.
    const int s = count - p - 1;
    const double b = knots[count - 1];
    if (controlValues) {
      for (int j = 1; j <= p; ++j) {
        // Mirror image of the start: for degree 3 and s = 0 the arguments are k1 k2 b, then k2 b
        // b, then b b b.
        for (int r = 0; r < p; ++r) args[r] = r <= p - j ? knots[s + j + r] : b;
        EvaluateBlossom(dimension, p, stride, controlValues, knots, s, args.data(), &points[j * dimension]);
      }
      for (int j = 1; j <= p; ++j)
        for (int c = 0; c < dimension; ++c) controlValues[(s + j) * stride + c] = points[j * dimension + c];
    }
    for (int i = count; i < count + p - 1; ++i) knots[i] = b;
  }
  return true;
}

bool ControlPointsCoincide(int dimension, bool rational, const double* a, const double* b) {
  if (dimension <= 0) return false;
  if (!rational) {
    for (int c = 0; c < dimension; ++c)
      if (!NurbsValuesSame(a[c], b[c])) return false;
    return true;
  }
  // Positions are compared after division by the weight, so (2, 0, 0, 2) and (1, 0, 0, 1) coincide
  // although their weights differ. A zero weight allows no division; it matches only another zero
  // weight, by the raw values.
  const double wa = a[dimension], wb = b[dimension];
  if (wa != 0.0) {
    if (wb == 0.0) return false;
    for (int c = 0; c < dimension; ++c)
      if (!NurbsValuesSame(a[c] / wa, b[c] / wb)) return false;
    return true;
  }
  if (wb != 0.0) return false;
  for (int c = 0; c < dimension; ++c)
    if (!NurbsValuesSame(a[c], b[c])) return false;
  return true;
}

// Old contents go first, so a failed call leaves empty arrays and a count of 0, though with the
// new degree and stride. The sizes are computed in 64 bits so that the check sees the true value
// and not an overflowed one.
bool NurbsCurveData::Init(bool isRational, int curveDegree, int controlCount) {
  ReleaseArrays();
  Rational = isRational;
  Degree = curveDegree;
  Stride = 3 + (isRational ? 1 : 0);
  const long long values = static_cast<long long>(controlCount) * Stride;
  const long long knotCount = static_cast<long long>(curveDegree) + controlCount - 1;
  if (controlCount < 0 || !SizeFits(values) || !SizeFits(knotCount)) return false;
  try {
    ControlValues.assign(static_cast<std::size_t>(values), 0.0);
    Knots.assign(static_cast<std::size_t>(knotCount), 0.0);
  } catch (const std::bad_alloc&) {
    ReleaseArrays();
    return false;
  }
  ControlPointCount = controlCount;
  return true;
}

// Swapping with an empty vector gives the memory back; clear() would keep the capacity.
void NurbsCurveData::ReleaseArrays() {
  std::vector<double>().swap(ControlValues);
  std::vector<double>().swap(Knots);
  ControlPointCount = 0;
}

bool NurbsCurveData::CopyCurveFrom(const NurbsCurveData& other) {
  // Init empties this curve, which would destroy the source of a self-copy.
  if (this == &other) return true;
  if (!Init(other.Rational, other.Degree, other.ControlPointCount)) return false;
  // The source may be longer than its counts say, after a reserve; only the part in use is copied.
  const std::size_t nv = std::min(ControlValues.size(), other.ControlValues.size());
  std::copy(other.ControlValues.begin(), other.ControlValues.begin() + nv, ControlValues.begin());
  const std::size_t nk = std::min(Knots.size(), other.Knots.size());
  std::copy(other.Knots.begin(), other.Knots.begin() + nk, Knots.begin());
  return true;
}

// The three values are stored as given and the weight is left alone. On a rational curve the
// caller therefore passes coordinates already multiplied by the weight.
void NurbsCurveData::SetControlPoint(int index, const double point[3]) {
  if (index < 0 || static_cast<std::size_t>(index) * Stride + 3 > ControlValues.size()) return;
  for (int c = 0; c < 3; ++c) ControlValues[static_cast<std::size_t>(index) * Stride + c] = point[c];
}

// The coordinates are not rescaled, so the point moves: (2, 0, 0) at weight 1 lies at x = 2, and
// after setting weight 2 at x = 1.
void NurbsCurveData::SetWeight(double weight, int index) {
  if (!Rational || index < 0 || static_cast<std::size_t>(index) * Stride + 4 > ControlValues.size()) return;
  ControlValues[static_cast<std::size_t>(index) * Stride + 3] = weight;
}

void NurbsCurveData::SetKnot(double value, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= Knots.size()) return;
  Knots[index] = value;
}

bool NurbsCurveData::ReserveControlValues(int length) { return ReserveArray(ControlValues, length); }

bool NurbsCurveData::ReserveKnots(int length) { return ReserveArray(Knots, length); }

// Arrays may be longer than the counts require, since reserving leaves zeros behind, but never
// shorter. Whether the knots rise is left to IsEvaluable.
bool NurbsCurveData::HasConsistentArrays() const {
  if (Degree < 1 || ControlPointCount < Degree + 1 || Stride != 3 + (Rational ? 1 : 0)) return false;
  return ControlValues.size() >= static_cast<std::size_t>(ControlPointCount) * Stride &&
         Knots.size() >= static_cast<std::size_t>(Degree) + ControlPointCount - 1;
}

bool NurbsCurveData::IsEvaluable() const {
  return Degree <= kNurbsMaxDegree && HasConsistentArrays() && NurbsKnotsValid(Knots.data(), Degree, ControlPointCount);
}

// An unusable curve yields the origin. Outside the domain the polynomial of the nearest non-empty
// end span is continued.
void NurbsCurveData::PointAt(double t, double point[3]) const {
  point[0] = point[1] = point[2] = 0.0;
  if (Degree < 1 || Degree > kNurbsMaxDegree || !HasConsistentArrays()) return;
  const int p = Degree;
  const int span = FindKnotSpan(p, ControlPointCount, t, Knots.data());
  double basis[kNurbsMaxDegree + 1];
  EvaluateBasisFunctions(Knots.data() + span, p, t, basis);
  double sum[4] = {0, 0, 0, 0};
  const int dim = Stride;
  for (int j = 0; j <= p; ++j) {
    const double* cv = &ControlValues[static_cast<std::size_t>(span + j) * Stride];
    for (int c = 0; c < dim; ++c) sum[c] += basis[j] * cv[c];
  }
  // Dividing by a vanishing weight would overflow, so the undivided sum is returned in that case.
  if (Rational && std::fabs(sum[3]) > kNurbsSmallestNormal) {
    for (int c = 0; c < 3; ++c) point[c] = sum[c] / sum[3];
  } else {
    for (int c = 0; c < 3; ++c) point[c] = sum[c];
  }
}

// Values move from stride to 4 per point, so they are built in a second array; on failure the
// input is untouched. Coordinates missing from a short input become 0.
bool MakeControlValuesRational(std::vector<double>& values, std::size_t points, int stride) {
  std::vector<double> out;
  try {
    out.assign(points * 4, 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (std::size_t i = 0; i < points; ++i) {
    for (int c = 0; c < 3; ++c) {
      const std::size_t from = i * stride + c;
      out[i * 4 + c] = from < values.size() ? values[from] : 0.0;
    }
    out[i * 4 + 3] = 1.0;
  }
  values.swap(out);
  return true;
}

void TransformHomogeneousPoints(std::vector<double>& values, std::size_t points, const double m[16]) {
  points = std::min(points, values.size() / 4);
  for (std::size_t i = 0; i < points; ++i) {
    double* v = &values[i * 4];
    double out[4];
    // The matrix is stored by columns, with the translation in m[12] to m[14], where it is scaled
    // by the weight. All four results are formed before any is written back, since each reads
    // every input.
    for (int r = 0; r < 4; ++r) out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
    for (int r = 0; r < 4; ++r) v[r] = out[r];
  }
}

bool NurbsCurveData::MakeRational() {
  if (Rational) return true;
  if (!MakeControlValuesRational(ControlValues, static_cast<std::size_t>(std::max(ControlPointCount, 0)), Stride))
    return false;
  // The flag and stride change only after the values did, so a failed conversion leaves a
  // consistent curve.
  Rational = true;
  Stride = 4;
  return true;
}

// The curve becomes rational even for a plain move, because a general matrix can change the
// weight. If that conversion fails the curve stays as it was.
void NurbsCurveData::Transform(const double m[16]) {
  if (MakeRational()) TransformHomogeneousPoints(ControlValues, static_cast<std::size_t>(ControlPointCount), m);
}

void NurbsCurveData::Reverse() {
  const int p = Degree, n = ControlPointCount;
  if (p >= 1 && n >= p + 1 && Knots.size() >= static_cast<std::size_t>(p + n - 1)) {
    // Reversing alone would make the knots fall; the sign change makes them rise again. Knots 0 0
    // 1 2 2 become -2 -2 -1 0 0, so the domain changes from 0 .. 2 to -2 .. 0.
    std::reverse(Knots.begin(), Knots.begin() + (p + n - 1));
    for (int i = 0; i < p + n - 1; ++i) Knots[i] = -Knots[i];
  }
  if (Stride == 3 + (Rational ? 1 : 0) && n >= 2 && ControlValues.size() >= static_cast<std::size_t>(n) * Stride) {
    for (int i = 0, j = n - 1; i < j; ++i, --j)
      for (int c = 0; c < Stride; ++c)
        std::swap(ControlValues[static_cast<std::size_t>(i) * Stride + c],
                  ControlValues[static_cast<std::size_t>(j) * Stride + c]);
  }
}

int NurbsCurveData::SpanCount() const {
  const int p = Degree, n = ControlPointCount;
  if (Knots.empty() || p >= n || p < 1 || Knots.size() < static_cast<std::size_t>(n)) return 0;
  // Only steps inside the domain that have a length count: degree 2 with knots 0 0 1 1 2 2 has two
  // spans, not three. A backward arc has none.
  int spans = 0;
  for (int j = p; j <= n - 1; ++j)
    if (Knots[j] > Knots[j - 1]) ++spans;
  return spans;
}

// A periodic curve repeats its first p control points at its end, and its first 2p - 2 knot steps
// recur n - p places later. The last step compared ends at the last stored knot.
bool NurbsCurveData::IsPeriodic() const {
  const int p = Degree, n = ControlPointCount;
  if (p < 2 || n < p + 1 || Knots.empty() || !HasConsistentArrays()) return false;
  if (p <= 3 ? n < p + 3 : n < 2 * p) return false;
  const double tol =
      kNurbsSqrtEpsilon * std::max(std::fabs(Knots[n - 1] - Knots[p - 1]), std::fabs(Knots[p] - Knots[p - 2]));
  for (int j = 0; j <= 2 * p - 3; ++j) {
    const double d0 = Knots[j + 1] - Knots[j];
    const double d1 = Knots[n - p + j + 1] - Knots[n - p + j];
    if (std::fabs(d0 - d1) > tol) return false;
  }
  for (int k = 0; k < p; ++k)
    if (!ControlPointsCoincide(3, Rational, &ControlValues[static_cast<std::size_t>(k) * Stride],
                               &ControlValues[static_cast<std::size_t>(n - p + k) * Stride]))
      return false;
  return true;
}

// m is the multiplicity wanted in the end, not the number of knots to add. True can also mean that
// nothing was inserted, because t was already there or too close to a domain end; callers that
// need progress compare ControlPointCount.
bool NurbsCurveData::InsertKnot(double t, int m) {
  const int p = Degree;
  if (!HasConsistentArrays()) return false;
  const int knotCount = p + ControlPointCount - 1;
  const double d0 = Knots[0], d1 = Knots[knotCount - 1];
  if (!(d0 <= d1) || m < 1 || m > p || !(t >= d0 && t <= d1)) return false;
  if (t == d0 || t == d1) {
    if (m == p) return ClampKnotVector(Stride, p + 1, ControlPointCount, Stride, ControlValues.data(), Knots.data(), t == d0 ? 0 : 1);
    return m == 1;
  }
  // This has to be asked before the insertion, which breaks the repetition at the seam.
  const bool wasPeriodic = p >= 2 && IsPeriodic();
  int span = FindKnotSpan(p, ControlPointCount, t, Knots.data());
  const int last = ControlPointCount - p - 1;
  if (!ReserveControlValues((ControlPointCount + m) * Stride) || !ReserveKnots(ControlPointCount + m + p - 1)) return false;
  const double a = Knots[span + p - 1], b = Knots[span + p];
  const double e = a == b ? 0.0 : std::max(kNurbsEpsilon, (std::fabs(a) + std::fabs(b) + std::fabs(a - b)) * kNurbsSqrtEpsilon);
  if (span == 0 && t < b && t <= a + e) return true;
  if (span == last && t > a && t >= b - e) return true;
  // A t almost on a knot is moved onto it, so that no span of rounding-error length arises. Moving
  // to b changes the span, hence the second search.
  if (t <= 0.5 * (a + b) && std::fabs(t - a) <= e)
    t = a;
  else if (std::fabs(t - b) <= e)
    t = b;
  span = FindKnotSpan(p, ControlPointCount, t, Knots.data());
  int existing = 0;
  for (int i = 0; i < knotCount; ++i)
    if (Knots[i] == t) ++existing;
  // For degree 3, m = 3 and a knot present once, two are added and the curve gains two control
  // points.
  const int r = std::min(m, p) - existing;
  if (r <= 0) return true;

  // Boehm's insertion in textbook indexing: U(j) = Knots[j - 1], span k.
  const int n = ControlPointCount, k = span + p, s = existing, dim = Stride;
  auto U = [&](int j) { return Knots[j - 1]; };
  std::vector<double> q(static_cast<std::size_t>(n + r) * dim), rr(static_cast<std::size_t>(p + 1) * dim);
  const double* P = ControlValues.data();
  // Points up to k - p and from k - s on are not affected; the latter move up by r. The p - s + 1
  // points from k - p to k - s go to rr and are blended.
  for (int i = 0; i <= k - p; ++i)
    for (int c = 0; c < dim; ++c) q[i * dim + c] = P[i * dim + c];
  for (int i = k - s; i < n; ++i)
    for (int c = 0; c < dim; ++c) q[(i + r) * dim + c] = P[i * dim + c];
  for (int i = 0; i <= p - s; ++i)
    for (int c = 0; c < dim; ++c) rr[i * dim + c] = P[(k - p + i) * dim + c];
  int L = 0;
  // Each round inserts t once and shortens rr by one. Its first and last points are then final and
  // go to q from both sides. Inserting 0.5 into knots 0 0 1 1 has alpha 0.5 twice, giving P0, (P0
  // + P1) / 2, (P1 + P2) / 2, P2.
  for (int j = 1; j <= r; ++j) {
    L = k - p + j;
    for (int i = 0; i <= p - j - s; ++i) {
      const double alpha = (t - U(L + i)) / (U(i + k + 1) - U(L + i));
      for (int c = 0; c < dim; ++c) rr[i * dim + c] = alpha * rr[(i + 1) * dim + c] + (1.0 - alpha) * rr[i * dim + c];
    }
    for (int c = 0; c < dim; ++c) {
      q[L * dim + c] = rr[c];
      q[(k + r - j - s) * dim + c] = rr[(p - j - s) * dim + c];
    }
  }
  for (int i = L + 1; i < k - s; ++i)
    for (int c = 0; c < dim; ++c) q[i * dim + c] = rr[(i - L) * dim + c];
  std::vector<double> newKnots;
  newKnots.reserve(knotCount + r);
  newKnots.insert(newKnots.end(), Knots.begin(), Knots.begin() + k);  // stored 0 .. k - 1 = U(1) .. U(k)
  newKnots.insert(newKnots.end(), r, t);
  newKnots.insert(newKnots.end(), Knots.begin() + k, Knots.begin() + knotCount);
  ControlValues.swap(q);
  Knots.swap(newKnots);
  ControlPointCount = n + r;

  // The new knot sits on one side of the seam only, so its steps and points are copied to the
  // other side. With too few points for that, the curve is clamped at both ends and stops being
  // periodic.
  if (wasPeriodic && !IsPeriodic()) {
    const int nn = ControlPointCount;
    const bool enough = (p <= 2) ? nn > 3 : nn >= 2 * p;
    if (enough) {
      if (span < p - 1) {
        // The change lies at the start: repeat it across the seam at the end.
        for (int j = 0; j <= 2 * p - 3; ++j) Knots[nn - p + j + 1] = Knots[nn - p + j] + (Knots[j + 1] - Knots[j]);
        for (int i = 0; i < p; ++i)
          for (int c = 0; c < dim; ++c) ControlValues[(nn - p + i) * dim + c] = ControlValues[i * dim + c];
      } else {
        // Downwards, since each knot is derived from the one after it.
        for (int j = 2 * p - 3; j >= 0; --j) Knots[j] = Knots[j + 1] - (Knots[nn - p + j + 1] - Knots[nn - p + j]);
        for (int i = 0; i < p; ++i)
          for (int c = 0; c < dim; ++c) ControlValues[i * dim + c] = ControlValues[(nn - p + i) * dim + c];
      }
    } else {
      ClampKnotVector(Stride, p + 1, ControlPointCount, Stride, ControlValues.data(), Knots.data(), 2);
    }
  }
  return true;
}

bool NurbsCurveData::IncreaseDegree(int q) {
  if (q <= 0 || q < Degree) return false;
  if (q == Degree) return true;
  if (!HasConsistentArrays() || q > kNurbsMaxDegree) return false;
  // RaiseDegreeByOne copies the end control points as they are, which is right only when the curve
  // starts and ends on them.
  if (!ClampKnotVector(Stride, Degree + 1, ControlPointCount, Stride, ControlValues.data(), Knots.data(), 2)) return false;
  const int s = SpanCount();
  // Each step adds one control point per span and one copy of each distinct knot, of which there
  // are s + 1. Degree 2 with 3 points and 4 knots becomes degree 3 with 4 points and 6 knots.
  const long long knotLength = static_cast<long long>(ControlPointCount) + Degree + static_cast<long long>(q - Degree) * (s + 1) - 1;
  const long long valueLength = static_cast<long long>(Stride) * (ControlPointCount + static_cast<long long>(s) * (q - Degree));
  if (!SizeFits(knotLength) || !SizeFits(valueLength)) return false;
  if (!ReserveKnots(static_cast<int>(knotLength)) || !ReserveControlValues(static_cast<int>(valueLength))) return false;
  while (Degree < q)
    if (!RaiseDegreeByOne()) return false;
  return true;
}

bool NurbsCurveData::RaiseDegreeByOne() {
  // Init empties this curve, so the old one is kept aside as the source.
  NurbsCurveData old;
  if (!old.CopyCurveFrom(*this)) return false;
  const int p = old.Degree, n = old.ControlPointCount, s = old.SpanCount();
  if (!Init(old.Rational, p + 1, n + s)) return false;
  const int oldKnotCount = p + n - 1;
  std::size_t w = 0;
  for (int i = 0; i < oldKnotCount;) {
    int j = i;
    while (j < oldKnotCount && old.Knots[j] == old.Knots[i]) ++j;
    // Every distinct knot gets one more copy, which keeps the smoothness there: 0 0 1 1 becomes 0
    // 0 0 1 1 1.
    for (int c = 0; c < j - i + 1; ++c) {
      if (w >= Knots.size()) return false;
      Knots[w++] = old.Knots[i];
    }
    i = j;
  }
  // The count fits only when the distinct knots are one more than the spans, as on a clamped
  // curve; otherwise the step fails.
  if (w != Knots.size()) return false;
  const int np = p + 1, nn = ControlPointCount, dim = Stride;
  std::vector<double> args(p), value(dim);
  for (int i = 0; i < nn; ++i) {
    double* out = &ControlValues[static_cast<std::size_t>(i) * dim];
    if (i == 0 || i == nn - 1) {
      const double* src = &old.ControlValues[static_cast<std::size_t>(i == 0 ? 0 : n - 1) * dim];
      std::copy(src, src + dim, out);
      continue;
    }
    int spanNew = -1;
    // Any non-empty span that control point i influences gives the same blossom value, so the
    // first one serves. Its midpoint lies strictly between knots and so names the old span without
    // ambiguity.
    for (int j = std::max(0, i - np); j <= std::min(i, nn - np - 1); ++j)
      if (Knots[np - 1 + j] < Knots[np + j]) {
        spanNew = j;
        break;
      }
    if (spanNew < 0) return false;
    const double mid = 0.5 * (Knots[np - 1 + spanNew] + Knots[np + spanNew]);
    const int spanOld = FindKnotSpan(p, n, mid, old.Knots.data());
    std::fill(out, out + dim, 0.0);
    // The new point is the mean of the old blossom over its p + 1 knots with each left out in
    // turn. A line with new knots 0 0 1 1 gets its middle point from the values at 1 and at 0, the
    // midpoint.
    for (int leave = 0; leave <= p; ++leave) {
      for (int a = 0, r = 0; a <= p; ++a)
        if (a != leave) args[r++] = Knots[i + a];
      EvaluateBlossom(dim, p, dim, old.ControlValues.data(), old.Knots.data(), spanOld, args.data(), value.data());
      for (int c = 0; c < dim; ++c) out[c] += value[c];
    }
    for (int c = 0; c < dim; ++c) out[c] /= (p + 1);
  }
  return true;
}

bool NurbsCurveData::SetLine(const double start[3], const double end[3]) {
  if (!Init(false, 1, 2)) return false;
  SetControlPoint(0, start);
  SetControlPoint(1, end);
  Knots[0] = 0.0;
  Knots[1] = 1.0;
  return true;
}

bool NurbsCurveData::SetArc(const double centre[3], const double xAxis[3], const double yAxis[3], double radius,
                            double s, double e) {
  // An end below the start gains a full turn unless that makes the sweep longer. From 350 to 10
  // degrees becomes a sweep of 20; from 90 to 0 stays at -90 and gives falling knots.
  if (e < s && std::fabs(e + 2.0 * kPi - s) <= std::fabs(e - s)) e += 2.0 * kPi;
  const double sweep = e - s;
  // The limits lie just above a quarter and a half turn, so rounding does not cost an extra
  // segment. A backward sweep gets one segment, the only falling form NurbsKnotsValid accepts.
  const int segments = sweep <= 1.570796373608275 ? 1 : (sweep <= 3.14159274721655 ? 2 : 4);
  const int n = 2 * segments + 1;
  const double delta = sweep / segments;
  if (!Init(true, 2, n)) return false;
  const double w = std::cos(delta / 2.0);
  for (int k = 0; k < n; ++k) {
    const double theta = s + k * delta / 2.0;
    const double ct = std::cos(theta), st = std::sin(theta);
    double* cv = &ControlValues[static_cast<std::size_t>(k) * 4];
    if (k % 2 == 0) {
      for (int c = 0; c < 3; ++c) cv[c] = centre[c] + radius * (ct * xAxis[c] + st * yAxis[c]);
      cv[3] = 1.0;
      continue;
    }
    for (int c = 0; c < 3; ++c) {
      // The middle point lies at radius / w from the centre, where the end tangents meet. Stored
      // multiplied by w, the radius stays undivided and only the centre is scaled.
      cv[c] = w * centre[c] + radius * (ct * xAxis[c] + st * yAxis[c]);
      const double position = w != 0.0 ? cv[c] / w : cv[c];
      double whole = 0.0;
      const double f = std::modf(position * 128.0, &whole);
      // A position barely beyond a multiple of 1/128, seen from zero, is set onto it to drop
      // rounding noise.
      if (f != 0.0 && std::fabs(f) <= kNurbsRelativeTolerance) cv[c] = whole / 128.0 * w;
    }
    cv[3] = w;
  }
  int k = 0;
  Knots[k++] = s;
  Knots[k++] = s;
  // Inner knots are doubled so that the curve passes through the joint: a half turn from 0 has its
  // joint knots at a quarter turn. The parameter equals the angle at the segment ends.
  for (int seg = 1; seg < segments; ++seg) {
    Knots[k++] = s + seg * delta;
    Knots[k++] = s + seg * delta;
  }
  Knots[k++] = e;
  Knots[k++] = e;
  return true;
}

bool NurbsCurveData::SetFullEllipse(const double centre[3], const double xAxis[3], const double yAxis[3], double a,
                                    double b) {
  if (!Init(true, 2, 9)) return false;
  // The even entries lie on the axes, the odd ones are corners of the surrounding square and take
  // the smaller weight. The domain is 0 to 1, not an angle: t = 0.25 gives the end of the second
  // axis.
  static const double kCorner[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
  const double wc = 0.7071067811865476;
  for (int k = 0; k < 9; ++k) {
    const double w = k % 2 ? wc : 1.0;
    double* cv = &ControlValues[static_cast<std::size_t>(k) * 4];
    for (int c = 0; c < 3; ++c) cv[c] = w * (centre[c] + kCorner[k][0] * a * xAxis[c] + kCorner[k][1] * b * yAxis[c]);
    cv[3] = w;
  }
  static const double kKnots[10] = {0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1};
  std::copy(kKnots, kKnots + 10, Knots.begin());
  return true;
}

namespace {

// Maps the knots of c linearly so that its domain becomes [lo, hi].
void MapDomain(NurbsCurveData& c, double lo, double hi) {
  const int size = c.Degree + c.ControlPointCount - 1;
  const double a = c.DomainStart(), b = c.DomainEnd();
  if (b == a) return;
  for (int i = 0; i < size; ++i) c.Knots[i] = lo + (c.Knots[i] - a) * ((hi - lo) / (b - a));
  // Set directly because the scaling may miss the limits by a rounding error, and the later knot
  // comparisons are exact.
  c.Knots[c.Degree - 1] = lo;
  c.Knots[c.ControlPointCount - 1] = hi;
}

bool EndsAgree(const NurbsCurveData& a, const NurbsCurveData& b) {
  const int p = a.Degree, sa = p + a.ControlPointCount - 1, sb = p + b.ControlPointCount - 1;
  for (int i = 0; i < p; ++i)
    if (a.Knots[i] != b.Knots[i] || a.Knots[sa - 1 - i] != b.Knots[sb - 1 - i]) return false;
  return true;
}

}  // namespace

// On success both curves have the same degree and equal knots, with their shapes kept. Both may be
// altered even when the result is false, and a rational curve may still be paired with one that is
// not.
bool MakeNurbsCurvesCompatible(NurbsCurveData& a, NurbsCurveData& b) {
  if (!a.HasConsistentArrays() || !b.HasConsistentArrays()) return false;
  if (a.Degree < b.Degree ? !a.IncreaseDegree(b.Degree) : !b.IncreaseDegree(a.Degree)) return false;
  const int p = a.Degree;
  // Domains are mapped onto each other (for clamped curves these are the
  // first and last stored knots).
  if (a.DomainEnd() - a.DomainStart() < b.DomainEnd() - b.DomainStart())
    MapDomain(a, b.DomainStart(), b.DomainEnd());
  else
    MapDomain(b, a.DomainStart(), a.DomainEnd());
  const bool periodic = a.IsPeriodic() || b.IsPeriodic();
  // Clamping would end periodicity, so it is skipped when a periodic pair already has equal end
  // knots. Otherwise both ends are clamped, so that the first p knots agree and the walk can start
  // at index p.
  if (!periodic || !EndsAgree(a, b)) {
    if (!ClampKnotVector(a.Stride, p + 1, a.ControlPointCount, a.Stride, a.ControlValues.data(), a.Knots.data(), 2)) return false;
    if (!ClampKnotVector(b.Stride, p + 1, b.ControlPointCount, b.Stride, b.ControlValues.data(), b.Knots.data(), 2)) return false;
  }
  // Walk the knots; where one curve has a smaller knot than the other, snap or insert it there.
  const int guard = 4 * (a.ControlPointCount + b.ControlPointCount + 2 * p) + 16;
  for (int step = 0; step < guard; ++step) {
    const int sa = p + a.ControlPointCount - 1, sb = p + b.ControlPointCount - 1;
    int i = p;
    while (i < sa && i < sb && a.Knots[i] == b.Knots[i]) ++i;
    if (i >= sa || i >= sb) return sa == sb && a.ControlPointCount == b.ControlPointCount;
    NurbsCurveData& x = a.Knots[i] < b.Knots[i] ? a : b;  // holds the smaller knot k1
    NurbsCurveData& y = a.Knots[i] < b.Knots[i] ? b : a;
    const double k1 = x.Knots[i], k2 = y.Knots[i], prev = x.Knots[i - 1];
    // Knots this close count as one. The whole run in y moves to k1, since inserting would leave a
    // span of almost no length.
    if (k1 >= k2 - (std::fabs(prev) + (k2 - prev) + std::fabs(k2)) * kNurbsSqrtEpsilon) {
      for (int j = i; j < p + y.ControlPointCount - 1 && y.Knots[j] == k2; ++j) y.Knots[j] = k1;
      continue;
    }
    // The full multiplicity is requested at once: for x = 0 0 1 1 2 2 and y = 0 0 2 2, one call
    // turns y into x's knots.
    int mult = 0;
    for (int j = 0; j < p + x.ControlPointCount - 1; ++j)
      if (x.Knots[j] == k1) ++mult;
    const int before = y.ControlPointCount;
    // An insertion that succeeds without adding a point would bring the same mismatch back on
    // every step, so it counts as failure.
    if (!y.InsertKnot(k1, std::min(mult, p)) || y.ControlPointCount == before) return false;
  }
  return false;
}
