/*
 * Turns a decoded picture into an OpenGL texture, sets the lit state for drawing it, and looks for
 * a picture whose stored path no longer fits. A reload goes through decoding into the caller's
 * pixel buffer, the choice of a texture size, then scaling and upload; failures come back as 0,
 * false or an empty string. The texture calls need a current OpenGL context, and the caller owns
 * the returned name.
 */
#include "PictureTexture.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <vector>

#include "util/ImagePixelBuffer.h"
#include "util/StringHelpers.h"

namespace {

// Follows symbolic links, so a link to a regular file counts, while a folder of that name does
// not.
bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void ChoosePictureTextureSize(int32_t w, int32_t h, bool freeSizes, int32_t freeLimit, int32_t& tw, int32_t& th) {
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  if (freeSizes) {
    tw = w;
    th = h;
    if (w > freeLimit || h > freeLimit) {
      // Dividing both sides by the larger ratio keeps the proportions: 3000 x 1500 with a limit of
      // 1024 gives f = 2.93 and a 1024 x 512 texture. A very thin picture would truncate to 0 on
      // its short side, hence the floor of 1.
      const double f = std::max(static_cast<double>(w) / freeLimit, static_cast<double>(h) / freeLimit);
      tw = std::max(1, static_cast<int32_t>(w / f));
      th = std::max(1, static_cast<int32_t>(h / f));
    }
    return;
  }
  int32_t side = 8;
  for (int32_t s = 512; s >= 16; s /= 2) {
    // The comparison is strict, so 300 x 200 gives 256, but 512 x 512 also gives 256, and 16 x 16
    // falls through to 8.
    if (w > s || h > s) {
      side = s;
      break;
    }
  }
  tw = th = side;
}

uint32_t UploadPictureTexture(const ImagePixelBuffer& pixels, int32_t tw, int32_t th) {
  // Four bytes a pixel; the sides are widened before multiplying because 30000 x 30000 x 4 already
  // exceeds an int32_t.
  if (pixels.Width <= 0 || pixels.Height <= 0 || tw <= 0 || th <= 0 ||
      pixels.Pixels.size() < static_cast<size_t>(pixels.Width) * static_cast<size_t>(pixels.Height) * 4)
    return 0;
  std::vector<uint8_t> texels;
  try {
    texels.assign(static_cast<size_t>(tw) * static_cast<size_t>(th) * 4, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  if (name == 0) return 0;
  glBindTexture(GL_TEXTURE_2D, name);
  // gluScaleImage reads its source under the unpack alignment and writes under the pack alignment,
  // so both must match the tightly packed buffers. They stay at 1 afterwards.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  bool ok = gluScaleImage(GL_RGBA, pixels.Width, pixels.Height, GL_UNSIGNED_BYTE, pixels.Pixels.data(), tw, th,
                          GL_UNSIGNED_BYTE, texels.data()) == 0;
  GLint readBack = 0;
  if (ok) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Only level 0 is uploaded, so a filter without mipmaps is required: the default one would
    // leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &readBack);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  if (!ok || readBack == 0) {
    glDeleteTextures(1, &name);
    return 0;
  }
  return name;
}

bool ReloadPictureTexture(const std::string& fileName, ImagePixelBuffer& pixels, bool freeSizes, int32_t freeLimit,
                          uint32_t& texture, int32_t& textureWidth, int32_t& textureHeight) {
  if (texture != 0) {
    const GLuint name = texture;
    glDeleteTextures(1, &name);
    texture = 0;
  }
  if (fileName.empty()) return false;
  // Pixels already held for this name are reused without looking at the file, so a change of size
  // settings costs only a rescale and upload.
  if (pixels.Width == 0 || pixels.Height == 0 || pixels.FileName != fileName) {
    pixels.SetFileName(fileName);
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    if (!pixels.LoadImagePixels(maxSide > 0 ? maxSide : INT32_MAX)) return false;
  }
  // The sizes are written even when the upload then fails, but keep their old values on the
  // earlier returns; go by `texture`, not by them.
  ChoosePictureTextureSize(pixels.Width, pixels.Height, freeSizes, freeLimit, textureWidth, textureHeight);
  texture = UploadPictureTexture(pixels, textureWidth, textureHeight);
  return texture != 0;
}

void BeginLitTexture(uint32_t texture, bool polygonOffset) {
  static const GLfloat kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, kWhite);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, kWhite);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, kWhite);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.01f);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_NORMALIZE);
  if (polygonOffset) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes filled faces slightly back in depth, so that lines drawn in the same plane stay
    // visible.
    glPolygonOffset(1.0f, 1.0f);
  }
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
}

// Pass the flag given to BeginLitTexture, or the polygon offset stays enabled. Earlier state is
// not restored: lighting ends up off even if it was on before, and the material and texture
// binding remain.
void EndLitTexture(bool polygonOffset) {
  glDisable(GL_TEXTURE_2D);
  if (polygonOffset) glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_NORMALIZE);
  glDisable(GL_LIGHT0);
  glDisable(GL_LIGHTING);
}

std::string FindPictureBesideDocument(const std::string& stored, const std::string& documentPath) {
  std::string folder = GetFolderPath(documentPath);
  const std::string name = GetFileName(stored);
  if (folder.empty() || name.empty()) return std::string();
  // The stored path's tails below the document's folder, as for data files.
  const std::string below = FindStoredFile(stored, documentPath);
  // Getting `stored` back unchanged counts as no match.
  if (below != stored && IsFile(below)) return below;
  // A folder of a Windows path stays usable here with '/' at its end.
  if (folder.back() == '\\') folder.back() = '/';
  const std::string direct = folder + name;
  if (IsFile(direct)) return direct;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return std::string();
  const std::string lower = AsciiLower(name);
  std::string found;
  while (const dirent* entry = readdir(dir)) {
    const std::string candidate = entry->d_name;
    // Several spellings: the byte-wise first, whatever the folder's order.
    if (AsciiLower(candidate) == lower && IsFile(folder + candidate) && (found.empty() || folder + candidate < found))
      found = folder + candidate;
  }
  closedir(dir);
  return found;
}
