#pragma once
// The memo pane: one memo's text and style, applied to the graph at every
// change. Add mode (the memo list's PageMode 0) appends a memo that takes
// over the last memo's style; edit mode (1) edits the picked memo. Close
// stores the memo, or deletes an empty input memo when the user agrees.
#include "render/MemoData.h"
#include "CommandFormViewBase.h"

class wxChoice;
class wxKeyEvent;
class wxPanel;

class CMemoSettingFormView : public CCommandFormView {
 public:
  void OnInitialUpdate() override;
  void OnClosePane() override;

  void FillControls();
  void ReadControls();
  // The live apply of every control change.
  void ApplyControls();
  const MemoData& GetWorkingMemo() const { return memo_; }

 private:
  // The memo edited: the picked one (edit mode) or the last one (add mode);
  // null when there is none.
  MemoData* Target();
  // The working memo from the target, keeping the colours chosen here.
  void TakeTarget();
  void Rebuild();
  void OnCharHook(wxKeyEvent& event);
  // Colour `which` (0 text, 1 frame, 2 background) from the dialog.
  void ChooseMemoColour(int which);
  void ShowSwatches();

  MemoData memo_;
  bool busy_ = false;
  bool editMode_ = false;
  wxChoice* fonts_ = nullptr;
  wxChoice* sizes_ = nullptr;
  wxChoice* types_ = nullptr;
  wxChoice* positions_ = nullptr;
  wxPanel* swatches_[3] = {nullptr, nullptr, nullptr};

  wxDECLARE_DYNAMIC_CLASS(CMemoSettingFormView);
};
