/*
 * Computes vertices, triangle indices and normals of glyph shapes at the origin, which the two
 * transform functions can then place. The disk, cone and tube share the angles of RingAngles, and
 * the first two also share BaseFan. Indices count from 0, not from the current list size, so each
 * mesh needs fresh lists.
 */
#include "MeshPrimitives.h"

#include <cmath>

namespace {

void Push(MeshVertices& v, double x, double y, double z) {
  v.push_back(x);
  v.push_back(y);
  v.push_back(z);
}

void PushTriangle(MeshTriangles& t, int32_t a, int32_t b, int32_t c) {
  t.push_back(a);
  t.push_back(b);
  t.push_back(c);
}

void Normalise(double v[3]) {
  const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (len > 0.0)
    for (int k = 0; k < 3; ++k) v[k] /= len;
}

// The 30 ring angles pi/30 + k pi/15, made by repeated addition.
std::vector<double> RingAngles() {
  std::vector<double> angles;
  const double step = M_PI / 15.0;
  const double end = 2.0 * M_PI + M_PI / 30.0;
  // The angles run 6, 18, ... 354 degrees. The next sum, 366, equals the end up to rounding, so
  // the size test is what surely keeps a 31st point out.
  for (double a = M_PI / 30.0; a < end && angles.size() < kGlyphRingSegments; a += step) angles.push_back(a);
  return angles;
}

void Ring(MeshVertices& vertices, const std::vector<double>& angles, double r) {
  for (double a : angles) Push(vertices, r * std::cos(a), r * std::sin(a), 0.0);
}

// Corners run backwards, as in (0, 2, 1), so that the fan faces -z. They all use normal 0, so the
// caller's base normal must be the first one pushed.
void BaseFan(MeshTriangles& triangles, MeshTriangles& normalIndices) {
  for (int32_t i = 1; i <= kGlyphRingSegments - 2; ++i) {
    PushTriangle(triangles, 0, i + 1, i);
    PushTriangle(normalIndices, 0, 0, 0);
  }
}

}  // namespace

void TransformPoints(MeshVertices& points, const double m[16]) {
  for (size_t i = 0; i + 2 < points.size(); i += 3) {
    // Copied first, because the loop overwrites coordinates that later rows still need.
    const double x = points[i], y = points[i + 1], z = points[i + 2];
    for (int r = 0; r < 3; ++r) points[i + static_cast<size_t>(r)] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
  }
}

void TransformDirections(MeshVertices& vectors, const double m[16]) {
  for (size_t i = 0; i + 2 < vectors.size(); i += 3) {
    double v[3];
    for (int r = 0; r < 3; ++r)
      v[r] = m[r] * vectors[i] + m[4 + r] * vectors[i + 1] + m[8 + r] * vectors[i + 2];  // the offset cancels
    Normalise(v);
    for (int r = 0; r < 3; ++r) vectors[i + static_cast<size_t>(r)] = v[r];
  }
}

void BuildDiskMesh(MeshVertices& vertices, MeshTriangles& triangles, MeshVertices& normals,
                   MeshTriangles& normalIndices, double r) {
  Ring(vertices, RingAngles(), r);
  BaseFan(triangles, normalIndices);
  Push(normals, 0.0, 0.0, -1.0);
}

void BuildConeMesh(MeshVertices& vertices, MeshTriangles& triangles, MeshVertices& normals,
                   MeshTriangles& normalIndices, double r, double h) {
  const int n = kGlyphRingSegments;
  Ring(vertices, RingAngles(), r);
  Push(vertices, 0.0, 0.0, h);
  BaseFan(triangles, normalIndices);
  // The apex is vertex 30, right after the ring; the last side wraps round to (30, 29, 0).
  for (int32_t t = 0; t < n; ++t) PushTriangle(triangles, n, t, (t + 1) % n);
  double face[kGlyphRingSegments][3];
  for (int t = 0; t < n; ++t) {
    double e1[3], e2[3];
    const size_t a = static_cast<size_t>(t) * 3, b = static_cast<size_t>((t + 1) % n) * 3;
    for (int k = 0; k < 3; ++k) {
      const double apex = k == 2 ? h : 0.0;
      e1[k] = vertices[a + static_cast<size_t>(k)] - apex;
      e2[k] = vertices[b + static_cast<size_t>(k)] - apex;
    }
    Normalise(e1);
    Normalise(e2);
    face[t][0] = e1[1] * e2[2] - e1[2] * e2[1];
    face[t][1] = e1[2] * e2[0] - e1[0] * e2[2];
    face[t][2] = e1[0] * e2[1] - e1[1] * e2[0];
    Normalise(face[t]);
  }
  // The push order fixes the normal indices: 0 for the base, 1 to 30 for the blended normals, 31
  // to 60 for the faces. The literal 31 below holds only for 30 segments.
  Push(normals, 0.0, 0.0, -1.0);
  for (int t = 0; t < n; ++t) {
    double g[3];
    for (int k = 0; k < 3; ++k) g[k] = face[t][k] + face[(t + 1) % n][k];
    Normalise(g);
    Push(normals, g[0], g[1], g[2]);
  }
  for (int t = 0; t < n; ++t) Push(normals, face[t][0], face[t][1], face[t][2]);
  for (int32_t t = 0; t < n; ++t) PushTriangle(normalIndices, 31 + t, 1 + t, 1 + (t + 1) % n);
}

void BuildCylinderMesh(MeshVertices& vertices, MeshTriangles& triangles, MeshVertices& normals,
                       MeshTriangles& normalIndices, double r, double h) {
  for (double a : RingAngles()) {
    const double c = std::cos(a), s = std::sin(a);
    Push(vertices, r * c, r * s, 0.0);
    Push(vertices, r * c, r * s, h);
    Push(normals, c, s, 0.0);
    Push(normals, c, s, 0.0);
  }
  const int32_t n = 2 * kGlyphRingSegments;
  // Even vertices lie at z = 0, odd ones at h. Step i = 2 gives (0, 2, 1) and (1, 2, 3); i = 60
  // wraps to (58, 0, 59) and (59, 0, 1).
  for (int32_t i = 2; i <= n; i += 2) {
    PushTriangle(triangles, (i - 2) % n, i % n, (i - 1) % n);
    PushTriangle(triangles, (i - 1) % n, i % n, (i + 1) % n);
  }
  // Normals were pushed in step with the vertices, so the same indices serve both.
  normalIndices = triangles;
}

void BuildEllipsoidMesh(int m, MeshVertices& vertices, MeshTriangles& triangles, MeshVertices& normals, double a,
                        double b, double c) {
  if (m < 2) return;
  // Vertex index of ring i, longitude j.
  auto index = [m](int i, int j) -> int32_t {
    // For m = 4 the poles are 0 and 13, and the rings between take 1-4, 5-8 and 9-12. A pole
    // ignores j, which lets the triangle loop spot collapsed edges.
    if (i == 0) return 0;
    if (i == m) return 1 + m * (m - 1);
    return 1 + (i - 1) * m + j;
  };
  for (int i = 0; i <= m; ++i) {
    // t runs from pi/2 to 3 pi/2, from the pole at +c to the one at -c, so the cosine is negative
    // on the rings between.
    const double t = i * M_PI / m + M_PI / 2.0;
    const double ct = std::cos(t), st = std::sin(t);
    const int longitudes = (i == 0 || i == m) ? 1 : m;
    for (int j = 0; j < longitudes; ++j) {
      const double p = j * 2.0 * M_PI / m;
      const double cp = std::cos(p), sp = std::sin(p);
      Push(vertices, a * cp * ct, b * sp * ct, c * st);
      double n[3] = {b * c * cp * ct * ct, a * c * sp * ct * ct, a * b * st * ct};
      Normalise(n);
      // n is the outward gradient times ct, so it points inward where ct is negative. At i = 0 the
      // cosine of the rounded pi/2 is a tiny positive number, and that normal already points
      // outward.
      if (i != 0)
        for (double& v : n) v = -v;
      Push(normals, n[0], n[1], n[2]);
    }
  }
  for (int r = 0; r < m; ++r)
    for (int j = 0; j < m; ++j) {
      const int k = (j + 1) % m;
      const int32_t rj = index(r, j), rk = index(r, k), sj = index(r + 1, j), sk = index(r + 1, k);
      // Next to a pole one edge shrinks to a point, so a cell there yields one triangle instead of
      // two: m = 4 gives 4 + 8 + 8 + 4 = 24.
      if (rj != rk) PushTriangle(triangles, rj, sj, rk);
      if (sj != sk) PushTriangle(triangles, sj, sk, rk);
    }
}

void BuildBoxMesh(MeshVertices& vertices, MeshTriangles& triangles, double a, double b, double c) {
  for (int i = 0; i < 8; ++i)
    Push(vertices, (i & 1) ? a / 2 : -a / 2, (i & 2) ? b / 2 : -b / 2, (i & 4) ? c / 2 : -c / 2);
  // Two triangles per face, in the order -z, -y, +x, -x, +z, +y.
  static const int32_t kTriangles[36] = {0, 2, 1, 1, 2, 3, 0, 1, 4, 1, 5, 4, 1, 3, 5, 3, 7, 5,
                                         0, 4, 2, 2, 4, 6, 4, 5, 6, 5, 7, 6, 2, 6, 7, 7, 3, 2};
  triangles.insert(triangles.end(), kTriangles, kTriangles + 36);
}
