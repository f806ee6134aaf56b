/*
 * Samples model-space curves, finds the surface parameters of each sample and turns them into
 * continuous polylines in the (u, v) domain. The SurfaceInverter constructor prepares the domain,
 * a grid of start points and the closed and pole flags. Projection then inverts the samples in
 * loop order, each starting from the previous result, and marks the coordinates that a seam or
 * pole leaves ambiguous. Those are settled only after the whole loop is sampled, since a curve may
 * need its neighbours. The inverter keeps a reference to the surface, which must outlive it.
 */
#include "SurfaceCurveProjection.h"

#include <algorithm>
#include <cmath>

#include "CGeometry.h"
#include "CurvePolylines.h"
#include "NurbsSurfaceMath.h"

namespace {

double Distance2Between(const double a[3], const double b[3]) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

void Evaluate(const NurbsSurfaceData& s, double u, double v, double p[3]) {
  double n[3];
  EvaluateNurbsSurface(s, u, v, p, n);
}

constexpr double kEdgeTolerance = 1e-6;  // of a parameter range
// The probes run from one end of an edge to the other, both ends included, at steps of 1/6.
constexpr int kProbes = 7;

struct ParameterSample {
  double c[2];
  bool seam[2];  // on the seam of a closed direction: the value may be either edge
  bool free[2];  // at a pole: any value is right
};

using ParameterCurve = std::vector<ParameterSample>;

bool Determined(const ParameterSample& s, int d) { return !s.seam[d] && !s.free[d]; }

// A value exactly halfway goes to lo.
double NearestEdge(double value, double lo, double hi) { return std::fabs(value - lo) <= std::fabs(value - hi) ? lo : hi; }

// A free coordinate takes the reference as it is, even if it is also on the seam; a seam
// coordinate may only take one of the two edges.
void Assign(ParameterSample& s, int d, double reference, double lo, double hi) {
  if (s.free[d]) s.c[d] = reference;
  else if (s.seam[d]) s.c[d] = NearestEdge(reference, lo, hi);
}

// Gives every ambiguous value of coordinate d a definite one: from the
// curve's own determined samples, else (a curve along the seam) by the side
// of an earlier seam curve or by its neighbours in the loop.
void ResolveCoordinate(std::vector<ParameterCurve>& curves, int d, double lo, double hi) {
  const size_t n = curves.size();
  std::vector<char> resolved(n, 0);
  for (size_t c = 0; c < n; ++c) {
    ParameterCurve& curve = curves[c];
    auto first = std::find_if(curve.begin(), curve.end(), [d](const ParameterSample& s) { return Determined(s, d); });
    if (first == curve.end()) continue;
    // Samples before the first determined one take their side from it, later ones from the last
    // determined sample before them. In a range of 0..1, a curve of seam, 0.9, 0.8 starts at 1, so
    // it doesn't jump across the domain.
    double reference = first->c[d];
    for (ParameterSample& s : curve) {
      if (Determined(s, d)) reference = s.c[d];
      else Assign(s, d, reference, lo, hi);
    }
    resolved[c] = 1;
  }
  struct SeamCurve {
    int direction;
    double side;
  };
  std::vector<SeamCurve> seams;
  const int other = 1 - d;
  // Looks at the end of the previous curve, then at the start of the next, wrapping around the
  // loop. On failure value is left untouched, which the last pass relies on for its default.
  auto neighbourValue = [&](size_t c, double& value) {
    const size_t prev = (c + n - 1) % n, next = (c + 1) % n;
    if (resolved[prev] && !curves[prev].empty()) {
      value = curves[prev].back().c[d];
      return true;
    }
    if (resolved[next] && !curves[next].empty()) {
      value = curves[next].front().c[d];
      return true;
    }
    return false;
  };
  for (size_t c = 0; c < n; ++c) {
    ParameterCurve& curve = curves[c];
    if (resolved[c] || curve.empty()) continue;
    // Curves with no determined sample and no seam sample lie wholly at a pole and wait for the
    // last pass.
    if (std::none_of(curve.begin(), curve.end(), [d](const ParameterSample& s) { return s.seam[d]; })) continue;
    // The direction along the seam is read from the other coordinate. The call for u sees v as
    // inverted; the call for v sees u already resolved.
    const double run = curve.back().c[other] - curve.front().c[other];
    const int direction = run > 0.0 ? 1 : (run < 0.0 ? -1 : 0);
    double side = lo;
    bool chosen = false;
    // There is no early exit, so the latest earlier seam curve with a known direction decides. If
    // one ran upwards on side 0 of a range 0..1, a later one running downwards gets side 1.
    for (const SeamCurve& earlier : seams) {
      if (direction == 0 || earlier.direction == 0) continue;
      // A seam is passed once in each direction, once on each side.
      side = direction == earlier.direction ? earlier.side : (earlier.side == lo ? hi : lo);
      chosen = true;
    }
    double value = 0.0;
    if (!chosen && neighbourValue(c, value)) side = NearestEdge(value, lo, hi);
    for (ParameterSample& s : curve) s.c[d] = side;
    seams.push_back({direction, side});
    resolved[c] = 1;
  }
  // What remains is empty or lies at a pole. A pole curve collapses to one value, its neighbour's
  // if that is resolved and lo otherwise.
  for (size_t c = 0; c < n; ++c) {
    if (resolved[c]) continue;
    double value = lo;
    neighbourValue(c, value);
    for (ParameterSample& s : curves[c]) s.c[d] = value;
    resolved[c] = 1;
  }
}

}  // namespace

bool SampleModelCurve(const CGeometry& curve, double tolerance, int lineSegments, std::vector<double>& points) {
  points.clear();
  switch (curve.Type) {
    case GeometryLine: {
      const auto& line = static_cast<const CGeometry_Line&>(curve);
      // A straight model line need not be straight in (u, v), so it gets inner points too. Three
      // pieces give four points, at t = 0, 1/3, 2/3 and 1.
      const int pieces = std::max(1, lineSegments);
      for (int k = 0; k <= pieces; ++k) {
        const double t = static_cast<double>(k) / pieces;
        for (int i = 0; i < 3; ++i) points.push_back(line.Start[i] + t * (line.End[i] - line.Start[i]));
      }
      return true;
    }
    case GeometryCircle: {
      const auto& c = static_cast<const CGeometry_Circle&>(curve);
      return SampleArcPolyline(c.Frame.Origin, c.Frame.XAxis, c.Frame.YAxis, c.Radius, c.Radius, c.StartAngle,
                               c.EndAngle, tolerance, points);
    }
    case GeometryEllipse: {
      const auto& e = static_cast<const CGeometry_Ellipse&>(curve);
      return SampleArcPolyline(e.Frame.Origin, e.Frame.XAxis, e.Frame.YAxis, e.MajorRadius, e.MinorRadius,
                               e.StartAngle, e.EndAngle, tolerance, points);
    }
    case GeometryNurbsCurve:
      return SampleNurbsCurvePolyline(static_cast<const CGeometry_NurbsCurve&>(curve), tolerance, points);
    default:
      return false;
  }
}

// ---- SurfaceInverter

SurfaceInverter::SurfaceInverter(const NurbsSurfaceData& surface) : surface_(surface) {
  // Each early return leaves valid_ false; Invert then leaves its arguments alone and
  // ProjectLoopOntoSurface fails.
  if (!surface.IsEvaluable()) return;
  // The domain lies between these two knots. Degree 3 with a count of 4 picks indices 2 and 3, so
  // the knots 0 0 0 1 1 1 give the range 0..1.
  U0 = surface.KnotsU[surface.DegreeU - 1];
  U1 = surface.KnotsU[surface.CountU - 1];
  V0 = surface.KnotsV[surface.DegreeV - 1];
  V1 = surface.KnotsV[surface.CountV - 1];
  // Written as a negation so that NaN knots are refused along with empty ranges.
  if (!(U1 > U0) || !(V1 > V0)) return;
  // Four samples per control point within fixed bounds: a count of 2 gives 12, 10 gives 40 and 20
  // gives 64. The lower bound also keeps the divisions by gridU_ - 1 and gridV_ - 1 valid.
  gridU_ = std::clamp(4 * surface.CountU, 12, 64);
  gridV_ = std::clamp(4 * surface.CountV, 12, 64);
  grid_.resize(static_cast<size_t>(gridU_) * gridV_ * 3);
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  for (int j = 0; j < gridV_; ++j)
    for (int i = 0; i < gridU_; ++i) {
      double* p = &grid_[(static_cast<size_t>(j) * gridU_ + i) * 3];
      Evaluate(surface, U0 + (U1 - U0) * i / (gridU_ - 1), V0 + (V1 - V0) * j / (gridV_ - 1), p);
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], p[k]);
        hi[k] = std::max(hi[k], p[k]);
      }
    }
  Size = std::sqrt(Distance2Between(lo, hi));
  // The tolerances below scale with Size, so an infinite extent can't be used.
  if (!std::isfinite(Size)) return;
  // This is a squared distance equal to (1e-5 * Size)^2. With a Size of 200, points up to 0.002
  // apart count as the same.
  const double same = (kEdgeTolerance * Size) * (kEdgeTolerance * Size) * 100.0;
  // Opposite edges are compared at equal parameters, and one pair too far apart is enough to call
  // the direction open.
  auto edgesMeet = [&](bool alongU) {
    for (int k = 0; k < kProbes; ++k) {
      const double t = static_cast<double>(k) / (kProbes - 1);
      double a[3], b[3];
      if (alongU) {
        Evaluate(surface, U0, V0 + t * (V1 - V0), a);
        Evaluate(surface, U1, V0 + t * (V1 - V0), b);
      } else {
        Evaluate(surface, U0 + t * (U1 - U0), V0, a);
        Evaluate(surface, U0 + t * (U1 - U0), V1, b);
      }
      if (Distance2Between(a, b) > same) return false;
    }
    return true;
  };
  // An edge is a pole when its probes all coincide with the first one.
  auto edgeIsPoint = [&](bool uEdge, double at) {
    double first[3];
    for (int k = 0; k < kProbes; ++k) {
      const double t = static_cast<double>(k) / (kProbes - 1);
      double p[3];
      if (uEdge) Evaluate(surface, at, V0 + t * (V1 - V0), p);
      else Evaluate(surface, U0 + t * (U1 - U0), at, p);
      if (k == 0) std::copy(p, p + 3, first);
      else if (Distance2Between(first, p) > same) return false;
    }
    return true;
  };
  ClosedU = edgesMeet(true);
  ClosedV = edgesMeet(false);
  PoleU0 = edgeIsPoint(true, U0);
  PoleU1 = edgeIsPoint(true, U1);
  PoleV0 = edgeIsPoint(false, V0);
  PoleV1 = edgeIsPoint(false, V1);
  valid_ = true;
}

double SurfaceInverter::Distance2(const double point[3], double u, double v) const {
  double p[3];
  Evaluate(surface_, u, v, p);
  return Distance2Between(p, point);
}

// Gauss-Newton iteration on the squared distance, with u and v as both start and result. Only
// steps that reduce the distance are taken, so the result is never farther from the point than the
// start.
void SurfaceInverter::Newton(const double point[3], double& u, double& v) const {
  const double ru = U1 - U0, rv = V1 - V0;
  double s[3];
  Evaluate(surface_, u, v, s);
  double best = Distance2Between(s, point);
  for (int iteration = 0; iteration < 40 && best > 0.0; ++iteration) {
    // The difference step turns backwards where a forward one would leave the domain: at u = 1 in
    // 0..1 it is -1e-7. Dividing by the signed step keeps the derivative's sign right.
    const double hu = (u + 1e-7 * ru <= U1 ? 1.0 : -1.0) * 1e-7 * ru;
    const double hv = (v + 1e-7 * rv <= V1 ? 1.0 : -1.0) * 1e-7 * rv;
    double pu[3], pv[3], su[3], sv[3], r[3];
    Evaluate(surface_, u + hu, v, pu);
    Evaluate(surface_, u, v + hv, pv);
    for (int k = 0; k < 3; ++k) {
      su[k] = (pu[k] - s[k]) / hu;
      sv[k] = (pv[k] - s[k]) / hv;
      r[k] = point[k] - s[k];
    }
    // These are the terms of the 2x2 normal equations for the step. With su = (2, 0, 0), sv = (0,
    // 1, 0) and r = (1, 1, 0), a = 4, b = 0, c = 1, gu = 2 and gv = 1, so du = 0.5 and dv = 1.
    const double a = su[0] * su[0] + su[1] * su[1] + su[2] * su[2];
    const double b = su[0] * sv[0] + su[1] * sv[1] + su[2] * sv[2];
    const double c = sv[0] * sv[0] + sv[1] * sv[1] + sv[2] * sv[2];
    const double gu = su[0] * r[0] + su[1] * r[1] + su[2] * r[2];
    const double gv = sv[0] * r[0] + sv[1] * r[1] + sv[2] * r[2];
    const double det = a * c - b * b;
    double du = 0.0, dv = 0.0;
    // det / (a * c) is the squared sine of the angle between the tangents. When they are nearly
    // parallel, or one vanishes as at a pole, only the parameter with the longer tangent moves.
    if (det > 1e-12 * a * c && det > 0.0) {
      du = (c * gu - b * gv) / det;
      dv = (a * gv - b * gu) / det;
    } else if (a >= c && a > 0.0) {
      du = gu / a;
    } else if (c > 0.0) {
      dv = gv / c;
    } else {
      break;
    }
    // No single step may cross more than half the domain, however flat the surface is here.
    du = std::clamp(du, -0.5 * ru, 0.5 * ru);
    dv = std::clamp(dv, -0.5 * rv, 0.5 * rv);
    bool improved = false;
    // Tries the full step, then halves it down to 1/128, until the distance drops.
    for (int halving = 0; halving < 8; ++halving) {
      // Clamping keeps the result in the domain. The search stops at a seam and doesn't wrap to
      // the other edge.
      const double nu = std::clamp(u + du, U0, U1), nv = std::clamp(v + dv, V0, V1);
      double ns[3];
      Evaluate(surface_, nu, nv, ns);
      const double d = Distance2Between(ns, point);
      if (d < best) {
        // A tiny improvement is still accepted, but it ends the iteration.
        const bool small = std::fabs(nu - u) < 1e-14 * ru && std::fabs(nv - v) < 1e-14 * rv;
        u = nu;
        v = nv;
        std::copy(ns, ns + 3, s);
        best = d;
        improved = !small;
        break;
      }
      du *= 0.5;
      dv *= 0.5;
    }
    if (!improved) break;
  }
}

void SurfaceInverter::Invert(const double point[3], double& u, double& v, bool guess) const {
  if (!valid_) return;
  const double close = (1e-5 * Size) * (1e-5 * Size);
  // A start from the neighbouring sample avoids the grid scan when it ends within 1e-5 of Size.
  // Otherwise its result stays in u and v to compete with the grid's.
  if (guess) {
    u = std::clamp(u, U0, U1);
    v = std::clamp(v, V0, V1);
    Newton(point, u, v);
    if (Distance2(point, u, v) <= close) return;
  }
  size_t nearest = 0;
  double best = 1e300;
  for (size_t k = 0; k < grid_.size() / 3; ++k) {
    const double d = Distance2Between(&grid_[k * 3], point);
    if (d < best) {
      best = d;
      nearest = k;
    }
  }
  // Undoes the grid layout, where u runs fastest: with gridU_ = 12, index 30 is i = 6, j = 2.
  const int i = static_cast<int>(nearest % static_cast<size_t>(gridU_));
  const int j = static_cast<int>(nearest / static_cast<size_t>(gridU_));
  double gu = U0 + (U1 - U0) * i / (gridU_ - 1), gv = V0 + (V1 - V0) * j / (gridV_ - 1);
  Newton(point, gu, gv);
  // Without a guess the incoming u and v have no meaning and are always replaced; with one, the
  // grid result must be strictly nearer.
  if (!guess || Distance2(point, gu, gv) < Distance2(point, u, v)) {
    u = gu;
    v = gv;
  }
}

bool ProjectLoopOntoSurface(const SurfaceInverter& inverter, const std::vector<std::vector<double>>& curves,
                            std::vector<std::vector<double>>& parameterCurves) {
  parameterCurves.clear();
  if (!inverter.Valid()) return false;
  const double lo[2] = {inverter.U0, inverter.V0}, hi[2] = {inverter.U1, inverter.V1};
  const bool closed[2] = {inverter.ClosedU, inverter.ClosedV};
  std::vector<ParameterCurve> samples(curves.size());
  double u = 0.0, v = 0.0;
  bool guess = false;
  for (size_t c = 0; c < curves.size(); ++c) {
    const std::vector<double>& points = curves[c];
    // The bound drops an incomplete triple at the end of a polyline.
    for (size_t k = 0; k + 2 < points.size(); k += 3) {
      inverter.Invert(&points[k], u, v, guess);
      // From here on each inversion starts at the last (u, v), also across the change to the next
      // curve.
      guess = true;
      ParameterSample s;
      s.c[0] = u;
      s.c[1] = v;
      for (int d = 0; d < 2; ++d) {
        const double e = kEdgeTolerance * (hi[d] - lo[d]);
        // Near either edge of a closed direction the inversion could have landed on the other edge
        // just as well, so the side stays open for now.
        s.seam[d] = closed[d] && (std::fabs(s.c[d] - lo[d]) <= e || std::fabs(s.c[d] - hi[d]) <= e);
      }
      const double eu = kEdgeTolerance * (hi[0] - lo[0]), ev = kEdgeTolerance * (hi[1] - lo[1]);
      // At a pole the other coordinate is arbitrary.
      s.free[1] = (inverter.PoleU0 && std::fabs(u - lo[0]) <= eu) || (inverter.PoleU1 && std::fabs(u - hi[0]) <= eu);
      s.free[0] = (inverter.PoleV0 && std::fabs(v - lo[1]) <= ev) || (inverter.PoleV1 && std::fabs(v - hi[1]) <= ev);
      samples[c].push_back(s);
    }
  }
  ResolveCoordinate(samples, 0, lo[0], hi[0]);
  ResolveCoordinate(samples, 1, lo[1], hi[1]);
  // One output per input curve in the same order; an empty curve stays empty.
  parameterCurves.resize(samples.size());
  for (size_t c = 0; c < samples.size(); ++c)
    for (const ParameterSample& s : samples[c]) {
      parameterCurves[c].push_back(s.c[0]);
      parameterCurves[c].push_back(s.c[1]);
    }
  return true;
}

bool LoopFollowsDomainEdge(const SurfaceInverter& inverter, const std::vector<std::vector<double>>& parameterCurves) {
  // The margin is 1e-5 of the range, ten times wider than the one for seams and poles.
  const double eu = kEdgeTolerance * 10.0 * (inverter.U1 - inverter.U0);
  const double ev = kEdgeTolerance * 10.0 * (inverter.V1 - inverter.V0);
  bool edges[4] = {false, false, false, false};
  bool any = false;
  for (const std::vector<double>& curve : parameterCurves)
    for (size_t k = 0; k + 1 < curve.size(); k += 2) {
      const double u = curve[k], v = curve[k + 1];
      const bool a = std::fabs(u - inverter.U0) <= eu, b = std::fabs(u - inverter.U1) <= eu;
      const bool c = std::fabs(v - inverter.V0) <= ev, d = std::fabs(v - inverter.V1) <= ev;
      // One sample inside the domain settles the answer. Only the samples are tested, not the
      // segments between them.
      if (!(a || b || c || d)) return false;
      // A corner sample counts for both edges that meet there.
      edges[0] |= a;
      edges[1] |= b;
      edges[2] |= c;
      edges[3] |= d;
      any = true;
    }
  return any && edges[0] && edges[1] && edges[2] && edges[3];
}
