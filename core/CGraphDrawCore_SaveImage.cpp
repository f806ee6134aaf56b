// Pictures of the view: Save Image, the image sequence, the video, the link
// and the key file all take them here.
#include <GL/gl.h>

#include <cmath>
#include <exception>
#include <new>

#include "CGraphDrawCore.h"
#include "import/SaveFailure.h"
#include "render/OffscreenTarget.h"
#include "util/ImagePixelBuffer.h"
#include "util/StringHelpers.h"

void CGraphDrawCore::PictureSize(int& width, int& height) const {
  width = static_cast<int>(View.WindowWidth * Render.DpiFactor);
  height = static_cast<int>(View.WindowHeight * Render.DpiFactor);
  if (width <= 0 || height <= 0) {
    width = height = 0;
    return;
  }
  // What the view really is: a stored size the window did not take is no
  // size of the view.
  if (Render.Context && Render.Context->Width() > 0 && Render.Context->Height() > 0) {
    width = Render.Context->Width();
    height = Render.Context->Height();
  }
}

bool CGraphDrawCore::CapturePicture(int width, int height, std::vector<uint8_t>& pixels, FailureReason* reason) {
  if (width <= 0 || height <= 0) {
    if (reason) reason->Fail(FailureCode::NoPictureSize);
    return false;
  }
  try {
    pixels.assign(size_t(4) * static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    if (reason) reason->Fail(FailureCode::OutOfMemory);
    return false;
  }
  // Drawn whole at its own size: the window's drawable may still be of an
  // older size while a window manager sizes the frame.
  OffscreenTarget target;
  const bool offscreen = target.Create(width, height);
  const double f = Render.DpiFactor > 0.0 ? Render.DpiFactor : 1.0;
  SetViewport(static_cast<int>(std::lround(width / f)), static_cast<int>(std::lround(height / f)));
  const bool earlier = outOfMemoryPending_;
  outOfMemoryPending_ = false;
  RenderScene();
  const bool undrawn = outOfMemoryPending_;
  outOfMemoryPending_ = earlier || undrawn;
  // A frame not drawn for want of memory is no picture of the graph.
  if (undrawn) {
    if (reason) reason->Fail(FailureCode::OutOfMemory);
    return false;
  }
  if (!offscreen) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return true;
}

bool CGraphDrawCore::SaveImageFile(const std::string& path, std::vector<std::string>* messages) {
  SaveStatus status;
  ImagePixelBuffer image;
  image.SetFileName(path);
  PictureSize(image.Width, image.Height);
  bool ok = false;
  if (path.empty()) {
    status.Fail(SaveFailure::NoPath);
  } else if (!ImagePixelBuffer::IsPictureName(path)) {
    status.Fail(SaveFailure::PictureFormat, GetLowerExtension(path));
  } else if (CapturePicture(image.Width, image.Height, image.Pixels, &status)) {
    std::string why;
    try {
      ok = image.SaveImagePixels(&why);
    } catch (const std::exception&) {
      why.clear();
    }
    if (!ok) status.Fail(why.empty() ? SaveFailure::WriteFailed : SaveFailure::System, why);
  }
  if (!ok && messages) messages->push_back(SaveFailureMessage(status, path, Language));
  return ok;
}
