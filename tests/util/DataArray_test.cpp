#include "util/DataArray.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <vector>

namespace {

struct RowCase {
  int kind;  // the stored number
  std::vector<double> row;
  double value;
  double magnitude;
};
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
  EXPECT_TRUE(a.Allocate(0, 3, kArrayVector));
  EXPECT_EQ(a.ValueCount, 0);
  EXPECT_EQ(a.GetValue(0), 0.0);
  EXPECT_TRUE(a.Allocate(2, 0, kArrayVector));
  EXPECT_EQ(a.ValueCount, 0);

  ASSERT_TRUE(a.Allocate(2, 1, kArrayValue));
  const double v = 3.0;
  a.SetRow(2, &v);   // ignored
  a.SetRow(-1, &v);  // ignored
  EXPECT_EQ(a.GetValue(2), 0.0);
  EXPECT_EQ(a.GetValue(-1), 0.0);
  EXPECT_EQ(a.Values, (std::vector<double>{0.0, 0.0}));
}

TEST(DataArrayTest, UpdateRange) {
  DataArray one;
  ASSERT_TRUE(one.Allocate(3, 1, kArrayValue));
  for (int i = 0; i < 3; ++i) {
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
  const double r0[] = {3, 4, 0, -2}, r1[] = {0, 0, 1, 8};
  vv.SetRow(0, r0);
  vv.SetRow(1, r1);
  vv.UpdateRange();
  EXPECT_EQ(vv.ValueMin, -2.0);
  EXPECT_EQ(vv.ValueMax, 8.0);
  EXPECT_EQ(vv.MagnitudeMin, 1.0);
  EXPECT_EQ(vv.MagnitudeMax, 5.0);

  DataArray empty;
  empty.ValueMin = 7.0;
  empty.UpdateRange();
  EXPECT_EQ(empty.ValueMin, 0.0);
}

TEST(DataArrayTest, TableGetAt) {
  DataArrayTable t;
  EXPECT_EQ(t.GetAt(0), nullptr);
  t.Items.resize(2);
  EXPECT_EQ(t.GetAt(1), &t.Items[1]);
  EXPECT_EQ(t.GetAt(2), nullptr);
  EXPECT_EQ(t.GetAt(-1), nullptr);
}

}  // namespace
