// Section cuts: the plane of three points, cutting triangles and meshes,
// colour bands of a cut line, display lists and pictures.
#include "render/CGeometry_SectionDraw.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>

#include "GraphPictureFixture.h"
#include "TestNumbers.h"
#include "TestSupport.h"
#include "platform/ProcessMemory.h"
#include "render/SectionLineList.h"

using namespace picture;

namespace {

// A UV sphere of radius r about the origin, as triangles; its meridians lie
// half a sector off the x-z plane.
void MakeSphere(double r, int rings, int sectors, std::vector<double>& points, std::vector<ElementRecord>& tris) {
  for (int i = 0; i <= rings; ++i) {
    const double theta = kPi * i / rings;
    for (int j = 0; j < sectors; ++j) {
      const double phi = 2.0 * kPi * (j + 0.5) / sectors;
      points.insert(points.end(),
                    {r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi), r * std::cos(theta)});
    }
  }
  auto at = [sectors](int i, int j) { return i * sectors + (j % sectors); };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < sectors; ++j) {
      tris.push_back({20, {at(i, j), at(i + 1, j), at(i + 1, j + 1), 0}});
      tris.push_back({20, {at(i, j), at(i + 1, j + 1), at(i, j + 1), 0}});
    }
}

GraphDrawState LinearState(ScaleSetting axes[3]) {
  GraphDrawState state;
  state.Axes = axes;
  return state;
}

TEST(SectionPlane, FrameOfThreePointsAndRefusedPoints) {
  const struct {
    double p[3][3];
    double probe[3];
    double distance;  // expected signed distance of the probe point
  } good[] = {
      {{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {5, 3, 4}, 3.0},
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 1}}, {0, 0, 1}, 1.0 / std::sqrt(2.0)},
      // Clockwise points turn the normal over.
      {{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 0, 2}, -2.0},
  };
  for (const auto& c : good) {
    SectionPlane plane;
    plane.SetPoints(c.p[0], c.p[1], c.p[2]);
    ASSERT_TRUE(plane.UpdateFromPoints());
    EXPECT_TRUE(plane.ValidFlg);
    EXPECT_NEAR(plane.Distance(c.probe), c.distance, 1e-12);
    for (const auto& p : c.p) EXPECT_NEAR(plane.Distance(p), 0.0, 1e-12);
  }
  const double nan = std::nan("");
  const double bad[][3][3] = {
      {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}},              // two equal points
      {{0, 0, 0}, {1, 0, 0}, {1, 0, 5e-9}},           // closer than 1e-8
      {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},              // distinct, on one line
      {{0, 0, 0}, {1, 0, 0}, {-3, 1e-9, 0}},          // all but on one line
      {{0, 0, 0}, {1, 0, 0}, {nan, 1, 0}},            // not a number
  };
  for (const auto& p : bad) {
    SectionPlane plane;
    plane.SetPoints(p[0], p[1], p[2]);
    EXPECT_FALSE(plane.UpdateFromPoints());
    EXPECT_FALSE(plane.ValidFlg);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(plane.Matrix[i], i % 5 == 0 ? 1.0 : 0.0);  // left as it was
    EXPECT_FALSE(IsValidThreePointPlane(p[0], p[1], p[2]));
  }
}

// One Z section at position c through one triangle.
std::vector<SectionSegment> CutOne(const double p[3][3], double c) {
  ScaleSetting axes[3];
  CGeometry_SectionDraw draw;
  SectionCutRecord& r = draw.AddRecord();
  r.SectionType = 2;
  r.AddItem().Position = c;
  draw.Prepare(LinearState(axes));
  const double* pts[3] = {p[0], p[1], p[2]};
  const double t[3] = {0, 0, 0};
  draw.CutTriangle(pts, t, false, t, nullptr, LinearState(axes));
  return draw.Records.front().Items.front().Segments;
}

TEST(SectionCut, TriangleCasesAtOneLevel) {
  const double slanted[3][3] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}};
  EXPECT_TRUE(CutOne(slanted, 3.0).empty());   // all on one side
  EXPECT_TRUE(CutOne(slanted, -0.5).empty());
  const double flat[3][3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
  EXPECT_TRUE(CutOne(flat, 1.0).empty());  // lying in the cut: every edge is level

  // A vertex on the cut, the other two on either side: from that vertex to
  // the opposite edge.
  std::vector<SectionSegment> s = CutOne(slanted, 1.0);
  ASSERT_EQ(s.size(), 1u);
  auto has = [](const SectionSegment& g, double x, double y) {
    auto near = [&](const double* p) { return std::fabs(p[0] - x) < 1e-9 && std::fabs(p[1] - y) < 1e-9; };
    return near(g.Start) || near(g.End);
  };
  EXPECT_TRUE(has(s[0], 1, 0));
  EXPECT_TRUE(has(s[0], 0, 0.5));  // middle of the edge from z 0 to z 2
  EXPECT_NEAR(s[0].Length, std::sqrt(1.25), 1e-12);

  // An edge lying in the cut is the segment.
  const double edge[3][3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 0}};
  s = CutOne(edge, 1.0);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_TRUE(has(s[0], 0, 0));
  EXPECT_TRUE(has(s[0], 1, 0));
}

TEST(SectionCut, PrepareTurnsOffSectionsThatCannotBeCut) {
  ScaleSetting axes[3];
  CGeometry_SectionDraw draw;
  for (int type = 0; type <= 7; ++type) draw.AddRecord().SectionType = type;
  SectionCutRecord& badPlane = draw.AddRecord();
  badPlane.SectionType = 4;
  const double o[3] = {0, 0, 0};
  badPlane.Plane.SetPoints(o, o, o);
  draw.Prepare(LinearState(axes));
  for (int type = 0; type <= 7; ++type) EXPECT_TRUE(draw.Records[static_cast<size_t>(type)].ActiveFlg) << type;
  EXPECT_FALSE(draw.Records.back().ActiveFlg);
  // Any logarithmic axis: custom and turning sections off, the rest on.
  axes[1].LogScaleFlg = true;
  draw.Prepare(LinearState(axes));
  for (int type = 0; type <= 7; ++type)
    EXPECT_EQ(draw.Records[static_cast<size_t>(type)].ActiveFlg, type <= 3) << type;
}

TEST(SectionCut, XCylinderAtZeroAndNinetyGivesTwoGreatCircles) {
  ScaleSetting axes[3];
  GeometryList list;
  CGeometry* sphere = list.AddNew(GeometryMesh);
  std::vector<double> points;
  std::vector<ElementRecord> tris;
  const double r = 2.0;
  MakeSphere(r, 41, 80, points, tris);  // no vertex on z = 0 or, but the poles, on y = 0
  sphere->Model.Points.Points = points;
  sphere->Model.Elements = tris;
  CGeometry_SectionDraw draw;
  SectionCutRecord& record = draw.AddRecord();
  record.SectionType = 5;
  record.AddItem().Position = 0.0;
  record.AddItem().Position = 90.0;
  draw.Prepare(LinearState(axes));
  draw.CutEntity(*sphere, LinearState(axes), nullptr);
  for (int k = 0; k < 2; ++k) {
    const SectionCutItem& item = record.Items[static_cast<size_t>(k)];
    ASSERT_FALSE(item.Segments.empty());
    double length = 0.0;
    for (const SectionSegment& s : item.Segments) {
      length += s.Length;
      for (const double* p : {s.Start, s.End}) {
        EXPECT_NEAR(p[k == 0 ? 2 : 1], 0.0, 1e-9);  // the plane z = 0, then y = 0
        EXPECT_NEAR(std::hypot(p[0], p[1], p[2]), r, 0.01);  // on the sphere
      }
    }
    // One whole great circle, cut on both sides of the axis.
    EXPECT_NEAR(length, 2.0 * kPi * r, 0.02) << k;
  }
}

TEST(SectionCut, DataSectionNeedsAOneValueArray) {
  ScaleSetting axes[3];
  const struct {
    int kind;
    size_t segments;
  } cases[] = {{-1, 0}, {1, 0}, {0, 1}};  // no array, a vector array, one value
  for (const auto& c : cases) {
    GeometryList list;
    CGeometry* mesh = list.AddNew(GeometryMesh);
    mesh->Model.Points.Points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    mesh->Model.Elements = {{20, {0, 1, 2, 0}}};
    if (c.kind >= 0) {
      DataArray a;
      const int components = c.kind == 0 ? 1 : 3;
      a.Allocate(3, components, static_cast<DataArrayKind>(c.kind));
      const double values[3][3] = {{0, 0, 0}, {4, 4, 4}, {8, 8, 8}};
      for (int i = 0; i < 3; ++i) a.SetRow(i, values[i]);
      mesh->Model.DataArrays.Items.push_back(std::move(a));
    }
    CGeometry_SectionDraw draw;
    SectionCutRecord& record = draw.AddRecord();
    record.SectionType = 3;
    record.AddItem().Position = 2.0;
    draw.Prepare(LinearState(axes));
    draw.CutEntity(*mesh, LinearState(axes), nullptr);
    const std::vector<SectionSegment>& s = record.Items.front().Segments;
    ASSERT_EQ(s.size(), c.segments) << c.kind;
    if (c.segments) {
      // Value 2 lies half way from point 0 to point 1 and a quarter of the
      // way from point 0 to point 2.
      const double x = std::max(s[0].Start[0], s[0].End[0]), y = std::max(s[0].Start[1], s[0].End[1]);
      EXPECT_NEAR(x, 0.5, 1e-12);
      EXPECT_NEAR(y, 0.25, 1e-12);
    }
  }
}

// The mesh cut skips positions outside each triangle's range by a sorted
// search; every position still gets the segments, in the order, that
// cutting each triangle at every position gives.
TEST(SectionCut, MeshCutMatchesCuttingEveryTriangleAtEveryPosition) {
  ScaleSetting axes[3];
  std::mt19937 random(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  GeometryList list;
  CGeometry* mesh = list.AddNew(GeometryMesh);
  const int n = 300;
  for (int i = 0; i < n * 3; ++i) mesh->Model.Points.Points.push_back(u(random));
  for (int i = 0; i + 3 < n; i += 2) mesh->Model.Elements.push_back({20, {i, i + 1, i + 2, 0}});
  for (int i = 0; i + 4 < n; i += 5) mesh->Model.Elements.push_back({30, {i, i + 1, i + 2, i + 3}});
  mesh->Model.Elements.push_back({20, {0, 1, n}});  // a node outside the points is skipped
  // Positions out of order, repeated, exactly on a vertex, not a number.
  const std::vector<double> positions = {0.5, -0.25, 0.0, 0.5, mesh->Model.Points.Points[2], -2.0, std::nan("")};
  for (int type : {0, 2, 4}) {
    CGeometry_SectionDraw fast, reference;
    for (CGeometry_SectionDraw* d : {&fast, &reference}) {
      SectionCutRecord& r = d->AddRecord();
      r.SectionType = type;
      const double p0[3] = {0, 0, 0}, p1[3] = {1, 1, 0}, p2[3] = {0, 1, 1};
      r.Plane.SetPoints(p0, p1, p2);
      for (double p : positions) r.AddItem().Position = p;
      d->Prepare(LinearState(axes));
    }
    fast.CutEntity(*mesh, LinearState(axes), nullptr);
    const ModelData& m = mesh->Model;
    for (const ElementRecord& e : m.Elements) {
      const int count = ValidElementNodeCount(e, m.PointCount());
      const double* p[4];
      for (int k = 0; k < count; ++k) p[k] = m.Points.Point(e.Node[k]);
      const double t[3] = {0, 0, 0};
      if (count == 3) {
        reference.CutTriangle(p, t, false, t, nullptr, LinearState(axes));
      } else if (count == 4) {
        int order[6];
        CGeometry_Draw::SplitQuad(p, nullptr, order);
        for (int h = 0; h < 2; ++h) {
          const double* q[3] = {p[order[3 * h]], p[order[3 * h + 1]], p[order[3 * h + 2]]};
          reference.CutTriangle(q, t, false, t, nullptr, LinearState(axes));
        }
      }
    }
    size_t total = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
      const std::vector<SectionSegment>& a = fast.Records[0].Items[i].Segments;
      const std::vector<SectionSegment>& b = reference.Records[0].Items[i].Segments;
      ASSERT_EQ(a.size(), b.size()) << type << " " << i;
      for (size_t k = 0; k < a.size(); ++k)
        for (int c = 0; c < 3; ++c) {
          EXPECT_EQ(a[k].Start[c], b[k].Start[c]);
          EXPECT_EQ(a[k].End[c], b[k].End[c]);
        }
      total += a.size();
    }
    EXPECT_GT(total, 50u) << type;
  }
}

// The cut keeps at most kMaxSegments segments of a data set: a line of
// 20,000 positions over a fine grid (8 million segments) stops there and is
// left out whole; a few positions cut every triangle column they cross.
TEST(SectionCut, CutWorkStopsAtTheSegmentBudget) {
  ScaleSetting axes[3];
  GeometryList list;
  CGeometry* mesh = list.AddNew(GeometryMesh);
  const int n = 200;  // n x n points on the unit square, two triangles a cell
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) mesh->Model.Points.Points.insert(mesh->Model.Points.Points.end(), {i / (n - 1.0), j / (n - 1.0), 0.0});
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      const int a = j * n + i;
      mesh->Model.Elements.push_back({20, {a, a + 1, a + n + 1, 0}});
      mesh->Model.Elements.push_back({20, {a, a + n + 1, a + n, 0}});
    }
  const double before = mirvex::PeakMemoryMiB();
  const struct {
    int Positions;
    double Step;
    bool Over;
  } cases[] = {{10, 0.1, false}, {20000, 5e-5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Positions);
    CGeometry_SectionDraw sections;
    SectionCutRecord& r = sections.AddRecord();
    r.SectionType = 0;
    // Off the grid's columns: each position crosses n - 1 rows of two triangles.
    for (int k = 0; k < c.Positions; ++k) r.AddItem().Position = 0.00125 + k * c.Step;
    sections.Prepare(LinearState(axes));
    sections.CutEntity(*mesh, LinearState(axes), nullptr);
    size_t kept = 0;
    for (const SectionCutItem& item : sections.Records[0].Items) kept += item.Segments.size();
    EXPECT_EQ(sections.OverBudgetFlg, c.Over);
    if (c.Over) {
      EXPECT_EQ(kept, CGeometry_SectionDraw::kMaxSegments);
    } else {
      EXPECT_EQ(kept, static_cast<size_t>(c.Positions) * 2 * (n - 1));
    }
    sections.DropOverBudget();
    EXPECT_EQ(sections.Records.empty(), c.Over);
    EXPECT_EQ(sections.OverBudgetFlg, c.Over);
    sections.ClearRecords();
    EXPECT_FALSE(sections.OverBudgetFlg);
  }
  // The 8 million segments the fine line asks for are never made.
  EXPECT_LT(mirvex::PeakMemoryMiB() - before, 768.0 * mirvex::test::kMemoryGrowthFactor);
}

class SplitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scale.SetColorCount(10);
    scale.ContourType = 0;
    scale.CurrentMin = 0.0;
    scale.CurrentMax = 1.0;
    scale.CurrentWidth = 1.0;
    scale.ScaleMin[0] = 0.0;
    scale.ScaleMax[0] = 1.0;
    for (int k = 0; k < 10; ++k) scale.DetailColor[0][k] = k / 10.0;  // band k has red k / 10
    record.LineColor[1] = 1.0;  // fixed colour: green
  }
  // A segment from x 0 to x 1 whose value runs from t0 to t1.
  std::vector<SectionPiece> Split(double t0, double t1, bool log = false) {
    SectionSegment s;
    s.End[0] = 1.0;
    s.StartValue = t0;
    s.EndValue = t1;
    std::vector<SectionPiece> pieces;
    SplitSegmentByColor(record, s, &scale, log, pieces);
    return pieces;
  }
  ContourScale scale;
  SectionCutRecord record;
};

TEST_F(SplitTest, BandsOfACutLine) {
  const struct {
    int colorMode;
    bool overCut, log;
    double t0, t1;
    double start;               // x where the first piece starts
    std::vector<double> ends;   // x of each piece's end
    std::vector<double> reds;   // red of each piece (-1: the fixed green)
  } cases[] = {
      {2, false, false, 0.05, 0.25, 0.0, {0.25, 0.75, 1.0}, {0.0, 0.1, 0.2}},
      {2, false, false, 0.9, 1.3, 0.0, {0.25, 1.0}, {0.9, 0.9}},
      {2, true, false, 0.9, 1.3, 0.0, {0.25}, {0.9}},
      {2, false, false, 0.31, 0.39, 0.0, {1.0}, {0.3}},  // inside one band
      {1, false, false, 0.05, 0.25, 0.0, {1.0}, {-1}},   // fixed colour, linear axes
      {1, false, true, 0.05, 0.25, 0.0, {0.25, 0.75, 1.0}, {-1, -1, -1}},
      // t = -1 + 1.55 x: the part below the scale is dropped.
      {1, true, false, -1.0, 0.55, 1.0 / 1.55, {1.1 / 1.55, 1.2 / 1.55, 1.3 / 1.55, 1.4 / 1.55, 1.5 / 1.55, 1.0},
       {-1, -1, -1, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    record.ColorMode = c.colorMode;
    scale.ScaleOverCutFlg = c.overCut;
    const std::vector<SectionPiece> pieces = Split(c.t0, c.t1, c.log);
    ASSERT_EQ(pieces.size(), c.ends.size()) << c.t0 << " " << c.t1;
    EXPECT_NEAR(pieces[0].Start[0], c.start, 1e-9);
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_NEAR(pieces[i].End[0], c.ends[i], 1e-9) << i;
      if (i > 0) {
        EXPECT_EQ(pieces[i].Start[0], pieces[i - 1].End[0]);  // joined
      }
      if (c.reds[i] < 0) {
        EXPECT_EQ(pieces[i].Color[1], 1.0f);
      } else {
        EXPECT_NEAR(pieces[i].Color[0], c.reds[i], 1e-6);
      }
    }
  }
  // Walked from the lower value: a falling segment starts at its end.
  record.ColorMode = 2;
  scale.ScaleOverCutFlg = false;
  const std::vector<SectionPiece> falling = Split(0.25, 0.05);
  ASSERT_EQ(falling.size(), 3u);
  EXPECT_EQ(falling[0].Start[0], 1.0);
  EXPECT_NEAR(falling[0].End[0], 0.75, 1e-9);
  EXPECT_NEAR(falling[0].Color[0], 0.0, 1e-6);
}

TEST(SectionCutRecord, AssignCopiesAllButTheActiveFlag) {
  SectionCutRecord a;
  a.ColorMode = 2;
  a.LineWidth = 3.0f;
  a.SectionType = 6;
  a.ActiveFlg = false;
  a.PositionTextFlg = true;
  a.CylinderOrigin[1] = 4.0;
  a.Plane.Point2[2] = 7.0;
  a.LabelTemplate.FontSize = 20;
  SectionCutItem& item = a.AddItem();
  item.Position = 45.0;
  item.CylinderMatrix[12] = 9.0;
  item.Segments.resize(2);
  item.Pieces.resize(3);
  SectionCutRecord b;
  b.AddItem();
  b.AddItem();
  b.Assign(a);
  EXPECT_TRUE(b.ActiveFlg);
  EXPECT_EQ(b.ColorMode, 2);
  EXPECT_EQ(b.LineWidth, 3.0f);
  EXPECT_EQ(b.SectionType, 6);
  EXPECT_TRUE(b.PositionTextFlg);
  EXPECT_EQ(b.CylinderOrigin[1], 4.0);
  EXPECT_EQ(b.Plane.Point2[2], 7.0);
  EXPECT_EQ(b.LabelTemplate.FontSize, 20);
  ASSERT_EQ(b.Items.size(), 1u);
  EXPECT_EQ(b.Items[0].Position, 45.0);
  EXPECT_EQ(b.Items[0].CylinderMatrix[12], 9.0);
  EXPECT_EQ(b.Items[0].Segments.size(), 2u);
  EXPECT_EQ(b.CountPieces(), 3u);
}

class SectionListTest : public GraphPictureTest {
 protected:
  // Lines one list draws, caught in feedback mode.
  static GLint LinesOf(GLuint list) {
    std::vector<GLfloat> buffer(1 << 21);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glCallList(list);
    const GLint n = glRenderMode(GL_RENDER);
    GLint lines = 0;
    for (GLint i = 0; i < n;) {
      const GLenum token = static_cast<GLenum>(buffer[static_cast<size_t>(i)]);
      if (token != GL_LINE_TOKEN && token != GL_LINE_RESET_TOKEN) return -1;
      ++lines;
      i += 7;
    }
    return lines;
  }
};

TEST_F(SectionListTest, ListsSplitAfter250001PiecesAndKeepEachRecordsWidth) {
  CGeometry_SectionDraw& sections = draw.SectionDraw;
  SectionCutRecord& big = sections.AddRecord();
  SectionCutItem& item = big.AddItem();
  item.Pieces.resize(CGeometry_SectionDraw::kPiecesPerList + 1);
  for (size_t i = 0; i < item.Pieces.size(); ++i) item.Pieces[i].End[0] = 0.1;
  SectionCutRecord& wide = sections.AddRecord();
  wide.LineWidth = 3.0f;
  wide.AddItem().Pieces.resize(1);
  wide.Items[0].Pieces[0].End[1] = 0.1;
  sections.BuildLists(state);
  ASSERT_EQ(sections.Lists.size(), 3u);
  EXPECT_EQ(LinesOf(sections.Lists[0]), static_cast<GLint>(CGeometry_SectionDraw::kPiecesPerList));
  EXPECT_EQ(LinesOf(sections.Lists[1]), 1);
  EXPECT_EQ(LinesOf(sections.Lists[2]), 1);
  const float widths[3] = {1.0f, 1.0f, 3.0f};
  for (size_t i = 0; i < 3; ++i) {
    glLineWidth(7.0f);
    glCallList(sections.Lists[i]);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, widths[i]) << i;
  }
  sections.DeleteLists();
  EXPECT_TRUE(sections.Lists.empty());
  EXPECT_EQ(sections.Records.size(), 2u);  // the records stay
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Z pointing up on the screen: graph z becomes window y.
void LookFromTheSide(ViewTransform& view) {
  const double m[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
  std::copy(m, m + 16, view.RotationMatrix);
}

class SectionPictureTest : public GraphPictureTest {
 protected:
  void SetUp() override {
    GraphPictureTest::SetUp();
    std::vector<double> points;
    std::vector<ElementRecord> tris;
    MakeSphere(0.4, 36, 72, points, tris);
    AddEntity(GeometryMesh, points, tris);
    LookFromTheSide(view);
  }
  // The darkest row near `row` in the column at window x `column`.
  bool DarkNear(int column, int row) const {
    for (int y = row - 2; y <= row + 2; ++y)
      if (Red(context.PixelAt(column, y)) < 128) return true;
    return false;
  }
};

TEST_F(SectionPictureTest, ThreeZSectionLinesShowThreeRings) {
  SectionLineList list;
  list.Lines.emplace_back();
  SectionLineData& line = list.Lines.back();
  line.SectionType = 2;
  line.PositionMin = -0.2;
  line.PositionMax = 0.2;
  line.PositionStep = 0.2;
  list.ComputeLinePositions(1.0, axes);
  state.SectionLines = &list.Lines;
  Frame();
  // Rings at z -0.2, 0 and 0.2: window rows 60, 100 and 140.
  for (int row : {60, 100, 140}) EXPECT_TRUE(DarkNear(100, row)) << row;
  for (int row : {40, 80, 120, 160}) EXPECT_FALSE(DarkNear(100, row)) << row;
  // The middle ring is the widest: radius 0.4 against sqrt(0.12) = 0.346.
  EXPECT_TRUE(DarkNear(static_cast<int>(Window(0.37)), 100));
  EXPECT_FALSE(DarkNear(static_cast<int>(Window(0.37)), 140));
  EXPECT_TRUE(DarkNear(static_cast<int>(Window(0.33)), 140));
}

TEST_F(SectionPictureTest, ViewSectionAtHalfHeightShowsHalfTheMesh) {
  draw.SurfaceType = 1;
  draw.SurfaceShadeType = 0;
  section.OnFlg = true;
  section.DataDisplayFlg = true;
  section.SectionType = 2;
  section.Side = 0;  // keeps z up to the position
  section.SelectClipPlane();
  section.Ranges[2].Position = 0.0;
  Build();
  draw.ViewSectionDraw.BuildSectionLists(entities, render, state, &scale, section);
  ASSERT_FALSE(draw.ViewSectionDraw.Lists.empty());
  auto frame = [&] {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw.DrawGraph(render, state);
    glFinish();
  };
  frame();
  EXPECT_FALSE(IsWhite(At(0.0, -0.2)));
  EXPECT_FALSE(IsWhite(At(0.3, -0.1)));
  EXPECT_TRUE(IsWhite(At(0.0, 0.2)));
  EXPECT_TRUE(IsWhite(At(0.3, 0.1)));
  // Without the data only the cut line shows, round the sphere at z = 0.
  section.DataDisplayFlg = false;
  frame();
  EXPECT_TRUE(IsWhite(At(0.0, -0.2)));
  EXPECT_TRUE(DarkNear(static_cast<int>(Window(0.39)), 100));
  EXPECT_TRUE(DarkNear(static_cast<int>(Window(-0.39)), 100));
  EXPECT_FALSE(DarkNear(100, 120));
}

TEST_F(SectionPictureTest, PositionLabelsForPositionsThatCutSomething) {
  SectionLineList list;
  list.Lines.emplace_back();
  SectionLineData& line = list.Lines.back();
  line.SectionType = 2;
  line.PositionMin = 0.0;
  line.PositionMax = 0.6;  // 0.6 lies above the sphere
  line.PositionStep = 0.6;
  line.DrawPositionTextFlg = true;
  list.ComputeLinePositions(1.0, axes);
  state.SectionLines = &list.Lines;
  auto darkPixels = [&] {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) n += Red(context.PixelAt(x, y)) < 128;
    return n;
  };
  Frame();  // no text context: no labels
  EXPECT_FALSE(draw.SectionDraw.LabelsFlg);
  const int withoutLabels = darkPixels();
  DeleteAll();
  TextRasterContext text;
  state.Text = &text;
  Frame();
  const CGeometry_SectionDraw& sections = draw.SectionDraw;
  EXPECT_TRUE(sections.LabelsFlg);
  ASSERT_EQ(sections.Records[0].Items.size(), 2u);
  EXPECT_GE(sections.Records[0].Items[0].ValueLabel.List, 0);
  EXPECT_FALSE(sections.Records[0].Items[0].ValueLabel.Text.empty());
  EXPECT_EQ(sections.Records[0].Items[1].ValueLabel.List, -1);
  EXPECT_GT(darkPixels(), withoutLabels + 10);
  draw.DeleteLists();
  EXPECT_FALSE(draw.SectionDraw.LabelsFlg);
  EXPECT_TRUE(draw.SectionDraw.Records.empty());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
