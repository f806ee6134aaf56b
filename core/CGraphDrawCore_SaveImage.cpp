// Saving a picture of the view.
#include <GL/gl.h>

#include <new>

#include "CGraphDrawCore.h"
#include "util/ImagePixelBuffer.h"

bool CGraphDrawCore::SaveImageFile(const std::string& path) {
  // The view's size in device pixels.
  const int width = static_cast<int>(View.WindowWidth * Render.DpiFactor);
  const int height = static_cast<int>(View.WindowHeight * Render.DpiFactor);
  if (width <= 0 || height <= 0) return false;
  ImagePixelBuffer image;
  image.SetFileName(path);
  try {
    image.Pixels.resize(size_t(4) * static_cast<size_t>(width) * static_cast<size_t>(height));
  } catch (const std::bad_alloc&) {
    return false;
  }
  image.Width = width;
  image.Height = height;
  RenderScene();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.Pixels.data());
  return image.SaveImagePixels();
}
