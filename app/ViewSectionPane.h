#pragma once
// The view-section pane: section kind, kept side, display flags, the
// position (typed or by scroll bar), the three points of the custom section
// and the cylinder origin. Every change goes straight into the core's
// ViewSectionSetting and re-cuts the graph. One of the column's fixed panes.
#include <string>

#include "CommandFormViewBase.h"
#include "MirvexPlusTabView.h"

class wxChoice;
class wxScrollBar;

class CViewSectionFormView : public CCommandFormView, public ViewSectionPane {
 public:
  // Scroll codes of OnHScroll.
  enum ScrollCode { kLineUp, kLineDown, kPageUp, kPageDown, kThumbTrack, kOtherScroll };
  // Section type of each list entry (type 3 has none).
  static constexpr int kListTypes[7] = {0, 1, 2, 4, 5, 6, 7};

  void OnInitialUpdate() override;
  void OnClosePane() override;
  void OnRemovePane() override;
  // Applies the typed position; the draw view calls it after a full rebuild.
  void OnApplyPosition() override;

  void RefreshPane();
  void UpdatePositionControls();
  void OnSelchangeSectionType();
  void OnDirection(int side);
  void OnShapeCheck();
  void OnSectionLineCheck();
  void OnHScroll(ScrollCode code, int thumb);
  void OnApplyThreePoints();
  void OnApplyOrigin();

 private:
  // Builds the sections again and repaints the draw view.
  void Rebuild();
  std::string Format(double value) const;

  bool busy_ = false;
  wxChoice* kinds_ = nullptr;
  wxScrollBar* scroll_ = nullptr;
  int scrollPos_ = 0;
  // The position text last shown, so a rebuild does not round the position
  // through its own display.
  wxString shownPosition_;

  wxDECLARE_DYNAMIC_CLASS(CViewSectionFormView);
};
