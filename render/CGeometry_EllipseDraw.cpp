/*
 * Draws data points that carry six values as lit ellipsoids of revolution, compiled into OpenGL
 * display lists. BuildEntityLists decides whether anything can be drawn, reserves memory for the
 * expected vertices and hands ranges of points to BuildLists, which fills one list per range.
 * BuildLists takes a unit sphere from BuildGlyphMesh, then scales, turns, shifts and maps its
 * vertices for each ellipsoid before computing normals from the result. Both list builders derive
 * the mesh size from the same two subdivision settings, so the reservation fits only while they
 * agree.
 */
#include "CGeometry_EllipseDraw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "CGeometry_Draw.h"
#include "ContourScale.h"
#include "EntityPoints.h"
#include "ListMemory.h"
#include "cad/CGeometry.h"
#include "util/MatrixRoutines.h"

// Rings of k vertices circle the z axis, one for each p from 1 to m - 2, and two cap vertices at
// centre ± rz close the ends. The triangle indices count from zero, so the output vectors must
// arrive empty. With m = 5 and k = 8 the result is 28 vertices and 48 triangles.
void CGeometry_EllipseDraw::BuildGlyphMesh(const double centre[3], int m, int k, std::vector<double>& vertices,
                                           std::vector<double>& normals, std::vector<int32_t>& triangles, double rx,
                                           double ry, double rz) {
  if (m < 3 || k < 1) return;
  auto push = [](std::vector<double>& v, double x, double y, double z) {
    v.push_back(x);
    v.push_back(y);
    v.push_back(z);
  };
  // The gradient of x²/rx² + y²/ry² + z²/rz² is perpendicular to the surface; the direction from
  // the centre is not, once the radii differ.
  auto gradient = [&](double x, double y, double z) {
    double n[3] = {x / (rx * rx), y / (ry * ry), z / (rz * rz)};
    NormalizeVector(n);
    push(normals, n[0], n[1], n[2]);
  };
  const double dt = M_PI / (m - 1), dp = 2.0 * M_PI / k;
  for (int p = 0; p < m; ++p) {
    if (p == 0 || p == m - 1) {
      const double x = p == 0 ? rx : -rx;
      push(vertices, centre[0] + x, centre[1], centre[2]);
      push(normals, p == 0 ? 1.0 : -1.0, 0.0, 0.0);
      continue;
    }
    const double t = p * dt, st = std::sin(t), ct = std::cos(t);
    for (int u = 0; u < k; ++u) {
      const double f = u * dp;
      const double x = rx * std::cos(f) * st, y = ry * std::sin(f) * st, z = rz * ct;
      push(vertices, centre[0] + x, centre[1] + y, centre[2] + z);
      gradient(x, y, z);
    }
  }
  const int32_t top = static_cast<int32_t>(vertices.size() / 3);
  push(vertices, centre[0], centre[1], centre[2] + rz);
  push(normals, 0.0, 0.0, 1.0);
  push(vertices, centre[0], centre[1], centre[2] - rz);
  push(normals, 0.0, 0.0, -1.0);
  const int32_t bottom = top + 1;
  // Row 0 stored a single vertex, so ring 1 starts at index 1. With k = 8, ring(2, 3) is 1 + 8 + 3
  // = 12.
  auto ring = [k](int p, int u) -> int32_t { return 1 + (p - 1) * k + u; };
  auto tri = [&](int32_t a, int32_t b, int32_t c) {
    triangles.push_back(a);
    triangles.push_back(b);
    triangles.push_back(c);
  };
  // Corners run counter-clockwise seen from outside. BuildLists takes its normals from this order,
  // so swapping two corners would turn them inward. With m = 3 there is one ring, this loop does
  // nothing and the two fans below form the whole shape.
  for (int p = 1; p <= m - 3; ++p)
    for (int u = 0; u < k; ++u) {
      const int v = (u + 1) % k;
      tri(ring(p, u), ring(p + 1, v), ring(p, v));
      tri(ring(p, u), ring(p + 1, u), ring(p + 1, v));
    }
  for (int u = 0; u < k; ++u) {
    const int v = (u + 1) % k;
    tri(top, ring(1, u), ring(1, v));
    tri(bottom, ring(m - 2, v), ring(m - 2, u));
  }
}

void CGeometry_EllipseDraw::BuildEntityLists(const CGeometry& mesh, const GraphDrawState& state,
                                             const ContourScale* scale) {
  const DataArray* array = mesh.Model.GetCurrentDataArray();
  if (EllipseType == 0 || !array || array->Kind != kArraySixValues || state.AnyLogAxis()) return;
  const size_t n = static_cast<size_t>(std::max(mesh.Model.PointCount(), 0));
  const int k = DrawnSubdivisions(MajorAxisSubdivisions), m = DrawnSubdivisions(MinorAxisSubdivisions);
  if (n == 0 || k < 2 || m < 3) return;
  // The m - 3 bands hold 2k triangles each and the two fans k each, hence 2k(m - 2). Corners are
  // not shared when drawn, so k = 8 and m = 5 cost 144 vertices per point.
  const uint64_t triangles = SaturatingProduct(static_cast<uint64_t>(k), 2ull * static_cast<uint64_t>(m - 2));
  ReserveListMemory(SaturatingProduct(n, SaturatingProduct(triangles, 3)));
  for (const auto& [first, last] : CGeometry_Draw::SplitIntoChunks(n, kEllipseChunkLimit))
    BuildLists(first, last, mesh, state, scale);
}

void CGeometry_EllipseDraw::BuildLists(size_t first, size_t last, const CGeometry& mesh, const GraphDrawState& state,
                                       const ContourScale* scale) {
  const ModelData& model = mesh.Model;
  const DataArray* array = model.GetCurrentDataArray();
  // EllipseSize is a percentage: 50 halves both radii.
  const double s = EllipseSize * 0.01;
  const int m = DrawnSubdivisions(MinorAxisSubdivisions), k = DrawnSubdivisions(MajorAxisSubdivisions);
  // The negated comparison also turns away NaN. Leaving before NewList means no list is created
  // for a size that cannot be drawn.
  if (!array || k < 2 || m < 3 || !(s >= DBL_MIN)) return;
  const GLuint list = NewList();
  if (list == 0) return;
  // The unit mesh (its topology and trigonometry) once per list; each
  // ellipsoid scales it by its radii.
  std::vector<double> unit, unitNormals, mapped, normals;
  std::vector<int32_t> triangles;
  const double origin[3] = {0.0, 0.0, 0.0};
  BuildGlyphMesh(origin, m, k, unit, unitNormals, triangles, 1.0, 1.0, 1.0);
  const size_t vertexCount = unit.size() / 3;
  mapped.resize(unit.size());
  normals.resize(unit.size());
  const GraphSpaceMapping mapping = state.Mapping();
  const size_t rows = static_cast<size_t>(std::max(array->ValueCount, 0));
  const size_t comps = array->Components > 0 ? static_cast<size_t>(array->Components) : 0;
  const size_t n = static_cast<size_t>(std::max(model.PointCount(), 0));

  glNewList(list, GL_COMPILE);
  // These calls are recorded, so they run at each replay of the list, as do the matching disables
  // at its end.
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_NORMALIZE);
  last = std::min(last, n);
  for (size_t i = first; i < last; ++i) {
    double colour[3] = {EllipseColor[0], EllipseColor[1], EllipseColor[2]};
    // Type 2 colours by the contour scale and skips a point that gets no colour; other types keep
    // EllipseColor.
    if (EllipseType == 2 && !(scale && PointContourColour(*scale, model, array, i, true, colour))) continue;
    const double* P = model.Points.Point(static_cast<int32_t>(i));
    double g[3];
    // Only the return value matters here: g is not read again, because the vertices below start
    // from the unmapped P.
    if (!mapping.Map(P, g)) continue;
    if (comps < 6 || i >= rows || (i + 1) * comps > array->Values.size()) continue;
    const double* c = &array->Values[i * comps];
    // A row holds the radius along the axis, the radius across it, then the axis direction. At s =
    // 0.5, radii 4 and 2 become 2 and 1.
    double dir[3] = {c[2], c[3], c[4]};
    const double rx = c[0] * s, ry = c[1] * s;
    if (!(std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]) >= DBL_MIN) || !(rx >= DBL_MIN) ||
        !(ry >= DBL_MIN) || !std::isfinite(rx) || !std::isfinite(ry))
      continue;
    const double xAxis[3] = {1.0, 0.0, 0.0};
    double R[16];
    RotationBetweenVectors(R, xAxis, dir);
    // With equal radii across the axis, any spin about that axis left by the rotation does not
    // alter the ellipsoid.
    const double radii[3] = {rx, ry, ry};
    for (size_t v = 0; v < vertexCount; ++v) {
      const double local[3] = {unit[v * 3] * radii[0], unit[v * 3 + 1] * radii[1], unit[v * 3 + 2] * radii[2]};
      double world[3];
      // R is column-major: elements 0, 4 and 8 start the images of the x, y and z axes. Mapping
      // comes last, so the ellipsoid deforms along with the graph space.
      for (int r = 0; r < 3; ++r) world[r] = P[r] + R[r] * local[0] + R[4 + r] * local[1] + R[8 + r] * local[2];
      mapping.Map(world, &mapped[v * 3]);
    }
    std::fill(normals.begin(), normals.end(), 0.0);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
      const double* a = &mapped[static_cast<size_t>(triangles[t]) * 3];
      const double* b = &mapped[static_cast<size_t>(triangles[t + 1]) * 3];
      const double* d = &mapped[static_cast<size_t>(triangles[t + 2]) * 3];
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
      // The cross product is left unnormalised, so its length is twice the triangle's area and
      // larger faces weigh more in the shared vertex normals.
      const double f[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
      if (f[0] == 0.0 && f[1] == 0.0 && f[2] == 0.0) continue;
      for (int corner = 0; corner < 3; ++corner)
        for (int r = 0; r < 3; ++r) normals[static_cast<size_t>(triangles[t + corner]) * 3 + r] += f[r];
    }
    for (size_t v = 0; v < vertexCount; ++v) NormalizeVector(&normals[v * 3]);
    const GLfloat diffuse[4] = {static_cast<GLfloat>(colour[0]), static_cast<GLfloat>(colour[1]),
                                static_cast<GLfloat>(colour[2]), 1.0f};
    const GLfloat specular[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    const GLfloat ambient[4] = {static_cast<GLfloat>(0.25 * colour[0]), static_cast<GLfloat>(0.25 * colour[1]),
                                static_cast<GLfloat>(0.25 * colour[2]), 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20.0f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    // All triangles of one ellipsoid in one run: the same picture as one
    // primitive per triangle.
    glBegin(GL_TRIANGLES);
    for (int32_t index : triangles) {
      glNormal3dv(&normals[static_cast<size_t>(index) * 3]);
      glVertex3dv(&mapped[static_cast<size_t>(index) * 3]);
    }
    glEnd();
  }
  glDisable(GL_NORMALIZE);
  glDisable(GL_LIGHT0);
  glDisable(GL_LIGHTING);
  glEndList();
}
