/*
 * Builds the controls of the view-section pane and carries each change into the core's
 * ViewSection. A handler stores the new value, has the affected controls filled again where
 * needed, and ends in Rebuild, which cuts the sections and repaints. OnInitialUpdate has to run
 * first, since the other methods look up the controls it creates. While controls are being filled,
 * busy_ makes the change handlers return at once. scrollPos_ and shownPosition_ remember what the
 * pane last showed, so that stepping and applying start from the exact state and not from rounded
 * text.
 */
#include "ViewSectionPane.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "core/CGraphDrawCore.h"
#include "resources/UiResources.h"
#include "settings_grid/GridNumberText.h"
#include "MirvexPlusDrawView.h"

wxIMPLEMENT_DYNAMIC_CLASS(CViewSectionFormView, wxPanel);

namespace {

// These ids tie each control to its event binding and to the FindWindow and FindEdit lookups, so
// they must stay distinct within the pane.
enum ViewSectionControlId {
  kPlusId = 1046,
  kMinusId = 1047,
  kPositionId = 1048,
  kScrollId = 1049,
  kApplyPositionId = 1050,
  kShapeId = 1097,
  kSectionLineId = 1098,
  kApplyPointsId = 1117,
  kKindId = 1119,
  kApplyOriginId = 1121,
};
// The scroll bar's fixed bound (the default maximum step index).
constexpr int kScrollBound = 1000;

}  // namespace

// Numbers take the label format of the first axis scale, so the text can hold fewer digits than
// the value. Without a core the text is empty.
std::string CViewSectionFormView::Format(double value) const {
  const CGraphDrawCore* core = GetCore();
  return core ? core->AxisScales[0].ValueLabel.FormatValue(value) : std::string();
}

void CViewSectionFormView::OnInitialUpdate() {
  CreateHeader("Section View");
  wxBoxSizer* body = Body();
  auto group = [&](const char* key) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, Text(key));
    body->Add(box, 0, wxEXPAND | wxTOP, 4);
    return box;
  };
  wxStaticBoxSizer* section = group("PaneSection");
  kinds_ = new wxChoice(section->GetStaticBox(), kKindId);
  // The text key is made from the section type, not from the list row: row 3 holds type 4 and
  // shows "SectionKind4".
  for (int type : kListTypes) kinds_->Append(Text(("SectionKind" + std::to_string(type)).c_str()));
  section->Add(kinds_, 0, wxEXPAND | wxALL, 2);

  wxStaticBoxSizer* direction = group("PaneDirection");
  auto* directions = new wxBoxSizer(wxHORIZONTAL);
  // wxRB_GROUP opens a group that the next radio button joins, which makes the two sides exclude
  // each other. The plus button therefore has to be created after this one, without the flag.
  directions->Add(new wxRadioButton(direction->GetStaticBox(), kMinusId, Text("PaneMinus"), wxDefaultPosition,
                                    wxDefaultSize, wxRB_GROUP));
  directions->Add(new wxRadioButton(direction->GetStaticBox(), kPlusId, Text("PanePlus")), 0, wxLEFT, 8);
  direction->Add(directions, 0, wxALL, 2);

  wxStaticBoxSizer* display = group("PaneDisplay");
  auto* displays = new wxBoxSizer(wxHORIZONTAL);
  displays->Add(new wxCheckBox(display->GetStaticBox(), kShapeId, Text("PaneShape")));
  displays->Add(new wxCheckBox(display->GetStaticBox(), kSectionLineId, Text("PaneSectionLine")), 0, wxLEFT, 8);
  display->Add(displays, 0, wxALL, 2);

  wxStaticBoxSizer* position = group("PaneSectionPosition");
  auto* typed = new wxBoxSizer(wxHORIZONTAL);
  typed->Add(new wxTextCtrl(position->GetStaticBox(), kPositionId), 1, wxEXPAND);
  typed->Add(new wxButton(position->GetStaticBox(), kApplyPositionId, Text("PaneApply")), 0, wxLEFT, 4);
  position->Add(typed, 0, wxEXPAND | wxALL, 2);
  scroll_ = new wxScrollBar(position->GetStaticBox(), kScrollId);
  position->Add(scroll_, 0, wxEXPAND | wxALL, 2);

  AddThreePointGroup();
  body->Add(new wxButton(this, kApplyPointsId, Text("PaneApply")), 0, wxALIGN_RIGHT | wxTOP, 2);
  AddOriginGroup();
  body->Add(new wxButton(this, kApplyOriginId, Text("PaneApply")), 0, wxALIGN_RIGHT | wxTOP, 2);

  kinds_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelchangeSectionType(); });
  // Command events travel up from a control to its parents, so the pane can catch them by id. The
  // numbers 1 and 0 are the values of Side that RefreshPane shows as plus and minus.
  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnDirection(1); }, kPlusId);
  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnDirection(0); }, kMinusId);
  Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnShapeCheck(); }, kShapeId);
  Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnSectionLineCheck(); }, kSectionLineId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnApplyPosition(); }, kApplyPositionId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnApplyThreePoints(); }, kApplyPointsId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnApplyOrigin(); }, kApplyOriginId);
  auto scroll = [this](ScrollCode code) {
    return [this, code](wxScrollEvent& event) { OnHScroll(code, event.GetPosition()); };
  };
  scroll_->Bind(wxEVT_SCROLL_LINEUP, scroll(kLineUp));
  scroll_->Bind(wxEVT_SCROLL_LINEDOWN, scroll(kLineDown));
  scroll_->Bind(wxEVT_SCROLL_PAGEUP, scroll(kPageUp));
  scroll_->Bind(wxEVT_SCROLL_PAGEDOWN, scroll(kPageDown));
  scroll_->Bind(wxEVT_SCROLL_THUMBTRACK, scroll(kThumbTrack));
  // The end of a drag and the jumps to an end change nothing further, but
  // the bar goes back to the position's step.
  scroll_->Bind(wxEVT_SCROLL_THUMBRELEASE, scroll(kOtherScroll));
  scroll_->Bind(wxEVT_SCROLL_TOP, scroll(kOtherScroll));
  scroll_->Bind(wxEVT_SCROLL_BOTTOM, scroll(kOtherScroll));
  // Comes after all controls are made, because it looks them up by id and writes to them at once.
  RefreshPane();
  Layout();
}

void CViewSectionFormView::RefreshPane() {
  CGraphDrawCore* core = GetCore();
  if (!core) return;
  const ViewSectionSetting& v = core->ViewSection;
  // Filling a control may raise the same event as a user's change; with busy_ set, the handlers
  // ignore it instead of storing and cutting again.
  busy_ = true;
  // Turns the type back into its row: type 5 is found at index 4. A type with no entry, such as 3,
  // leaves the selection as it was.
  const int* entry = std::find(std::begin(kListTypes), std::end(kListTypes), v.SectionType);
  if (entry != std::end(kListTypes)) kinds_->SetSelection(static_cast<int>(entry - std::begin(kListTypes)));
  auto* plus = dynamic_cast<wxRadioButton*>(FindWindow(kPlusId));
  auto* minus = dynamic_cast<wxRadioButton*>(FindWindow(kMinusId));
  if (v.Side == 0) minus->SetValue(true);
  if (v.Side == 1) plus->SetValue(true);
  dynamic_cast<wxCheckBox*>(FindWindow(kShapeId))->SetValue(v.DataDisplayFlg);
  dynamic_cast<wxCheckBox*>(FindWindow(kSectionLineId))->SetValue(v.LineDisplayFlg);
  const double* const points[3] = {v.Record.Plane.Point0, v.Record.Plane.Point1, v.Record.Plane.Point2};
  ShowPoints(points, v.Record.CylinderOrigin, [this](double value) { return Format(value); });
  busy_ = false;
  // Called after busy_ is cleared, as it sets and clears the flag itself and would end an outer
  // guard early.
  UpdatePositionControls();
}

void CViewSectionFormView::UpdatePositionControls() {
  CGraphDrawCore* core = GetCore();
  if (!core) return;
  busy_ = true;
  const ViewSectionSetting& v = core->ViewSection;
  ShowText(kPositionId, Format(v.GetSectionRange(v.SectionType).Position));
  // Read back from the box rather than kept from Format, so OnApplyPosition later compares two
  // texts that both came from the control.
  shownPosition_ = FindEdit(kPositionId)->GetValue();
  scrollPos_ = v.GetStepIndex();
  // With a thumb of size 1 the last reachable position is the range less one, hence the added 1: a
  // maximum index of 200 gives range 201 and positions 0 to 200. A negative maximum leaves only
  // position 0.
  scroll_->SetScrollbar(scrollPos_, 1, std::max(v.MaxStepIndex, 0) + 1, 10);
  busy_ = false;
}

void CViewSectionFormView::Rebuild() {
  CMirvexPlusDrawView* view = GetDrawView();
  CGraphDrawCore* core = GetCore();
  if (!view || !core) return;
  // The sections are built only if MakeCurrent succeeds; the repaint and the collecting of
  // messages follow in either case.
  if (view->MakeCurrent()) core->BuildSections();
  view->Refresh(false);
  std::vector<std::string> messages;
  CMirvexPlusDrawView::TakeBuildErrors(*core, messages);
  view->ShowMessages(messages);
}

void CViewSectionFormView::OnSelchangeSectionType() {
  CGraphDrawCore* core = GetCore();
  if (busy_ || !GetDrawView() || !core) return;
  const int selection = kinds_->GetSelection();
  // No selection is -1, and 7 is the length of kListTypes, so the index stays inside the table.
  if (selection < 0 || selection >= 7) return;
  core->ViewSection.SectionType = kListTypes[selection];
  // SelectClipPlane is passed nothing, so the new type is stored before the call; OnDirection does
  // the same with the side.
  core->ViewSection.SelectClipPlane();
  // The position is looked up by section type, so the box and the bar must be filled again for the
  // new kind.
  RefreshPane();
  Rebuild();
}

void CViewSectionFormView::OnDirection(int side) {
  CGraphDrawCore* core = GetCore();
  if (busy_ || !GetDrawView() || !core) return;
  core->ViewSection.Side = side;
  core->ViewSection.SelectClipPlane();
  RefreshPane();
  Rebuild();
}

void CViewSectionFormView::OnShapeCheck() {
  CGraphDrawCore* core = GetCore();
  if (busy_ || !GetDrawView() || !core) return;
  // The box already shows the new state, so the pane is not refilled, only the sections are
  // rebuilt.
  core->ViewSection.DataDisplayFlg = dynamic_cast<wxCheckBox*>(FindWindow(kShapeId))->GetValue();
  Rebuild();
}

void CViewSectionFormView::OnSectionLineCheck() {
  CGraphDrawCore* core = GetCore();
  if (busy_ || !GetDrawView() || !core) return;
  core->ViewSection.LineDisplayFlg = dynamic_cast<wxCheckBox*>(FindWindow(kSectionLineId))->GetValue();
  Rebuild();
}

// Without a draw view the typed text is not read: the box goes back to the stored position, and
// Rebuild returns without cutting.
void CViewSectionFormView::OnApplyPosition() {
  CGraphDrawCore* core = GetCore();
  if (busy_ || !core) return;
  if (GetDrawView()) {
    ViewSectionSetting& v = core->ViewSection;
    // Unchanged text keeps the exact position: read back, the shown figures
    // would move the cut (and cut again) at every rebuild.
    const wxString text = FindEdit(kPositionId)->GetValue();
    if (text != shownPosition_) {
      double position = 0.0;
      if (!ReadWholeGridNumber(text.utf8_string(), false, position)) {
        // A text that is no number moves nothing; the box says what it takes.
        const mirvex::Language language = UiLanguage();
        wxMessageBox(wxString::FromUTF8(mirvex::UiText(
                         language, "GridValueAny",
                         {mirvex::UiText(language, "PaneSectionPosition"), mirvex::UiText(language, "GridValueNumber")})),
                     wxMessageBoxCaptionStr, wxOK | wxICON_WARNING, this);
        // Puts the stored position back into the box, so the refused text is not met again at the
        // next call. Nothing has changed, so no rebuild follows.
        UpdatePositionControls();
        return;
      }
      v.GetSectionRange(v.SectionType).Position = position;
    }
  }
  UpdatePositionControls();
  Rebuild();
}

// Works in step indexes, not in axis values: the line and page codes move from scrollPos_, while a
// drag gives the index itself.
void CViewSectionFormView::OnHScroll(ScrollCode code, int thumb) {
  if (busy_) return;
  int p = scrollPos_;
  switch (code) {
    case kLineUp: p -= 5; break;
    case kLineDown: p += 5; break;
    case kPageUp: p -= 10; break;
    case kPageDown: p += 10; break;
    case kThumbTrack: p = thumb; break;
    case kOtherScroll:
      // The native bar may have moved itself: show the position's step.
      scroll_->SetThumbPosition(scrollPos_);
      return;
  }
  // A line up from step 3 gives -2 and stops at 0; a page down from 995 gives 1005 and stops at
  // 1000.
  p = std::clamp(p, 0, kScrollBound);
  CGraphDrawCore* core = GetCore();
  if (!GetDrawView() || !core) return;
  ViewSectionSetting& v = core->ViewSection;
  SectionRange& r = v.GetSectionRange(v.SectionType);
  // On a log range the steps count in the exponent: LogMinimum -2, Step 0.01 and p 100 give 10^-1
  // = 0.1. On a linear one, Minimum 5, Step 0.1 and p 20 give 7.
  r.Position = r.LogFlg ? std::pow(10.0, p * r.Step + r.LogMinimum) : p * r.Step + r.Minimum;
  // Also renews shownPosition_, so applying the untouched text afterwards keeps this exact
  // position.
  UpdatePositionControls();
  // The bar stays on the step just taken: the step index of the new
  // position, rounded up, may be one more (log10 and the division round),
  // and the next line step would then skip a step.
  scrollPos_ = p;
  scroll_->SetThumbPosition(p);
  Rebuild();
}

void CViewSectionFormView::OnApplyThreePoints() {
  CGraphDrawCore* core = GetCore();
  if (busy_ || !GetDrawView() || !core) return;
  SectionPlane& plane = core->ViewSection.Record.Plane;
  double* const points[3] = {plane.Point0, plane.Point1, plane.Point2};
  // Reads the boxes straight into the core's plane. Each of the two Apply handlers passes null for
  // the group it does not own.
  ReadPoints(points, nullptr);
  plane.ValidFlg = plane.UpdateFromPoints();
  if (!plane.ValidFlg)
    wxMessageBox(wxString::FromUTF8(TranslateText("The setting of custom section (specified 3 points) is invalid")),
                 wxMessageBoxCaptionStr, wxOK | wxICON_WARNING, this);
  // Runs for refused points too: they are already stored in the plane, with ValidFlg false, when
  // the sections are rebuilt.
  core->ViewSection.UpdateThreePointRange();
  Rebuild();
}

void CViewSectionFormView::OnApplyOrigin() {
  CGraphDrawCore* core = GetCore();
  if (busy_ || !GetDrawView() || !core) return;
  ReadPoints(nullptr, core->ViewSection.Record.CylinderOrigin);
  Rebuild();
}

// The deferred call captures the tab view and not this pane, which it is about to remove.
void CViewSectionFormView::OnClosePane() {
  // Deferred: the tab removal destroys this pane.
  if (CMirvexPlusTabView* tab = GetTabView()) tab->CallAfter([tab] { tab->RemoveViewSectionTab(); });
}

void CViewSectionFormView::OnRemovePane() {
  CGraphDrawCore* core = GetCore();
  if (!core) return;
  // Only the flag is cleared here; section kind, points and position stay in the core's setting.
  core->ViewSection.OnFlg = false;
  if (CMirvexPlusDrawView* view = GetDrawView()) view->Refresh(false);
}
