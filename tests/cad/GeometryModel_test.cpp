#include "cad/GeometryModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "ScopedWorkerThreads.h"
#include "util/WorkerThreads.h"

namespace {

// A mesh entity with the given points and elements.
CGeometry* AddMesh(GeometryList& list, const std::vector<std::vector<double>>& points,
                   const std::vector<ElementRecord>& elements) {
  CGeometry* e = list.AddNew(GeometryMesh);
  EXPECT_TRUE(e->Model.Points.Allocate(static_cast<int32_t>(points.size())));
  for (size_t i = 0; i < points.size(); ++i)
    e->Model.SetPoint(static_cast<int32_t>(i), points[i][0], points[i][1], points[i][2]);
  e->Model.Elements = elements;
  return e;
}

// Two triangles sharing the edge 1-2 whose normals make an angle of `degrees`.
CGeometry* AddFold(GeometryList& list, double degrees) {
  const double t = degrees * 3.141592653589793 / 180.0;
  return AddMesh(list, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5 + std::cos(t), 0.5 + std::cos(t), std::sqrt(2.0) * std::sin(t)}},
                 {{20, {0, 1, 2, 0}}, {20, {1, 3, 2, 0}}});
}

TEST(GeometryModelTest, LeafTableWalksContainersDepthFirst) {
  GeometryModel model;
  auto* group = static_cast<CGeometry_Group*>(model.Entities.AddNew(GeometryGroup));
  CGeometry* m1 = AddMesh(group->Items, {{0, 0, 0}}, {});
  CGeometry* m2 = AddMesh(group->Items, {{1, 0, 0}}, {});
  auto* nested = static_cast<CGeometry_Group*>(group->Children.AddNew(GeometryGroup));
  CGeometry* line = nested->Items.AddNew(GeometryLine);
  auto* poly = static_cast<CGeometry_PolyLine*>(model.Entities.AddNew(GeometryPolyLine));
  CGeometry* seg = poly->Segments.AddNew(GeometryLine);
  auto* brep = static_cast<CGeometry_Brep*>(model.Entities.AddNew(GeometryBrep));
  auto* face = static_cast<CGeometry_BrepFace*>(brep->Faces.AddNew(GeometryBrepFace));
  face->Loops.AddNew(GeometryBrepLoop);  // loops are not walked
  auto* dim = static_cast<CGeometry_Dimension*>(model.Entities.AddNew(GeometryDimension));
  CGeometry* part = dim->Parts.AddNew(GeometryText);

  int32_t shade = 0;
  model.Update(false, &shade);
  EXPECT_EQ(model.Meshes.Entities, (std::vector<CGeometry*>{m1, m2, line, seg, face, part}));
  EXPECT_EQ(shade, 1);  // every mesh sits inside a group
  ASSERT_EQ(model.Meshes.Offsets.size(), 7u);
  EXPECT_EQ(model.Meshes.Offsets[0].Points, 0);
  EXPECT_EQ(model.Meshes.Offsets[2].Points, 2);
  EXPECT_EQ(model.Meshes.TotalPointCount, 2);
}

// An update answers a curve it could not tessellate (a spline without
// control points), with the tables of the rest built; the readers pass it on.
TEST(GeometryModelTest, UpdateAnswersATessellationThatFailed) {
  for (bool broken : {false, true}) {
    GeometryModel model;
    auto* line = static_cast<CGeometry_Line*>(model.Entities.AddNew(GeometryLine));
    line->End[0] = 1.0;
    if (broken) model.Entities.AddNew(GeometryNurbsCurve);
    EXPECT_EQ(model.Update(true, nullptr), !broken);
    EXPECT_EQ(model.Meshes.Count(), broken ? 2 : 1);
    EXPECT_EQ(model.Meshes.TotalPointCount, 2);
  }
}

TEST(GeometryModelTest, TopLevelMeshKeepsShadeTypeAndBoxesAreUnited) {
  GeometryModel model;
  AddMesh(model.Entities, {{0, 0, 0}, {1, 2, 3}, {0.5, -1, 0}}, {{20, {0, 1, 2, 0}}});
  CGeometry* other = AddMesh(model.Entities, {{5, 5, 5}}, {{0, {0, 0, 0, 0}}});
  CGeometry* empty = model.Entities.AddNew(GeometryMesh);
  empty->Model.Points.BoundingBox[0] = -100;  // no points: box kept, not united
  int32_t shade = 7;
  EXPECT_TRUE(model.Update(false, &shade));
  EXPECT_EQ(shade, 7);
  const double box[] = {0, 5, -1, 5, 0, 5};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(model.Meshes.BoundingBox[i], box[i]) << i;
  EXPECT_EQ(other->Model.Points.BoundingBox[0], 5.0);
  EXPECT_EQ(empty->Model.Points.BoundingBox[0], -100.0);
  EXPECT_EQ(model.Meshes.TotalElementCount, 2);
  EXPECT_GT(model.Meshes.EntityGrid.CellCount(), 0);
  double n[3];
  EXPECT_TRUE(model.Meshes.Entities[0]->Model.PointNormals.Get(0, n));
  // The grid cells of the offsets are those from before this update (none yet).
  EXPECT_EQ(model.Meshes.Offsets.back().PointCells, 0);
  EXPECT_TRUE(model.Update(false, &shade));
  EXPECT_GT(model.Meshes.Offsets.back().PointCells, 0);
}

TEST(GeometryModelTest, GetEntityClampsToTheLast) {
  GeometryModel model;
  EXPECT_EQ(model.GetEntity(0), nullptr);
  CGeometry* a = model.Entities.AddNew(GeometryLine);
  model.Entities.AddNew(GeometryLine);
  CGeometry* c = model.Entities.AddNew(GeometryLine);
  EXPECT_EQ(model.GetEntity(0), a);
  EXPECT_EQ(model.GetEntity(10), c);
  EXPECT_EQ(model.GetEntity(3), c);
  EXPECT_EQ(model.GetEntity(-1), c);
}

TEST(GeometryModelTest, CountsOfElements) {
  GeometryModel model;
  AddMesh(model.Entities, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
          {{0, {0, 0, 0, 0}}, {10, {0, 1, 0, 0}}, {12, {0, 1, 0, 0}}, {20, {0, 1, 2, 0}}, {21, {0, 1, 2, 0}},
           {30, {0, 1, 2, 3}}, {99, {0, 0, 0, 0}}});
  AddMesh(model.Entities, {{0, 0, 0}}, {{0, {0, 0, 0, 0}}});
  model.Update(false, nullptr);
  EXPECT_EQ(model.Meshes.CountFaceElements(), 3);
  EXPECT_EQ(model.Meshes.CountMultiNodeElements(), 5);
}

TEST(GeometryModelTest, DataRangesByName) {
  GeometryModel model;
  auto addArray = [](CGeometry* e, const char* name, int kind, std::vector<double> values) {
    DataArray a;
    a.Name = name;
    const int comps = kind == 6 ? 4 : 1;
    EXPECT_TRUE(a.Allocate(static_cast<int>(values.size()) / comps, comps, static_cast<DataArrayKind>(kind)));
    for (int r = 0; r < a.ValueCount; ++r) a.SetRow(r, &values[static_cast<size_t>(r * comps)]);
    e->Model.DataArrays.Items.push_back(std::move(a));
  };
  CGeometry* a = AddMesh(model.Entities, {{0, 0, 0}}, {});
  CGeometry* b = AddMesh(model.Entities, {{0, 0, 0}}, {});
  addArray(a, "Depth", 0, {1, 4});
  addArray(b, "Depth", 0, {-2, 3});
  addArray(b, "", 0, {7});
  addArray(b, "Colour", 6, {1, 1, 1, 1});
  addArray(b, "Empty", 0, {});
  model.Update(false, nullptr);
  std::map<std::string, DataRange> ranges;
  ranges["stale"] = {};
  model.CollectDataRanges(ranges);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges["Depth"].ValueMin, -2.0);
  EXPECT_EQ(ranges["Depth"].ValueMax, 4.0);
  EXPECT_EQ(ranges["Data"].ValueMin, 7.0);
}

TEST(GeometryModelTest, FeatureEdgesNeedPointNormalsAndFollowTheAngle) {
  GeometryModel model;
  CGeometry* mesh = AddFold(model.Entities, 100.0);
  EXPECT_TRUE(model.Meshes.BuildFeatureEdges());  // not in the table yet
  model.Meshes.Entities.push_back(mesh);
  EXPECT_TRUE(model.Meshes.BuildFeatureEdges());  // no point normals: skipped
  EXPECT_EQ(mesh->Model.FeatureEdges.BoundaryEdgeCount(), 0);

  struct Case {
    double fold, angle;
    bool feature;
  };
  // Only angles strictly between the limit and 180 - limit make a feature edge.
  for (const Case& c : {Case{90.0, 45.0, true}, Case{44.0, 45.0, false}, Case{46.0, 45.0, true},
                        Case{134.0, 45.0, true}, Case{136.0, 45.0, false}, Case{170.0, 45.0, false},
                        Case{90.0, 30.0, true}, Case{20.0, 30.0, false}}) {
    GeometryModel m;
    CGeometry* e = AddFold(m.Entities, c.fold);
    m.Update(false, nullptr);
    m.Meshes.SetFeatureLineAngle(c.angle);
    EXPECT_EQ(e->Model.FeatureEdges.FeatureLineAngle, c.angle);
    EXPECT_TRUE(m.Meshes.BuildFeatureEdges());
    double n0[3], n1[3];
    ASSERT_TRUE(e->Model.ElementNormals.Get(0, n0));
    ASSERT_TRUE(e->Model.ElementNormals.Get(1, n1));
    EXPECT_EQ(e->Model.FeatureEdges.FeatureEdgeCount(), c.feature ? 1 : 0)
        << "fold " << c.fold << " normals' dot " << n0[0] * n1[0] + n0[1] * n1[1] + n0[2] * n1[2];
    EXPECT_EQ(e->Model.FeatureEdges.BoundaryEdgeCount(), 4);
  }
}

TEST(GeometryModelTest, ClearKeepsRangesAndBox) {
  GeometryModel model;
  AddMesh(model.Entities, {{0, 0, 0}, {2, 2, 2}}, {});
  model.Layers.Add(0, "A");
  model.Update(false, nullptr);
  model.Meshes.DataRanges["x"] = {};
  model.Clear();
  EXPECT_EQ(model.Entities.Count(), 0);
  EXPECT_EQ(model.Layers.Count(), 0);
  EXPECT_EQ(model.Meshes.Count(), 0);
  EXPECT_TRUE(model.Meshes.Offsets.empty());
  EXPECT_EQ(model.Meshes.EntityGrid.CellCount(), 0);
  EXPECT_EQ(model.Meshes.BoundingBox[1], 2.0);
  EXPECT_EQ(model.Meshes.DataRanges.size(), 1u);
  EXPECT_EQ(model.Meshes.TotalPointCount, 2);
  EXPECT_EQ(model.SurfaceMaxChordLength, 1000.0);
}

TEST(LayerTableTest, AddFindGet) {
  LayerTable t;
  t.Add(0, "Walls");
  t.Add(1, "Doors");
  t.Add(2, "Walls");
  EXPECT_EQ(t.FindByName("Walls"), 0);
  EXPECT_EQ(t.FindByName("Doors"), 1);
  EXPECT_EQ(t.FindByName("Roof"), -1);
  LayerRecord r;
  ASSERT_TRUE(t.GetAt(1, r));
  EXPECT_EQ(r.Name, "Doors");
  EXPECT_EQ(r.Color[0], 0.0);
  EXPECT_FALSE(t.GetAt(3, r));
  EXPECT_FALSE(t.GetAt(-1, r));
}

}  // namespace

namespace {

// What a mesh entity's update and feature-edge build give, for comparison.
struct MeshTables {
  std::vector<double> Box;
  std::vector<std::vector<int32_t>> PointCells, ElementCells;
  std::vector<double> ElementNormals, PointNormals;
  std::vector<uint8_t> ElementFlags, PointFlags, PointClasses;
  std::vector<int32_t> FeatureEdges, BoundaryEdges;
};

std::vector<int32_t> Flatten(const std::vector<ElementRecord>& edges) {
  std::vector<int32_t> v;
  for (const ElementRecord& e : edges) v.insert(v.end(), {e.Type, e.Node[0], e.Node[1], e.Node[2], e.Node[3]});
  return v;
}

// A wavy sheet of 300 x 300 points with a fold, its cells split into
// triangles or left as quadrilaterals, in shuffled order, plus lines and
// point elements; one point is NaN and unused.
void FillSheet(ModelData& m) {
  const int side = 300;
  EXPECT_TRUE(m.Points.Allocate(side * side + 1));
  std::mt19937 random(17);
  std::uniform_real_distribution<double> jitter(-0.3, 0.3);
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i)
      m.SetPoint(j * side + i, i + jitter(random), j + jitter(random), std::fabs(i - 150.0) * 0.7 + jitter(random));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  m.SetPoint(side * side, nan, 1.0, nan);
  for (int j = 0; j + 1 < side; ++j)
    for (int i = 0; i + 1 < side; ++i) {
      const int a = j * side + i, b = a + 1, c = a + side, d = c + 1;
      if ((i + j) % 5 == 0) {
        m.Elements.push_back({30, {a, b, c, d}});
      } else {
        m.Elements.push_back({20, {a, b, d, 0}});
        m.Elements.push_back({20, {a, d, c, 0}});
      }
      if ((i * j) % 97 == 1) m.Elements.push_back({10, {a, d, 0, 0}});
      if ((i * j) % 89 == 2) m.Elements.push_back({0, {b, 0, 0, 0}});
    }
  std::shuffle(m.Elements.begin(), m.Elements.end(), std::mt19937(4));
}

// The normals, classes and edges of the mesh.
void TakeNormalTables(const ModelData& m, MeshTables& t) {
  t.ElementNormals.assign(m.ElementNormals.Vectors.begin(), m.ElementNormals.Vectors.end());
  t.ElementFlags = m.ElementNormals.Flags;
  t.PointNormals.assign(m.PointNormals.Vectors.begin(), m.PointNormals.Vectors.end());
  t.PointFlags = m.PointNormals.Flags;
  t.PointClasses = m.FeatureEdges.PointClasses;
  t.FeatureEdges = Flatten(m.FeatureEdges.FeatureEdges);
  t.BoundaryEdges = Flatten(m.FeatureEdges.BoundaryEdges);
}

MeshTables UpdateWithThreads(int threads) {
  mirvex::test::ScopedWorkerThreads workers(threads);
  GeometryModel model;
  CGeometry* e = model.Entities.AddNew(GeometryMesh);
  ModelData& m = e->Model;
  FillSheet(m);
  EXPECT_TRUE(model.Update(false, nullptr));
  EXPECT_TRUE(model.Meshes.BuildFeatureEdges());
  EXPECT_TRUE(m.EnsureSpatialGrids());
  MeshTables t;
  t.Box.assign(m.Points.BoundingBox, m.Points.BoundingBox + 6);
  std::vector<int32_t> items;
  for (int32_t c = 0; c < m.PointGrid.CellCount(); ++c) {
    m.PointGrid.CellItems(c, items);
    t.PointCells.push_back(items);
  }
  for (int32_t c = 0; c < m.ElementGrid.CellCount(); ++c) {
    m.ElementGrid.CellItems(c, items);
    t.ElementCells.push_back(items);
  }
  TakeNormalTables(m, t);
  return t;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

TEST(GeometryModelTest, UpdateGivesTheSameTablesWithOneAndManyThreads) {
  const MeshTables one = UpdateWithThreads(1);
  const MeshTables many = UpdateWithThreads(7);
  // The box is the plain min/max walk from the first point (NaN passed over).
  const double box[6] = {one.Box[0], one.Box[1], one.Box[2], one.Box[3], one.Box[4], one.Box[5]};
  EXPECT_LT(box[0], 0.0);
  EXPECT_GT(box[1], 299.0);
  EXPECT_FALSE(std::isnan(box[4]));
  EXPECT_TRUE(SameBits(one.Box, many.Box));
  EXPECT_EQ(one.PointCells, many.PointCells);
  EXPECT_EQ(one.ElementCells, many.ElementCells);
  EXPECT_TRUE(SameBits(one.ElementNormals, many.ElementNormals));
  EXPECT_TRUE(SameBits(one.PointNormals, many.PointNormals));
  EXPECT_EQ(one.ElementFlags, many.ElementFlags);
  EXPECT_EQ(one.PointFlags, many.PointFlags);
  EXPECT_EQ(one.PointClasses, many.PointClasses);
  EXPECT_EQ(one.FeatureEdges, many.FeatureEdges);
  EXPECT_EQ(one.BoundaryEdges, many.BoundaryEdges);
  EXPECT_FALSE(one.FeatureEdges.empty());  // the fold
  EXPECT_FALSE(one.BoundaryEdges.empty());
}

// A deferred update leaves the grids and normals out, the feature edges
// asked for meanwhile wait with them, and the deferred build then gives
// exactly the tables of an update that made everything at once.
TEST(GeometryModelTest, DeferredNormalsComeOutAsTheUpdateMakesThem) {
  GeometryModel eager;
  FillSheet(eager.Entities.AddNew(GeometryMesh)->Model);
  ASSERT_TRUE(eager.Update(false, nullptr));
  ASSERT_TRUE(eager.Meshes.BuildFeatureEdges());
  EXPECT_FALSE(eager.Meshes.DataDeferred());
  MeshTables want;
  TakeNormalTables(eager.Meshes.Entities[0]->Model, want);

  GeometryModel model;
  ModelData& m = model.Entities.AddNew(GeometryMesh)->Model;
  FillSheet(m);
  ASSERT_TRUE(model.Update(false, nullptr, true));
  EXPECT_TRUE(model.Meshes.DataDeferred());
  EXPECT_EQ(model.Meshes.TotalElementCount, eager.Meshes.TotalElementCount);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(model.Meshes.BoundingBox[i], eager.Meshes.BoundingBox[i]) << i;
  EXPECT_GT(model.Meshes.EntityGrid.CellCount(), 0);
  EXPECT_EQ(m.PointGrid.CellCount(), 0);
  EXPECT_EQ(m.ElementGrid.CellCount(), 0);
  EXPECT_EQ(m.ElementNormals.Count(), 0);
  EXPECT_EQ(m.PointNormals.Count(), 0);
  EXPECT_TRUE(model.Meshes.BuildFeatureEdges());
  EXPECT_TRUE(m.FeatureEdges.PointClasses.empty());
  EXPECT_TRUE(model.Meshes.BuildDeferredData());
  EXPECT_FALSE(model.Meshes.DataDeferred());
  MeshTables got;
  TakeNormalTables(m, got);
  EXPECT_TRUE(SameBits(got.ElementNormals, want.ElementNormals));
  EXPECT_TRUE(SameBits(got.PointNormals, want.PointNormals));
  EXPECT_EQ(got.ElementFlags, want.ElementFlags);
  EXPECT_EQ(got.PointFlags, want.PointFlags);
  EXPECT_EQ(got.PointClasses, want.PointClasses);
  EXPECT_EQ(got.FeatureEdges, want.FeatureEdges);
  EXPECT_EQ(got.BoundaryEdges, want.BoundaryEdges);
  EXPECT_TRUE(model.Meshes.BuildDeferredData());  // nothing waits any more

  // Without a feature-edge request the deferred build makes the normals only.
  GeometryModel plain;
  ModelData& p = plain.Entities.AddNew(GeometryMesh)->Model;
  FillSheet(p);
  ASSERT_TRUE(plain.Update(false, nullptr, true));
  EXPECT_TRUE(plain.Meshes.BuildDeferredData());
  EXPECT_EQ(p.PointNormals.Count(), p.PointCount());
  EXPECT_TRUE(p.FeatureEdges.PointClasses.empty());
}

template <class T>
bool SameArray(const GridArray<T>& a, const GridArray<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameGrid(const PointGrid3D& a, const PointGrid3D& b) {
  const double boxA[] = {a.XMin, a.XMax, a.YMin, a.YMax, a.ZMin, a.ZMax, a.CellSizeX, a.CellSizeY, a.CellSizeZ};
  const double boxB[] = {b.XMin, b.XMax, b.YMin, b.YMax, b.ZMin, b.ZMax, b.CellSizeX, b.CellSizeY, b.CellSizeZ};
  return std::memcmp(boxA, boxB, sizeof boxA) == 0 && a.NX == b.NX && a.NY == b.NY && a.NZ == b.NZ &&
         SameArray(a.Cells, b.Cells) && SameArray(a.Nodes, b.Nodes) && SameArray(a.WideItems, b.WideItems);
}

// The update leaves the leaves' grids to their first reader, with or without
// deferred normals; that reader gets exactly the grids the update built
// before, also after the normals and edges were made in between. A released
// model has no grids waiting.
TEST(GeometryModelTest, SpatialGridsWaitForTheirFirstReader) {
  GeometryModel eager;
  ModelData& e = eager.Entities.AddNew(GeometryMesh)->Model;
  FillSheet(e);
  ASSERT_TRUE(eager.Update(false, nullptr));
  ASSERT_TRUE(e.BuildSpatialGrids());  // at once, with the box of the update
  ASSERT_GT(e.ElementGrid.CellCount(), 0);
  for (const bool deferNormals : {false, true}) {
    GeometryModel model;
    ModelData& m = model.Entities.AddNew(GeometryMesh)->Model;
    FillSheet(m);
    ASSERT_TRUE(model.Update(false, nullptr, deferNormals));
    EXPECT_TRUE(m.SpatialGridsDeferred());
    EXPECT_EQ(m.PointGrid.CellCount(), 0);
    EXPECT_EQ(m.ElementGrid.CellCount(), 0);
    EXPECT_TRUE(model.Meshes.BuildFeatureEdges());
    EXPECT_TRUE(model.Meshes.BuildDeferredData());
    EXPECT_TRUE(m.SpatialGridsDeferred());
    EXPECT_TRUE(m.EnsureSpatialGrids());
    EXPECT_FALSE(m.SpatialGridsDeferred());
    EXPECT_TRUE(SameGrid(m.PointGrid, e.PointGrid)) << deferNormals;
    EXPECT_TRUE(SameGrid(m.ElementGrid, e.ElementGrid)) << deferNormals;
    // The offsets of a later update read the grids of the one before,
    // read already or still waiting.
    for (int again = 0; again < 2; ++again) {
      ASSERT_TRUE(model.Update(false, nullptr, deferNormals));
      EXPECT_EQ(model.Meshes.Offsets.back().PointCells, e.PointGrid.CellCount()) << again;
      EXPECT_EQ(model.Meshes.Offsets.back().ElementCells, e.ElementGrid.CellCount()) << again;
    }
    m.Release();
    EXPECT_TRUE(m.EnsureSpatialGrids());
    EXPECT_EQ(m.PointGrid.CellCount(), 0);
  }
  // An element off the points: the reader hears it as the update did.
  GeometryModel broken;
  ModelData& b = AddMesh(broken.Entities, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{10, {1, 3, 0, 0}}})->Model;
  EXPECT_FALSE(broken.Update(false, nullptr));
  EXPECT_FALSE(b.EnsureSpatialGrids());
  EXPECT_GT(b.PointGrid.CellCount(), 0);
}

// Waiting feature edges are built with the angle they were asked at before
// a new angle is stored; a deferred update reports an element off the
// points as the full update does.
TEST(GeometryModelTest, DeferredUpdateKeepsTheAngleAndTheFailures) {
  GeometryModel model;
  CGeometry* e = AddFold(model.Entities, 90.0);
  ASSERT_TRUE(model.Update(false, nullptr, true));
  model.Meshes.SetFeatureLineAngle(45.0);  // nothing waits yet: no build
  EXPECT_TRUE(model.Meshes.DataDeferred());
  EXPECT_TRUE(model.Meshes.BuildFeatureEdges());
  model.Meshes.SetFeatureLineAngle(100.0);
  EXPECT_FALSE(model.Meshes.DataDeferred());
  EXPECT_EQ(e->Model.FeatureEdges.FeatureLineAngle, 100.0);
  EXPECT_EQ(e->Model.FeatureEdges.FeatureEdgeCount(), 1);  // made at 45 degrees
  EXPECT_EQ(e->Model.FeatureEdges.BoundaryEdgeCount(), 4);

  for (const bool defer : {false, true}) {
    GeometryModel broken;
    AddMesh(broken.Entities, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{20, {0, 1, 2, 0}}, {10, {1, 3, 0, 0}}});
    EXPECT_FALSE(broken.Update(false, nullptr, defer)) << defer;
  }
}

}  // namespace

namespace {

// Entities whose boxes overlap the whole model (the same 3-D line many
// times) each cost the entity grid a few cells, not every cell: the grid
// stays O(entities), and a cell still lists every entity whose box covers it.
TEST(GeometryModelTest, EntityGridOfOverlappingBoxesStaysLinear) {
  GeometryModel model;
  const int32_t n = 500;
  for (int32_t i = 0; i < n; ++i) {
    auto* line = static_cast<CGeometry_Line*>(model.Entities.AddNew(GeometryLine));
    for (int k = 0; k < 3; ++k) line->End[k] = 1.0;
  }
  ASSERT_TRUE(model.Update(true, nullptr));
  const PointGrid3D& grid = model.Meshes.EntityGrid;
  ASSERT_GT(grid.CellCount(), 64);
  EXPECT_LE(static_cast<int64_t>(grid.Nodes.size() + grid.WideItems.size()),
            int64_t{n} * ModelData::kMaxGridCellsPerElement);
  const double middle[3] = {0.5, 0.5, 0.5};
  std::vector<int32_t> items;
  grid.CellItems(grid.CellIndex(middle), items);
  EXPECT_EQ(items.size(), static_cast<size_t>(n));
}

}  // namespace
