#pragma once
// Triangle meshes of glyphs (disks, cones, tubes, ellipsoids, boxes) as plain
// vertex and index lists, and their placement by a 4x4 column-major matrix.
// No OpenGL here. Every builder appends to lists that are empty on entry and
// writes absolute indices; triangles run counter-clockwise seen from outside.
#include <cstdint>
#include <vector>

using MeshVertices = std::vector<double>;    // x, y, z per vertex (or unit normal)
using MeshTriangles = std::vector<int32_t>;  // three indices per triangle

// Segments of the disk, cone and tube rings.
constexpr int kGlyphRingSegments = 30;

// Every point p becomes (M (p, 1)).xyz; no division by w.
void TransformPoints(MeshVertices& points, const double m[16]);
// Every vector v becomes (M (v, 1)).xyz - (M (0, 0, 0, 1)).xyz, normalised
// unless it is zero.
void TransformDirections(MeshVertices& vectors, const double m[16]);

// Disk of radius r in the plane z = 0, facing -z: 30 vertices, 28 triangles,
// one normal.
void BuildDiskMesh(MeshVertices& vertices, MeshTriangles& triangles, MeshVertices& normals,
                   MeshTriangles& normalIndices, double r);
// Cone with its base ring at z = 0 and its apex at (0, 0, h): 31 vertices, 58
// triangles (base fan, then sides), 61 normals (base, smoothed ring normals,
// face normals; the apex takes the face normal).
void BuildConeMesh(MeshVertices& vertices, MeshTriangles& triangles, MeshVertices& normals,
                   MeshTriangles& normalIndices, double r, double h);
// Open tube from z = 0 to z = h: 60 vertices, 60 triangles, a normal per vertex.
void BuildCylinderMesh(MeshVertices& vertices, MeshTriangles& triangles, MeshVertices& normals,
                       MeshTriangles& normalIndices, double r, double h);
// Ellipsoid about the origin with semi-axes a, b, c and m >= 2 segments in
// latitude and longitude: 2 + m (m - 1) vertices with outward normals (same
// indices), 2 m (m - 1) triangles. Nothing for m < 2.
void BuildEllipsoidMesh(int m, MeshVertices& vertices, MeshTriangles& triangles, MeshVertices& normals, double a,
                        double b, double c);
// Box a x b x c about the origin: corner index (x > 0) + 2 (y > 0) + 4 (z > 0),
// 12 triangles; no normals.
void BuildBoxMesh(MeshVertices& vertices, MeshTriangles& triangles, double a, double b, double c);
