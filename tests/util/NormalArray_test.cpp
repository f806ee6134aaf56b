#include "util/NormalArray.h"

#include <gtest/gtest.h>

namespace {

TEST(NormalArrayTest, AllocateSetGet) {
  NormalArray a;
  ASSERT_TRUE(a.Allocate(2));
  double v[3] = {9, 9, 9};
  EXPECT_FALSE(a.Get(0, v));  // allocated without flags
  const double n[] = {0, 1, 0};
  a.Set(1, n);
  a.Set(2, n);   // outside: ignored
  a.Set(-1, n);  // outside: ignored
  ASSERT_TRUE(a.Get(1, v));
  EXPECT_EQ(v[1], 1.0);
  EXPECT_FALSE(a.Get(2, v));  // index equal to the count
  EXPECT_FALSE(a.Get(-1, v));
  a.Withdraw(1);
  EXPECT_FALSE(a.Get(1, v));

  EXPECT_TRUE(a.Allocate(0));
  EXPECT_EQ(a.Count(), 0);
  EXPECT_TRUE(a.Allocate(-3));
  EXPECT_EQ(a.Count(), 0);
}

}  // namespace
