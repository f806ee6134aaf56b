/*
 * Checks how a DataArray reads rows back as a value and a magnitude, how it ranges both, and how a
 * DataArrayTable looks up its items. An array is allocated with rows, components and a kind, then
 * filled through SetRow or directly through Values, and UpdateRange is called before the bounds
 * are read. The large-array test compares those bounds with a reference loop written out in the
 * test, under one and eight worker threads.
 */
#include "util/DataArray.h"

#include <gtest/gtest.h>

#include "ScopedWorkerThreads.h"
#include "TestSupport.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "util/WorkerThreads.h"

namespace {

// One row with its kind and the value and magnitude expected from it; the row's length is also the
// component count of the array.
struct RowCase {
  int kind;  // the stored number
  std::vector<double> row;
  double value;
  double magnitude;
};
// GoogleTest finds this by argument-dependent lookup when it names a case. The expected results
// are left out of the text.
void PrintTo(const RowCase& c, std::ostream* os) { *os << mirvex::test::Fields(c.kind, c.row); }

class DataArrayRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(DataArrayRowTest, ValueAndMagnitude) {
  const RowCase& c = GetParam();
  DataArray a;
  ASSERT_TRUE(a.Allocate(1, static_cast<int>(c.row.size()), static_cast<DataArrayKind>(c.kind)));
  a.SetRow(0, c.row.data());
  EXPECT_DOUBLE_EQ(a.GetValue(0), c.value);
  EXPECT_DOUBLE_EQ(a.GetMagnitude(0), c.magnitude);
}

// Worked case: {1, 2, 2, 7} as vector and value has magnitude sqrt(1 + 4 + 4) = 3 from the first
// three components and value 7 from the fourth.
INSTANTIATE_TEST_SUITE_P(Kinds, DataArrayRowTest,
                         ::testing::Values(RowCase{0, {4.5}, 4.5, 0.0},             // one value
                                           RowCase{1, {3, 4, 0}, 5.0, 5.0},         // vector
                                           RowCase{2, {1, 2, 2, 7}, 7.0, 3.0},      // vector and value
                                           RowCase{3, {2, 9}, 9.0, 2.0},            // two values
                                           RowCase{4, {1, 2, 3, 4, 5, 6}, 6.0, 0.0},  // six values
                                           RowCase{6, {0.5, 0.5, 0.5, 1}, 0.0, 0.0},  // colour
                                           // Kinds that name more components than the row has read 0.
                                           RowCase{4, {1, 2}, 0.0, 0.0}));

TEST(DataArrayTest, EmptyAllocationAndOutOfRangeRows) {
  DataArray a;
  // Zero rows or zero components is a successful allocation that holds no values.
  EXPECT_TRUE(a.Allocate(0, 3, kArrayVector));
  EXPECT_EQ(a.ValueCount, 0);
  EXPECT_EQ(a.GetValue(0), 0.0);
  EXPECT_TRUE(a.Allocate(2, 0, kArrayVector));
  EXPECT_EQ(a.ValueCount, 0);

  ASSERT_TRUE(a.Allocate(2, 1, kArrayValue));
  const double v = 3.0;
  // With two rows the valid indices are 0 and 1, so 2 is the first one past the end.
  a.SetRow(2, &v);   // ignored
  a.SetRow(-1, &v);  // ignored
  EXPECT_EQ(a.GetValue(2), 0.0);
  EXPECT_EQ(a.GetValue(-1), 0.0);
  // Still the zeros that Allocate left, so neither ignored write landed in a valid row.
  EXPECT_EQ(a.Values, (std::vector<double>{0.0, 0.0}));
}

TEST(DataArrayTest, UpdateRange) {
  DataArray one;
  ASSERT_TRUE(one.Allocate(3, 1, kArrayValue));
  for (int i = 0; i < 3; ++i) {
    // The rows become -1, 1 and 3.
    const double v[] = {static_cast<double>(i * 2 - 1)};
    one.SetRow(i, v);
  }
  one.UpdateRange();
  EXPECT_EQ(one.ValueMin, -1.0);
  EXPECT_EQ(one.ValueMax, 3.0);
  EXPECT_EQ(one.MagnitudeMin, 0.0);  // one component: no magnitude range
  EXPECT_EQ(one.MagnitudeMax, 0.0);

  DataArray vv;  // vector and value
  ASSERT_TRUE(vv.Allocate(2, 4, kArrayVectorValue));
  // The vectors have lengths 5 and 1, and the fourth components -2 and 8 are the values. The
  // minimum value and the maximum magnitude come from the same row, so the two ranges must be
  // tracked apart.
  const double r0[] = {3, 4, 0, -2}, r1[] = {0, 0, 1, 8};
  vv.SetRow(0, r0);
  vv.SetRow(1, r1);
  vv.UpdateRange();
  EXPECT_EQ(vv.ValueMin, -2.0);
  EXPECT_EQ(vv.ValueMax, 8.0);
  EXPECT_EQ(vv.MagnitudeMin, 1.0);
  EXPECT_EQ(vv.MagnitudeMax, 5.0);

  DataArray empty;
  // A stale bound, so that the check below sees UpdateRange reset it.
  empty.ValueMin = 7.0;
  empty.UpdateRange();
  EXPECT_EQ(empty.ValueMin, 0.0);
}

// Arrays long enough to be ranged in parts on several threads give the
// bounds of one loop of std::min and std::max from the first row on: NaNs
// after the first row never enter, a NaN first row stays, and of 0 and -0
// the first seen is kept.
TEST(DataArrayTest, BigArraysRangeAsOneLoopOfMinAndMax) {
  const int rows = 300000;
  struct Case {
    int components;
    DataArrayKind kind;
    bool nanFirst;
  };
  const Case cases[] = {{1, kArrayValue, false},       {1, kArrayValue, true},      {3, kArrayVector, false},
                        {4, kArrayVectorValue, false}, {2, kArrayTwoValues, false}, {4, kArrayColour, false}};
  mirvex::test::ScopedWorkerThreads workers;
  for (int threads : {1, 8}) {
    workers.Set(threads);
    for (const Case& c : cases) {
      DataArray a;
      ASSERT_TRUE(a.Allocate(rows, c.components, c.kind));
      for (size_t i = 0; i < a.Values.size(); ++i) {
        // Values around zero, signed zeros and NaNs, with a NaN at the start
        // of many of the parts.
        const size_t r = i / static_cast<size_t>(c.components);
        double v = std::sin(static_cast<double>(i) * 0.7) * 3.0;
        // 37500 is 300000 / 8, so these NaN rows fall on the starts of eight equal parts, row 0
        // included.
        if (r % 37500 == 0 || r % 1013 == 5) v = std::nan("");
        // Runs after the NaN line and wins where both match. As 7001 is odd, the sign alternates:
        // row 3 gets 0, row 7004 gets -0.
        if (r % 7001 == 3) v = (r % 2) ? 0.0 : -0.0;
        a.Values[i] = v;
      }
      // Row 0 was made NaN above. Without this overwrite the reference would start from NaN and
      // keep it in each case.
      if (!c.nanFirst)
        for (int k = 0; k < c.components; ++k) a.Values[static_cast<size_t>(k)] = -0.0;
      double lo = 0, hi = 0, mlo = 0, mhi = 0;
      for (int r = 0; r < rows; ++r) {
        const double* row = a.Values.data() + static_cast<size_t>(r) * static_cast<size_t>(c.components);
        // At most three components enter the length, so the fourth one of a vector and value row
        // stays out.
        const double length = std::sqrt(row[0] * row[0] + (c.components > 1 ? row[1] * row[1] : 0.0) +
                                        (c.components > 2 ? row[2] * row[2] : 0.0));
        const double v = c.components == 1 ? row[0]
                         : c.kind == kArrayVector      ? length
                         : c.kind == kArrayVectorValue ? row[3]
                         : c.kind == kArrayTwoValues   ? row[1]
                                                       : 0.0;
        const double m = c.kind == kArrayVector || c.kind == kArrayVectorValue ? length
                         : c.kind == kArrayTwoValues                           ? row[0]
                                                                               : 0.0;
        // The argument order matters: std::min(lo, v) returns lo unless v < lo. A NaN v is
        // therefore dropped, a NaN lo is kept, and of two equal zeros the earlier one stays.
        // std::max behaves likewise.
        lo = r == 0 ? v : std::min(lo, v);
        hi = r == 0 ? v : std::max(hi, v);
        mlo = r == 0 ? m : std::min(mlo, m);
        mhi = r == 0 ? m : std::max(mhi, m);
      }
      a.UpdateRange();
      // Plain == would reject two NaNs and accept 0 for -0, so both are handled explicitly.
      const auto same = [](double x, double y) {
        return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
      };
      const std::string what = "threads " + std::to_string(threads) + " kind " + std::to_string(c.kind) +
                               (c.nanFirst ? " NaN first" : "");
      EXPECT_TRUE(same(a.ValueMin, lo)) << what << ": " << a.ValueMin << " vs " << lo;
      EXPECT_TRUE(same(a.ValueMax, hi)) << what << ": " << a.ValueMax << " vs " << hi;
      if (c.components != 1) {
        EXPECT_TRUE(same(a.MagnitudeMin, mlo)) << what << ": " << a.MagnitudeMin << " vs " << mlo;
        EXPECT_TRUE(same(a.MagnitudeMax, mhi)) << what << ": " << a.MagnitudeMax << " vs " << mhi;
      }
    }
  }
}

TEST(DataArrayTest, TableGetAt) {
  DataArrayTable t;
  EXPECT_EQ(t.GetAt(0), nullptr);
  t.Items.resize(2);
  // The address is compared, so GetAt must return the stored item itself and not a copy.
  EXPECT_EQ(t.GetAt(1), &t.Items[1]);
  EXPECT_EQ(t.GetAt(2), nullptr);
  EXPECT_EQ(t.GetAt(-1), nullptr);
}

}  // namespace
