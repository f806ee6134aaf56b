// Section lines and the view section as the graph core rebuilds them.
#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OffscreenCore.h"
#include "TestSupport.h"
#include "core/CGraphDrawCore.h"
#include "platform/offscreen/OffscreenGlContext.h"
#include "render/ListMemory.h"

namespace {

class GraphSections : public mirvex::test::OffscreenTableTest {
 protected:
  // A slope z = x over the unit square.
  void SetUp() override { StartWithTable(160, 120, "slope.csv", "0,0,0\n1,0,1\n0,1,0\n1,1,1\n"); }
  CGeometry_Draw& Draw() { return core.GetDataAt(0)->Data.Draw; }
  void AddLine(int type, double min, double max, double step) {
    SectionLineData line;
    line.SectionType = type;
    line.PositionMin = min;
    line.PositionMax = max;
    line.PositionStep = step;
    line.GroupIndex = {0};
    core.SectionLines.Lines.push_back(line);
    core.SectionLines.RebuildGroupIndex();
  }
};

TEST_F(GraphSections, GroupSectionLinesAreCutInTheRebuildAndReleased) {
  AddLine(0, 0.25, 0.75, 0.25);
  AddLine(2, 0.5, 0.5, 1.0);
  SectionLineData other;  // a line of another group cuts nothing here
  other.GroupIndex = {3};
  core.SectionLines.Lines.push_back(other);
  core.SectionLines.RebuildGroupIndex();
  core.RebuildDisplayLists();
  EXPECT_FALSE(core.TakeCreationError());
  const CGeometry_SectionDraw& sections = Draw().SectionDraw;
  ASSERT_EQ(sections.Records.size(), 2u);
  ASSERT_EQ(sections.Records[0].Items.size(), 3u);
  for (const SectionCutItem& item : sections.Records[0].Items) {
    ASSERT_FALSE(item.Segments.empty());
    for (const SectionSegment& s : item.Segments) EXPECT_NEAR(s.Start[0], item.Position, 1e-12);
  }
  // On the slope z = x the cut at z 0.5 lies at x 0.5.
  for (const SectionSegment& s : sections.Records[1].Items[0].Segments) EXPECT_NEAR(s.End[0], 0.5, 1e-12);
  EXPECT_FALSE(sections.Lists.empty());
  // A change of the data page rebuilds with the positions recomputed.
  core.SectionLines.Lines[0].PositionStep = 0.5;
  core.AddChangedSetting(1000);
  core.EditedDataIndex = 0;
  core.ApplyChangedSettings(&messages);
  EXPECT_EQ(Draw().SectionDraw.Records[0].Items.size(), 2u);

  core.ReleaseAll();
  EXPECT_TRUE(core.SectionLines.Lines.empty());
  EXPECT_TRUE(core.SectionLines.GroupLines.empty());
  EXPECT_EQ(core.GetDataCount(), 0);
}

TEST_F(GraphSections, ViewSectionLinesAreRebuiltOnlyWhenTheirInputsChange) {
  core.ViewSection.OnFlg = true;
  core.ViewSection.SectionType = 0;
  core.ViewSection.SelectClipPlane();
  core.RebuildDisplayLists();  // the ranges put the position in the middle
  CGeometry_ViewSectionDraw& lines = Draw().ViewSectionDraw;
  ASSERT_FALSE(lines.Lists.empty());
  // Unchanged inputs: nothing is cut again.
  std::vector<uint32_t> built;
  built.swap(lines.Lists);
  core.BuildSections();
  EXPECT_TRUE(lines.Lists.empty());
  lines.Lists.swap(built);
  // A new position: cut again, at the next frame after any number of steps.
  for (double p : {0.2, 0.3, 0.4}) {
    core.ViewSection.Ranges[0].Position = p;
    core.RequestSections();
  }
  built = lines.Lists;
  lines.Lists.clear();
  for (uint32_t list : built) glDeleteLists(list, 1);
  core.RenderScene();
  ASSERT_FALSE(lines.Lists.empty());
  EXPECT_FALSE(core.TakeSectionError());
  // Switched off: the lines go.
  core.ViewSection.OnFlg = false;
  core.BuildSections();
  EXPECT_TRUE(lines.Lists.empty());
}

TEST_F(GraphSections, ACutThatWouldNotFitIsReportedOncePerCommandAndOncePerRunOfFrames) {
  core.ViewSection.OnFlg = true;
  core.ViewSection.SectionType = 0;
  core.ViewSection.SelectClipPlane();
  core.RebuildDisplayLists();
  ASSERT_FALSE(core.TakeSectionError());
  ASSERT_FALSE(Draw().ViewSectionDraw.Lists.empty());
  SetListMemoryLimit(1);  // a byte: no cut fits
  // A command's cut: reported each time, the old lines gone.
  for (double p : {0.3, 0.4}) {
    core.ViewSection.Ranges[0].Position = p;
    core.BuildSections();
    EXPECT_TRUE(core.TakeSectionError());
    EXPECT_FALSE(core.TakeSectionError());
    EXPECT_TRUE(Draw().ViewSectionDraw.Lists.empty());
  }
  // The steps of an animation: the first failing frame says so, the next
  // ones do not, until a cut has succeeded.
  const bool expected[] = {true, false, false};
  for (bool e : expected) {
    core.RequestSections();
    core.RenderScene();
    EXPECT_EQ(core.TakeSectionError(), e);
  }
  SetListMemoryLimit(0);
  core.RequestSections();
  core.RenderScene();
  EXPECT_FALSE(core.TakeSectionError());
  EXPECT_FALSE(Draw().ViewSectionDraw.Lists.empty());
  SetListMemoryLimit(1);
  core.ViewSection.Ranges[0].Position = 0.6;
  core.RequestSections();
  core.RenderScene();
  SetListMemoryLimit(0);
  EXPECT_TRUE(core.TakeSectionError());
  EXPECT_FALSE(core.TakeDisplayError());
  EXPECT_FALSE(core.TakeCreationError());
}

TEST_F(GraphSections, TurningCutSetsItsClipPlaneAlsoWithoutLines) {
  core.SameDataScaleFlg = true;
  core.ViewSection.OnFlg = true;
  core.ViewSection.LineDisplayFlg = false;
  core.ViewSection.SectionType = 6;
  core.ViewSection.SelectClipPlane();
  core.ViewSection.Ranges[6].Position = 90.0;
  core.RebuildDisplayLists();
  EXPECT_TRUE(core.ViewSection.CustomPlaneFlg);
  EXPECT_TRUE(Draw().ViewSectionDraw.Lists.empty());
  // Y cylinder at 90: the plane through the axis turned from z onto x,
  // z = 0 (row 2 is the distance from it).
  const double* m = core.ViewSection.ClipMatrix;
  EXPECT_NEAR(m[2], 0.0, 1e-12);
  EXPECT_NEAR(m[6], 0.0, 1e-12);
  EXPECT_NEAR(std::fabs(m[10]), 1.0, 1e-12);
  core.SetViewport(160, 120);
  core.RenderScene();
  EXPECT_FALSE(core.TakeDisplayError());
}

}  // namespace
