/*
 * Checks mirvex::ParallelSort against std::sort on the same shuffled items, and
 * mirvex::ParallelGather against values recomputed from the index list. ItemLess serves both
 * sorts. The thread count is set through a ScopedWorkerThreads object before the parallel call, so
 * one input runs with several counts.
 */
#include "util/ParallelSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "util/WorkerThreads.h"
#include "ScopedWorkerThreads.h"

namespace {

struct Item {
  double Key;
  int32_t Index;
};

// The index breaks ties and is unique, so exactly one sorted sequence exists. Without it, items
// with equal keys could come out in either order and the comparison with std::sort would prove
// nothing.
bool ItemLess(const Item& a, const Item& b) { return a.Key != b.Key ? a.Key < b.Key : a.Index < b.Index; }

}  // namespace

// Any thread count and any split into runs (odd run counts, runs smaller
// than the grain, sizes not divisible by the count) gives std::sort's order.
TEST(ParallelSort, GivesTheOrderOfStdSortOnAnyNumberOfThreads) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> key(0, 999);  // many equal keys: the index decides
  mirvex::test::ScopedWorkerThreads workers;
  for (const size_t n : {size_t(0), size_t(1), size_t(17), size_t(1000), size_t(100003)}) {
    std::vector<Item> items(n);
    for (size_t i = 0; i < n; ++i) items[i] = {key(random) * 0.5, static_cast<int32_t>(i)};
    std::shuffle(items.begin(), items.end(), random);
    std::vector<Item> expected = items;
    std::sort(expected.begin(), expected.end(), ItemLess);
    for (const int threads : {1, 2, 3, 7, 8}) {
      for (const int64_t grain : {int64_t(1), int64_t(100), int64_t(1) << 15}) {
        SCOPED_TRACE(testing::Message() << n << " items, " << threads << " threads, grain " << grain);
        workers.Set(threads);
        std::vector<Item> sorted = items;
        mirvex::ParallelSort(sorted, ItemLess, grain);
        ASSERT_EQ(sorted.size(), expected.size());
        for (size_t i = 0; i < n; ++i) {
          // An index names one item, so comparing it is enough; the break keeps the report to one
          // difference per combination.
          if (sorted[i].Index != expected[i].Index) {
            ADD_FAILURE() << "differs at " << i;
            break;
          }
        }
      }
    }
  }
}

TEST(ParallelSort, GatherTakesEveryIndexedItem) {
  std::vector<double> in(200000);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<double>(i) * 1.5;
  std::vector<int32_t> index(in.size() / 2);
  std::mt19937 random(3);
  for (int32_t& k : index) k = static_cast<int32_t>(random() % in.size());
  mirvex::test::ScopedWorkerThreads workers;
  for (const int threads : {1, 5}) {
    workers.Set(threads);
    // Gathered values are 0 or more, so a slot still at -1 was not written.
    std::vector<double> out(index.size(), -1.0);
    mirvex::ParallelGather(in.data(), index, out.data(), 1000);
    for (size_t k = 0; k < index.size(); ++k) ASSERT_EQ(out[k], static_cast<double>(index[k]) * 1.5) << k;
  }
}
