#include "cad/IgesReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "cad/CGeometry.h"
#include "cad/GeometryModel.h"
#include "TestSupport.h"

namespace {

using mirvex::test::DataPath;

struct Measure {
  double area = 0.0;
  double box[6] = {1e300, -1e300, 1e300, -1e300, 1e300, -1e300};  // xmin, xmax, ymin, ...
  int triangles = 0;
};

// Area and box of the triangles of every leaf of the tessellated model.
Measure MeasureModel(const GeometryModel& model) {
  Measure m;
  for (CGeometry* e : model.Meshes.Entities) {
    const ModelData& d = e->Model;
    for (const ElementRecord& el : d.Elements) {
      if (el.Type != 20) continue;
      const double* a = d.Points.Point(el.Node[0]);
      const double* b = d.Points.Point(el.Node[1]);
      const double* c = d.Points.Point(el.Node[2]);
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      m.area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      ++m.triangles;
      for (const double* p : {a, b, c})
        for (int k = 0; k < 3; ++k) {
          m.box[2 * k] = std::min(m.box[2 * k], p[k]);
          m.box[2 * k + 1] = std::max(m.box[2 * k + 1], p[k]);
        }
    }
  }
  return m;
}

bool ReadModel(const std::string& path, GeometryModel& model, IgesFailure* failure = nullptr) {
  IgesReader reader;
  const bool ok = reader.Read(&model.Entities, &model.Layers, path);
  if (failure) *failure = reader.Failure;
  if (ok) model.Update(true, nullptr);
  return ok;
}

TEST(IgesReader, OpenCascadeShapesMatchTheirAreaAndBox) {
  std::ifstream expected(DataPath("iges/expected.txt"));
  ASSERT_TRUE(expected.good());
  std::string line;
  int shapes = 0;
  while (std::getline(expected, line)) {
    std::istringstream in(line);
    std::string name;
    double area = 0.0, lo[3], hi[3];
    if (!(in >> name >> area >> lo[0] >> lo[1] >> lo[2] >> hi[0] >> hi[1] >> hi[2])) continue;
    SCOPED_TRACE(name);
    ++shapes;
    GeometryModel model;
    ASSERT_TRUE(ReadModel(DataPath("iges/" + name + ".igs"), model));
    const Measure m = MeasureModel(model);
    EXPECT_NEAR(m.area, area, 0.01 * area);
    const double size = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                  (hi[2] - lo[2]) * (hi[2] - lo[2]));
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(m.box[2 * k], lo[k], 0.01 * size) << k;
      EXPECT_NEAR(m.box[2 * k + 1], hi[k], 0.01 * size) << k;
    }
  }
  EXPECT_EQ(shapes, 8);
}

}  // namespace
