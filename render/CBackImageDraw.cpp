#include "CBackImageDraw.h"

#include <GL/gl.h>

#include <exception>

#include "PictureTexture.h"

bool CBackImageDraw::UploadTexture() {
  if (Texture != 0) {
    const GLuint name = Texture;
    glDeleteTextures(1, &name);
    Texture = 0;
  }
  if (FileName.empty()) return false;
  if (Pixels.Width == 0 || Pixels.Height == 0 || Pixels.FileName != FileName) {
    Pixels.SetFileName(FileName);
    if (!Pixels.LoadImagePixels()) return false;
  }
  ImageWidth = Pixels.Width;
  ImageHeight = Pixels.Height;
  ChoosePictureTextureSize(ImageWidth, ImageHeight, FreeTextureSizeFlg, 1024, TextureWidth, TextureHeight);
  Texture = UploadPictureTexture(Pixels, TextureWidth, TextureHeight);
  return Texture != 0;
}

bool CBackImageDraw::LoadImageFile(const std::string& documentPath) {
  try {
    if (DisplayList > 0) glDeleteLists(static_cast<GLuint>(DisplayList), 1);
    DisplayList = -1;
    if (!UploadTexture()) {
      if (FileName.empty()) return false;
      const std::string beside = FindPictureBesideDocument(FileName, documentPath);
      if (beside.empty()) return false;
      const std::string old = FileName;
      FileName = beside;
      if (!UploadTexture()) {
        FileName = old;
        return false;
      }
    }
    if (Texture == 0) return false;
    const GLuint list = glGenLists(1);
    if (list == 0) return false;
    DisplayList = static_cast<int32_t>(list);
    const double hw = ImageWidth / 400.0, hh = ImageHeight / 400.0;
    static const GLfloat kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glNewList(list, GL_COMPILE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, kWhite);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, kWhite);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, kWhite);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.01f);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, Texture);
    glBegin(GL_TRIANGLE_STRIP);
    glNormal3d(0.0, 0.0, -1.0);
    glTexCoord2d(0.001, 0.001);
    glVertex3d(-hw, -hh, 0.0);
    glTexCoord2d(0.001, 0.999);
    glVertex3d(-hw, hh, 0.0);
    glTexCoord2d(0.999, 0.001);
    glVertex3d(hw, -hh, 0.0);
    glTexCoord2d(0.999, 0.999);
    glVertex3d(hw, hh, 0.0);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_NORMALIZE);
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
    glEndList();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void CBackImageDraw::Draw(const ViewTransform& camera) const {
  if (DisplayList < 0 || !DrawFlg) return;
  glPushMatrix();
  glTranslated(0.0, 0.0, -(camera.Scale / 100.0 * 2.0));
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
  std::string().swap(FileName);
}
