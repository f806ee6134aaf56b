/*
 * Checks how a section line's range and step become positions, how caps bound their number, and
 * how group and three-point plane input is judged. Tests write the public fields of a list's
 * lines, call a method on the list and read the results back from the same lines.
 */
#include "render/SectionLineList.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/ScaleSetting.h"

namespace {

std::vector<double> Positions(double min, double max, double step, bool log = false, int type = 0) {
  SectionLineList list;
  list.Lines.emplace_back();
  SectionLineData& s = list.Lines.back();
  s.SectionType = type;
  s.PositionMin = min;
  s.PositionMax = max;
  s.PositionStep = step;
  ScaleSetting axes[3];
  axes[0].LogScaleFlg = log;
  list.ComputeLinePositions(1.0, axes);
  return s.Positions;
}

// A size mismatch returns from this helper only, before the loop can index past the shorter
// vector; the calling test carries on.
void ExpectNear(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
}

TEST(SectionLineList, Positions) {
  ExpectNear(Positions(-1, 1, 1), {-1, 0, 1});
  // The last position may pass the maximum: seven steps of 0.3 from -1 end at 1.1, the first value
  // not below 1.
  ExpectNear(Positions(-1, 1, 0.3), {-1, -0.7, -0.4, -0.1, 0.2, 0.5, 0.8, 1.1});
  ExpectNear(Positions(-1, 1, 0.3, false, 5), {-1, -0.7, -0.4, -0.1, 0.2, 0.5, 0.8, 1.1});
  // On a log axis the step is a factor, so a factor of 1 never advances and gives nothing.
  ExpectNear(Positions(1, 1000, 10, true), {1, 10, 100});
  EXPECT_TRUE(Positions(1, 1000, 1, true).empty());
  EXPECT_TRUE(Positions(1, -1, 1).empty());
  EXPECT_TRUE(Positions(-1, 1, 0).empty());
  EXPECT_TRUE(Positions(-1, 1, NAN).empty());
  // A step too small to advance, or a huge count, stops at the cap.
  EXPECT_LE(Positions(1e16, 1e17, 1).size(), SectionLineList::kMaxPositions);
  EXPECT_EQ(Positions(0, 1, 1e-9).size(), SectionLineList::kMaxPositions);
  // All lines share one budget of positions, in list order.
  {
    SectionLineList many;
    many.Lines.resize(3);
    for (SectionLineData& line : many.Lines) {
      line.PositionMin = 0.0;
      line.PositionStep = 1e-6;
    }
    many.Lines[0].PositionMax = 0.03;  // 30,001 positions
    ScaleSetting axes[3];
    many.ComputeLinePositions(1.0, axes);
    EXPECT_EQ(many.Lines[0].Positions.size(), 30001u);
    // The second line takes all that the first left, so its default range must ask for more than
    // that; the third finds nothing.
    EXPECT_EQ(many.Lines[1].Positions.size(), SectionLineList::kMaxAllPositions - 30001);
    EXPECT_TRUE(many.Lines[2].Positions.empty());
  }
  SectionLineList list;
  list.Lines.resize(2);
  list.Lines[0].DrawFlg = false;
  list.Lines[1].LineWidth = 0.0001;
  ScaleSetting axes[3];
  list.ComputeLinePositions(1.0, axes);
  EXPECT_FALSE(list.Lines[0].PositionsValidFlg);
  EXPECT_TRUE(list.Lines[1].Positions.empty());
}

TEST(SectionLineList, GroupsAndPlanes) {
  SectionLineList list;
  list.Lines.resize(2);
  list.Lines[0].GroupIndex = {3, 1};
  list.RebuildGroupIndex();
  EXPECT_TRUE(list.AddLineToGroup(0, 2));
  EXPECT_EQ(list.Lines[0].GroupIndex, (std::vector<int32_t>{1, 2, 3}));
  // Adding a group the line already has succeeds without storing a duplicate.
  EXPECT_TRUE(list.AddLineToGroup(0, 3));
  EXPECT_EQ(list.Lines[0].GroupIndex, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_FALSE(list.AddLineToGroup(2, 1));
  // Starts with one stale entry, so the empty result shows that a failed lookup clears it.
  std::vector<SectionLineData> out(1);
  EXPECT_FALSE(list.GetGroupLines(7, out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(list.GetGroupLines(2, out));
  EXPECT_EQ(out.size(), 1u);
  SectionLineData replacement;
  EXPECT_TRUE(list.SetAt(1, replacement));
  EXPECT_FALSE(list.SetAt(2, replacement));

  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, x2[3] = {2, 0, 0};
  EXPECT_TRUE(IsValidThreePointPlane(o, x, y));
  EXPECT_FALSE(IsValidThreePointPlane(o, o, y));
  EXPECT_FALSE(IsValidThreePointPlane(o, x, x2));  // collinear
}

}  // namespace
