/*
 * Checks PointPartElements::Build, which splits the points into consecutive runs and lists the
 * elements that touch a run. Random elements are built and filtered, the runs are checked to cover
 * the points without gaps, and a brute-force scan over the elements gives the list a run must
 * hold.
 */
#include "util/PointPartElements.h"

#include <gtest/gtest.h>

#include <random>
#include <algorithm>
#include <string>
#include <vector>

#include "ScopedWorkerThreads.h"

namespace {

TEST(PointPartElementsTest, RunsCoverThePointsAndHoldTheElementsOfTheirPoints) {
  struct Case {
    int points, parts, elements, threads;
  };
  const Case cases[] = {{0, 4, 3, 1},       {1, 1, 2, 1},        {5, 7, 40, 3},     {10, 3, 50, 1},
                        {1000, 7, 2000, 7}, {99991, 8, 70000, 7}, {1 << 20, 6, 0, 4}};
  mirvex::test::ScopedWorkerThreads workers;
  for (const Case& c : cases) {
    workers.Set(c.threads);
    std::mt19937 random(static_cast<unsigned>(c.points));
    std::vector<ElementRecord> elements;
    const int types[] = {0, 10, 20, 30, 99};
    for (int i = 0; i < c.elements; ++i) {
      ElementRecord e{types[random() % 5], {0, 0, 0, 0}};
      // Draws from -1 to the point count inclusive. With 5 points that is -1 to 5, where -1 and 5
      // name no point.
      for (int& node : e.Node) node = static_cast<int>(random() % static_cast<unsigned>(c.points + 2)) - 1;  // some off
      elements.push_back(e);
    }
    PointPartElements byPart;
    byPart.Build(elements, c.points, c.parts, [](int64_t i, const ElementRecord&) { return i % 3 != 1; });
    const std::string where = std::to_string(c.points) + " points, " + std::to_string(c.parts) + " parts";
    ASSERT_GE(byPart.Parts(), 1) << where;
    // With 0 points one empty run remains; 5 points in 7 parts give at most 5 runs, so none has to
    // be empty.
    EXPECT_LE(byPart.Parts(), std::max(1, std::min(c.parts, c.points))) << where;
    EXPECT_EQ(byPart.PartBegin(0), 0) << where;
    EXPECT_EQ(byPart.PartEnd(byPart.Parts() - 1), c.points) << where;
    for (int64_t t = 0; t < byPart.Parts(); ++t) {
      EXPECT_EQ(byPart.PartEnd(t), t + 1 < byPart.Parts() ? byPart.PartBegin(t + 1) : c.points) << where;
      if (c.points > 0) {
        EXPECT_LT(byPart.PartBegin(t), byPart.PartEnd(t)) << where << ", run " << t;
      }
      // Exactly the kept elements with a node in the run, ascending.
      std::vector<int32_t> want;
      for (int i = 0; i < c.elements; ++i) {
        if (i % 3 == 1) continue;
        const ElementRecord& e = elements[static_cast<size_t>(i)];
        // An element with several nodes in the run is listed once, while one whose nodes lie in
        // two runs belongs to both lists.
        bool in = false;
        for (int k = 0; k < ElementNodeCount(e.Type); ++k)
          in = in || (e.Node[k] >= byPart.PartBegin(t) && e.Node[k] < byPart.PartEnd(t));
        if (in) want.push_back(i);
      }
      EXPECT_EQ(std::vector<int32_t>(byPart.First(t), byPart.Last(t)), want) << where << ", run " << t;
    }
  }
}

}  // namespace
