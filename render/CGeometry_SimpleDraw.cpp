/*
 * Compiles a random point sample of a large mesh into a display list, which Draw replays under the
 * camera transform; meshes below NumberOfPointLimit get no list, only their point count back.
 */
#include "CGeometry_SimpleDraw.h"

#include <GL/gl.h>

#include <algorithm>

#include "cad/CGeometry.h"

int CGeometry_SimpleDraw::BuildList(const CGeometry& mesh, const GraphDrawState& state) {
  const ModelData& model = mesh.Model;
  const int n = std::max(model.PointCount(), 0);
  if (n == 0 || n < NumberOfPointLimit) return n;
  int m = SampleSize;
  double e;
  if (m > n) {
    e = 1.0;
    m = n;
  } else if (m <= 0) {
    return n;
  } else {
    e = static_cast<double>(n) / m;
  }
  const GLuint list = NewList();
  if (list == 0) return n;
  const GraphSpaceMapping mapping = state.Mapping();
  const std::vector<uint8_t>& hidden = model.PointMarks;
  glNewList(list, GL_COMPILE);
  glPointSize(static_cast<GLfloat>(PointSize));
  glColor3d(PointColor[0], PointColor[1], PointColor[2]);
  SampleGenerator random;
  for (int i = 0; i < m; ++i) {
    const int r = random.Next();
    // Picks one point from stretch i of length e: with n = 100000 and m = 750, e is about 133.3,
    // so i = 1 covers points 133 to 266.
    const int p = static_cast<int>(r * e / 32767.0 + i * e);
    // The largest random number in the last stretch gives n itself, one past the last point.
    if (p >= n) break;
    if (static_cast<size_t>(p) < hidden.size() && hidden[static_cast<size_t>(p)] == 1) continue;
    double g[3];
    if (!mapping.Map(model.Points.Point(p), g)) continue;
    glBegin(GL_POINTS);
    glVertex3f(static_cast<GLfloat>(g[0]), static_cast<GLfloat>(g[1]), static_cast<GLfloat>(g[2]));
    glEnd();
  }
  glEndList();
  return n;
}

void CGeometry_SimpleDraw::Draw(const RenderContext& context, const GraphDrawState& state) const {
  if (Lists.empty()) return;
  PushCameraTransform(state, context.DpiFactor);
  if (state.ViewSectionOn()) EnableSectionClipPlane(state);
  DrawLists();
  DisableSectionPlane(state);
  glPopMatrix();
}
