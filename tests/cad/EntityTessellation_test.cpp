/*
 * Builds small geometry lists in memory, runs TessellateEntities over them and checks the points,
 * elements and normals written into each entity's Model. The helpers at the top make lines,
 * circles and trimmed square faces, flatten a list into the pointer array the call takes, and
 * measure a triangle mesh by area. Entities are processed in list order, which matters where a
 * point budget is passed: what earlier entities use up decides how finely later ones are sampled.
 * Results are read from the same entity pointers after the call, and a further call replaces them.
 */
#include "cad/EntityTessellation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cad/CGeometry.h"
#include "cad/GeometryModel.h"
#include "cad/SurfaceMeshes.h"
#include "CadTestCommon.h"

namespace {

// The cast is unchecked, so the caller must pass the type constant that belongs to T.
template <class T>
T* Add(GeometryList& list, int32_t type) {
  return static_cast<T*>(list.AddNew(type));
}

// Sets X and Y alone; Z keeps the value the constructor gave it.
CGeometry_Line* AddLine(GeometryList& list, double x0, double y0, double x1, double y1) {
  auto* l = Add<CGeometry_Line>(list, GeometryLine);
  l->Start[0] = x0, l->Start[1] = y0, l->End[0] = x1, l->End[1] = y1;
  return l;
}

// StartAngle is left as constructed, and the end angle of 2 * kPi makes a full turn.
CGeometry_Circle* AddCircle(GeometryList& list, double cx, double cy, double r) {
  auto* c = Add<CGeometry_Circle>(list, GeometryCircle);
  c->Frame.Origin[0] = cx, c->Frame.Origin[1] = cy;
  c->Radius = r;
  c->EndAngle = 2 * kPi;
  return c;
}

// A 10 x 10 square face on the unit parameter square with an outer loop of
// four lines and, optionally, a circular hole.
CGeometry_BrepFace* AddSquareFace(GeometryList& list, double holeRadius) {
  // The loops live in parameter space, so holeRadius is a fraction of the side: 0.3 becomes a hole
  // of radius 3 on the 10 x 10 face. Zero or less leaves the hole out.
  auto* face = Add<CGeometry_BrepFace>(list, GeometryBrepFace);
  PlacementFrame frame;
  // EXPECT rather than ASSERT, since a fatal assertion returns without a value and this function
  // returns a pointer.
  EXPECT_TRUE(face->MakePlanarPatch(0, 10, frame, 0, 10));
  auto* outer = Add<CGeometry_BrepLoop>(face->Loops, GeometryBrepLoop);
  outer->LoopKind = CGeometry_BrepLoop::Outer;
  // Each line starts where the one before it ends and the last returns to (0, 0), giving a
  // counter-clockwise ring.
  AddLine(outer->ParameterCurves, 0, 0, 1, 0);
  AddLine(outer->ParameterCurves, 1, 0, 1, 1);
  AddLine(outer->ParameterCurves, 1, 1, 0, 1);
  AddLine(outer->ParameterCurves, 0, 1, 0, 0);
  if (holeRadius > 0) {
    auto* hole = Add<CGeometry_BrepLoop>(face->Loops, GeometryBrepLoop);
    hole->LoopKind = CGeometry_BrepLoop::Inner;
    AddCircle(hole->ParameterCurves, 0.5, 0.5, holeRadius);
  }
  return face;
}

// Adds half the length of the cross product of two edges for each element. Three nodes are read
// per element, so the mesh must consist of triangles. Areas are unsigned: overlapping triangles
// add up instead of cancelling.
double ModelMeshArea(const ModelData& m) {
  double area = 0.0;
  for (const ElementRecord& e : m.Elements) {
    const double *a = m.Points.Point(e.Node[0]), *b = m.Points.Point(e.Node[1]), *c = m.Points.Point(e.Node[2]);
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    area += 0.5 * std::hypot(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]);
  }
  return area;
}

// Passes no point budget, so the default applies. The result is false as soon as one entity in the
// list is refused, even if the others were meshed.
bool TessellateList(const GeometryList& list) {
  std::vector<CGeometry*> items;
  for (CGeometry* e : list) items.push_back(e);
  return TessellateEntities(items.data(), static_cast<int32_t>(items.size()), 0.01, 1000.0, 0.01, 0.01);
}

TEST(TessellateEntities, CurvesByKind) {
  GeometryList list;
  // The length of 1e9 shows that a straight line stays one segment, however far it exceeds the
  // 1000.0 limit on chords.
  auto* line = AddLine(list, 0, 0, 1e9, 0);
  auto* circle = AddCircle(list, 1, 2, 1.0);
  auto* dimCircle = Add<CGeometry_Circle>(list, GeometryDimensionCircle);
  dimCircle->Radius = 1.0, dimCircle->EndAngle = kPi / 2;
  auto* ellipse = Add<CGeometry_Ellipse>(list, GeometryEllipse);
  ellipse->MajorRadius = 2, ellipse->MinorRadius = 1, ellipse->EndAngle = 2 * kPi;
  auto* nurbs = Add<CGeometry_NurbsCurve>(list, GeometryNurbsCurve);
  ASSERT_TRUE(nurbs->CreateFromCurve(*circle));
  auto* mesh = Add<CGeometry>(list, GeometryMesh);
  // One point put in beforehand: the count must still be 1 afterwards, which shows that
  // tessellation leaves a mesh entity's own data in place.
  mesh->Model.Points.Allocate(1);
  Add<CGeometry>(list, GeometryText);
  Add<CGeometry>(list, GeometryGroup);
  ASSERT_TRUE(TessellateList(list));
  EXPECT_EQ(line->Model.PointCount(), 2);
  ASSERT_EQ(line->Model.ElementCount(), 1);
  EXPECT_EQ(line->Model.Elements[0].Type, 10);
  // A full circle of radius 1 takes 32 chords and stores its start point again at the end, hence
  // 33 points. The quarter arc below gets a quarter of the chords, 8, and so 9 points.
  EXPECT_EQ(circle->Model.PointCount(), 33);
  EXPECT_EQ(circle->Model.ElementCount(), 32);
  EXPECT_NEAR(circle->Model.Points.Point(0)[0], circle->Model.Points.Point(32)[0], 1e-12);
  EXPECT_DOUBLE_EQ(circle->Model.Points.Point(0)[0], 2.0);
  EXPECT_EQ(dimCircle->Model.PointCount(), 9);
  EXPECT_GE(ellipse->Model.PointCount(), 33);
  EXPECT_GT(nurbs->Model.PointCount(), 2);
  EXPECT_EQ(mesh->Model.PointCount(), 1);
  // The last segment joins points 31 and 32 and does not go back to 0, because point 32 already
  // repeats the start. The third node of a segment stays 0.
  const ElementRecord& last = circle->Model.Elements.back();
  EXPECT_EQ(last.Node[0], 31);
  EXPECT_EQ(last.Node[1], 32);
  EXPECT_EQ(last.Node[2], 0);
  EXPECT_TRUE(TessellateEntities(nullptr, 0, 0.01, 1000, 0.01, 0.01));
}

TEST(TessellateEntities, RefusedSplinesFailButTheRestIsDone) {
  GeometryList list;
  auto* bad = Add<CGeometry_NurbsCurve>(list, GeometryNurbsCurve);
  // Init accepts these counts, so the refusal has to come from the tessellation itself.
  ASSERT_TRUE(bad->Init(false, 3, 3));  // too few control points for degree 3
  auto* zeroWeights = Add<CGeometry_NurbsCurve>(list, GeometryNurbsCurve);
  ASSERT_TRUE(zeroWeights->Init(true, 1, 2));
  zeroWeights->Knots = {0, 1};
  auto* surface = Add<CGeometry_NurbsSurface>(list, GeometryNurbsSurface);
  ASSERT_TRUE(surface->Init(false, 101, 1, 102, 2));
  // Degenerate but valid: a curve whose control points coincide, a surface
  // collapsed to a point, a rational surface with all weights 0.
  auto* dot = Add<CGeometry_NurbsCurve>(list, GeometryNurbsCurve);
  ASSERT_TRUE(dot->Init(false, 3, 6));
  // The knot count is control points plus degree minus one: 6 + 3 - 1 = 8 here, and 2 + 1 - 1 = 2
  // for the linear curve above.
  dot->Knots = {0, 0, 0, 1, 2, 3, 3, 3};
  auto* collapsed = Add<CGeometry_NurbsSurface>(list, GeometryNurbsSurface);
  ASSERT_TRUE(collapsed->MakePlanarPatch(0, 0, PlacementFrame(), 0, 0));
  auto* weightless = Add<CGeometry_NurbsSurface>(list, GeometryNurbsSurface);
  ASSERT_TRUE(weightless->MakePlanarPatch(0, 1, PlacementFrame(), 0, 1));
  ASSERT_TRUE(weightless->MakeRational());
  // i / 2 and i % 2 walk the 2 x 2 control points: (0,0), (0,1), (1,0), (1,1).
  for (int i = 0; i < 4; ++i) weightless->SetWeight(0.0, i / 2, i % 2);
  // Added last, so its 33 points prove that the loop goes on after a refused entity.
  auto* after = AddCircle(list, 0, 0, 1);
  EXPECT_FALSE(TessellateList(list));
  EXPECT_EQ(dot->Model.PointCount(), 2);
  EXPECT_EQ(collapsed->Model.PointCount(), 0);
  for (double v : weightless->Model.Points.Points) EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(bad->Model.PointCount(), 0);
  EXPECT_EQ(zeroWeights->Model.PointCount(), 2);  // all weights 0: homogeneous sums, no NaN
  for (double v : zeroWeights->Model.Points.Points) EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(surface->Model.PointCount(), 0);
  EXPECT_EQ(after->Model.PointCount(), 33);
}

TEST(TessellateEntities, SurfacesAndFaces) {
  GeometryList list;
  auto* holed = AddSquareFace(list, 0.3);
  auto* plain = Add<CGeometry_BrepFace>(list, GeometryBrepFace);
  ASSERT_TRUE(plain->MakePlanarPatch(0, 1, PlacementFrame(), 0, 1));
  // A cone: a ruled surface between a circle and its centre, a pole at v = 1.
  CGeometry_Circle base;
  // The apex line below has both ends at (0, 0, 3), so the ruled surface shrinks from the radius 2
  // circle to one point.
  base.Radius = 2, base.EndAngle = 2 * kPi;
  CGeometry_Line apex;
  apex.Start[2] = apex.End[2] = 3;
  auto* cone = Add<CGeometry_NurbsSurface>(list, GeometryNurbsSurface);
  ASSERT_TRUE(cone->MakeRuled(base, apex));
  ASSERT_TRUE(TessellateList(list));

  // The hole of parameter radius 0.3 has radius 3 in space, so the area is 100 - 9 * pi, about
  // 71.7. Chords only approximate the circle, hence the half percent of tolerance.
  const double exact = 100.0 - kPi * 9.0;
  EXPECT_NEAR(ModelMeshArea(holed->Model), exact, 0.005 * exact);
  ASSERT_EQ(holed->Model.PointNormals.Count(), holed->Model.PointCount());
  for (int32_t i = 0; i < holed->Model.PointCount(); ++i) {
    double n[3];
    ASSERT_TRUE(holed->Model.PointNormals.Get(i, n));
    EXPECT_EQ(n[2], 1.0);  // Su x Sv of the plane
  }
  // Loop polylines close by index: the last element runs from the last point back to 0, so there
  // are as many elements as points. A circle entity instead repeats its first point.
  for (CGeometry* e : holed->Loops) {
    const ModelData& m = e->Model;
    ASSERT_GE(m.PointCount(), 4);
    EXPECT_EQ(m.ElementCount(), m.PointCount());
    EXPECT_EQ(m.Elements.back().Node[0], m.PointCount() - 1);
    EXPECT_EQ(m.Elements.back().Node[1], 0);
  }
  // A face without loops is meshed as its whole patch; a flat one needs just the four corners and
  // two triangles.
  EXPECT_EQ(plain->Model.PointCount(), 4);
  EXPECT_EQ(plain->Model.ElementCount(), 2);
  EXPECT_EQ(plain->Model.Elements[0].Type, 20);
  ASSERT_GT(cone->Model.PointCount(), 10);
  for (double v : cone->Model.Points.Points) EXPECT_TRUE(std::isfinite(v));
  // At the pole the derivative around the cone vanishes and Su x Sv is zero, yet a unit normal is
  // required there too.
  for (int32_t i = 0; i < cone->Model.PointCount(); ++i) {
    double n[3];
    ASSERT_TRUE(cone->Model.PointNormals.Get(i, n));
    EXPECT_NEAR(std::hypot(n[0], n[1], n[2]), 1.0, 1e-9);
  }

  // Running again gives the same mesh.
  const std::vector<double> points = holed->Model.Points.Points;
  // Both are copies taken before the second run, which rewrites the model; a reference would
  // compare the new mesh with itself.
  const size_t elements = holed->Model.Elements.size();
  ASSERT_TRUE(TessellateList(list));
  EXPECT_EQ(holed->Model.Points.Points, points);
  EXPECT_EQ(holed->Model.Elements.size(), elements);
}

TEST(TessellateEntities, LoopsThatLeaveNothingOrGiveNothing) {
  GeometryList list;
  auto* face = Add<CGeometry_BrepFace>(list, GeometryBrepFace);
  ASSERT_TRUE(face->MakePlanarPatch(0, 10, PlacementFrame(), 0, 10));
  auto* loop = Add<CGeometry_BrepLoop>(face->Loops, GeometryBrepLoop);
  loop->LoopKind = CGeometry_BrepLoop::Outer;
  AddLine(loop->ParameterCurves, 0.2, 0.2, 0.8, 0.2);  // a single line: an outer ring of two samples
  auto* empty = Add<CGeometry_BrepLoop>(face->Loops, GeometryBrepLoop);
  empty->LoopKind = CGeometry_BrepLoop::Inner;
  Add<CGeometry>(empty->ParameterCurves, GeometryText);  // a kind that gives no samples
  // An outer ring without area is no failure: the call succeeds and the face mesh stays empty.
  ASSERT_TRUE(TessellateList(list));
  EXPECT_EQ(face->Model.PointCount(), 0);
  EXPECT_EQ(face->Model.ElementCount(), 0);
  // The loop polyline is still written, closed.
  ASSERT_GE(loop->Model.PointCount(), 1);
  ASSERT_EQ(loop->Model.ElementCount(), loop->Model.PointCount());
  EXPECT_EQ(loop->Model.Elements.back().Node[1], 0);
  EXPECT_EQ(empty->Model.PointCount(), 0);
}

TEST(TessellateEntities, EntityConversions) {
  CGeometry_NurbsCurve curve;
  CGeometry_DimensionLine dimLine;
  EXPECT_FALSE(curve.CreateFromCurve(dimLine));
  CGeometry_Ellipse ellipse;
  ellipse.MajorRadius = 2, ellipse.MinorRadius = 1, ellipse.StartAngle = 1, ellipse.EndAngle = 2;
  ASSERT_TRUE(curve.CreateFromCurve(ellipse));
  // Nine control points come back although the arc spans just one radian, from 1 to 2.
  EXPECT_EQ(curve.ControlPointCount, 9);
  CGeometry_NurbsCurve copy;
  // Set before the copy, to show that converting from a NURBS curve carries the entity attributes
  // along with the knots.
  curve.LayerNumber = 4;
  ASSERT_TRUE(copy.CreateFromCurve(curve));
  EXPECT_EQ(copy.LayerNumber, 4);
  EXPECT_EQ(copy.Knots, curve.Knots);

  GeometryModel model;
  AddCircle(model.Entities, 0, 0, 10);
  int32_t shade = 0;
  EXPECT_TRUE(model.Update(true, &shade));
  // 128 chords plus the repeated start point.
  EXPECT_EQ(model.Entities.First()->Model.PointCount(), 129);
}

}  // namespace

// Past the point budget the later curves and surfaces are sampled at a
// hundredth of their size: huge circles stop costing a thousand points each,
// and a model within the budget is tessellated exactly as without one.
TEST(TessellateEntities, PastThePointBudgetLaterEntitiesAreCoarse) {
  GeometryList list;
  for (int k = 0; k < 40; ++k) AddCircle(list, 0, 0, 1e9);
  // Goes in last, so items.back() is the face and the circles have indices 0 to 39.
  AddSquareFace(list, 0.2);
  std::vector<CGeometry*> items;
  for (CGeometry* e : list) items.push_back(e);
  const int32_t count = static_cast<int32_t>(items.size());
  ASSERT_TRUE(TessellateEntities(items.data(), count, 0.01, 1000.0, 0.01, 0.01));
  const int32_t full = items[0]->Model.PointCount();
  const int32_t fullFace = items.back()->Model.PointCount();
  const double fullArea = ModelMeshArea(items.back()->Model);
  EXPECT_GE(full, 1000);
  int64_t total = 0;
  for (CGeometry* e : items) total += e->Model.PointCount();
  // A budget the model stays within changes nothing.
  ASSERT_TRUE(TessellateEntities(items.data(), count, 0.01, 1000.0, 0.01, 0.01, total));
  for (CGeometry* e : items) EXPECT_EQ(e->Model.PointCount(), e == items.back() ? fullFace : full);

  // After circles 0 to 4 the count equals the budget but does not exceed it, so circle 5 is still
  // full and circle 6 is the first coarse one.
  ASSERT_TRUE(TessellateEntities(items.data(), count, 0.01, 1000.0, 0.01, 0.01, 5 * full));
  int64_t coarseTotal = 0;
  for (int k = 0; k < 40; ++k) {
    const int32_t n = items[static_cast<size_t>(k)]->Model.PointCount();
    coarseTotal += n;
    if (k <= 5) EXPECT_EQ(n, full) << k;
    else EXPECT_LT(n, 40) << k;
    // Still a closed circle of the radius.
    const double* p = items[static_cast<size_t>(k)]->Model.Points.Point(n / 2);
    EXPECT_NEAR(std::hypot(p[0], p[1]), 1e9, 1e3);
  }
  // Six full circles and 34 coarse ones with fewer than 40 points each.
  EXPECT_LT(coarseTotal, 6 * full + 34 * 40);
  // The face is coarse too, and keeps its hole.
  EXPECT_LE(items.back()->Model.PointCount(), fullFace);
  // The hole has radius 2 in space and takes about 12.6 out of 100. Losing it would overshoot the
  // 2% tolerance, about 1.7, many times over.
  EXPECT_NEAR(ModelMeshArea(items.back()->Model), fullArea, 0.02 * fullArea);
  EXPECT_EQ(GeometryModel::TessellationBudget(0), GeometryModel::kTessellationPointFloor);
  EXPECT_EQ(GeometryModel::TessellationBudget(100000000), 200000000);
}

// A surface's grid takes no more than the points left of the budget, and
// past the budget a few hundred: wide patches stop at the budget instead of
// each adding the whole grid it would take.
TEST(TessellateEntities, SurfaceGridsStayWithinThePointBudget) {
  GeometryList list;
  for (int k = 0; k < 12; ++k) {
    PlacementFrame frame;
    // Stacks the patches one unit apart along Z.
    frame.Origin[2] = k;
    ASSERT_TRUE(Add<CGeometry_NurbsSurface>(list, GeometryNurbsSurface)->MakePlanarPatch(0, 8e4, frame, 0, 8e4));
  }
  std::vector<CGeometry*> items;
  for (CGeometry* e : list) items.push_back(e);
  const int32_t count = static_cast<int32_t>(items.size());
  ASSERT_TRUE(TessellateEntities(items.data(), count, 0.01, 1000.0, 0.01, 0.01));
  const int32_t full = items[0]->Model.PointCount();
  // 8e4 / 1000 gives 80 intervals a side, and 81 x 81 points would be 6561.
  ASSERT_GT(full, 6000);  // about 80 x 80 at the longest chord
  // Room for two whole grids and half of a third, so patch 2 must shrink to what is left and
  // patches 3 to 11 start with the budget spent.
  const int64_t budget = 2 * full + full / 2;
  ASSERT_TRUE(TessellateEntities(items.data(), count, 0.01, 1000.0, 0.01, 0.01, budget));
  int64_t total = 0;
  for (int k = 0; k < count; ++k) {
    const int32_t n = items[static_cast<size_t>(k)]->Model.PointCount();
    total += n;
    if (k < 2) EXPECT_EQ(n, full) << k;
    else if (k == 2) EXPECT_LE(n, full / 2 + full / 10) << k;  // the rest of the budget
    else EXPECT_LE(n, 2 * kPastBudgetGridSamples) << k;
    // The patch is flat, so even a very coarse grid has to cover its full area; a lower value
    // would mean that part of it was dropped.
    EXPECT_GT(ModelMeshArea(items[static_cast<size_t>(k)]->Model), 0.99 * 8e4 * 8e4) << k;
  }
  // The allowances match the checks in the loop: a tenth of a grid for patch 2, and the
  // past-budget limit for each of the nine patches after it.
  EXPECT_LE(total, budget + full / 10 + 9 * 2 * kPastBudgetGridSamples);
}
