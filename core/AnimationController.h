#pragma once
// The animation of one graph window: one frame shows one data set, one group,
// or one position inside groups. A step switches the draw flags of data sets
// and groups; the view's timer steps while the animation plays, and an image
// sequence or a video records one pass through the positions.
#include <string>

#include "core/AviRecorder.h"

class CGraphDrawCore;

// The step mode: INI key Type of section Animation and the ribbon's list.
enum class AnimationMode { AllData = 0, Groups = 1, CurrentGroupData = 2, DataByPosition = 3 };

class AnimationController {
 public:
  // What a timer tick did.
  enum class TickResult { Waited, Stepped, SaveFailed };

  void StepForward(CGraphDrawCore& core);
  void StepBack(CGraphDrawCore& core);
  // Saves the frame just shown as the next "image%05d.png" of the image
  // folder; on failure the sequence and the playing end.
  bool WriteFrameImage(CGraphDrawCore& core);
  // One tick of the view's 50 ms timer while playing: a step every
  // Interval + 1 ticks, followed by the image or video frame. The caller has
  // the graph's OpenGL context current.
  TickResult TimerTick(CGraphDrawCore& core);
  // Hides by mode so that the next StepForward shows position 0.
  void PrepareFirstFrame(CGraphDrawCore& core) const;
  // Positions of the mode: data sets, groups, or members of the current group.
  int CountPositions(const CGraphDrawCore& core) const;
  // Starts an image sequence into `folder`: frame 1, first frame prepared,
  // playing.
  void StartImageSequence(CGraphDrawCore& core, const std::string& folder);
  // Plays from the current frame; Stop leaves an open video open.
  void Play();
  void Stop();

  bool Playing = false;
  int Mode = static_cast<int>(AnimationMode::DataByPosition);
  int TickCounter = 0;
  int Interval = 5;
  bool ImageSequenceFlg = false;
  std::string ImageFolder;
  int FrameNumber = 0;
  int FrameTotal = 0;
  bool VideoFlg = false;
  AviRecorder Recorder;

 private:
  // Index of the current position, or -1.
  int FindPosition(const CGraphDrawCore& core) const;
  void HideByMode(CGraphDrawCore& core) const;
  void ShowPosition(CGraphDrawCore& core, int q) const;
  void Step(CGraphDrawCore& core, bool forward);
};
