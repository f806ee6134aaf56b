/*
 * Builds small meshes and checks their sizes, some known coordinates and normals, and the winding
 * of their triangles through ExpectOutward. Vertices and normals are flat lists of three doubles
 * and triangles are index triples, hence the factors and divisions by 3. The last test applies
 * matrices to points and directions instead.
 */
#include "render/MeshPrimitives.h"

#include <cmath>

#include <gtest/gtest.h>

#include "MeshOrientation.h"

namespace {

TEST(MeshPrimitives, TriadConeHasItsCountsAndFacesOutward) {
  MeshVertices v, n;
  MeshTriangles t, ni;
  BuildConeMesh(v, t, n, ni, 0.012, 0.042);
  EXPECT_EQ(v.size(), 31u * 3);
  // A closed triangle mesh of V vertices has 2V - 4 triangles: 31 vertices give 58.
  EXPECT_EQ(t.size(), 58u * 3);
  EXPECT_EQ(n.size(), 61u * 3);
  EXPECT_EQ(ni.size(), 58u * 3);
  EXPECT_DOUBLE_EQ(v[30 * 3 + 2], 0.042);  // apex
  for (size_t i = 0; i < 30; ++i) EXPECT_NEAR(std::hypot(v[i * 3], v[i * 3 + 1]), 0.012, 1e-15);
  const double inside[3] = {0.0, 0.0, 0.01};
  ExpectOutward(v, t, inside, "cone");
  for (size_t i = 0; i < n.size(); i += 3) EXPECT_NEAR(std::hypot(n[i], n[i + 1], n[i + 2]), 1.0, 1e-12);
}

TEST(MeshPrimitives, DiskTubeAndBoxCounts) {
  MeshVertices v, n;
  MeshTriangles t, ni;
  BuildDiskMesh(v, t, n, ni, 1.0);
  EXPECT_EQ(v.size() / 3, 30u);
  EXPECT_EQ(t.size() / 3, 28u);
  ASSERT_EQ(n.size(), 3u);
  EXPECT_EQ(n[2], -1.0);
  // The disk faces -z: seen from below its triangles run counter-clockwise.
  const double above[3] = {0.0, 0.0, 1.0};
  ExpectOutward(v, t, above, "disk");

  v.clear(), n.clear(), t.clear(), ni.clear();
  BuildCylinderMesh(v, t, n, ni, 1.0, 2.0);
  EXPECT_EQ(v.size() / 3, 60u);
  EXPECT_EQ(t.size() / 3, 60u);
  // Equal index lists mean that each tube vertex and its normal share one index.
  EXPECT_EQ(ni, t);
  const double axis[3] = {0.0, 0.0, 1.0};
  ExpectOutward(v, t, axis, "tube");

  v.clear(), t.clear();
  BuildBoxMesh(v, t, 1.0, 2.0, 3.0);
  EXPECT_EQ(v.size() / 3, 8u);
  EXPECT_EQ(t.size() / 3, 12u);
  EXPECT_EQ(v[0], -0.5);
  EXPECT_EQ(v[7 * 3 + 2], 1.5);
  const double centre[3] = {0.0, 0.0, 0.0};
  ExpectOutward(v, t, centre, "box");
}

TEST(MeshPrimitives, EllipsoidCountsNormalsAndOrientation) {
  MeshVertices v, n;
  MeshTriangles t;
  BuildEllipsoidMesh(4, v, t, n, 1.0, 1.0, 1.0);
  EXPECT_EQ(v.size() / 3, 14u);
  EXPECT_EQ(t.size() / 3, 24u);
  ASSERT_EQ(n.size(), v.size());
  // On a unit sphere about the origin the outward unit normal equals the position.
  for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(n[i], v[i], 1e-12);
  const double centre[3] = {0.0, 0.0, 0.0};
  ExpectOutward(v, t, centre, "sphere");
  v.clear(), n.clear(), t.clear();
  BuildEllipsoidMesh(6, v, t, n, 3.0, 1.0, 0.5);
  // The count follows 2n(n - 1): 24 triangles for n = 4 above, 60 for n = 6 here.
  EXPECT_EQ(t.size() / 3, 2u * 6 * 5);
  ExpectOutward(v, t, centre, "ellipsoid");
  v.clear();
  // One subdivision yields no vertices; only v was cleared, so t and n are not checked.
  BuildEllipsoidMesh(1, v, t, n, 1.0, 1.0, 1.0);
  EXPECT_TRUE(v.empty());
}

TEST(MeshPrimitives, TransformsApplyNoPerspectiveAndKeepDirectionsUnderTranslation) {
  double m[16] = {1, 0, 0, 5, 0, 1, 0, 5, 0, 0, 1, 5, 10, 20, 30, 9};  // last row (5, 5, 5, 9)
  MeshVertices p = {1.0, 2.0, 3.0};
  // Only the translation 10, 20, 30 is added. Dividing by the last row would scale the result by 1
  // / (5 + 10 + 15 + 9) = 1 / 39.
  TransformPoints(p, m);
  EXPECT_EQ(p, (MeshVertices{11.0, 22.0, 33.0}));
  MeshVertices d = {0.6, 0.8, 0.0, 0.0, 0.0, 0.0};
  TransformDirections(d, m);
  EXPECT_NEAR(d[0], 0.6, 1e-15);
  EXPECT_NEAR(d[1], 0.8, 1e-15);
  EXPECT_EQ(d[2], 0.0);
  EXPECT_EQ(d[3], 0.0);  // a zero vector stays zero
  // A scaling matrix: directions come back normalised.
  double s[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 1, 1, 1};
  MeshVertices e = {0.0, 0.0, 1.0};
  // The scaling turns z = 1 into 4, and normalising brings it back to 1.
  TransformDirections(e, s);
  EXPECT_NEAR(e[2], 1.0, 1e-15);
}

}  // namespace
