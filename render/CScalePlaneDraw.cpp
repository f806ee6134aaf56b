/*
 * Builds the rectangle behind two scale axes, in one colour or with a picture, and shows it at the
 * far end of the third axis. BuildLists compiles the rectangle at 0 on its normal axis into
 * PlaneList; BuildPlacedList wraps a call of that list in a translation, and Draw calls only this
 * wrapper. So BuildPlacedList has to follow each BuildLists, while a mere change of view needs
 * BuildPlacedList alone.
 */
#include "CScalePlaneDraw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cfloat>

#include "DisplayListDelete.h"
#include "GraphSpaceMapping.h"
#include "PictureTexture.h"

namespace {

// A graph point of the plane: value u on axis a, v on axis b, 0 on the normal.
void PlanePoint(const GraphSpaceMapping& map, int a, int b, double u, double v, double out[3]) {
  // Zeroing all three first leaves the normal component at 0, whichever axis it is.
  out[0] = out[1] = out[2] = 0.0;
  out[a] = map.MapValue(a, u);
  out[b] = map.MapValue(b, v);
}

}  // namespace

void CScalePlaneDraw::Axes(int& a, int& b, int& normal) const {
  switch (Plane) {
    case kXZ: a = 0; b = 2; normal = 1; break;
    case kYZ: a = 1; b = 2; normal = 0; break;
    // Any other value of Plane is treated as XY.
    default: a = 0; b = 1; normal = 2; break;
  }
}

bool CScalePlaneDraw::LoadTexture() {
  const bool ok =
      ReloadPictureTexture(ImageFileName, ImagePixels, FreeTextureSizeFlg, 512, TextureId, TextureWidth, TextureHeight);
  // Copied after a failed load too, so the two fields follow ImagePixels and not the last good
  // texture.
  ImageWidth = ImagePixels.Width;
  ImageHeight = ImagePixels.Height;
  return ok;
}

bool CScalePlaneDraw::LoadImageFile(const std::string& documentPath) {
  return LoadPictureWithFolderRetry(ImageFileName, documentPath, [this] { return LoadTexture(); });
}

void CScalePlaneDraw::DeleteLists() {
  DeleteList(PlaneList);
  DeleteList(PlacedList);
  if (TextureId != 0) {
    const GLuint name = TextureId;
    glDeleteTextures(1, &name);
  }
  // With the id back at 0 the next BuildImageList loads the picture again.
  TextureId = 0;
}

void CScalePlaneDraw::BuildLists(const ScaleSetting axes[3]) {
  DeleteList(PlaneList);
  // The placed list calls PlaneList by its name, so it cannot outlive that list: the name may be
  // gone or given to another list.
  DeleteList(PlacedList);
  if (PlaneType == 2) {
    BuildImageList(axes);
    return;
  }
  if (PlaneType != 1) return;
  int a, b, n;
  Axes(a, b, n);
  const GraphSpaceMapping map(axes);
  double p[4][3];
  // The corners go in zigzag order, as a triangle strip needs: (min, min), (min, max), (max, min),
  // (max, max). Going round the rectangle instead would leave part of it uncovered.
  PlanePoint(map, a, b, axes[a].ScaleMin, axes[b].ScaleMin, p[0]);
  PlanePoint(map, a, b, axes[a].ScaleMin, axes[b].ScaleMax, p[1]);
  PlanePoint(map, a, b, axes[a].ScaleMax, axes[b].ScaleMin, p[2]);
  PlanePoint(map, a, b, axes[a].ScaleMax, axes[b].ScaleMax, p[3]);
  const GLuint list = glGenLists(1);
  if (list == 0) return;
  PlaneList = static_cast<int32_t>(list);
  glNewList(list, GL_COMPILE);
  glColor3dv(PlaneColor);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the face slightly back in depth, so that lines lying in the same plane are not hidden
  // by it.
  glPolygonOffset(1.0f, 1.0f);
  glBegin(GL_TRIANGLE_STRIP);
  for (const double* v : p) glVertex3dv(v);
  glEnd();
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEndList();
}

bool CScalePlaneDraw::ImageRectangle(const ScaleSetting axes[3], double corner0[2], double corner1[2], double s[2],
                                     double t[2]) const {
  int a, b, n;
  Axes(a, b, n);
  if (!ImageSpecifyPositionFlg) {
    corner0[0] = axes[a].ScaleMin;
    corner0[1] = axes[b].ScaleMin;
    corner1[0] = axes[a].ScaleMax;
    corner1[1] = axes[b].ScaleMax;
    // Staying just inside 0 to 1 keeps texture filtering away from the picture's outermost edge.
    s[0] = t[0] = 0.001;
    s[1] = t[1] = 0.999;
    return true;
  }
  const double w = ImagePosition1[0] - ImagePosition0[0];
  const double h = ImagePosition1[1] - ImagePosition0[1];
  // Rejects an empty or inverted rectangle, and NaN, before w and h are used as divisors.
  if (!(w >= DBL_MIN) || !(h >= DBL_MIN)) return false;
  corner0[0] = std::max(axes[a].ScaleMin, ImagePosition0[0]);
  corner1[0] = std::min(axes[a].ScaleMax, ImagePosition1[0]);
  corner0[1] = std::max(axes[b].ScaleMin, ImagePosition0[1]);
  corner1[1] = std::min(axes[b].ScaleMax, ImagePosition1[1]);
  // The picture is clipped, not squeezed: one placed from 0 to 10 on an axis from 2 to 8 shows its
  // part from 0.2 to 0.8.
  s[0] = (corner0[0] - ImagePosition0[0]) / w;
  s[1] = (corner1[0] - ImagePosition0[0]) / w;
  t[0] = (corner0[1] - ImagePosition0[1]) / h;
  t[1] = (corner1[1] - ImagePosition0[1]) / h;
  // A picture wholly outside the axis range ends here. Placed from 0 to 10 on an axis from 12 to
  // 20 it gives s = 1.2 and 1.0, a negative width.
  return s[1] - s[0] >= DBL_MIN && t[1] - t[0] >= DBL_MIN;
}

void CScalePlaneDraw::BuildImageList(const ScaleSetting axes[3]) {
  // An existing texture is used as it is, so a new ImageFileName shows only after LoadTexture or
  // DeleteLists.
  if (TextureId == 0 && !LoadImageFile(std::string())) return;
  double c0[2], c1[2], s[2], t[2];
  if (!ImageRectangle(axes, c0, c1, s, t)) return;
  int a, b, n;
  Axes(a, b, n);
  const GraphSpaceMapping map(axes);
  double p[4][3];
  PlanePoint(map, a, b, c0[0], c0[1], p[0]);
  PlanePoint(map, a, b, c0[0], c1[1], p[1]);
  PlanePoint(map, a, b, c1[0], c0[1], p[2]);
  PlanePoint(map, a, b, c1[0], c1[1], p[3]);
  const double tex[4][2] = {{s[0], t[0]}, {s[0], t[1]}, {s[1], t[0]}, {s[1], t[1]}};
  // The normal's sign is that of (p1 - p0) x (p2 - p0) on the normal axis.
  double e1[3], e2[3];
  for (int k = 0; k < 3; ++k) {
    e1[k] = p[1][k] - p[0][k];
    e2[k] = p[2][k] - p[0][k];
  }
  const double cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  double normal[3] = {0.0, 0.0, 0.0};
  // The sign depends on the plane and on reversed axes. With both axes mapped upwards it is -1 for
  // XY and +1 for XZ; reversing one of the two flips it.
  normal[n] = cross[n] > 0.0 ? 1.0 : -1.0;
  const GLuint list = glGenLists(1);
  if (list == 0) return;
  PlaneList = static_cast<int32_t>(list);
  glNewList(list, GL_COMPILE);
  BeginLitTexture(TextureId, true);
  glBegin(GL_TRIANGLE_STRIP);
  glNormal3dv(normal);
  for (int i = 0; i < 4; ++i) {
    glTexCoord2dv(tex[i]);
    glVertex3dv(p[i]);
  }
  glEnd();
  EndLitTexture(true);
  glEndList();
}

void CScalePlaneDraw::BuildPlacedList(const ScaleSetting axes[3], const bool nearHigh[3]) {
  DeleteList(PlacedList);
  if (PlaneType == 0 || PlaneList < 0) return;
  double far[3];
  for (int k = 0; k < 3; ++k) {
    const bool highFar = !nearHigh[k];
    // Picks the data value at the far end. If the high end is near, that is ScaleMin on a normal
    // axis but ScaleMax on a reversed one, where ScaleMax lies at the low end.
    far[k] = (!axes[k].ReverseFlg && highFar) || (axes[k].ReverseFlg && !highFar) ? axes[k].ScaleMax : axes[k].ScaleMin;
  }
  const GraphSpaceMapping map(axes);
  double g[3];
  map.Map(far, g);
  int a, b, n;
  Axes(a, b, n);
  double shift[3] = {0.0, 0.0, 0.0};
  // Only the normal component is used, as the face already has its place along the other two axes.
  shift[n] = g[n];
  const GLuint list = glGenLists(1);
  if (list == 0) return;
  PlacedList = static_cast<int32_t>(list);
  glNewList(list, GL_COMPILE);
  glPushMatrix();
  glTranslated(shift[0], shift[1], shift[2]);
  // Recorded as a call and not as a copy, so PlaneList has to exist whenever the placed list is
  // drawn.
  glCallList(static_cast<GLuint>(PlaneList));
  glPopMatrix();
  glEndList();
}

void CScalePlaneDraw::Draw() const {
  // PlaneType is tested again, so setting it to 0 hides the plane without a rebuild.
  if (PlacedList > 0 && (PlaneType == 1 || PlaneType == 2)) glCallList(static_cast<GLuint>(PlacedList));
}
