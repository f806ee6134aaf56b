#pragma once
// The legend group selection pane: the graph's groups with a check box,
// checked for the groups the pane's legend colours; Close binds the
// checked groups to that legend (the unchecked ones of it go to legend 0).
#include "CommandFormViewBase.h"

class wxCheckListBox;

class CContourSelectGroupFormView : public CCommandFormView {
 public:
  void OnInitialUpdate() override;
  void OnClosePane() override;

  void FillGroupList();
  int GetLegendIndex() const { return legendIndex_; }
  wxCheckListBox* GetGroupList() const { return groups_; }

 private:
  int legendIndex_ = 0;
  wxCheckListBox* groups_ = nullptr;

  wxDECLARE_DYNAMIC_CLASS(CContourSelectGroupFormView);
};
