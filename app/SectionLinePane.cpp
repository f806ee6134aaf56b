/*
 * Edits one section line of the graph, or prepares a new one, in a settings tab. The pane works on
 * its own copy, line_: FillControls loads and shows it, ReadControls takes the entries back into
 * it, and StoreLine puts it into the core's SectionLines, refreshes the file list and rebuilds the
 * graph. A negative lineIndex_ means that the line is not in the list yet, which decides between
 * appending and replacing. The controls have to exist before FillControls runs, since it looks
 * several of them up by id.
 */
#include "SectionLinePane.h"

#include <algorithm>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/CGraphDrawCore.h"
#include "render/CTextDraw.h"
#include "render/SectionLineList.h"
#include "render/TextLabelTexture.h"
#include "resources/UiResources.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "MirvexPlusTabView.h"

wxIMPLEMENT_DYNAMIC_CLASS(CSectionDataSettingFormView, wxPanel);

namespace {

enum SectionLineControlId {
  kMinimumId = 1089,
  kMaximumId = 1091,
  kStepId = 1099,
  kTypeId = 1100,
  kGroupsId = 1101,
  kNameId = 1102,
  kSwatchId = 1103,
  kWidthId = 1104,
  kColourButtonId = 1105,
  kSelectAllId = 1106,
  kUnselectAllId = 1107,
  kPositionTextId = 1108,
  kColourTypeId = 1110,
};
// SectionType equals the position in the type list, so this is the fifth entry, "SectionKind4". It
// is the one type whose three points ReadControls checks.
constexpr int kCustomSection = 4;

}  // namespace

void CSectionDataSettingFormView::OnInitialUpdate() {
  // Read during set-up because OpenSettingPage clears the target as soon as the tab is made.
  // Without a tab view or a target the result is -1, a new line.
  lineIndex_ = GetTabView() ? GetTabView()->GetPageTargetIndex(-1) : -1;
  CreateHeader(lineIndex_ < 0 ? "Add Section Line" : "Section Line Settings");
  CreateApplyButton();
  groups_ = AddGroupList(kGroupsId, kSelectAllId, kUnselectAllId, 120);
  auto* rows = new wxFlexGridSizer(3, 4, 4);
  rows->AddGrowableCol(1);
  auto label = [&](const char* key) { rows->Add(new wxStaticText(this, wxID_ANY, Text(key)), 0, wxALIGN_CENTER_VERTICAL); };
  auto edit = [&](const char* key, int id) {
    label(key);
    rows->Add(new wxTextCtrl(this, id), 1, wxEXPAND);
    // Fills the third column so that the next label begins a new row; only the colour row has a
    // button there.
    rows->AddSpacer(0);
  };
  auto choice = [&](const char* key, int id) {
    label(key);
    auto* c = new wxChoice(this, id);
    rows->Add(c, 1, wxEXPAND);
    rows->AddSpacer(0);
    return c;
  };
  edit("PaneName", kNameId);
  types_ = choice("PaneType", kTypeId);
  edit("PaneMinimum", kMinimumId);
  edit("PaneMaximum", kMaximumId);
  edit("PaneInterval", kStepId);
  colourTypes_ = choice("PaneLineType", kColourTypeId);
  label("PaneFixedLineColor");
  swatch_ = new wxPanel(this, kSwatchId, wxDefaultPosition, wxSize(40, 20), wxBORDER_SIMPLE);
  rows->Add(swatch_, 1, wxEXPAND);
  auto* colour = new wxButton(this, kColourButtonId, Text("PaneSelect"), wxDefaultPosition, wxDefaultSize,
                              wxBU_EXACTFIT);
  colour->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseLineColour(); });
  rows->Add(colour);
  edit("PaneLineWidth", kWidthId);
  Body()->Add(rows, 0, wxEXPAND | wxTOP, 6);
  Body()->Add(new wxCheckBox(this, kPositionTextId, Text("PanePositionText")), 0, wxTOP, 4);
  AddThreePointGroup();
  AddOriginGroup();
  // Enter and Escape in the pane's edits do nothing.
  Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // Skipping an event lets it travel on to the focused control, so the three keys named here end
    // at this handler.
    if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER && key != WXK_ESCAPE) event.Skip();
  });
  FillControls();
  Layout();
}

void CSectionDataSettingFormView::FillControls() {
  CGraphDrawCore* core = GetCore();
  if (!core) return;
  const SectionLineList& lines = core->SectionLines;
  if (lineIndex_ < 0) {
    // The suggested name carries the next number: with two lines stored it is formatted with 3.
    line_.Name = wxString::Format(Text("SectionLineName"), lines.GetCount() + 1).utf8_string();
  } else if (lineIndex_ < lines.GetCount()) {
    line_ = lines.Lines[static_cast<size_t>(lineIndex_)];
  }
  FillGroupList(groups_, [&](int g) {
    return std::find(line_.GroupIndex.begin(), line_.GroupIndex.end(), g) != line_.GroupIndex.end();
  });
  ShowText(kNameId, line_.Name);
  types_->Clear();
  for (int t = 0; t < 8; ++t) types_->Append(Text(("SectionKind" + std::to_string(t)).c_str()));
  // A type outside 0 to 7 is shown as no selection. ReadControls then leaves SectionType alone, so
  // such a value survives an Apply.
  types_->SetSelection(line_.SectionType >= 0 && line_.SectionType < 8 ? line_.SectionType : wxNOT_FOUND);
  ShowText(kMinimumId, FormatAxisNumber(0, line_.PositionMin, 3));
  ShowText(kMaximumId, FormatAxisNumber(0, line_.PositionMax, 3));
  ShowText(kStepId, FormatAxisNumber(0, line_.PositionStep, 3));
  colourTypes_->Clear();
  colourTypes_->Append(Text("LineColorType0"));
  colourTypes_->Append(Text("LineColorType1"));
  // Line type 2 selects the second entry and any other value the first. ReadControls writes back 2
  // or 1, so a stored 0 becomes 1 at the next Apply.
  colourTypes_->SetSelection(line_.LineType == 2 ? 1 : 0);
  // The width is later read back from this text, so a stored 1.256 is shown, and then kept, as
  // 1.26.
  ShowText(kWidthId, wxString::Format("%.2f", line_.LineWidth).utf8_string());
  dynamic_cast<wxCheckBox*>(FindWindow(kPositionTextId))->SetValue(line_.DrawPositionTextFlg);
  const TextLabelTexture& label = core->AxisScales[0].ValueLabel;
  const double* const points[3] = {line_.PlanePoint3_Point0, line_.PlanePoint3_Point1, line_.PlanePoint3_Point2};
  ShowPoints(points, line_.CylindricalOrigin, [&label](double value) { return label.FormatValue(value); });
  ShowLineColour();
}

void CSectionDataSettingFormView::ShowLineColour() {
  swatch_->SetBackgroundColour(ToColour(line_.LineColor));
  // Refresh only marks the swatch for repainting; Update paints it at once.
  swatch_->Refresh();
  swatch_->Update();
}

void CSectionDataSettingFormView::ChooseLineColour() {
  // The line itself changes at the next Apply or Close.
  if (ChooseColour(this, line_.LineColor)) ShowLineColour();
}

void CSectionDataSettingFormView::ReadControls() {
  line_.GroupIndex = CheckedItems(groups_);
  line_.Name = FindEdit(kNameId)->GetValue().utf8_string();
  const int type = types_->GetSelection();
  if (type >= 0 && type < 8) line_.SectionType = type;
  // Stored as typed: a step of zero or a minimum above the maximum gives
  // no cut positions when the line is drawn.
  line_.PositionMin = ReadNumber(kMinimumId);
  line_.PositionMax = ReadNumber(kMaximumId);
  line_.PositionStep = ReadNumber(kStepId);
  line_.LineWidth = ReadNumber(kWidthId);
  line_.LineType = colourTypes_->GetSelection() == 1 ? 2 : 1;
  line_.DrawPositionTextFlg = dynamic_cast<wxCheckBox*>(FindWindow(kPositionTextId))->GetValue();
  // These point into line_ itself, so the check below sees the points just read.
  double* const points[3] = {line_.PlanePoint3_Point0, line_.PlanePoint3_Point1, line_.PlanePoint3_Point2};
  ReadPoints(points, line_.CylindricalOrigin);
  // This only warns: reading goes on to its end and StoreLine still stores the line as entered.
  if (line_.SectionType == kCustomSection && !IsValidThreePointPlane(points[0], points[1], points[2]))
    wxMessageBox(wxString::FromUTF8(TranslateText("The setting of custom section (specified 3 points) is invalid")),
                 wxMessageBoxCaptionStr, wxOK | wxICON_WARNING, this);
}

void CSectionDataSettingFormView::StoreLine(bool keepLine) {
  CGraphDrawCore* core = GetCore();
  if (!core) return;
  // Comes before the test for a full list, so the entries are in line_ even when the line is
  // refused.
  ReadControls();
  SectionLineList& lines = core->SectionLines;
  if (lineIndex_ < 0 && lines.IsFull()) {
    // Lines came from elsewhere while the pane was open.
    wxMessageBox(wxString::FromUTF8(mirvex::UiText(UiLanguage(), "SectionLinesFull", {std::to_string(kMaxFileSectionLines)})),
                 wxMessageBoxCaptionStr, wxOK | wxICON_WARNING, this);
    return;
  }
  if (lineIndex_ < 0) {
    lines.Lines.push_back(line_);
    // The line was appended to Lines directly, so the list's group index has to be brought up to
    // date here.
    lines.RebuildGroupIndex();
    // After an Apply the pane goes on with the line it has just added: with two lines stored
    // before, lineIndex_ becomes 2 and the next Apply replaces that line instead of adding
    // another.
    if (keepLine) lineIndex_ = lines.GetCount() - 1;
  } else {
    lines.SetAt(lineIndex_, line_);
  }
  if (CMirvexPlusDoc* doc = GetDocument()) doc->RefreshFileListView();
  if (CMirvexPlusDrawView* view = GetDrawView()) view->RebuildGraph();
}

void CSectionDataSettingFormView::OnApply() { StoreLine(true); }

void CSectionDataSettingFormView::OnClosePane() {
  // Stores first, while the controls that ReadControls needs still exist. The panes close
  // afterwards whether or not the line was accepted.
  StoreLine(false);
  CloseSettingPanes();
}
