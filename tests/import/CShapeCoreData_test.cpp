#include "import/CShapeCoreData.h"

#include <gtest/gtest.h>

#include "import/CShapeData.h"

namespace {

// The box that the loaders hand to the axis ranges is the extent of the data
// as the model update found it.
TEST(CShapeCoreData, BoundingBoxIsTheExtentOfTheUpdatedModel) {
  CShapeData d;
  EXPECT_EQ(d.GetBoundingBox(), (std::array<double, 6>{0, 0, 0, 0, 0, 0}));
  CGeometry* mesh = d.Model.Entities.AddNew(GeometryMesh);
  ASSERT_NE(mesh, nullptr);
  ASSERT_TRUE(mesh->Model.Points.Allocate(3));
  mesh->Model.SetPoint(0, 1.0, 2.0, 3.0);
  mesh->Model.SetPoint(1, -4.0, 5.0, 0.5);
  mesh->Model.SetPoint(2, 0.0, 2.5, 1.0);
  ASSERT_TRUE(d.Model.Update(false, nullptr));
  EXPECT_EQ(d.GetBoundingBox(), (std::array<double, 6>{-4.0, 1.0, 2.0, 5.0, 0.5, 3.0}));
}

}  // namespace
