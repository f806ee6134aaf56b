#pragma once
// The section-line pane: one section line (added, or edited by its index)
// collected in a working copy and stored on Apply or Close. The first Apply
// of a new line appends it; later ones edit that line.
#include "render/SectionLineData.h"
#include "CommandFormViewBase.h"

class wxCheckListBox;
class wxChoice;
class wxPanel;

class CSectionDataSettingFormView : public CCommandFormView {
 public:
  void OnInitialUpdate() override;
  void OnApply() override;
  void OnClosePane() override;

  void FillControls();
  void ReadControls();
  int GetLineIndex() const { return lineIndex_; }
  const SectionLineData& GetWorkingLine() const { return line_; }

 private:
  // Stores the working line; `keepLine` makes an added line the one edited
  // from now on.
  void StoreLine(bool keepLine);
  void ChooseLineColour();
  // The swatch in the working line's colour.
  void ShowLineColour();

  int lineIndex_ = -1;
  SectionLineData line_;
  wxCheckListBox* groups_ = nullptr;
  wxChoice* types_ = nullptr;
  wxChoice* colourTypes_ = nullptr;
  wxPanel* swatch_ = nullptr;

  wxDECLARE_DYNAMIC_CLASS(CSectionDataSettingFormView);
};
