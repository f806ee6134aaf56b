#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "util/MergeCoincidentVertices.h"

namespace merge_detail {
// The float merge without folding, kept in the library for these tests only.
bool MergeCoincidentPointsUnfolded(const float* xyz, std::size_t count, std::vector<float>& kept,
                                   std::vector<int32_t>& newIndex);
}  // namespace merge_detail

namespace {

std::vector<VertexRecord> Records(const std::vector<std::vector<double>>& points) {
  std::vector<VertexRecord> v;
  for (const auto& p : points) v.push_back(VertexRecord{p[0], p[1], p[2], -7});
  return v;
}

std::vector<int32_t> NewIndices(const std::vector<VertexRemap>& remap) {
  std::vector<int32_t> out;
  for (size_t i = 0; i < remap.size(); ++i) {
    EXPECT_EQ(remap[i].InputIndex, static_cast<int32_t>(i));
    out.push_back(remap[i].NewIndex);
  }
  return out;
}

// The merge as written: a comparison sort with VertexLess, the walk against
// the last kept vertex, the pairs sorted by input index. Only meaningful on
// data where VertexLess is a strict weak ordering; the stable sort leaves
// exact duplicates in input order. Uses the tolerances of the merge that
// `tol` came from.
void LiteralMerge(std::vector<VertexRecord>& v, std::vector<VertexRemap>& remap, const MergeTolerance& tol) {
  for (size_t i = 0; i < v.size(); ++i) v[i].Index = static_cast<int32_t>(i);
  std::stable_sort(v.begin(), v.end(),
                   [&tol](const VertexRecord& a, const VertexRecord& b) { return VertexLess(a, b, tol); });
  std::vector<VertexRecord> kept{v[0]};
  remap.push_back(VertexRemap{0, v[0].Index});
  for (size_t i = 1; i < v.size(); ++i) {
    if (!PointsCoincide(v[i], kept.back(), tol)) kept.push_back(v[i]);
    remap.push_back(VertexRemap{static_cast<int32_t>(kept.size() - 1), v[i].Index});
  }
  std::stable_sort(remap.begin(), remap.end(),
                   [](const VertexRemap& a, const VertexRemap& b) { return a.InputIndex < b.InputIndex; });
  v = kept;
}

void ExpectSameRecords(const std::vector<VertexRecord>& a, const std::vector<VertexRecord>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].X, b[i].X) << i;
    EXPECT_EQ(a[i].Y, b[i].Y) << i;
    EXPECT_EQ(a[i].Z, b[i].Z) << i;
    EXPECT_EQ(a[i].Index, b[i].Index) << i;
  }
}

struct MergeCase {
  const char* name;
  std::vector<std::vector<double>> points;
  std::vector<int32_t> newIndex;
  std::vector<int32_t> keptInput;  // input index of each kept vertex, in order
};

TEST(MergeCoincidentVerticesTest, ToleranceCases) {
  // Boxes of 0..1 give tolerances of 1e-5; 0..100000 gives exactly 1.
  const MergeCase cases[] = {
      {"1e-6 apart merge", {{0, 0, 0}, {1, 1, 1}, {0.5, 0.5, 0.5}, {0.500001, 0.5, 0.5}}, {2, 0, 1, 1}, {1, 3, 0}},
      {"2e-5 apart stay", {{0, 0, 0}, {1, 1, 1}, {0.5, 0.5, 0.5}, {0.50002, 0.5, 0.5}}, {3, 0, 2, 1}, {1, 3, 2, 0}},
      {"exactly the tolerance apart stay",
       {{0, 0, 0}, {1e5, 1e5, 1e5}, {5, 7, 7}, {6, 7, 7}, {5, 8, 7}, {5, 7, 8}},
       {5, 0, 4, 1, 2, 3},
       {1, 3, 4, 5, 2, 0}},
      {"just below the tolerance merge",
       {{0, 0, 0}, {1e5, 1e5, 1e5}, {5, 7, 7}, {5.999, 7.5, 7.25}},
       {2, 0, 1, 1},
       {1, 3, 0}},
      {"same x and y, z apart", {{0, 0, 0}, {1, 1, 1}, {0.5, 0.5, 0.2}, {0.5, 0.5, 0.7}}, {3, 0, 2, 1}, {1, 3, 2, 0}},
      {"same x and y, z within", {{0, 0, 0}, {1, 1, 1}, {0.5, 0.5, 0.2}, {0.5, 0.5, 0.200009}}, {2, 0, 1, 1}, {1, 3, 0}},
      {"all equal", {{3, 4, 5}, {3, 4, 5}, {3, 4, 5}}, {0, 0, 0}, {0}},
      {"descending x then y then z",
       {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 1, 1}},
       {4, 2, 1, 3, 0},
       {4, 2, 1, 3, 0}},
      // Each within tolerance of the next but drifting: a new vertex once the
      // drift from the kept one reaches the tolerance.
      {"drift", {{0, 0, 0}, {0.6, 0, 0}, {1.2, 0, 0}, {1.8, 0, 0}, {1e5, 1e5, 1e5}}, {2, 2, 1, 1, 0}, {4, 3, 1}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<VertexRecord> v = Records(c.points);
    std::vector<VertexRemap> remap;
    ASSERT_TRUE(MergeCoincidentVertices(v, remap));
    EXPECT_EQ(NewIndices(remap), c.newIndex);
    std::vector<int32_t> keptInput;
    for (const VertexRecord& r : v) {
      keptInput.push_back(r.Index);
      EXPECT_EQ(r.X, c.points[r.Index][0]);
    }
    EXPECT_EQ(keptInput, c.keptInput);
  }
}

TEST(MergeCoincidentVerticesTest, BoxTolerancesAndTheirLifetime) {
  std::vector<VertexRecord> v = Records({{1, -2, 5}, {3, 2, 5}, {2, 0, 5}});
  std::vector<VertexRemap> remap{VertexRemap{42, 42}};
  double box[6] = {};
  ASSERT_TRUE(MergeCoincidentVertices(v, remap, box));
  const double expectedBox[6] = {1, 3, -2, 2, 5, 5};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(box[i], expectedBox[i]);
  ASSERT_EQ(remap.size(), 4u);  // appended after what was there
  EXPECT_EQ(remap[0].NewIndex, 42);
  EXPECT_EQ(remap[1].InputIndex, 0);

  // The merge's tolerances: 2e-5 in x, 4e-5 in y, DBL_MIN in z.
  MergeTolerance tol;
  std::vector<VertexRecord> again = Records({{1, -2, 5}, {3, 2, 5}, {2, 0, 5}});
  std::vector<VertexRemap> againRemap;
  ASSERT_TRUE(MergeCoincidentVertices(again, againRemap, nullptr, &tol));
  const VertexRecord a{0, 0, 0, 0};
  EXPECT_TRUE(PointsCoincide(a, VertexRecord{1.9e-5, 3.9e-5, 0, 1}, tol));
  EXPECT_FALSE(PointsCoincide(a, VertexRecord{2.1e-5, 0, 0, 1}, tol));
  EXPECT_FALSE(PointsCoincide(a, VertexRecord{0, 4.1e-5, 0, 1}, tol));
  EXPECT_FALSE(PointsCoincide(a, VertexRecord{0, 0, DBL_MIN, 1}, tol));
  EXPECT_TRUE(PointsCoincide(a, VertexRecord{0, 0, DBL_MIN / 2, 1}, tol));
  EXPECT_TRUE(VertexLess(VertexRecord{0, 1, 0, 0}, VertexRecord{1e-5, 0, 0, 1}, tol));  // x near-equal: y decides
  EXPECT_TRUE(VertexLess(VertexRecord{1, 0, 0, 0}, VertexRecord{0, 1, 1, 1}, tol));
  EXPECT_FALSE(VertexLess(a, a, tol));

  std::vector<VertexRecord> empty;
  std::vector<VertexRemap> none;
  MergeTolerance untouched;
  untouched.Axis[0] = 7.0;
  EXPECT_TRUE(MergeCoincidentVertices(empty, none, box, &untouched));
  EXPECT_TRUE(empty.empty());
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(untouched.Axis[0], 7.0);  // an empty list sets nothing
}

// Triangle soup over a lattice (spacing 1000 in a box of 100000, so the
// tolerance is exactly 1 on every axis): each corner is written once per
// triangle, either exactly or jittered by less than a quarter tolerance, so
// VertexLess is a strict weak ordering on the data.
std::vector<VertexRecord> ConsistentSoup(unsigned seed, int side, int triangles) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> cell(0, side - 1);
  std::uniform_real_distribution<double> jitter(-0.24, 0.24);
  std::vector<char> jittered(static_cast<size_t>(side + 1) * (side + 1) * 2);
  for (char& j : jittered) j = static_cast<char>(rng() & 1);
  std::vector<VertexRecord> v{VertexRecord{0, 0, 0, 0}, VertexRecord{1e5, 1e5, 1e5, 0}};
  const double step = 1e5 / side;
  for (int t = 0; t < triangles; ++t) {
    const int i = cell(rng), j = cell(rng), k = static_cast<int>(rng() & 1);
    const int corners[3][3] = {{i, j, k}, {i + 1, j, k}, {i, j + 1, 1 - k}};
    for (const auto& c : corners) {
      VertexRecord r{c[0] * step, c[1] * step, 1000.0 + c[2] * step, 0};
      if (jittered[(static_cast<size_t>(c[0]) * (side + 1) + c[1]) * 2 + c[2]]) {
        r.X += jitter(rng);
        r.Y += jitter(rng);
        r.Z += jitter(rng);
      }
      v.push_back(r);
    }
  }
  return v;
}

TEST(MergeCoincidentVerticesTest, SoupMatchesTheLiteralMergeInEveryForm) {
  for (unsigned seed : {1u, 2u, 3u}) {
    const std::vector<VertexRecord> soup = ConsistentSoup(seed, seed == 3 ? 40 : 12, 4000);
    std::vector<VertexRecord> v = soup;
    std::vector<VertexRemap> remap;
    double box[6];
    MergeTolerance tol;
    ASSERT_TRUE(MergeCoincidentVertices(v, remap, box, &tol));
    std::vector<VertexRecord> ref = soup;
    std::vector<VertexRemap> refRemap;
    LiteralMerge(ref, refRemap, tol);
    ExpectSameRecords(v, ref);
    EXPECT_EQ(NewIndices(remap), NewIndices(refRemap));
    EXPECT_LT(v.size(), soup.size() / 2);

    std::vector<double> flat;
    for (const VertexRecord& r : soup) flat.insert(flat.end(), {r.X, r.Y, r.Z});
    std::vector<double> kept;
    std::vector<int32_t> newIndex;
    double flatBox[6];
    ASSERT_TRUE(MergeCoincidentPoints(flat.data(), soup.size(), kept, newIndex, flatBox));
    EXPECT_EQ(newIndex, NewIndices(remap));
    ASSERT_EQ(kept.size(), 3 * v.size());
    for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(kept[3 * i + 1], v[i].Y);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(flatBox[i], box[i]);

    // Floats merge like the same values widened to doubles.
    std::vector<float> flatF(flat.begin(), flat.end());
    std::vector<VertexRecord> widened;
    for (size_t i = 0; i < soup.size(); ++i) widened.push_back(VertexRecord{flatF[3 * i], flatF[3 * i + 1], flatF[3 * i + 2], 0});
    std::vector<float> keptF;
    ASSERT_TRUE(MergeCoincidentPoints(flatF.data(), soup.size(), keptF, newIndex));
    std::vector<VertexRemap> widenedRemap;
    ASSERT_TRUE(MergeCoincidentVertices(widened, widenedRemap));
    EXPECT_EQ(newIndex, NewIndices(widenedRemap));
    ASSERT_EQ(keptF.size(), 3 * widened.size());
    for (size_t i = 0; i < widened.size(); ++i) EXPECT_EQ(keptF[3 * i + 2], widened[i].Z);
  }
}

// Where the tolerance comparison is no strict weak ordering (dense values,
// NaN, infinities) the merge still ends with a sound result: every vertex
// maps to a kept vertex that it coincides with, or is that vertex.
TEST(MergeCoincidentVerticesTest, InconsistentDataStaysSound) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<std::vector<VertexRecord>> sets(3);
  for (int i = 0; i < 20000; ++i) sets[0].push_back(VertexRecord{u(rng), u(rng) * 1e-4, u(rng) * 1e-4, 0});
  for (int i = 0; i < 2000; ++i) {
    const double x = std::floor(u(rng) * 50) * 1e-5 * 0.7;  // chains 0.7 tolerances apart
    sets[1].push_back(VertexRecord{x, std::floor(u(rng) * 3), i % 5 == 0 ? nan : 0.0, 0});
  }
  sets[1].push_back(VertexRecord{1e-5 * 0.7 * 60, 0, 0, 0});
  sets[2] = {{nan, nan, nan, 0}, {inf, 0, 0, 0}, {-inf, 0, 0, 0}, {1, 2, 3, 0}, {nan, 0, 0, 0}, {1, 2, 3, 0}};
  for (const auto& input : sets) {
    std::vector<VertexRecord> v = input;
    std::vector<VertexRemap> remap;
    MergeTolerance tol;
    ASSERT_TRUE(MergeCoincidentVertices(v, remap, nullptr, &tol));
    ASSERT_EQ(remap.size(), input.size());
    std::vector<bool> seen(input.size());
    for (const VertexRecord& r : v) {
      ASSERT_GE(r.Index, 0);
      ASSERT_LT(r.Index, static_cast<int32_t>(input.size()));
      EXPECT_FALSE(seen[r.Index]);
      seen[r.Index] = true;
    }
    for (size_t i = 0; i < input.size(); ++i) {
      const int32_t n = remap[i].NewIndex;
      ASSERT_GE(n, 0);
      ASSERT_LT(n, static_cast<int32_t>(v.size()));
      VertexRecord in = input[i];
      EXPECT_TRUE(v[n].Index == static_cast<int32_t>(i) || PointsCoincide(in, v[n], tol)) << i;
    }
  }
}

// Exact duplicates are folded before the sort; the result must be that of
// sorting every vertex, also where the order is inconsistent (drifting
// chains), with +0 and -0, NaN and infinities among the duplicates.
TEST(MergeCoincidentVerticesTest, FoldedDuplicatesMatchTheUnfoldedMerge) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::mt19937 rng(11);
  std::vector<std::vector<VertexRecord>> sets(4);
  // Few distinct values, each repeated many times; drifting x chains.
  const double pool[] = {0.0, -0.0, 1e-5 * 0.7, 1e-5 * 1.4, 1e-5 * 2.1, 0.5, 1.0, nan, inf, -inf};
  for (int i = 0; i < 6000; ++i) {
    const auto pick = [&](int size) { return pool[rng() % static_cast<unsigned>(size)]; };
    sets[0].push_back(VertexRecord{pick(7), pick(7), pick(7), 0});
    sets[1].push_back(VertexRecord{pick(8), pick(7), pick(8), 0});
    sets[2].push_back(VertexRecord{pick(10), pick(10), pick(10), 0});
  }
  // A lattice soup whose corners repeat, in random order.
  sets[3] = ConsistentSoup(4, 6, 3000);
  for (int i = 0; i < 3000; ++i) sets[3].push_back(sets[3][rng() % sets[3].size()]);
  std::shuffle(sets[3].begin(), sets[3].end(), rng);
  sets.push_back({{inf, 0, 0, 0}, {inf, 0, 0, 0}});  // x extent NaN: nothing coincides
  for (size_t s = 0; s < sets.size(); ++s) {
    SCOPED_TRACE(s);
    // Doubles against the record merge, which sorts every vertex.
    std::vector<VertexRecord> ref = sets[s];
    std::vector<VertexRemap> refRemap;
    double box[6], refBox[6];
    ASSERT_TRUE(MergeCoincidentVertices(ref, refRemap, refBox));
    std::vector<double> flatD;
    for (const VertexRecord& r : sets[s]) flatD.insert(flatD.end(), {r.X, r.Y, r.Z});
    std::vector<double> keptD;
    std::vector<int32_t> newIndexD;
    ASSERT_TRUE(MergeCoincidentPoints(flatD.data(), sets[s].size(), keptD, newIndexD, box));
    ASSERT_EQ(keptD.size(), 3 * ref.size());
    for (size_t i = 0; i < ref.size(); ++i) EXPECT_EQ(std::memcmp(&keptD[3 * i], &ref[i].X, 3 * sizeof(double)), 0) << i;
    EXPECT_EQ(newIndexD, NewIndices(refRemap));
    EXPECT_EQ(std::memcmp(box, refBox, sizeof box), 0);
    if (s == 0) {
      EXPECT_LT(ref.size(), sets[s].size() / 4);
    }

    // Floats, with a signalling and a quiet NaN that widen to the same double.
    std::vector<float> flat;
    for (const VertexRecord& r : sets[s]) flat.insert(flat.end(), {static_cast<float>(r.X), static_cast<float>(r.Y), static_cast<float>(r.Z)});
    flat.insert(flat.end(), {std::numeric_limits<float>::signaling_NaN(), 0.5f, 0.5f,
                             std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f});
    std::vector<float> kept, refKept;
    std::vector<int32_t> newIndex, refIndex;
    ASSERT_TRUE(MergeCoincidentPoints(flat.data(), flat.size() / 3, kept, newIndex));
    ASSERT_TRUE(merge_detail::MergeCoincidentPointsUnfolded(flat.data(), flat.size() / 3, refKept, refIndex));
    ASSERT_EQ(kept.size(), refKept.size());
    EXPECT_EQ(std::memcmp(kept.data(), refKept.data(), kept.size() * sizeof(float)), 0);
    EXPECT_EQ(newIndex, refIndex);
  }
}

TEST(MergeCoincidentVerticesTest, FlatInputChecks) {
  std::vector<float> kept{1};
  std::vector<int32_t> newIndex{1};
  EXPECT_FALSE(MergeCoincidentPoints(static_cast<const float*>(nullptr), 3, kept, newIndex));
  EXPECT_TRUE(MergeCoincidentPoints(static_cast<const float*>(nullptr), 0, kept, newIndex));
  EXPECT_TRUE(kept.empty());
  EXPECT_TRUE(newIndex.empty());
}

}  // namespace
