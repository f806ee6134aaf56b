// The view section's clip matrix and cut lines of a data set.
#include "render/CGeometry_ViewSectionDraw.h"

#include <cmath>

#include "GraphPictureFixture.h"

using namespace picture;

namespace {

class ViewSectionDrawTest : public GraphPictureTest {
 protected:
  void SetUp() override {
    GraphPictureTest::SetUp();
    for (ScaleSetting& a : axes) {
      a.DataMin = -5.0;
      a.DataMax = 5.0;
    }
    state.SameDataScaleFlg = true;
    section.OnFlg = true;
  }
  double RowTwo(const double p[3]) const {
    const double* m = section.ClipMatrix;
    return m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
  }
};

TEST_F(ViewSectionDrawTest, ClipMatrixOfCustomAndTurningCuts) {
  const double probe[3] = {0.3, -0.7, 0.9};
  const struct {
    int type;
    double position;
    double distance;  // expected row-2 value at the probe point
  } cases[] = {
      {4, 0.25, 0.9 - 0.25},   // the plane z = 0 moved up by the position
      {5, 0.0, 0.9},           // X cylinder at 0: the plane z = 0
      {5, 90.0, 0.7},          // at 90: the plane y = 0, normal -y
      {7, 0.0, -0.7},          // Z cylinder at 0: the plane y = 0
  };
  for (const auto& c : cases) {
    section.SectionType = c.type;
    section.Ranges[c.type].Position = c.position;
    UpdateViewSectionClipMatrix(section, state);
    EXPECT_TRUE(section.CustomPlaneFlg) << c.type;
    EXPECT_NEAR(RowTwo(probe), c.distance, 1e-12) << c.type << " " << c.position;
  }
}

TEST_F(ViewSectionDrawTest, NoClipMatrixWhereTheCutCannotBeMapped) {
  const double o[3] = {0, 0, 0};
  const struct {
    const char* what;
    int type;
    bool sameScale, log, badPlane, narrowAxis;
  } cases[] = {
      {"axis section", 2, true, false, false, false},
      {"axes scaled apart", 4, false, false, false, false},
      {"logarithmic axis", 6, true, true, false, false},
      {"plane of one point", 4, true, false, true, false},
      {"axis narrower than its data", 5, true, false, false, true},
  };
  for (const auto& c : cases) {
    section.SectionType = c.type;
    state.SameDataScaleFlg = c.sameScale;
    axes[1].LogScaleFlg = c.log;
    axes[2].ScaleMax = c.narrowAxis ? 1.0 : 10.0;
    if (c.badPlane) section.Record.Plane.SetPoints(o, o, o);
    section.CustomPlaneFlg = true;
    UpdateViewSectionClipMatrix(section, state);
    EXPECT_FALSE(section.CustomPlaneFlg) << c.what;
  }
}

TEST_F(ViewSectionDrawTest, LinesOnlyWithTheSectionAndItsLinesOn) {
  AddEntity(GeometryMesh, {-0.4, -0.4, 0, 0.4, -0.4, 0, -0.4, 0.4, 0, 0.4, 0.4, 0}, {{30, {0, 1, 2, 3}}});
  section.SectionType = 0;
  section.Ranges[0].Position = 0.1;
  CGeometry_ViewSectionDraw& lines = draw.ViewSectionDraw;
  for (int k = 0; k < 3; ++k) {
    section.OnFlg = k != 0;
    section.LineDisplayFlg = k != 1;
    lines.DeleteLists();
    lines.BuildSectionLists(entities, render, state, &scale, section);
    EXPECT_EQ(lines.Lists.empty(), k != 2) << k;
  }
  // The cut of the square at x = 0.1, in the view section's line colour.
  lines.LineColor[2] = 1.0;
  lines.DeleteLists();
  lines.BuildSectionLists(entities, render, state, &scale, section);
  std::vector<Primitive> prims = Capture();
  ASSERT_EQ(prims.size(), 2u);  // one segment per triangle of the square
  for (const Primitive& p : prims)
    for (const std::vector<float>& v : p.Vertices) {
      EXPECT_NEAR(v[0], Window(0.1), 0.01);
      EXPECT_EQ(v[5], 1.0f);  // blue
    }
}

}  // namespace
