/*
 * Checks how data boxes become axis ranges and how these become the linear mapping that draws the
 * graph. Boxes go into three axis settings, one set-up call then derives scale limits, widths, map
 * factors, section positions and a 4x4 matrix from them, and a GraphSpaceMapping built from the
 * same axes must agree with that matrix. The order matters: ranges are loaded first, flags and
 * section settings are in place before the set-up, and results are read after it. Equal, reversed,
 * huge and non-finite ends go through the same path.
 */
#include "render/GraphAxisRanges.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "TestNumbers.h"
#include "render/GraphSpaceMapping.h"

namespace {

// The three axes after the core's calling order: the first box resets, the
// others extend, then one set-up.
struct Graph {
  // A box holds a minimum and maximum pair per axis, so axis i reads elements 2i and 2i + 1.
  void Load(std::initializer_list<std::array<double, 6>> boxes) {
    bool first = true;
    for (const std::array<double, 6>& box : boxes) {
      for (int i = 0; i < 3; ++i) {
        if (first)
          ResetAxisRange(axes[i], box[2 * i], box[2 * i + 1]);
        else
          ExtendAxisRange(axes[i], box[2 * i], box[2 * i + 1]);
      }
      first = false;
    }
  }
  int Setup() { return SetupAxisRanges(axes, sameScale, section, matrix); }

  ScaleSetting axes[3];
  ViewSectionSetting section;
  bool sameScale = false;
  // Has no initial value, so it may be read only after Setup. Column c, row r is element 4c + r,
  // with the translation in elements 12 to 14.
  double matrix[16];
};

void ExpectFinite(const Graph& g) {
  for (double e : g.matrix) EXPECT_TRUE(std::isfinite(e));
  for (const ScaleSetting& s : g.axes)
    for (double v : {s.DataMin, s.DataMax, s.ScaleMin, s.ScaleMax, s.ScaleStep, s.ScaleSubStep, s.AxisWidth,
                     s.AxisCentre, s.MapScale, s.MapOffset})
      EXPECT_TRUE(std::isfinite(v)) << v;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(g.section.Ranges[i].Position));
}

TEST(GraphAxisRanges, ResetFromABox) {
  ScaleSetting linear, log;
  ResetAxisRange(linear, 0, 10);
  EXPECT_EQ(linear.ScaleStep, 2.0);
  EXPECT_EQ(linear.ScaleSubStep, 1.0);
  EXPECT_FALSE(linear.LogAllowedFlg || linear.DegenerateRangeFlg);
  log.LogScaleFlg = true;
  // Typed text is put in beforehand so that the empty string checked below proves the reset drops
  // it.
  log.SetScaleMinText("3");
  ResetAxisRange(log, 1, 10000);
  EXPECT_TRUE(log.LogAllowedFlg && log.LogScaleFlg);
  // 1 to 10000 spans four decades. A count step of 2 decades makes the step a factor of 10^2 =
  // 100.
  EXPECT_DOUBLE_EQ(log.ScaleStep, 100.0);
  EXPECT_DOUBLE_EQ(log.ScaleSubStep, 10.0);
  EXPECT_EQ(log.ScaleCountStep, 2.0);
  EXPECT_EQ(log.ScaleMinText, "");

  // Equal ends: degenerate, zero steps, linear even when it was logarithmic.
  ScaleSetting point;
  point.LogScaleFlg = true;
  ResetAxisRange(point, 4, 4);
  EXPECT_TRUE(point.DegenerateRangeFlg);
  EXPECT_FALSE(point.LogScaleFlg || point.LogAllowedFlg);
  EXPECT_EQ(point.ScaleStep + point.ScaleSubStep + point.ScaleCountStep + point.ScaleCountSubStep, 0.0);

  // A zero or negative end allows no logarithm; only the reset clears the log flag.
  ScaleSetting reset, kept;
  reset.LogScaleFlg = kept.LogScaleFlg = true;
  ResetAxisRange(reset, 0, 5);
  SetAxisDataRange(kept, -1, 5);
  EXPECT_FALSE(reset.LogScaleFlg || reset.LogAllowedFlg || kept.LogAllowedFlg);
  EXPECT_TRUE(kept.LogScaleFlg);
  // A scale limit set by hand must survive: the data-range calls move the data limits only.
  kept.ScaleMin = 7;
  ExtendAxisDataRange(kept, -3, 9);
  EXPECT_EQ(kept.DataMin, -3.0);
  EXPECT_EQ(kept.DataMax, 9.0);
  EXPECT_EQ(kept.ScaleMin, 7.0);
  EXPECT_FALSE(kept.DegenerateRangeFlg);
}

TEST(GraphAxisRanges, ExtendIgnoresEndsThatAreNotFinite) {
  Graph g;
  // Each end is judged by itself: x takes -2 as its new minimum although its maximum is NaN.
  g.Load({{0, 1, 0, 1, 0, 1}, {-2, kNaN, kNaN, 5, -kInf, kInf}});
  EXPECT_EQ(g.axes[0].DataMin, -2.0);
  EXPECT_EQ(g.axes[0].DataMax, 1.0);
  EXPECT_EQ(g.axes[1].DataMax, 5.0);
  EXPECT_EQ(g.axes[2].DataMin, 0.0);
  EXPECT_EQ(g.axes[2].DataMax, 1.0);

  ScaleSetting s;
  ResetAxisRange(s, kNaN, 3);
  // The one finite end serves as both ends, hence the degenerate range. With no finite end, below,
  // both become 0.
  EXPECT_EQ(s.DataMin, 3.0);
  EXPECT_TRUE(s.DegenerateRangeFlg);
  ResetAxisRange(s, -kInf, kNaN);
  EXPECT_EQ(s.DataMin, 0.0);
  EXPECT_EQ(s.DataMax, 0.0);
}

TEST(GraphAxisRanges, SetupMapsEachAxisAroundTheOrigin) {
  Graph g;
  g.Load({{0, 10, -4, 4, 100, 300}});
  EXPECT_EQ(g.Setup(), 0);
  // Width 10 gives the factor 1/10, and the centre 5 gives -5 * 0.1 = -0.5, so 0 .. 10 lands on
  // -0.5 .. 0.5.
  EXPECT_DOUBLE_EQ(g.axes[0].MapScale, 0.1);
  EXPECT_DOUBLE_EQ(g.axes[0].MapOffset, -0.5);
  EXPECT_DOUBLE_EQ(g.axes[1].AxisCentre, 0.0);
  EXPECT_DOUBLE_EQ(g.axes[2].AxisWidth, 200.0);
  // The matrix gives the mapping of linear axes to the last bit.
  const GraphSpaceMapping mapping(g.axes);
  const double points[][3] = {{3.3, -1.7, 250.1}, {0, 4, 100}, {10, -4, 300}, {1e-3, 0.1, 123.456}};
  for (const auto& p : points) {
    double mapped[3];
    EXPECT_TRUE(mapping.Map(p, mapped));
    for (int r = 0; r < 3; ++r) {
      const double viaMatrix =
          g.matrix[r] * p[0] + g.matrix[4 + r] * p[1] + g.matrix[8 + r] * p[2] + g.matrix[12 + r];
      // Comparing bytes is stricter than ==, which would accept 0.0 for -0.0.
      EXPECT_EQ(std::memcmp(&viaMatrix, &mapped[r], sizeof(double)), 0) << viaMatrix << " " << mapped[r];
    }
  }
  // The section positions return to the middle of the axes.
  EXPECT_DOUBLE_EQ(g.section.Ranges[0].Position, 5.0);
  // A thousandth of the width 8 of the range -4 .. 4.
  EXPECT_DOUBLE_EQ(g.section.Ranges[1].Step, 0.008);
  EXPECT_DOUBLE_EQ(g.section.Ranges[2].Position, 200.0);
}

TEST(GraphAxisRanges, SameDataScale) {
  Graph g;
  g.sameScale = true;
  g.Load({{1, 10, 1, 100, 1, 1000}});
  // One logarithmic axis among linear ones cannot share a scale, so all three end up linear with
  // the widest width, 1000 - 1 = 999.
  g.axes[2].LogScaleFlg = true;
  g.Setup();
  for (const ScaleSetting& s : g.axes) {
    EXPECT_FALSE(s.LogScaleFlg);
    EXPECT_DOUBLE_EQ(s.AxisWidth, 999.0);
  }
  EXPECT_DOUBLE_EQ(g.axes[0].MapScale, 1.0 / 999.0);

  Graph all;
  all.sameScale = true;
  all.Load({{1, 10, 1, 100, 1, 1000}});
  for (ScaleSetting& s : all.axes) s.LogScaleFlg = true;
  all.Setup();
  for (const ScaleSetting& s : all.axes) EXPECT_TRUE(s.LogScaleFlg);
  // 1..1000 is the widest: three decades.
  EXPECT_DOUBLE_EQ(all.axes[0].AxisWidth, 3.0);
  // A logarithmic section range.
  EXPECT_TRUE(all.section.Ranges[2].LogFlg);
  EXPECT_DOUBLE_EQ(all.section.Ranges[2].LogMaximum, 3.0);
  // The middle is taken in decades: 1.5 between 0 and 3, and 10^1.5 is the square root of 1000,
  // about 31.6.
  EXPECT_NEAR(all.section.Ranges[2].Position, std::sqrt(1000.0), 1e-9);
}

TEST(GraphAxisRanges, FlatAxes) {
  {  // A single point: every axis widened to value - 1 .. value + 1.
    Graph g;
    g.Load({{2, 2, -3, -3, 7, 7}});
    // The result is 0 although all three axes started flat, because widening leaves none of them
    // flat. With one flat axis beside wide ones, below, it is 1.
    EXPECT_EQ(g.Setup(), 0);
    EXPECT_EQ(g.axes[0].ScaleMin, 1.0);
    EXPECT_EQ(g.axes[0].ScaleMax, 3.0);
    EXPECT_EQ(g.axes[1].ScaleMin, -4.0);
    EXPECT_EQ(g.axes[2].ScaleMax, 8.0);
    // 7 widens to 6 .. 8, and a fifth of the width 2 is 0.4.
    EXPECT_DOUBLE_EQ(g.axes[2].ScaleStep, 0.4);
    ExpectFinite(g);
  }
  {  // One flat axis maps to 0.0005; a point on the axis maximum is inside.
    Graph g;
    g.Load({{0, 10, 5, 5, 0, 1}});
    EXPECT_EQ(g.Setup(), 1);
    EXPECT_TRUE(g.axes[1].FlatAxisFlg);
    const GraphSpaceMapping mapping(g.axes);
    double out[3];
    const double onMax[3] = {10, 5, 1};
    EXPECT_TRUE(mapping.Map(onMax, out));
    EXPECT_EQ(out[1], 0.0005);
    EXPECT_DOUBLE_EQ(out[0], 0.5);
    // A flat axis accepts its own value 5 but not 5.001, so the mapping reports the point as
    // outside.
    const double offFlat[3] = {1, 5.001, 0.5};
    EXPECT_FALSE(mapping.Map(offFlat, out));
    // The X section moves off a flat X and its clip plane follows.
    Graph h;
    h.Load({{3, 3, 0, 1, 0, 1}});
    h.section.Side = 1;
    h.section.SelectClipPlane();
    h.Setup();
    EXPECT_EQ(h.section.SectionType, 1);
    EXPECT_EQ(h.section.ClipPlaneId, GL_CLIP_PLANE2);
    Graph z;
    // X and Y are both flat here, so a section starting on Y can only move on to Z.
    z.Load({{3, 3, 4, 4, 0, 1}});
    z.section.SectionType = 1;
    z.Setup();
    EXPECT_EQ(z.section.SectionType, 2);
    EXPECT_EQ(z.section.ClipPlaneId, GL_CLIP_PLANE5);
  }
}

// Flat, degenerate and non-finite data ranges, with odd settings, never put
// a value that is not finite into the matrix, the steps or the section.
TEST(GraphAxisRanges, BadRangesStayFinite) {
  // The difference of -DBL_MAX and DBL_MAX overflows to infinity, and 1e-320 is subnormal. At 1e20
  // neighbouring doubles are 16384 apart, so adding or subtracting 1 changes nothing and cannot
  // widen a flat axis there.
  const std::array<double, 6> boxes[] = {
      {0, 0, 0, 0, 0, 0},
      {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN},
      {-kInf, kInf, 0, kInf, -kInf, 0},
      {-DBL_MAX, DBL_MAX, -1e308, 1e308, 1e300, 1e300},
      {5, 1, 3, -3, 0, 0},  // reversed boxes
      {DBL_MIN, 2 * DBL_MIN, 1e-320, 1e-310, 1, 1 + 1e-15},
      {1e20, 1e20, 1e20, 1e20 + 16384, -1e20, -1e20},
  };
  for (const std::array<double, 6>& box : boxes) {
    // Bit 0 switches the shared scale and bit 1 the odd settings, so 0 to 3 covers each
    // combination.
    for (int variant = 0; variant < 4; ++variant) {
      Graph g;
      g.sameScale = variant & 1;
      // Set before Load so that the reset itself has to deal with a logarithmic axis whose ends
      // may not allow one.
      for (ScaleSetting& s : g.axes) s.LogScaleFlg = true;
      g.Load({box});
      if (variant & 2) {
        for (ScaleSetting& s : g.axes) {
          s.AutoScaleFlg = true;
          s.Size = 0;
          s.ReverseFlg = true;
        }
        g.section.StepCount = 0;
      }
      g.Setup();
      SCOPED_TRACE(testing::Message() << box[0] << " " << box[1] << " variant " << variant);
      ExpectFinite(g);
      const GraphSpaceMapping mapping(g.axes);
      // Finite inputs could still overflow when multiplied by a large map factor, so both scale
      // ends are also sent through the mapping.
      for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isfinite(mapping.MapValue(i, g.axes[i].ScaleMin)));
        EXPECT_TRUE(std::isfinite(mapping.MapValue(i, g.axes[i].ScaleMax)));
      }
    }
  }
}

}  // namespace
