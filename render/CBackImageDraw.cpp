/*
 * Turns a picture file into a texture and a display list holding one quad, then draws that quad
 * centred behind the graph. LoadImageFile drives the work: it uploads through UploadTexture, which
 * also records the picture's size, and only then compiles the quad from that size. A DisplayList
 * of -1 means there is nothing to draw, and Draw relies on it.
 */
#include "CBackImageDraw.h"

#include <GL/gl.h>

#include <exception>

#include "PictureTexture.h"

bool CBackImageDraw::UploadTexture() {
  const bool ok = ReloadPictureTexture(FileName, Pixels, FreeTextureSizeFlg, 1024, Texture, TextureWidth, TextureHeight);
  ImageWidth = Pixels.Width;
  ImageHeight = Pixels.Height;
  return ok;
}

bool CBackImageDraw::LoadImageFile(const std::string& documentPath) {
  try {
    // The old list goes first, so that any failure below leaves -1 and Draw shows nothing instead
    // of the previous picture.
    if (DisplayList > 0) glDeleteLists(static_cast<GLuint>(DisplayList), 1);
    DisplayList = -1;
    if (!LoadPictureWithFolderRetry(FileName, documentPath, [this] { return UploadTexture(); }) || Texture == 0)
      return false;
    const GLuint list = glGenLists(1);
    if (list == 0) return false;
    DisplayList = static_cast<int32_t>(list);
    // Half the quad's size at 0.005 units per pixel: a picture 400 pixels wide gives hw = 1.0, a
    // quad 2.0 units wide.
    const double hw = ImageWidth / 400.0, hh = ImageHeight / 400.0;
    glNewList(list, GL_COMPILE);
    BeginLitTexture(Texture, false);
    glBegin(GL_TRIANGLE_STRIP);
    glNormal3d(0.0, 0.0, -1.0);
    // The coordinates stop just short of 0 and 1, which keeps filtering away from the texture's
    // outer edge.
    glTexCoord2d(0.001, 0.001);
    glVertex3d(-hw, -hh, 0.0);
    glTexCoord2d(0.001, 0.999);
    glVertex3d(-hw, hh, 0.0);
    glTexCoord2d(0.999, 0.001);
    glVertex3d(hw, -hh, 0.0);
    glTexCoord2d(0.999, 0.999);
    glVertex3d(hw, hh, 0.0);
    glEnd();
    EndLitTexture(false);
    glEndList();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void CBackImageDraw::Draw(const ViewTransform& camera, double factor) const {
  if (DisplayList < 0 || !DrawFlg) return;
  glPushMatrix();
  // Behind the graph, whose depth grows with the factor.
  glTranslated(0.0, 0.0, -(camera.Scale / 100.0 * 2.0) * factor);
  glCallList(static_cast<GLuint>(DisplayList));
  glPopMatrix();
}

void CBackImageDraw::DeleteGlObjects() {
  if (DisplayList > 0) glDeleteLists(static_cast<GLuint>(DisplayList), 1);
  DisplayList = -1;
  if (Texture != 0) {
    const GLuint name = Texture;
    glDeleteTextures(1, &name);
  }
  Texture = 0;
}

void CBackImageDraw::Release() {
  DeleteGlObjects();
  Pixels.Release();
  // Swapping with an empty string also gives up the name's storage, which clear() need not do.
  std::string().swap(FileName);
}
