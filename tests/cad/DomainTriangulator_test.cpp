#include "cad/DomainTriangulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "cad/NurbsCurveMath.h"
#include "cad/NurbsSurfaceMath.h"
#include "CadTestCommon.h"

namespace {

NurbsSurfaceData Patch(double width, double height) {
  NurbsSurfaceData s;
  EXPECT_TRUE(s.SetPlanarPatch(0.0, height, kOrigin, kX, kY, 0.0, width));
  return s;
}

// A bicubic bump over [0, 10] x [0, 10] on the unit parameter square.
NurbsSurfaceData Bump(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> h(-1.0, 1.0);
  NurbsSurfaceData s;
  EXPECT_TRUE(s.Init(false, 3, 3, 6, 6));
  s.KnotsU = s.KnotsV = {0, 0, 0, 0.3, 0.6, 1, 1, 1};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      const double p[3] = {2.0 * i, 2.0 * j, h(rng)};
      s.SetControlPoint(i, j, p);
    }
  return s;
}

struct Loop {
  int kind;
  std::vector<SurfaceSample> samples;
};

// A loop's samples as the loop sampling gathers them: each curve without its last sample.
Loop CircleLoop(const NurbsSurfaceData& s, int kind, double cu, double cv, double ru, double rv,
                double tol = 0.01) {
  const double c[3] = {cu, cv, 0};
  Loop loop{kind, {}};
  EXPECT_TRUE(SampleTrimArc(c, kX, kY, ru, rv, 0.0, 2 * kPi, s, loop.samples, tol));
  loop.samples.pop_back();
  return loop;
}

Loop PolygonLoop(const NurbsSurfaceData& s, int kind, const std::vector<std::pair<double, double>>& corners) {
  Loop loop{kind, {}};
  for (const auto& c : corners) loop.samples.push_back(EvaluateSurfaceSample(s, c.first, c.second));
  return loop;
}

struct Face {
  bool ok = false;
  int active = 0;
  std::vector<DomainTriangle> triangles;
  std::vector<SurfaceSample> samples;
  std::vector<std::vector<SurfaceSample>> boundaries;
  std::vector<double> points, normals;
  std::vector<std::int32_t> corners;
};

Face Tessellate(const NurbsSurfaceData& s, std::vector<Loop> loops, bool gridSearch = true,
                double chord = 0.01, double longest = 1000.0) {
  Face f;
  DomainTriangulator tess;
  tess.SetGridSearch(gridSearch);
  std::vector<SurfaceSample> ul, vl;
  if (!tess.BuildGrid(s, f.triangles, ul, vl, f.samples, chord, longest)) return f;
  f.active = static_cast<int>(f.triangles.size());
  for (Loop& loop : loops) {
    tess.InsertTrimLoop(s, f.active, f.triangles, f.samples, loop.samples);
    if (!tess.TrimTriangles(loop.kind, f.active, f.triangles, f.samples, loop.samples)) return f;
    f.boundaries.push_back(loop.samples);
  }
  f.triangles.resize(f.active);
  f.ok = CollectSurfaceMesh(f.triangles, f.active, f.samples, f.points, f.normals, f.corners);
  return f;
}

double MeshArea(const Face& f) {
  double area = 0.0;
  for (std::size_t t = 0; t < f.corners.size(); t += 3) {
    const double* a = &f.points[3 * f.corners[t]];
    const double* b = &f.points[3 * f.corners[t + 1]];
    const double* c = &f.points[3 * f.corners[t + 2]];
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    area += 0.5 * std::hypot(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]);
  }
  return area;
}

TEST(DomainTriangulator, FlatPatchGrids) {
  struct Case {
    double width, height;
    std::size_t samples, triangles;
  } cases[] = {{1000, 1000, 4, 2}, {5000, 5000, 81, 128}, {1000, 5000, 18, 16}};
  for (const Case& c : cases) {
    Face f = Tessellate(Patch(c.width, c.height), {});
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.samples.size(), c.samples) << c.width;
    EXPECT_EQ(f.triangles.size(), c.triangles) << c.width;
  }
  DomainTriangulator tess;
  std::vector<DomainTriangle> tris;
  std::vector<SurfaceSample> ul, vl, grid;
  ASSERT_TRUE(tess.BuildGrid(Patch(100, 10), tris, ul, vl, grid, 0.01, 1000));
  EXPECT_DOUBLE_EQ(tess.scaleU, 100.0);
  EXPECT_DOUBLE_EQ(tess.scaleV, 10.0);
  EXPECT_EQ(tess.referenceNormal[2], -1.0);  // (D, D + 1, D + nv + 1) turns clockwise in (u, v)
  // A surface without a parameter range gives no grid.
  NurbsSurfaceData flat = Patch(1, 1);
  flat.KnotsU = {0.5, 0.5};
  EXPECT_FALSE(tess.BuildGrid(flat, tris, ul, vl, grid, 0.01, 1000));
}

TEST(DomainTriangulator, LineAndGridSamplesAreCapped) {
  DomainTriangulator tess;
  std::vector<DomainTriangle> tris;
  std::vector<SurfaceSample> ul, vl, grid;
  // Chords of 1000 over 1e7 units would need 16385 samples per line.
  ASSERT_TRUE(tess.BuildGrid(Patch(1e7, 1), tris, ul, vl, grid, 0.01, 1000));
  EXPECT_LE(ul.size(), kMaxParameterLineSamples);
  EXPECT_GT(ul.size(), kMaxParameterLineSamples / 2);
  EXPECT_EQ(vl.size(), 2u);
  ASSERT_TRUE(tess.BuildGrid(Patch(1e7, 1e7), tris, ul, vl, grid, 0.01, 1000));
  EXPECT_LE(grid.size(), kMaxGridSamples);
  EXPECT_EQ(grid.size(), ul.size() * vl.size());
  // The samples still span the whole range in parameter order.
  EXPECT_EQ(ul.front().u, 0.0);
  EXPECT_EQ(ul.back().u, 1.0);
  for (std::size_t i = 1; i < ul.size(); ++i) ASSERT_LT(ul[i - 1].u, ul[i].u);
}

// The cost of a sample grows with the degrees: the grid of a high-degree
// surface is bounded by the products its evaluations take (the basis
// functions in u and v and their tensor product), so it costs no more than
// the densest bicubic grid; the bicubic grid keeps its samples.
TEST(DomainTriangulator, GridsAreBoundedByTheirEvaluationWork) {
  const struct {
    int du, dv;
  } degrees[] = {{100, 1}, {50, 50}};
  for (const auto& d : degrees) {
    SCOPED_TRACE(d.du);
    const int nu = d.du + 1, nv = d.dv + 1;
    NurbsSurfaceData s;
    ASSERT_TRUE(s.Init(false, d.du, d.dv, nu, nv));
    s.KnotsU.assign(static_cast<size_t>(d.du), 0.0);
    s.KnotsU.resize(static_cast<size_t>(2 * d.du), 1.0);
    s.KnotsV.assign(static_cast<size_t>(d.dv), 0.0);
    s.KnotsV.resize(static_cast<size_t>(2 * d.dv), 1.0);
    for (int i = 0; i < nu; ++i)
      for (int j = 0; j < nv; ++j) {
        const double x = static_cast<double>(i) / (nu - 1), y = static_cast<double>(j) / (nv - 1);
        const double p[3] = {1e6 * x, 1e6 * y, 1e5 * std::sin(7 * x) * std::cos(3 * y)};
        s.SetControlPoint(i, j, p);
      }
    DomainTriangulator tess;
    std::vector<DomainTriangle> tris;
    std::vector<SurfaceSample> ul, vl, grid;
    // Chords of 1000 over 1e6 units would need about a million samples.
    ASSERT_TRUE(tess.BuildGrid(s, tris, ul, vl, grid, 0.01, 1000));
    const size_t uw = static_cast<size_t>(d.du) + 1, vw = static_cast<size_t>(d.dv) + 1;
    EXPECT_LE(grid.size() * (uw * uw + vw * vw + uw * vw), kMaxGridSamples * 4 * 4 * 3);
    EXPECT_FALSE(tris.empty());
    EXPECT_EQ(ul.front().u, 0.0);
    EXPECT_EQ(ul.back().u, 1.0);
  }
}

TEST(DomainTriangulator, TrimCircleStartsOnItsFrameAxis) {
  const NurbsSurfaceData s = Patch(1, 1);
  std::vector<SurfaceSample> samples;
  const double c[3] = {0.5, 0.5, 0}, x[3] = {0, 1, 0}, y[3] = {-1, 0, 0};
  ASSERT_TRUE(SampleTrimArc(c, x, y, 0.25, 0.25, 0, 2 * kPi, s, samples, 0.01));
  EXPECT_DOUBLE_EQ(samples[0].u, 0.5);
  EXPECT_DOUBLE_EQ(samples[0].v, 0.75);
  for (const SurfaceSample& p : samples) EXPECT_NEAR(std::hypot(p.u - 0.5, p.v - 0.5), 0.25, 1e-12);
}

// Triangles face the way their surface points (Su x Sv), and so do the
// point normals: solids whose surfaces point outward come out outward.
TEST(DomainTriangulator, TrianglesAndNormalsFaceSuCrossSv) {
  Face flat = Tessellate(Patch(3, 2), {});
  ASSERT_FALSE(flat.normals.empty());
  for (std::size_t i = 0; i < flat.normals.size(); i += 3) EXPECT_EQ(flat.normals[i + 2], 1.0);

  const NurbsSurfaceData bump = Bump(7);
  for (const Face& f : {flat, Tessellate(bump, {CircleLoop(bump, 2, 0.5, 0.5, 0.2, 0.2)})}) {
    ASSERT_TRUE(f.ok);
    ASSERT_FALSE(f.points.empty());
    for (std::size_t t = 0; t < f.corners.size(); t += 3) {
      // These surfaces run u along x and v along y: Su x Sv points up.
      const double* n = &f.normals[3 * f.corners[t]];
      EXPECT_NEAR(std::hypot(n[0], n[1], n[2]), 1.0, 1e-12);
      EXPECT_GT(n[2], 0.0);
      const double* a = &f.points[3 * f.corners[t]];
      const double* b = &f.points[3 * f.corners[t + 1]];
      const double* c = &f.points[3 * f.corners[t + 2]];
      const double turn = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
      EXPECT_GT(turn, 0.0) << "triangle " << t / 3 << " turns against its normal";
    }
    for (double v : f.points) EXPECT_TRUE(std::isfinite(v));
  }
}

TEST(DomainTriangulator, SquareWithCircularHoleHasItsArea) {
  const NurbsSurfaceData s = Patch(10, 10);
  for (double r : {0.3, 0.1}) {
    Face f = Tessellate(s, {PolygonLoop(s, 1, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}), CircleLoop(s, 2, 0.5, 0.5, r, r)});
    ASSERT_TRUE(f.ok);
    const double exact = 100.0 - kPi * 100.0 * r * r;
    EXPECT_NEAR(MeshArea(f), exact, 0.005 * exact) << r;
    // The outer loop of four lines keeps its four corners.
    EXPECT_GE(f.boundaries[0].size(), 4u);
  }
  // An outer loop over part of the square.
  Face part = Tessellate(s, {PolygonLoop(s, 1, {{0.2, 0.2}, {0.7, 0.2}, {0.7, 0.6}, {0.2, 0.6}})});
  ASSERT_TRUE(part.ok);
  EXPECT_NEAR(MeshArea(part), 5.0 * 4.0, 1e-9);
}

TEST(DomainTriangulator, LoopEdgeCases) {
  const NurbsSurfaceData s = Patch(10, 10);
  const Face whole = Tessellate(s, {});
  // A hole of two samples bounds nothing and removes nothing; one of three
  // removes its triangle (base 6, height 6 on the 10 x 10 patch); an outer
  // loop of two removes everything.
  const std::vector<std::pair<double, double>> tri = {{0.2, 0.2}, {0.8, 0.2}, {0.5, 0.8}};
  EXPECT_NEAR(MeshArea(whole), 100.0, 1e-9);
  Face flat = Tessellate(s, {PolygonLoop(s, 2, {{0.2, 0.2}, {0.8, 0.2}})});
  ASSERT_TRUE(flat.ok);
  EXPECT_NEAR(MeshArea(flat), 100.0, 1e-9);
  Face hole = Tessellate(s, {PolygonLoop(s, 2, tri)});
  ASSERT_TRUE(hole.ok);
  EXPECT_NEAR(MeshArea(hole), 100.0 - 18.0, 1e-9);
  Face outer = Tessellate(s, {PolygonLoop(s, 1, {{0.2, 0.2}, {0.8, 0.2}})});
  ASSERT_TRUE(outer.ok);
  EXPECT_TRUE(outer.triangles.empty());
  EXPECT_TRUE(outer.points.empty());
  // A later loop after every triangle is gone reads nothing beyond the samples.
  Face after = Tessellate(s, {PolygonLoop(s, 1, {{0.2, 0.2}, {0.8, 0.2}}), PolygonLoop(s, 2, tri)});
  ASSERT_TRUE(after.ok);
  EXPECT_TRUE(after.triangles.empty());
  // Loops outside the domain and self-intersecting loops give finite meshes.
  Face outside = Tessellate(s, {CircleLoop(s, 2, 3.0, 3.0, 0.5, 0.5)});
  ASSERT_TRUE(outside.ok);
  EXPECT_NEAR(MeshArea(outside), 100.0, 1e-9);
  Face bow = Tessellate(s, {PolygonLoop(s, 1, {{0.1, 0.1}, {0.9, 0.9}, {0.9, 0.1}, {0.1, 0.9}})});
  ASSERT_TRUE(bow.ok);
  for (double v : bow.points) EXPECT_TRUE(std::isfinite(v));
  // A loop sample on a grid vertex takes its place.
  Face corner = Tessellate(s, {PolygonLoop(s, 1, {{0, 0}, {1, 0}, {1, 1}, {0, 1}})});
  ASSERT_TRUE(corner.ok);
  EXPECT_NEAR(MeshArea(corner), 100.0, 1e-9);
  EXPECT_EQ(corner.points.size(), 12u);
  EXPECT_EQ(whole.points.size(), 12u);
}

TEST(DomainTriangulator, GridSearchMatchesTheListScan) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::size_t restored = 0, loopSamples = 0;
  for (int face = 0; face < 14; ++face) {
    const NurbsSurfaceData s = face % 3 == 0 ? Patch(10 + 20 * unit(rng), 5 + 10 * unit(rng)) : Bump(face);
    std::vector<Loop> loops;
    if (face % 2) loops.push_back(PolygonLoop(s, 1, {{0.02, 0.03}, {0.97, 0.01}, {0.99, 0.98}, {0.01, 0.96}}));
    const int holes = 1 + face % 3;
    for (int h = 0; h < holes; ++h) {
      const double cu = 0.2 + 0.6 * unit(rng), cv = 0.2 + 0.6 * unit(rng);
      const double ru = 0.03 + 0.12 * unit(rng), rv = 0.03 + 0.12 * unit(rng);
      // The last faces get holes of about 1000 samples (the circle sampling cap).
      const double tol = face >= 12 ? 1e-9 : 0.0005 + 0.002 * unit(rng);
      loops.push_back(CircleLoop(s, 2, cu, cv, ru, rv, tol));
    }
    for (const Loop& l : loops) loopSamples += l.samples.size();
    const Face fast = Tessellate(s, loops, true, 0.005);
    const Face literal = Tessellate(s, loops, false, 0.005);
    ASSERT_TRUE(fast.ok && literal.ok);
    ASSERT_EQ(fast.triangles.size(), literal.triangles.size()) << face;
    EXPECT_GT(fast.triangles.size(), 50u);
    for (std::size_t t = 0; t < fast.triangles.size(); ++t) {
      const DomainTriangle &a = fast.triangles[t], &b = literal.triangles[t];
      ASSERT_TRUE(a.corner1 == b.corner1 && a.corner2 == b.corner2 && a.corner3 == b.corner3) << face << " " << t;
      ASSERT_EQ(a.radius, b.radius);
    }
    ASSERT_EQ(fast.samples.size(), literal.samples.size());
    EXPECT_EQ(fast.corners, literal.corners);
    EXPECT_EQ(fast.points, literal.points);
    for (std::size_t l = 0; l < loops.size(); ++l) {
      ASSERT_EQ(fast.boundaries[l].size(), literal.boundaries[l].size());
      restored += fast.boundaries[l].size() - loops[l].samples.size();
    }
  }
  // The faces exercise loop-edge restoration and long loops.
  EXPECT_GT(restored, 0u);
  EXPECT_GT(loopSamples, 3000u);
}

}  // namespace

// A loop of one line repeated a thousand times merges each repeated sample
// into the vertex already there: it bounds nothing, as the line alone does,
// and each merge walks only the triangles near the spot (the index drops
// what earlier insertions removed there), so the loop takes linear time.
TEST(DomainTriangulator, ALoopOfOneLineRepeatedMergesItsSamples) {
  const NurbsSurfaceData s = Patch(10, 10);
  std::vector<std::pair<double, double>> repeated;
  for (int k = 0; k < 1000; ++k) {
    repeated.push_back({0.2, 0.2});
    repeated.push_back({0.8, 0.2});
  }
  const Face once = Tessellate(s, {PolygonLoop(s, 2, {{0.2, 0.2}, {0.8, 0.2}})});
  const Face many = Tessellate(s, {PolygonLoop(s, 2, repeated)});
  ASSERT_TRUE(once.ok && many.ok);
  EXPECT_NEAR(MeshArea(many), 100.0, 1e-9);
  EXPECT_EQ(many.points.size(), once.points.size());
  const Face outer = Tessellate(s, {PolygonLoop(s, 1, repeated)});
  ASSERT_TRUE(outer.ok);
  EXPECT_TRUE(outer.triangles.empty());
}

// Samples exactly on one circle lie on the circumcircle of every triangle
// made of earlier ones: such ties remove nothing, so each insertion takes
// down only the few triangles next to it, not every earlier one on the
// circle, as an outer loop and as a hole.
TEST(DomainTriangulator, ALoopOfSamplesOnOneCircleBoundsItsDisc) {
  const NurbsSurfaceData s = Patch(10, 10);
  std::vector<std::pair<double, double>> circle;
  const int n = 4000;
  for (int k = 0; k < n; ++k)
    circle.push_back({0.5 + 0.4 * std::cos(2 * kPi * k / n), 0.5 + 0.4 * std::sin(2 * kPi * k / n)});
  // The exact polygon area, in the 10 x 10 patch's units.
  const double disc = 0.5 * n * 16.0 * std::sin(2 * kPi / n);
  const Face outer = Tessellate(s, {PolygonLoop(s, 1, circle)});
  ASSERT_TRUE(outer.ok);
  EXPECT_NEAR(MeshArea(outer), disc, 1e-6 * disc);
  const Face hole = Tessellate(s, {PolygonLoop(s, 2, circle)});
  ASSERT_TRUE(hole.ok);
  EXPECT_NEAR(MeshArea(hole), 100.0 - disc, 1e-6 * disc);
  // The loop edges stand as they are: hardly a midpoint is added.
  EXPECT_LE(outer.boundaries[0].size(), static_cast<std::size_t>(n) + 8);
}

// A loop that stays on one spot for thousands of samples (a composite of
// copies of one curve) is that spot once: the same mesh and boundary as the
// loop without the copies, found without restoring an edge between copies.
TEST(DomainTriangulator, RunsOfCoincidentSamplesAreMergedOnce) {
  const NurbsSurfaceData s = Patch(10, 10);
  const std::vector<std::pair<double, double>> square = {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}};
  std::vector<std::pair<double, double>> runs;
  for (const auto& corner : square)
    for (int k = 0; k < 3000; ++k) runs.push_back(corner);
  // The last run ends where the loop starts.
  for (int k = 0; k < 3000; ++k) runs.push_back(square[0]);
  for (int kind : {1, 2}) {
    const Face once = Tessellate(s, {PolygonLoop(s, kind, square)});
    const Face many = Tessellate(s, {PolygonLoop(s, kind, runs)});
    ASSERT_TRUE(once.ok && many.ok);
    EXPECT_EQ(many.corners, once.corners) << kind;
    EXPECT_EQ(many.points, once.points) << kind;
    ASSERT_EQ(many.boundaries[0].size(), once.boundaries[0].size()) << kind;
    EXPECT_NEAR(MeshArea(many), kind == 1 ? 36.0 : 64.0, 1e-9) << kind;
  }
}
