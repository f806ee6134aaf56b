#include "render/ViewSectionSetting.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewSectionSetting, Defaults) {
  ViewSectionSetting s;
  EXPECT_FALSE(s.OnFlg || s.DataDisplayFlg || s.CustomPlaneFlg);
  EXPECT_TRUE(s.LineDisplayFlg && s.AxisPlaneFlg);
  EXPECT_EQ(s.Side, 0);
  EXPECT_EQ(s.SectionType, 0);
  EXPECT_EQ(s.ClipPlaneId, GL_CLIP_PLANE1);
  EXPECT_EQ(s.StepCount, 1000.0);
  EXPECT_EQ(s.MaxStepIndex, 1000);
  for (int type = 5; type <= 7; ++type) {
    EXPECT_EQ(s.Ranges[type].Minimum, -90.0);
    EXPECT_EQ(s.Ranges[type].Maximum, 90.0);
    EXPECT_DOUBLE_EQ(s.Ranges[type].Step, 0.18);
    EXPECT_DOUBLE_EQ(s.Ranges[type].Position, 0.0);
  }
  EXPECT_EQ(s.Ranges[4].Maximum, 0.0);
  EXPECT_EQ(&s.GetSectionRange(-1), &s.Ranges[0]);
  EXPECT_EQ(&s.GetSectionRange(8), &s.Ranges[0]);
  EXPECT_EQ(&s.GetSectionRange(7), &s.Ranges[7]);
}

TEST(ViewSectionSetting, ClipPlaneFollowsTypeAndSide) {
  const struct {
    int type, side, plane;
    bool axisPlane;
  } cases[] = {{0, 1, GL_CLIP_PLANE0, true}, {1, 0, GL_CLIP_PLANE3, true}, {2, 1, GL_CLIP_PLANE4, true},
               {5, 0, GL_CLIP_PLANE0, false}, {7, 1, GL_CLIP_PLANE0, false}, {4, 1, GL_CLIP_PLANE0, false}};
  for (const auto& c : cases) {
    ViewSectionSetting s;
    s.SectionType = c.type;
    s.Side = c.side;
    s.SelectClipPlane();
    EXPECT_EQ(s.ClipPlaneId, c.plane) << c.type << " " << c.side;
    EXPECT_EQ(s.AxisPlaneFlg, c.axisPlane);
  }
  ViewSectionSetting s;
  s.SectionType = 2;
  s.Side = 5;  // an unknown side keeps the plane
  s.SelectClipPlane();
  EXPECT_EQ(s.ClipPlaneId, GL_CLIP_PLANE1);
  s.SectionType = 3;
  s.Side = 1;
  s.AxisPlaneFlg = false;
  s.SelectClipPlane();
  EXPECT_EQ(s.ClipPlaneId, GL_CLIP_PLANE1);
  EXPECT_FALSE(s.AxisPlaneFlg);
}

}  // namespace
