#pragma once
// Records one pass of the animation as an uncompressed AVI video: one frame
// per animation position, at a rate from the animation interval.
#include <cstdint>
#include <string>
#include <vector>

#include "files/AviFileWriter.h"

class AnimationController;
class CGraphDrawCore;

class AviRecorder {
 public:
  AviRecorder() = default;
  // A recording still open (its window closes, the program ends) is completed.
  ~AviRecorder() { Close(); }
  AviRecorder(const AviRecorder&) = delete;
  AviRecorder& operator=(const AviRecorder&) = delete;

  // Frames a second for an animation interval.
  static int RateForInterval(int interval);

  // Prepares the first frame, counts the positions (the controller's frame
  // total) and opens the file at the window's pixel size. False with
  // `Error` set when there is no position, no size or the file can't be
  // written; no file is left then.
  bool Start(const std::string& path, AnimationController& animation, CGraphDrawCore& core);
  // Renders the graph and appends it as the next frame; after the last
  // position, or when the window's size changed, the file is completed and
  // the animation stops. False when the animation does not play, the size
  // changed or the file could not be written (the frames so far are kept).
  bool WriteFrame(AnimationController& animation, CGraphDrawCore& core);
  // Completes the file with the frames written so far.
  bool Close();
  bool IsOpen() const { return file_.IsOpen(); }

  std::vector<uint8_t> Pixels;
  std::string Path;
  int Width = 0;
  int Height = 0;
  int FrameIndex = 0;
  int Rate = 10;
  int Length = 1;
  std::string Error;

 private:
  AviFileWriter file_;
};
