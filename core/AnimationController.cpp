/*
 * Plays an animation by showing one position at a time, where a position is a data item, a group
 * or a member index depending on Mode. The current position isn't stored: each step reads it back
 * from the draw flags, hides what the mode covers and shows the next one. The timer drives the
 * steps and, while an image sequence or video is recorded, saves a frame after each. A recording
 * ends when a forward step wraps to the start.
 */
#include "AnimationController.h"

#include "core/CGraphDrawCore.h"
#include "platform/NumberText.h"

namespace {

// A value outside the enumeration matches no case, so the switches below fall through to 0, -1 or
// no action.
AnimationMode ModeOf(int mode) { return static_cast<AnimationMode>(mode); }

// The current group's entry, or none.
const GroupEntry* CurrentGroup(const CGraphDrawCore& core) {
  // The pointer refers into Entries and holds only while that list is unchanged.
  return core.Groups.IsValidIndex(core.Groups.ActiveIndex)
             ? &core.Groups.Entries[static_cast<size_t>(core.Groups.ActiveIndex)]
             : nullptr;
}

bool DataShown(const CGraphDrawCore& core, int index) {
  const ShapeDataNode* node = core.GetDataAt(index);
  return node && node->Data.GetDrawFlg();
}

void ShowData(CGraphDrawCore& core, int index) {
  if (ShapeDataNode* node = core.GetDataAt(index)) node->Data.SetDrawFlg(true);
}

}  // namespace

// In DataByPosition the current group's size sets the length of the pass, although ShowPosition
// shows members of all groups.
int AnimationController::CountPositions(const CGraphDrawCore& core) const {
  switch (ModeOf(Mode)) {
    case AnimationMode::AllData:
      return core.GetDataCount();
    case AnimationMode::Groups:
      return core.Groups.GetCount();
    case AnimationMode::CurrentGroupData:
    case AnimationMode::DataByPosition: {
      const GroupEntry* group = CurrentGroup(core);
      return group ? static_cast<int>(group->Members.size()) : 0;
    }
  }
  return 0;
}

// The first shown entry wins. With data 2 and 5 both visible the position is 2, and a forward step
// leaves only 3 visible.
int AnimationController::FindPosition(const CGraphDrawCore& core) const {
  switch (ModeOf(Mode)) {
    case AnimationMode::AllData:
      for (int i = 0; i < core.GetDataCount(); ++i)
        if (DataShown(core, i)) return i;
      return -1;
    case AnimationMode::Groups:
      for (int i = 0; i < core.Groups.GetCount(); ++i)
        if (core.Groups.Entries[static_cast<size_t>(i)].DrawFlg) return i;
      return -1;
    case AnimationMode::CurrentGroupData:
    case AnimationMode::DataByPosition: {
      const GroupEntry* group = CurrentGroup(core);
      if (!group) return -1;
      // In the group modes the position is an index into Members, not a data index.
      for (size_t k = 0; k < group->Members.size(); ++k)
        if (DataShown(core, group->Members[k])) return static_cast<int>(k);
      return -1;
    }
  }
  return -1;
}

void AnimationController::HideByMode(CGraphDrawCore& core) const {
  switch (ModeOf(Mode)) {
    case AnimationMode::AllData:
    case AnimationMode::DataByPosition:
      core.SetAllDataDrawFlg(false);
      break;
    case AnimationMode::Groups:
      core.Groups.SetAllDrawFlg(false);
      break;
    case AnimationMode::CurrentGroupData:
      // Only the active group's members are hidden; data outside it keeps its state.
      core.SetGroupMembersDrawFlg(core.Groups.ActiveIndex, false);
      break;
  }
}

void AnimationController::ShowPosition(CGraphDrawCore& core, int q) const {
  switch (ModeOf(Mode)) {
    case AnimationMode::AllData:
      ShowData(core, q);
      break;
    case AnimationMode::Groups:
      if (core.Groups.IsValidIndex(q)) core.Groups.Entries[static_cast<size_t>(q)].DrawFlg = true;
      break;
    case AnimationMode::CurrentGroupData:
      if (const GroupEntry* group = CurrentGroup(core); group && q < static_cast<int>(group->Members.size()))
        ShowData(core, group->Members[static_cast<size_t>(q)]);
      break;
    case AnimationMode::DataByPosition:
      // Groups too short for q show nothing: with groups of 3 and 2 members, q = 2 shows one item
      // from the first group only.
      for (const GroupEntry& group : core.Groups.Entries)
        if (q < static_cast<int>(group.Members.size())) ShowData(core, group.Members[static_cast<size_t>(q)]);
      break;
  }
}

void AnimationController::Step(CGraphDrawCore& core, bool forward) {
  if (Mode < 0 || Mode > 3) {
    core.AnimationFrame = 0;
    return;
  }
  const bool inGroup = Mode == static_cast<int>(AnimationMode::CurrentGroupData) ||
                       Mode == static_cast<int>(AnimationMode::DataByPosition);
  if (inGroup) {
    if (!core.Groups.IsValidIndex(core.Groups.ActiveIndex)) return;
    GroupEntry& group = core.Groups.Entries[static_cast<size_t>(core.Groups.ActiveIndex)];
    // The group must be on for its members to be seen, so it is switched on even when stepping
    // ends here for lack of members.
    group.DrawFlg = true;
    if (group.Members.empty()) return;
  }
  const int n = CountPositions(core);
  if (n <= 0) return;
  // The position has to be read before HideByMode clears the flags it is found by.
  const int p = FindPosition(core);
  HideByMode(core);
  // With nothing shown, both directions start at position 0.
  int q = 0;
  // With n = 3, forward runs 0, 1, 2, 0. Plain playback goes on past the wrap, while a recording
  // stops there, though position 0 is still shown.
  if (p >= 0 && forward) {
    q = p + 1;
    if (q >= n) {
      q = 0;
      // The pass has ended.
      if (ImageSequenceFlg) {
        TickCounter = 0;
        Playing = false;
        ImageSequenceFlg = false;
      } else if (VideoFlg) {
        TickCounter = 0;
        Playing = false;
        VideoFlg = false;
      }
    }
  } else if (p >= 0) {
    // Going back from 0 leads to the last position and never ends a recording.
    q = p - 1 < 0 ? n - 1 : p - 1;
  }
  ShowPosition(core, q);
  core.AnimationFrame = q;
  core.MemoRebuildFlg = true;
  core.RequestSections();
}

void AnimationController::StepForward(CGraphDrawCore& core) { Step(core, true); }

void AnimationController::StepBack(CGraphDrawCore& core) { Step(core, false); }

void AnimationController::PrepareFirstFrame(CGraphDrawCore& core) const {
  // This mode draws from every group, so all groups are switched on before the data is hidden.
  if (Mode == static_cast<int>(AnimationMode::DataByPosition)) core.Groups.SetAllDrawFlg(true);
  // With everything hidden, FindPosition returns -1 and the first step shows position 0 instead of
  // skipping it.
  if (Mode >= 0 && Mode <= 3) HideByMode(core);
}

bool AnimationController::WriteFrameImage(CGraphDrawCore& core) {
  if (!Playing) return false;
  const std::string path = ImageFolder + "/" + mirvex::FormatC("image%05d.png", FrameNumber);
  // The number advances even if saving fails. A sequence starts with image00001.png.
  ++FrameNumber;
  if (core.SaveImageFile(path)) return true;
  // A failed save ends both the playback and the sequence, so later ticks don't retry.
  TickCounter = 0;
  Playing = false;
  ImageSequenceFlg = false;
  return false;
}

AnimationController::TickResult AnimationController::TimerTick(CGraphDrawCore& core) {
  if (!Playing) return TickResult::Waited;
  const int c = TickCounter++;
  // With Interval = 3 the counts 0, 1 and 2 wait and the fourth tick steps; an Interval of 0 steps
  // on every tick.
  if (c < Interval) return TickResult::Waited;
  TickCounter = 0;
  StepForward(core);
  // The step that ends a pass turns the sequence off and saves nothing.
  bool ok = true;
  // The flags are tested after the step, which may have cleared them. Three positions therefore
  // give three images, and the fourth step wraps without saving.
  if (ImageSequenceFlg)
    ok = WriteFrameImage(core);
  else if (VideoFlg)
    ok = Recorder.WriteFrame(*this, core);
  return ok ? TickResult::Stepped : TickResult::SaveFailed;
}

void AnimationController::StartImageSequence(CGraphDrawCore& core, const std::string& folder) {
  Recorder.Error.clear();
  ImageFolder = folder;
  FrameNumber = 1;
  // Hiding everything first makes the sequence begin at position 0, whatever was visible before.
  PrepareFirstFrame(core);
  ImageSequenceFlg = true;
  TickCounter = 0;
  Playing = true;
}

// Draw flags are left alone, so playback goes on from the position now shown, after a full
// interval.
void AnimationController::Play() {
  TickCounter = 0;
  Playing = true;
}

void AnimationController::Stop() {
  Playing = false;
  ImageSequenceFlg = false;
}
