#include "render/ViewSectionSetting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The stated defaults: "view section off, side 0, line display on, data
// display off, X section, clip plane GL_CLIP_PLANE1, axis-plane flag 1, step
// count 1000, maximum step index 1000"; the range records "all zero for types
// 0 to 4; for types 5, 6 and 7 minimum -90, maximum 90, logarithms 0, step
// 180 / step count, logarithmic flag 0 and position step x step count x 0.5 +
// minimum"; custom-plane flag 0 and an identity clip matrix.
TEST(ViewSectionSetting, Defaults) {
  ViewSectionSetting s;
  EXPECT_FALSE(s.OnFlg);
  EXPECT_EQ(s.Side, 0);
  EXPECT_TRUE(s.LineDisplayFlg);
  EXPECT_FALSE(s.DataDisplayFlg);
  EXPECT_EQ(s.SectionType, 0);
  EXPECT_EQ(s.ClipPlaneId, GL_CLIP_PLANE1);
  EXPECT_TRUE(s.AxisPlaneFlg);
  EXPECT_EQ(s.StepCount, 1000.0);
  EXPECT_EQ(s.MaxStepIndex, 1000);
  EXPECT_FALSE(s.CustomPlaneFlg);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(s.ClipMatrix[i], i % 5 == 0 ? 1.0 : 0.0) << i;
  for (int type = 0; type < ViewSectionSetting::kRangeCount; ++type) {
    SCOPED_TRACE(type);
    const SectionRange& r = s.Ranges[type];
    const bool turning = type >= 5;
    EXPECT_EQ(r.Minimum, turning ? -90.0 : 0.0);
    EXPECT_EQ(r.Maximum, turning ? 90.0 : 0.0);
    EXPECT_EQ(r.LogMinimum, 0.0);
    EXPECT_EQ(r.LogMaximum, 0.0);
    EXPECT_DOUBLE_EQ(r.Step, turning ? 180.0 / 1000.0 : 0.0);
    EXPECT_NEAR(r.Position, 0.0, 1e-12);
    EXPECT_FALSE(r.LogFlg);
  }
  // The default plane is the one an X section keeping side 0 selects.
  ViewSectionSetting selected = s;
  selected.SelectClipPlane();
  EXPECT_EQ(selected.ClipPlaneId, s.ClipPlaneId);
  EXPECT_EQ(selected.AxisPlaneFlg, s.AxisPlaneFlg);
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

TEST(ViewSectionSetting, StepIndexOfThePosition) {
  const struct {
    bool log;
    double min, max, position;
    int index;
  } cases[] = {{false, 0, 10, 2.5, 250}, {false, 0, 10, -1, 0},  {false, 0, 10, 12, 1000},
               {true, 1, 1000, 10, 334},  {true, 1, 1000, 0, 0},  {true, 1, 1000, -5, 0},
               {false, 3, 3, 3, 0}};  // an empty range
  for (const auto& c : cases) {
    ViewSectionSetting s;
    s.SectionType = 1;
    SectionRange& r = s.Ranges[1];
    r.LogFlg = c.log;
    r.Minimum = c.min;
    r.Maximum = c.max;
    r.LogMinimum = std::log10(c.min);
    r.LogMaximum = std::log10(c.max);
    r.Position = c.position;
    EXPECT_EQ(s.GetStepIndex(), c.index) << c.position;
  }
}

TEST(ViewSectionSetting, ThreePointRangeSpansTheBoxCorners) {
  const struct {
    double zMin, zMax;
    double p2[3];
    double min, max;
  } cases[] = {
      {-1, 1, {0, 1, 0}, -1, 1},
      {-3, -2, {0, 1, 0}, -3, -2},  // both ends below the plane
      // The plane x + z = 0 (normal (1, 0, 1) / sqrt 2): the corners reach
      // +-2 / sqrt 2.
      {-1, 1, {-1, 1, 1}, -std::sqrt(2.0), std::sqrt(2.0)},
  };
  for (const auto& c : cases) {
    ViewSectionSetting s;
    for (int axis = 0; axis < 3; ++axis) {
      s.Ranges[axis].Minimum = axis == 2 ? c.zMin : -1.0;
      s.Ranges[axis].Maximum = axis == 2 ? c.zMax : 1.0;
    }
    const double o[3] = {0, 0, 0}, x[3] = {0, 1, 0};
    if (c.p2[0] != 0) {
      s.Record.Plane.SetPoints(o, x, c.p2);
    }
    s.UpdateThreePointRange();
    const SectionRange& r = s.Ranges[4];
    EXPECT_NEAR(r.Minimum, c.min, 1e-12);
    EXPECT_NEAR(r.Maximum, c.max, 1e-12);
    EXPECT_NEAR(r.Position, (c.min + c.max) / 2, 1e-12);
    EXPECT_NEAR(r.Step, (c.max - c.min) / 1000.0, 1e-15);
  }
  // Points that span no plane leave the range zero.
  ViewSectionSetting s;
  s.Ranges[4].Maximum = 5.0;
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, x2[3] = {2, 0, 0};
  s.Record.Plane.SetPoints(o, x, x2);
  s.UpdateThreePointRange();
  EXPECT_EQ(s.Ranges[4].Maximum, 0.0);
  EXPECT_EQ(s.Ranges[4].Position, 0.0);
  EXPECT_FALSE(s.Record.Plane.ValidFlg);
}

}  // namespace
