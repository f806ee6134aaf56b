/*
 * Turns one pass through the animation's positions into a video file, one frame per call. Start
 * fixes the size, rate and length but does not set the controller playing; the caller must do
 * that, since WriteFrame refuses otherwise. WriteFrame captures, appends and counts, and whether
 * it completes or fails on an open recording, it also stops the controller.
 */
#include "AviRecorder.h"

#include <new>

#include "core/AnimationController.h"
#include "core/CGraphDrawCore.h"

namespace {

void EndRecording(AnimationController& animation) {
  animation.TickCounter = 0;
  animation.Playing = false;
  animation.VideoFlg = false;
}

}  // namespace

int AviRecorder::RateForInterval(int interval) {
  if (interval <= 1) return 10;
  if (interval >= 6) return 1;
  static const int kRates[4] = {8, 6, 4, 2};  // intervals 2 to 5
  // The guards above keep the index within 0 to 3: interval 5 reads kRates[3], 2 frames a second.
  return kRates[interval - 2];
}

bool AviRecorder::Start(const std::string& path, AnimationController& animation, CGraphDrawCore& core) {
  Error.clear();
  if (file_.IsOpen()) Close();  // a recording left open by Stop ends first
  animation.PrepareFirstFrame(core);
  animation.FrameTotal = animation.CountPositions(core);
  animation.FrameNumber = 1;
  if (animation.FrameTotal <= 0) {
    Error = "the animation has no frame";
    return false;
  }
  // The size Save Image takes: the view's.
  int width = 0, height = 0;
  core.PictureSize(width, height);
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<uint8_t>().swap(Pixels);
  Width = width;
  Height = height;
  if (width < 1 || height < 1) {
    Error = "the window has no size";
    return false;
  }
  try {
    // Four bytes a pixel, multiplied as size_t so that large windows don't overflow int.
    Pixels.assign(size_t(4) * static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    Error = "there is not enough memory";
    return false;
  }
  Rate = RateForInterval(animation.Interval);
  Length = animation.FrameTotal;
  FrameIndex = 0;
  Path = path;
  if (!file_.Open(path, width, height, Rate)) {
    Error = file_.Error;
    std::vector<uint8_t>().swap(Pixels);
    return false;
  }
  return true;
}

bool AviRecorder::WriteFrame(AnimationController& animation, CGraphDrawCore& core) {
  if (!animation.Playing) {
    Error = "the animation does not play";
    return false;
  }
  int width = 0, height = 0;
  core.PictureSize(width, height);
  if (width != Width || height != Height || !file_.IsOpen()) {
    Error = file_.IsOpen() ? "the window's size changed during the recording" : "no video file is open";
    Close();
    EndRecording(animation);
    return false;
  }
  const bool captured = core.CapturePicture(Width, Height, Pixels);
  if (!captured || !file_.WriteFrame(Pixels.data())) {
    Error = captured ? file_.Error : "there is not enough memory";
    // Close replaces Error if completing the file fails too.
    Close();
    EndRecording(animation);
    return false;
  }
  ++FrameIndex;
  ++animation.FrameNumber;
  // FrameNumber starts at 1, so with 3 positions the third frame makes it 4 and ends the
  // recording.
  if (animation.FrameNumber > animation.FrameTotal) {
    const bool closed = Close();
    EndRecording(animation);
    return closed;
  }
  return true;
}

bool AviRecorder::Close() {
  std::vector<uint8_t>().swap(Pixels);
  Width = Height = 0;
  if (!file_.IsOpen()) return true;
  const bool ok = file_.Close();
  if (!ok) Error = file_.Error;
  return ok;
}
