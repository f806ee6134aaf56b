/*
 * Runs random adds and removes on an EdgeKeySet and on a std::set of ordered pairs, and requires
 * size and membership to agree after each step; the fixed seed repeats the same sequence.
 */
#include "cad/EdgeKeySet.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

namespace {

TEST(EdgeKeySet, MatchesAnOrderedSetUnderRandomAddAndRemove) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> pos(0, 60), op(0, 2);
  EdgeKeySet set;
  std::set<std::pair<int, int>> reference;
  for (int step = 0; step < 20000; ++step) {
    int a = pos(rng), b = pos(rng);
    const auto key = std::minmax(a, b);
    if (op(rng) == 0) {
      set.Remove(a, b);
      reference.erase(key);
    } else {
      set.Add(b, a);  // either direction names the same edge
      reference.insert(key);
    }
    ASSERT_EQ(set.Size(), reference.size());
    // key holds references to a and b, because std::minmax returns them, so both may be redrawn
    // here only after its last use.
    a = pos(rng), b = pos(rng);
    ASSERT_EQ(set.Contains(a, b), reference.count(std::minmax(a, b)) == 1);
  }
  set.Clear();
  EXPECT_TRUE(set.Empty());
  EXPECT_FALSE(set.Contains(1, 2));
}

}  // namespace
