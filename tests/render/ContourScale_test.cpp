#include "render/ContourScale.h"

#include <GL/gl.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "ScopedWorkerThreads.h"
#include "TestNumbers.h"
#include "cad/CGeometry.h"
#include "cad/GeometryModel.h"
#include "platform/offscreen/OffscreenGlContext.h"
#include "util/WorkerThreads.h"

namespace {

// A data set of one mesh entity with points and one data array.
struct TestModel {
  GeometryModel Model;
  CGeometry_Mesh* Mesh = nullptr;

  TestModel(const std::vector<std::array<double, 3>>& points, const std::vector<double>& values,
            const std::string& name = "Data") {
    Mesh = static_cast<CGeometry_Mesh*>(Model.Entities.AddNew(GeometryMesh));
    ModelData& data = Mesh->Model;
    data.Points.Allocate(static_cast<int32_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
      data.SetPoint(static_cast<int32_t>(i), points[i][0], points[i][1], points[i][2]);
    if (!values.empty()) {
      DataArray array;
      array.Allocate(static_cast<int>(values.size()), 1, kArrayValue);
      for (size_t i = 0; i < values.size(); ++i) array.SetRow(static_cast<int>(i), &values[i]);
      array.Name = name;
      data.DataArrays.Items.push_back(array);
    }
    Model.Update(false, nullptr);
    Model.CollectDataRanges(Model.Meshes.DataRanges);
  }
};

// Points on the x axis whose data values are `values`.
TestModel ValuesModel(const std::vector<double>& values) {
  std::vector<std::array<double, 3>> points;
  for (size_t i = 0; i < values.size(); ++i) points.push_back({static_cast<double>(i), 0.0, 0.0});
  return TestModel(points, values);
}

// Four levels of the typed-boundary kind over the values 0 .. 10, evenly
// spaced to start with.
ContourScale FourTypedLevels() {
  TestModel m = ValuesModel({0, 10});
  ContourScale s;
  s.SetDataRange(m.Model);
  s.SetContourType(4);
  s.SetColorCount(4);
  s.AutoScaleFlg = true;
  s.UpdateScale();
  return s;
}

// A scale over the data values of the model with the given type.
ContourScale ScaleFor(const TestModel& m, int type, bool automatic = true) {
  ContourScale scale;
  scale.SetDataRange(m.Model);
  scale.SetContourType(type);
  scale.AutoScaleFlg = automatic;
  scale.UpdateScale();
  return scale;
}

std::array<double, 3> Entry(const ContourScale& s, int k) {
  return {s.DetailColor[0][k], s.DetailColor[1][k], s.DetailColor[2][k]};
}
std::array<double, 3> Base(const ContourScale& s, int k) { return {s.BaseColor[0][k], s.BaseColor[1][k], s.BaseColor[2][k]}; }
std::array<double, 3> Tolerance(const ContourScale& s, int k) {
  return {s.ToleranceColor[0][k], s.ToleranceColor[1][k], s.ToleranceColor[2][k]};
}

// The counts and data type a new legend writes are checked against the
// settings format by SettingFiles.NewGraphWritesTheStatedNewValues.
TEST(ContourScale, DefaultsAndClampingSetters) {
  ContourScale s;
  EXPECT_EQ(s.CurrentMin, -1.0);
  EXPECT_EQ(s.CurrentMax, 1.0);
  // The stated built-in ramp, blue through green to red, and the five
  // tolerance colours.
  const std::array<double, 3> ramp[20] = {
      {0, 0, 0.82},     {0, 0.143, 1},    {0, 0.286, 1},    {0, 0.429, 1}, {0, 0.572, 1},
      {0, 0.715, 1},    {0, 0.858, 1},    {0, 0.98, 0.98},  {0, 0.98, 0.65}, {0, 1, 0},
      {0.5, 1, 0},      {0.75, 1, 0},     {0.98, 0.98, 0},  {1, 0.858, 0}, {1, 0.715, 0},
      {1, 0.572, 0},    {1, 0.429, 0},    {1, 0.286, 0},    {1, 0.143, 0}, {0.92, 0, 0}};
  for (int k = 0; k < 20; ++k) EXPECT_EQ(Base(s, k), ramp[k]) << k;
  const std::array<double, 3> tolerance[5] = {{0, 0, 0.82}, {0, 0.98, 0.98}, {0, 1, 0}, {0.98, 0.98, 0}, {0.92, 0, 0}};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(Tolerance(s, k), tolerance[k]) << k;
  for (int c = 0; c < 3; ++c) EXPECT_EQ(s.NoValueColor[c], 0.85);
  EXPECT_TRUE(s.ChangedFlg);

  const int counts[][2] = {{1, 2}, {0, 2}, {-5, 2}, {600, 512}, {100000, 512}, {37, 37}};
  for (const auto& c : counts) {
    s.SetColorCount(c[0]);
    EXPECT_EQ(s.ColorCount, c[1]) << c[0];
  }
  const int bars[][2] = {{0, 1}, {-3, 1}, {70, 50}, {50, 50}, {7, 7}};
  for (const auto& c : bars) {
    s.SetContourBarValueMax(c[0]);
    EXPECT_EQ(s.ContourBarValueMax, c[1]) << c[0];
  }

  s.BuildColorTable();
  EXPECT_FALSE(s.ChangedFlg);
  const double red[3] = {1, 0, 0};
  s.SetBaseColor(20, red);
  s.SetBaseColor(-1, red);
  s.SetToleranceColor(5, red);
  EXPECT_FALSE(s.ChangedFlg);
  EXPECT_EQ(Base(s, 0), (std::array<double, 3>{0, 0, 0.82}));
  s.SetDefaultColors();  // unchanged colours leave the flag
  EXPECT_FALSE(s.ChangedFlg);
  s.SetBaseColor(3, red);
  EXPECT_TRUE(s.ChangedFlg);
}

TEST(ContourScale, DataItemsAndTheirFallback) {
  TestModel withData = ValuesModel({1, 2, 3});
  ContourScale s;
  s.SetDataRange(withData.Model);
  EXPECT_TRUE(s.HasDataItem("Data"));
  EXPECT_EQ(s.GetScaleDataLabel(), "Data");
  s.SelectDataItem("nothing");
  EXPECT_EQ(s.SelectValueIndex, 0);
  s.SelectValueIndex = 7;
  EXPECT_EQ(s.GetSelectedDataItem().Name, "Data");
  EXPECT_EQ(s.GetSelectedDataItem().Maximum, 0.0);

  // A second data set widens the item of the same name and adds new ones.
  TestModel more = TestModel({{5, 6, 7}}, {10}, "Pressure");
  TestModel wider = ValuesModel({-4, 0});
  s.ExtendDataRange(more.Model);
  s.ExtendDataRange(wider.Model);
  ASSERT_EQ(s.DataItems.size(), 2u);
  EXPECT_EQ(s.DataItems[0].Minimum, -4.0);
  EXPECT_EQ(s.DataItems[0].Maximum, 3.0);
  EXPECT_EQ(s.DataItems[1].Name, "Pressure");
  EXPECT_EQ(s.DataMax[0], 5.0);  // box x
  EXPECT_EQ(s.DataMax[2], 7.0);

  // No data arrays: the scale colours z.
  TestModel bare({{0, 0, -2}, {1, 1, 4}}, {});
  ContourScale z;
  z.SetDataRange(bare.Model);
  z.AutoScaleFlg = true;
  z.UpdateScale();
  EXPECT_EQ(z.ScaleDataType, 2);
  EXPECT_EQ(z.GetScaleDataLabel(), "Z");
  EXPECT_EQ(z.CurrentMin, -2.0);
  EXPECT_EQ(z.CurrentMax, 4.0);
}

TEST(ContourScale, StandardLevelsAndLabels) {
  TestModel m = ValuesModel({0, 100});
  ContourScale s = ScaleFor(m, 0);
  EXPECT_EQ(s.CurrentWidth, 100.0);
  const struct {
    double t;
    int level;
  } cases[] = {{0.0, -1}, {-0.5, -1}, {0.05, 1}, {0.049, 0}, {0.5, 10}, {1.0, 20}, {1.0000001, 20}, {kNaN, -1}};
  for (const auto& c : cases) EXPECT_EQ(s.ValueToColorIndex(c.t), c.level) << c.t;
  EXPECT_EQ(s.LabelCount, 20);
  for (int j = 0; j <= 20; ++j) {
    EXPECT_DOUBLE_EQ(s.LabelValues[j], 5.0 * j);
    EXPECT_DOUBLE_EQ(s.LabelPositions[j], j / 20.0);
    EXPECT_DOUBLE_EQ(s.GetDetailValues()[j], 5.0 * j);
  }
  // Fewer label intervals than levels.
  s.SetContourBarValueMax(4);
  s.UpdateScale();
  EXPECT_EQ(s.LabelCount, 4);
  EXPECT_DOUBLE_EQ(s.LabelValues[1], 25.0);
  // The table runs from the first to the last base colour.
  EXPECT_EQ(Entry(s, 0), Base(s, 0));
  EXPECT_EQ(Entry(s, 19), Base(s, 19));
  // ReverseFlg mirrors it.
  ContourScale r = s;
  r.ReverseFlg = true;
  r.ChangedFlg = true;
  r.BuildColorTable();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Entry(r, i), Entry(s, 19 - i)) << i;
}

TEST(ContourScale, AutomaticLogarithmOverThreeDecades) {
  TestModel m = ValuesModel({1, 5, 1000});
  ContourScale s = ScaleFor(m, 1);
  EXPECT_EQ(s.ContourType, 1);
  EXPECT_DOUBLE_EQ(s.CurrentMin, 1.0);
  EXPECT_DOUBLE_EQ(s.CurrentMax, 1000.0);
  ASSERT_EQ(s.ColorCount, 27);
  std::vector<double> expected;
  for (double decade : {1.0, 10.0, 100.0})
    for (int i = 1; i <= 9; ++i) expected.push_back(i * decade);
  expected.push_back(1000.0);
  for (int k = 0; k <= 27; ++k) EXPECT_NEAR(s.GetDetailValues()[k], expected[static_cast<size_t>(k)], 1e-9) << k;
  ASSERT_EQ(s.LabelCount, 3);
  for (int j = 0; j <= 3; ++j) {
    EXPECT_NEAR(s.LabelValues[j], std::pow(10.0, j), 1e-9);
    EXPECT_NEAR(s.LabelPositions[j], j / 3.0, 1e-12);
  }
  // Levels by value: boundaries belong to the level above them.
  const auto level = [&](double v) { return s.ValueToColorIndex((v - s.CurrentMin) / s.CurrentWidth); };
  EXPECT_EQ(level(1.5), 0);
  EXPECT_EQ(level(2.0), 1);
  EXPECT_EQ(level(10.0), 9);
  EXPECT_EQ(level(950.0), 26);
  EXPECT_EQ(level(900.0), 26);  // exactly on the last lower boundary
  EXPECT_EQ(level(999.0), 26);  // inside the top level
  EXPECT_EQ(level(1000.0), 27);  // the maximum counts as above, as in the standard type
  EXPECT_EQ(level(1001.0), 27);

  // With a larger label cap than levels, every boundary is labelled.
  s.SetContourBarValueMax(50);
  s.UpdateScale();
  EXPECT_EQ(s.LabelCount, 27);
  EXPECT_NEAR(s.LabelValues[10], 20.0, 1e-9);
}

TEST(ContourScale, AutomaticLogarithmOverMoreThanFiftyDecadesStaysInItsLabelTable) {
  // 300 decades: 300 levels and one label every 6th decade; 600 decades are
  // halved into 300 steps of two decades.
  const struct {
    double lo, hi;
    int levels, labels;
  } cases[] = {{1e-150, 1e150, 300, 50}, {1e-300, 1e300, 300, 50}, {1e-30, 1e30, 60, 30}};
  for (const auto& c : cases) {
    TestModel m = ValuesModel({c.lo, c.hi});
    ContourScale s = ScaleFor(m, 1);
    EXPECT_EQ(s.ColorCount, c.levels) << c.lo;
    ASSERT_LE(s.LabelCount, 50) << c.lo;
    EXPECT_EQ(s.LabelCount, c.labels) << c.lo;
    EXPECT_DOUBLE_EQ(s.LabelPositions[s.LabelCount], 1.0);
    EXPECT_NEAR(std::log10(s.LabelValues[s.LabelCount]), std::log10(c.hi), 1e-6);
    for (int j = 1; j <= s.LabelCount; ++j) EXPECT_GT(s.LabelPositions[j], s.LabelPositions[j - 1]);
  }
}

TEST(ContourScale, LogarithmFallsBackToStandardWithoutPositiveData) {
  for (const std::vector<double>& values : {std::vector<double>{0, 10}, std::vector<double>{-1, 10},
                                            std::vector<double>{3, 3}}) {
    TestModel m = ValuesModel(values);
    ContourScale s;
    s.SetDataRange(m.Model);
    s.SetContourType(1);
    s.BuildColorTable();
    s.UpdateScale();
    EXPECT_EQ(s.ContourType, 0) << values[0];
    s.SetContourType(1);
    s.SetDataRange(m.Model);  // taking a range checks as well
    EXPECT_EQ(s.ContourType, 0);
    EXPECT_TRUE(s.ChangedFlg);
  }
}

TEST(ContourScale, ToleranceBands) {
  TestModel m = ValuesModel({0, 100});
  ContourScale s = ScaleFor(m, 3);
  ASSERT_EQ(s.ColorCount, 19);
  EXPECT_DOUBLE_EQ(s.ContourToleranceMin, 45.0);
  EXPECT_DOUBLE_EQ(s.ContourToleranceMax, 55.0);
  EXPECT_DOUBLE_EQ(s.GetDetailValues()[9], 45.0);
  EXPECT_DOUBLE_EQ(s.GetDetailValues()[10], 55.0);
  EXPECT_DOUBLE_EQ(s.GetDetailValues()[0], 0.0);
  EXPECT_DOUBLE_EQ(s.GetDetailValues()[19], 100.0);
  EXPECT_EQ(s.ValueToColorIndex(0.5), 9);  // inside the band
  EXPECT_EQ(Entry(s, 9), Tolerance(s, 2));
  EXPECT_EQ(Entry(s, 0), Tolerance(s, 0));
  EXPECT_EQ(Entry(s, 18), Tolerance(s, 4));
  EXPECT_EQ(Entry(s, 8), Tolerance(s, 1));
  EXPECT_EQ(Entry(s, 10), Tolerance(s, 3));
  // Labels: the largest odd count under the cap; the band at 0.475 .. 0.525.
  EXPECT_EQ(s.LabelCount, 19);
  s.SetContourBarValueMax(8);
  s.UpdateScale();
  EXPECT_EQ(s.LabelCount, 7);
  EXPECT_DOUBLE_EQ(s.LabelPositions[3], 0.475);
  EXPECT_DOUBLE_EQ(s.LabelPositions[4], 0.525);
  EXPECT_DOUBLE_EQ(s.LabelValues[3], 45.0);
  // A band outside the range is reset to the middle.
  s.ContourToleranceMin = 80;
  s.ContourToleranceMax = 120;
  s.UpdateScale();
  EXPECT_DOUBLE_EQ(s.ContourToleranceMax, 55.0);

  // Two levels become three, one per ramp end and the band.
  s.SetColorCount(2);
  s.UpdateScale();
  ASSERT_EQ(s.ColorCount, 3);
  EXPECT_EQ(Entry(s, 0), Tolerance(s, 0));
  EXPECT_EQ(Entry(s, 1), Tolerance(s, 2));
  EXPECT_EQ(Entry(s, 2), Tolerance(s, 4));
  s.ReverseFlg = true;
  s.ChangedFlg = true;
  s.BuildColorTable();
  EXPECT_EQ(Entry(s, 0), Tolerance(s, 4));
}

TEST(ContourScale, AbsoluteValueIsSymmetric) {
  TestModel m = ValuesModel({-3, 5});
  ContourScale s;
  s.SetDataRange(m.Model);
  s.SetContourType(2);
  s.SetColorCount(21);
  s.UpdateScale();  // the scale maximum is still 0
  EXPECT_DOUBLE_EQ(s.CurrentMin, -5.0);
  EXPECT_DOUBLE_EQ(s.CurrentMax, 5.0);
  ASSERT_EQ(s.ColorCount, 22);
  EXPECT_EQ(Entry(s, 10), Base(s, 0));
  EXPECT_EQ(Entry(s, 11), Base(s, 0));
  EXPECT_EQ(Entry(s, 0), Base(s, 19));
  EXPECT_EQ(Entry(s, 21), Base(s, 19));
  for (int i = 0; i < 11; ++i) EXPECT_EQ(Entry(s, 10 - i), Entry(s, 11 + i)) << i;
  // Two levels: both halves take the first base colour.
  s.SetColorCount(2);
  s.UpdateScale();
  EXPECT_EQ(Entry(s, 0), Base(s, 0));
  EXPECT_EQ(Entry(s, 1), Base(s, 0));
}

TEST(ContourScale, NumericalInputBoundaries) {
  ContourScale s = FourTypedLevels();
  EXPECT_DOUBLE_EQ(s.GetDetailValues()[1], 2.5);

  EXPECT_FALSE(s.SetDetailValues({0, 1, 1, 5, 10}));    // equal neighbours
  EXPECT_FALSE(s.SetDetailValues({0, 1, 0.5, 5, 10}));  // falling
  EXPECT_FALSE(s.SetDetailValues({0, 1, kNaN, 5, 10}));
  EXPECT_FALSE(s.SetDetailValues({0, 1, 5, 10}));  // too few
  EXPECT_DOUBLE_EQ(s.GetDetailValues()[1], 2.5);
  ASSERT_TRUE(s.SetDetailValues({0, 1, 2, 5, 10}));
  s.UpdateScale();  // nothing changed: the typed boundaries stay
  EXPECT_DOUBLE_EQ(s.GetDetailValues()[3], 5.0);
  const auto level = [&](double v) { return s.ValueToColorIndex(v / 10.0); };
  EXPECT_EQ(level(0.5), 0);
  EXPECT_EQ(level(1.0), 1);
  EXPECT_EQ(level(4.9), 2);
  EXPECT_EQ(level(7.0), 3);
  EXPECT_EQ(level(9.99), 3);
  EXPECT_EQ(level(10.0), 4);  // the maximum counts as above
  EXPECT_EQ(s.LabelCount, 4);
  EXPECT_DOUBLE_EQ(s.LabelValues[2], 2.0);

  // A new level count spaces the boundaries evenly again.
  s.SetColorCount(5);
  s.UpdateScale();
  for (int k = 0; k <= 5; ++k) EXPECT_DOUBLE_EQ(s.GetDetailValues()[k], 2.0 * k);
  // More levels than labels: labels at every other boundary.
  s.SetColorCount(40);
  s.UpdateScale();
  EXPECT_EQ(s.LabelCount, 20);
  EXPECT_DOUBLE_EQ(s.LabelValues[1], s.GetDetailValues()[2]);
}

// The colour level of v in 0 .. 1 by the linear rule: at the maximum or
// above the top boundary N, else the first boundary above v, minus one (N-1
// when none of 0 .. N-1 is above).
int LinearLevel(const std::vector<double>& d, double v) {
  const int n = static_cast<int>(d.size()) - 1;
  if (v >= 1.0 || v > d[static_cast<size_t>(n)]) return n;
  for (int k = 0; k < n; ++k)
    if (d[static_cast<size_t>(k)] > v) return k - 1;
  return n - 1;
}

TEST(ContourScale, LevelSearchMatchesTheLinearRuleOnRandomTables) {
  std::mt19937 rng(2026);
  std::uniform_int_distribution<int> count(2, 512), grid(0, 40), kind(0, 3);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int table = 0; table < 300; ++table) {
    ContourScale s;
    s.SetContourType(table % 2 == 0 ? 4 : 1);
    s.ScaleDataType = 0;
    s.ScaleMin[0] = s.CurrentMin = 0.0;
    s.ScaleMax[0] = s.CurrentMax = 1.0;
    s.CurrentWidth = 1.0;
    s.SetColorCount(count(rng));
    const int n = s.ColorCount;
    std::vector<double> d(static_cast<size_t>(n) + 1);
    const int shape = kind(rng);
    for (double& v : d) v = grid(rng) / 40.0;  // many ties
    if (shape != 0) std::sort(d.begin(), d.end());  // sorted with ties
    if (shape == 2) d[static_cast<size_t>(rng() % d.size())] = kNaN;
    if (shape == 3) d[0] = kNaN;
    for (int k = 0; k <= n; ++k) s.SetDetailValue(k, d[static_cast<size_t>(k)]);
    for (int probe = 0; probe < 200; ++probe) {
      double t = probe % 3 == 0 ? grid(rng) / 40.0 : unit(rng);
      if (probe == 0) t = 1.0;
      if (t < DBL_MIN) continue;  // below the range for every rule
      ASSERT_EQ(s.ValueToColorIndex(t), LinearLevel(d, t)) << "table " << table << " t " << t;
    }
    EXPECT_EQ(s.ValueToColorIndex(kNaN), -1);
  }
}

TEST(ContourScale, ADegenerateOrNonFiniteWidthGivesNoColour) {
  TestModel m = ValuesModel({4, 4, 4});
  ContourScale s = ScaleFor(m, 0);
  EXPECT_EQ(s.CurrentWidth, 0.0);
  EXPECT_EQ(s.ValueToColorIndex((4.0 - s.CurrentMin) / s.CurrentWidth), -1);
  EXPECT_EQ(s.ValueToColorIndex(0.5), -1);
  double color[3];
  EXPECT_FALSE(s.LookupPointColor(0, *m.Mesh, color));
  EXPECT_EQ(color[0], 0.85);
  s.CountFrequencies(m.Model);
  for (int k = 0; k < s.ColorCount; ++k) EXPECT_EQ(s.FrequencyCounts[k], 0);

  for (double bad : {kNaN, std::numeric_limits<double>::infinity()}) {
    ContourScale t = ScaleFor(ValuesModel({0, 1}), 0);
    t.CurrentWidth = bad;
    EXPECT_EQ(t.ValueToColorIndex(0.5), -1);
  }
}

TEST(ContourScale, PointValuesColoursAndCuts) {
  TestModel m = ValuesModel({0, 2.5, 5, 10, kNaN});
  ContourScale s = ScaleFor(m, 0);
  double color[3];
  ASSERT_TRUE(s.LookupPointColor(0, *m.Mesh, color));
  EXPECT_EQ((std::array<double, 3>{color[0], color[1], color[2]}), Entry(s, 0));
  ASSERT_TRUE(s.LookupPointColor(3, *m.Mesh, color));
  EXPECT_EQ((std::array<double, 3>{color[0], color[1], color[2]}), Entry(s, 19));
  EXPECT_FALSE(s.LookupPointColor(4, *m.Mesh, color));  // NaN value
  EXPECT_FALSE(s.LookupPointColor(5, *m.Mesh, color));  // no such point
  EXPECT_FALSE(s.LookupPointColor(-1, *m.Mesh, color));
  EXPECT_EQ(color[2], 0.85);

  s.ScaleMin[3] = 1;
  s.ScaleMax[3] = 5;
  s.AutoScaleFlg = false;
  s.UpdateScale();
  s.ScaleOverCutFlg = true;
  EXPECT_TRUE(s.IsPointCut(0, *m.Mesh));
  EXPECT_FALSE(s.IsPointCut(1, *m.Mesh));
  EXPECT_FALSE(s.IsPointCut(2, *m.Mesh));  // exactly at the maximum
  EXPECT_TRUE(s.IsPointCut(3, *m.Mesh));
  EXPECT_TRUE(s.IsPointCut(9, *m.Mesh));  // no value

  // Values by scale data type.
  DataArray& a = m.Mesh->Model.DataArrays.Items[0];
  a.PointVectors = {1, 2, 3, 4, 5, 6};
  a.PointVectorFlags = {1, 0};
  a.PointScalars = {7, 8};
  a.SecondScalars = {9};
  const struct {
    int type, point;
    bool has;
    double value;
  } cases[] = {{0, 3, true, 3},  {1, 3, true, 0},   {3, 1, true, 2.5}, {3, 7, false, 0}, {4, 0, true, 7},
               {4, 1, false, 0}, {5, 0, true, 1},   {7, 0, true, 3},   {6, 1, false, 0}, {8, 0, true, 9},
               {8, 1, false, 0}, {9, 0, false, 0},  {-2, 0, false, 0}, {2, 99, false, 0}};
  for (const auto& c : cases) {
    s.ScaleDataType = c.type;
    double v = -1;
    EXPECT_EQ(s.GetPointScaleValue(c.point, m.Mesh->Model, &a, v), c.has) << c.type << " " << c.point;
    if (c.has) {
      EXPECT_EQ(v, c.value) << c.type;
    }
  }
  s.ScaleDataType = 3;
  double v = 0;
  EXPECT_FALSE(s.GetPointScaleValue(0, m.Mesh->Model, nullptr, v));
}

TEST(ContourScale, FrequencyCountsMatchCountedValues) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(-2.0, 12.0);
  std::vector<double> values(5000);
  for (double& v : values) v = unit(rng);
  values[0] = 0.0;
  values[1] = 10.0;  // exactly at the ends
  values[2] = 9.99;  // in the top level
  TestModel m = ValuesModel(values);
  for (int type : {0, 4}) {
    for (bool cut : {false, true}) {
      ContourScale s;
      s.SetDataRange(m.Model);
      s.SetContourType(type);
      s.SetColorCount(10);
      s.ScaleMin[3] = 0;
      s.ScaleMax[3] = 10;
      s.UpdateScale();
      s.ScaleOverCutFlg = cut;
      s.ClearFrequencies();
      s.CountFrequencies(m.Model);
      std::vector<int> expected(10, 0);
      for (double v : values) {
        if (v < 0.0 || v > 10.0) continue;  // outside the range: never counted
        if (cut && (v == 0.0 || v == 10.0)) continue;
        int k = static_cast<int>(std::floor(v));  // levels are one unit wide
        expected[static_cast<size_t>(std::clamp(k, 0, 9))]++;
      }
      for (int k = 0; k < 10; ++k) EXPECT_EQ(s.FrequencyCounts[k], expected[static_cast<size_t>(k)]) << type << cut << k;
    }
  }
}

TEST(ContourScale, ColorTexturesHoldTheTableAndSelectLevelsByCoordinate) {
  mirvex::OffscreenGlContext gl;
  ASSERT_TRUE(gl.Create(200, 10));
  ContourScale s = ScaleFor(ValuesModel({0, 1}), 0);
  EXPECT_EQ(s.CreateColorTexture(), -1);  // only with free texture sizes
  s.FreeTextureSizeFlg = true;
  s.SetColorCount(5);
  s.UpdateScale();
  const int texture = s.CreateColorTexture();
  ASSERT_GT(texture, 0);
  glBindTexture(GL_TEXTURE_1D, static_cast<GLuint>(texture));
  uint8_t texels[5 * 3] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_1D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
  for (int k = 0; k < 5; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(texels[k * 3 + c], static_cast<int>(s.DetailColor[c][k] * 255)) << k;

  // A quad whose texture coordinate runs 0 .. 1 over the width: the pixel at
  // (k + 0.5) / N of the width shows level k, as ValueToColorIndex says.
  glViewport(0, 0, 200, 10);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1, 0, 1, -1, 1);
  glEnable(GL_TEXTURE_1D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glBegin(GL_QUADS);
  glTexCoord1d(0);
  glVertex2d(0, 0);
  glTexCoord1d(1);
  glVertex2d(1, 0);
  glTexCoord1d(1);
  glVertex2d(1, 1);
  glTexCoord1d(0);
  glVertex2d(0, 1);
  glEnd();
  gl.SwapBuffers();
  for (int k = 0; k < 5; ++k) {
    const double t = (k + 0.5) / 5;
    EXPECT_EQ(s.ValueToColorIndex(t), k);
    const uint32_t p = gl.PixelAt(static_cast<int>(t * 200), 5);
    EXPECT_EQ(static_cast<int>(p >> 24), texels[k * 3]) << k;
    EXPECT_EQ(static_cast<int>((p >> 16) & 0xFF), texels[k * 3 + 1]) << k;
  }
  GLuint name = static_cast<GLuint>(texture);
  glDeleteTextures(1, &name);

  const double out[3] = {2.0, -1.0, 0.5};  // out of 0 .. 1: clamped bytes
  const int single = CreateSingleColorTexture(out);
  ASSERT_GT(single, 0);
  glBindTexture(GL_TEXTURE_1D, static_cast<GLuint>(single));
  uint8_t two[6] = {};
  glGetTexImage(GL_TEXTURE_1D, 0, GL_RGB, GL_UNSIGNED_BYTE, two);
  EXPECT_EQ(two[0], 255);
  EXPECT_EQ(two[1], 0);
  EXPECT_EQ(two[5], 127);
  name = static_cast<GLuint>(single);
  glDeleteTextures(1, &name);
}

// The fills of a data set's colours look levels up on every worker thread
// at once, the first time right after the boundaries changed: each lookup
// finds the level between the typed boundaries (and, under the thread
// sanitizer, only reads the scale).
TEST(ContourScaleTest, LevelsLookedUpOnEveryWorkerThreadAtOnce) {
  ContourScale s = FourTypedLevels();
  mirvex::test::ScopedWorkerThreads workers(8);
  constexpr int kCount = 80000;
  for (const std::vector<double>& bounds : {std::vector<double>{0, 1, 2, 5, 10}, std::vector<double>{0, 3, 4, 8, 10}}) {
    ASSERT_TRUE(s.SetDetailValues(bounds));
    std::vector<int> levels(kCount);
    mirvex::ParallelChunks(kCount, 1000, [&](int64_t begin, int64_t end) {
      for (int64_t i = begin; i < end; ++i) levels[static_cast<size_t>(i)] = s.ValueToColorIndex((i + 0.5) / kCount);
    });
    for (int i = 0; i < kCount; ++i) {
      const double v = 10.0 * ((i + 0.5) / kCount);
      const int expected = (v >= bounds[1]) + (v >= bounds[2]) + (v >= bounds[3]);
      ASSERT_EQ(levels[static_cast<size_t>(i)], expected) << v;
    }
  }
}

}  // namespace
