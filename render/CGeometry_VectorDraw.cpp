/*
 * Compiles the arrows of a data set into OpenGL display lists. BuildLists checks that there is
 * something to draw, reserves memory, chooses between the two length modes and hands each chunk of
 * points to BuildList; BuildSizeList and BuildScaleList go straight there with the mode fixed.
 * BuildList walks its points twice, first for the shafts and then for the heads, and computes an
 * arrow anew in each pass, so the tests that skip a point have to give the same answer both times.
 */
#include "CGeometry_VectorDraw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "CGeometry_Draw.h"
#include "ContourScale.h"
#include "EntityPoints.h"
#include "ListMemory.h"
#include "MeshPrimitives.h"
#include "cad/CGeometry.h"

namespace {

// Head length and radius rules of the settings.
struct HeadRule {
  bool On = false;
  bool Linked = false;
  double Min = 0.0, Max = 0.0;  // linked head lengths
  double Length = 0.0;          // head length when not linked
  double K = 0.0;               // radius (of the longest head when linked)
};

// Turns percentages into graph units: ArrowSize 25 and ArrowAngle 60 give a length of 25 * 0.15 /
// 100 = 0.0375 and a radius of tan(30 degrees) * 0.0375 * 0.5, about 0.0108.
HeadRule MakeHeadRule(const CGeometry_VectorDraw& d) {
  HeadRule h;
  const double tangent = std::tan(d.ArrowAngle * M_PI * 0.5 / 180.0);
  h.Linked = d.ArrowSizeLinkedWithLengthFlg;
  if (h.Linked) {
    // The maximum has to be positive and above the minimum, because BuildList divides by Max. A
    // minimum of 0 is allowed.
    h.On = d.ArrowSizeLinkedSizeMin > -0.001 && d.ArrowSizeLinkedSizeMax > 0.001 &&
           d.ArrowSizeLinkedSizeMax > d.ArrowSizeLinkedSizeMin;
    if (h.On) {
      h.Min = d.ArrowSizeLinkedSizeMin > DBL_MIN ? d.ArrowSizeLinkedSizeMin * 0.15 / 100.0 : 0.0;
      h.Max = d.ArrowSizeLinkedSizeMax * 0.15 / 100.0;
      h.K = tangent * h.Max * 0.5;
    }
  } else {
    h.On = d.ArrowSize > 0.001;
    if (h.On) {
      h.Length = d.ArrowSize * 0.15 / 100.0;
      h.K = tangent * h.Length * 0.5;
    }
  }
  return h;
}

// The vector of row i: its first three components, false when the array
// holds no such row.
bool VectorOf(const DataArray& a, size_t i, double v[3]) {
  const size_t c = a.Components > 0 ? static_cast<size_t>(a.Components) : 0;
  // A row counts only if it lies within ValueCount and within the stored values too, so an array
  // shorter than its count is not read past its end.
  if (c < 3 || i >= static_cast<size_t>(std::max(a.ValueCount, 0)) || (i + 1) * c > a.Values.size()) return false;
  std::copy(&a.Values[i * c], &a.Values[i * c] + 3, v);
  return true;
}

bool HasVectors(const DataArray* a) { return a && (a->Kind == kArrayVector || a->Kind == kArrayVectorValue); }

}  // namespace

void CGeometry_VectorDraw::BuildLists(const CGeometry& mesh, const PointMapping& mapping,
                                      const RenderContext& context, const GraphDrawState& state,
                                      const ContourScale* scale) {
  if (VectorType == 0 || !HasVectors(mesh.Model.GetCurrentDataArray())) return;
  const MappedPoints& points = mapping.Get();
  const size_t n = points.Count;
  if (n == 0) return;
  // A line and a head of 58 triangles per arrow.
  const uint64_t perArrow = 2 + (MakeHeadRule(*this).On ? 58 * 3 : 0);
  // Asked for before the first list exists, so a throw leaves no half-built set behind. An arrow
  // with a head counts as 2 + 58 * 3 = 176 vertices.
  ReserveListMemory(SaturatingProduct(n, perArrow));
  // One factor per axis cannot express a logarithmic mapping, so with such an axis the arrows fall
  // back to lengths between SizeMin and SizeMax.
  const bool inScale = VectorSizeType != 0 && !state.AnyLogAxis();
  for (const auto& [first, last] : CGeometry_Draw::SplitIntoChunks(n, kVectorChunkLimit))
    BuildList(first, last, mesh, points, context, state, scale, inScale);
}

void CGeometry_VectorDraw::BuildSizeList(size_t first, size_t last, const CGeometry& mesh, const MappedPoints& points,
                                         const RenderContext& context, const GraphDrawState& state,
                                         const ContourScale* scale) {
  BuildList(first, last, mesh, points, context, state, scale, false);
}

void CGeometry_VectorDraw::BuildScaleList(size_t first, size_t last, const CGeometry& mesh,
                                          const MappedPoints& points, const RenderContext& context,
                                          const GraphDrawState& state, const ContourScale* scale) {
  BuildList(first, last, mesh, points, context, state, scale, true);
}

void CGeometry_VectorDraw::BuildList(size_t first, size_t last, const CGeometry& mesh, const MappedPoints& points,
                                     const RenderContext& context, const GraphDrawState& state,
                                     const ContourScale* scale, bool inScale) {
  const ModelData& model = mesh.Model;
  const DataArray* array = model.GetCurrentDataArray();
  if (!array) return;
  const GLuint list = NewList();
  if (list == 0) return;
  const HeadRule head = MakeHeadRule(*this);
  // The unit cone (radius 1, height 1), made once per list and scaled per head.
  MeshVertices cone, coneNormals;
  MeshTriangles coneTriangles, coneNormalIndices;
  BuildConeMesh(cone, coneTriangles, coneNormals, coneNormalIndices, 1.0, 1.0);
  double reverse[3], mapScale[3];
  for (int k = 0; k < 3; ++k) {
    reverse[k] = state.Axes[k].ReverseFlg ? -1.0 : 1.0;
    // Used only in the scale mode, as reverse is only in the other one. A flat axis gets the
    // factor 0 unless the axes share one data scale, which drops that component of the vector.
    mapScale[k] = state.Mapping().IsFlat(k) && !state.SameDataScaleFlg ? 0.0 : state.Axes[k].MapScale;
  }
  const double mmin = array->MagnitudeMin, mmax = array->MagnitudeMax;

  glNewList(list, GL_COMPILE);
  // OpenGL does not allow glLineWidth between glBegin and glEnd, so it is recorded ahead of both
  // runs.
  glLineWidth(static_cast<GLfloat>(Width * context.DpiFactor));
  last = std::min(last, points.Count);
  // The shafts of the list in one run of segments, then the heads in one run
  // of triangles (in a matrix of their own, which keeps the two runs apart in
  // the compiled list): the same picture as a strip and a head per arrow.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1 && !head.On) break;
    if (pass == 1) glPushMatrix();
    glBegin(pass == 0 ? GL_LINES : GL_TRIANGLES);
    for (size_t i = first; i < last; ++i) {
      if (!points.Inside[i]) continue;
      const double* P = points.At(i);
      if (!std::isfinite(P[0]) || !std::isfinite(P[1]) || !std::isfinite(P[2])) continue;
      double c[3];
      if (!VectorOf(*array, i, c)) continue;
      const double m = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
      // A zero vector has no direction to divide out. The negated comparison turns away NaN as
      // well.
      if (!(m >= DBL_MIN) || !std::isfinite(m)) continue;
      double colour[3] = {VectorColor[0], VectorColor[1], VectorColor[2]};
      // In contour colours a point that gets no colour has no arrow at all; VectorColor does not
      // step in.
      if (VectorType == 2 && !(scale && PointContourColour(*scale, model, array, i, true, colour))) continue;
      double D[3], u[3], f;
      if (!inScale) {
        for (int k = 0; k < 3; ++k) u[k] = c[k] / m * reverse[k];
        double len;
        // SizeMin above SizeMax switches the scaling off, and the arrows all take SizeMin.
        if (SizeMin > SizeMax) {
          f = 1.0;
          len = SizeMin * 0.01;
        } else if (std::fabs(mmax - mmin) < DBL_MIN) {
          // The magnitudes do not differ, so the division of the next branch would be by zero;
          // SizeMax is used instead.
          f = 1.0;
          len = SizeMax * 0.01;
        } else {
          f = (m - mmin) / (mmax - mmin);
          // With sizes 50 and 100 a magnitude halfway between the extremes gives 0.5 + 0.5 * 0.5 =
          // 0.75, an arrow of 0.1125 graph units.
          len = SizeMin * 0.01 + (SizeMax - SizeMin) * 0.01 * f;
        }
        for (int k = 0; k < 3; ++k) D[k] = u[k] * 0.15 * len;
      } else {
        for (int k = 0; k < 3; ++k) D[k] = c[k] * mapScale[k] * SizeScaleRate;
        const double dl = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
        // The axis factors can remove the whole vector, for example one that lies along a flat
        // axis.
        if (!(dl >= DBL_MIN) || !std::isfinite(dl)) continue;
        // The direction comes from the scaled vector, since unequal axis factors turn it away from
        // the data vector.
        for (int k = 0; k < 3; ++k) u[k] = D[k] / dl;
        f = m / mmax;
      }
      // A largest magnitude of 0 makes the quotient infinite, for example; a linked head then gets
      // its full size.
      if (!std::isfinite(f)) f = 1.0;
      double h = 0.0, r = 0.0;
      if (head.On) {
        if (head.Linked) {
          h = head.Min + (head.Max - head.Min) * f;
          // The radius follows the length, so linked heads keep one shape: limits 25 and 100 with
          // f = 0.5 give h = 0.09375 and r = 0.625 * K.
          r = h * head.K / head.Max;
        } else {
          h = head.Length;
          r = head.K;
        }
      }
      const double L = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
      const double e = L - h;
      double B[3];
      // A shaft exists only where the arrow is longer than its head. Otherwise the head is drawn
      // alone, in its full length h.
      if (L > DBL_MIN && e > DBL_MIN) {
        const double shift = DrawPositionType == 1 ? 0.5 : (DrawPositionType == 2 ? 1.0 : 0.0);
        double T[3];
        for (int k = 0; k < 3; ++k) {
          // T is the tail and B the base of the head. With L = 0.15, h = 0.0375 and shift 1 they
          // lie 0.15 and 0.0375 before the point, which puts the tip on it.
          T[k] = P[k] - D[k] * shift;
          B[k] = P[k] + D[k] * e / L - D[k] * shift;
        }
        if (pass == 0) {
          glColor3d(colour[0], colour[1], colour[2]);
          glVertex3dv(T);
          glVertex3dv(B);
          continue;
        }
      } else {
        if (pass == 0) continue;
        // D has length L, so these factors move the head back by h / 2 or by h, which brings its
        // middle or its tip onto the point.
        const double back = DrawPositionType == 1 ? h / (2.0 * L) : (DrawPositionType == 2 ? h / L : 0.0);
        for (int k = 0; k < 3; ++k) B[k] = P[k] - D[k] * back;
      }
      glColor3d(colour[0], colour[1], colour[2]);
      // R = Rz(a) Ry(c) turns +z onto u.
      const double a = std::atan2(u[1], u[0]);
      // The angle from +z, between 0 and pi. For u along +z both angles are 0 and R is the
      // identity.
      const double b = std::atan2(std::sqrt(u[0] * u[0] + u[1] * u[1]), u[2]);
      const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
      const double R[9] = {ca * cb, -sa, ca * sb, sa * cb, ca, sa * sb, -sb, 0.0, cb};  // row-major
      for (int32_t index : coneTriangles) {
        const double* v = &cone[static_cast<size_t>(index) * 3];
        // The cone is stretched to radius r and height h while its axis is still z, hence before
        // the rotation.
        const double x = v[0] * r, y = v[1] * r, z = v[2] * h;
        glVertex3d(B[0] + R[0] * x + R[1] * y + R[2] * z, B[1] + R[3] * x + R[4] * y + R[5] * z,
                   B[2] + R[6] * x + R[7] * y + R[8] * z);
      }
    }
    glEnd();
    if (pass == 1) glPopMatrix();
  }
  glEndList();
}
