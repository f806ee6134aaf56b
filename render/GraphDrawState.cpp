/*
 * Passes the computed clip planes to OpenGL, switches them off after a drawing pass, loads the
 * camera transform and picks a visible colour for white CAD entities.
 */
#include "GraphDrawState.h"

#include <GL/gl.h>

#include "GraphClipPlanes.h"

void EnableSectionClipPlane(const GraphDrawState& state) {
  int plane = 0;
  double equation[4];
  if (!ComputeSectionClipPlane(state.Mapping(), *state.Section, plane, equation)) return;
  // OpenGL transforms the equation by the modelview matrix current at this call, so the graph's
  // transform must already be loaded.
  glClipPlane(static_cast<GLenum>(GL_CLIP_PLANE0 + plane), equation);
  glEnable(static_cast<GLenum>(GL_CLIP_PLANE0 + plane));
}

void EnableBoxClipPlanes(const GraphDrawState& state) {
  ClipPlaneSet planes;
  ComputeBoxClipPlanes(state.Mapping(), *state.Section, planes);
  for (int i = 0; i < 6; ++i) {
    if (!planes.Used[i]) continue;
    glClipPlane(static_cast<GLenum>(GL_CLIP_PLANE0 + i), planes.Equation[i]);
    glEnable(static_cast<GLenum>(GL_CLIP_PLANE0 + i));
  }
}

void DisableClipPlanes(const GraphDrawState& state) {
  bool disable[6];
  ComputeBoxClipPlanesToDisable(state.Mapping(), *state.Section, disable);
  for (int i = 0; i < 6; ++i)
    if (disable[i]) glDisable(static_cast<GLenum>(GL_CLIP_PLANE0 + i));
}

void DisableSectionPlane(const GraphDrawState& state) {
  if (!state.ViewSectionOn()) return;
  const ViewSectionSetting& s = *state.Section;
  // Disabling a plane that was never enabled is harmless, so a section that gave no usable
  // equation needs no check.
  glDisable(static_cast<GLenum>(s.AxisPlaneFlg ? s.ClipPlaneId : GL_CLIP_PLANE0));
}

// The last matrix multiplied acts first on a vertex: translation, rotation, DPI scale, then the
// view matrix.
void PushCameraTransform(const GraphDrawState& state, double dpiFactor) {
  glPushMatrix();
  if (!state.View) return;
  const ViewTransform& v = *state.View;
  glMultMatrixd(v.ViewMatrix);
  glScaled(dpiFactor, dpiFactor, dpiFactor);
  glMultMatrixd(v.RotationMatrix);
  glTranslated(v.Translation[0], v.Translation[1], v.Translation[2]);
}

const double* GraphDrawState::ShownCadColor(const double color[3]) const {
  static const double kBlack[3] = {0.0, 0.0, 0.0};
  if (color[0] != 1.0 || color[1] != 1.0 || color[2] != 1.0) return color;
  const double* b = BackColor;
  // A light grey of 0.8 gives 0.8 and turns white into black; other colours were returned above.
  const double luminance = b ? 0.299 * b[0] + 0.587 * b[1] + 0.114 * b[2] : 1.0;
  return luminance > 0.5 ? kBlack : color;
}
