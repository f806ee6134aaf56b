/*
 * Shows one memo of the graph in a settings pane and writes edits back to it. The working copy
 * memo_ stands between the controls and the memo list: FillControls carries it to the controls,
 * ReadControls brings it back, and Target finds the list entry it belongs to. A control event runs
 * ApplyControls, which refreshes the copy from the target, reads the controls over it, stores it
 * and rebuilds the graph. OnInitialUpdate has to run first, since it fixes the mode and creates
 * the controls the other methods use.
 */
#include "MemoPane.h"

#include <algorithm>
#include <cstring>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include "core/CGraphDrawCore.h"
#include "render/CTextDraw.h"
#include "MirvexPlusDrawView.h"

// Lets wxWidgets create the pane from its class information, which needs a default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(CMemoSettingFormView, wxPanel);

namespace {

// FindEdit, FindWindow and ShowText reach the edit fields by these ids, as the class keeps no
// pointers to them.
enum MemoControlId {
  kFontId = 1064,
  kSizeId = 1067,
  kTextColorButtonId = 1070,
  kFrameColorButtonId = 1073,
  kFrameWidthId = 1077,
  kBackColorButtonId = 1081,
  kTextSwatchId = 1083,
  kFrameSwatchId = 1085,
  kBackSwatchId = 1086,
  kTypeId = 1087,
  kTextId = 1088,
  kPositionId = 1090,
  kAnimationZeroId = 1092,
  kAnimationStepId = 1094,
};
// The memo type whose text lies in SubTextLines instead of TextLines, and the one type for which
// the zero and step fields are enabled.
constexpr int kAnimationType = 3;
// The least width of the lists; the column gives them what the labels and
// buttons leave.
constexpr int kLeastListWidth = 60;

}  // namespace

void CMemoSettingFormView::OnInitialUpdate() {
  CGraphDrawCore* core = GetCore();
  MemoList* memos = core ? &core->Memos : nullptr;
  // Read once: a later change of PageMode does not switch an open pane to the other mode.
  editMode_ = memos && memos->PageMode == 1;
  CreateHeader(editMode_ ? "Memo (Edit)" : "Memo (Add)");
  if (memos && editMode_) {
    if (const MemoData* target = Target()) memo_.Assign(*target);
  } else if (memos) {
    if (!memos->Memos.empty()) {
      // The new memo takes over the style of the previous one.
      memo_.Assign(memos->Memos.back());
      // The copied position belongs to the previous memo, so the new one starts at 0, 0 and
      // without its text.
      memo_.MemoPosition[0] = memo_.MemoPosition[1] = 0.0;
      memo_.ClearLines();
    }
    // The new memo enters the list before anything is typed, so Target has an entry for the live
    // apply. OnClosePane takes it out again if it stays empty and the user agrees.
    memos->Memos.emplace_back();
    memos->Memos.back().Assign(memo_);
  }

  wxBoxSizer* body = Body();
  body->Add(new wxTextCtrl(this, kTextId, "", wxDefaultPosition, wxSize(-1, 110), wxTE_MULTILINE), 0,
            wxEXPAND | wxTOP, 4);
  // Cells fill row by row, three to a row: label, control, button. A row without a button needs
  // the spacer as its third cell, or the following label would slip into the button column.
  auto* rows = new wxFlexGridSizer(3, 4, 4);
  rows->AddGrowableCol(1);
  auto label = [&](const char* key) { rows->Add(new wxStaticText(this, wxID_ANY, Text(key)), 0, wxALIGN_CENTER_VERTICAL); };
  auto choice = [&](const char* key, int id) {
    label(key);
    auto* c = new wxChoice(this, id);
    // As narrow as the column leaves it: the longest face would push the
    // Select buttons out of the column.
    c->SetMinSize(wxSize(FromDIP(kLeastListWidth), -1));
    rows->Add(c, 1, wxEXPAND);
    rows->AddSpacer(0);
    return c;
  };
  types_ = choice("PaneType", kTypeId);
  positions_ = choice("PaneMemoPosition", kPositionId);
  fonts_ = choice("PaneFont", kFontId);
  sizes_ = choice("PaneFontSize", kSizeId);
  const struct {
    const char* Key;
    int Swatch, Button;
  } colours[3] = {{"PaneTextColor", kTextSwatchId, kTextColorButtonId},
                  {"PaneFrameColor", kFrameSwatchId, kFrameColorButtonId},
                  {"PaneBackColor", kBackSwatchId, kBackColorButtonId}};
  auto edit = [&](const char* key, int id) {
    label(key);
    rows->Add(new wxTextCtrl(this, id), 1, wxEXPAND);
    rows->AddSpacer(0);
  };
  for (int i = 0; i < 3; ++i) {
    label(colours[i].Key);
    swatches_[i] = new wxPanel(this, colours[i].Swatch, wxDefaultPosition, wxSize(40, 20), wxBORDER_SIMPLE);
    rows->Add(swatches_[i], 1, wxEXPAND);
    auto* button = new wxButton(this, colours[i].Button, Text("PaneSelect"), wxDefaultPosition, wxDefaultSize,
                                wxBU_EXACTFIT);
    button->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { ChooseMemoColour(i); });
    rows->Add(button);
    // Places the frame width directly under the frame colour, the row with index 1.
    if (i == 1) edit("PaneFrameWidth", kFrameWidthId);
  }
  edit("PaneAnimationZero", kAnimationZeroId);
  edit("PaneAnimationStep", kAnimationStepId);
  body->Add(rows, 0, wxEXPAND | wxTOP, 6);

  // Fills the controls before the handlers are bound, so showing the memo does not count as an
  // edit.
  FillControls();
  types_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    // ApplyControls comes first because it puts the newly chosen type into memo_, which the two
    // Enable calls then test.
    ApplyControls();
    FindWindow(kAnimationZeroId)->Enable(memo_.MemoType == kAnimationType);
    FindWindow(kAnimationStepId)->Enable(memo_.MemoType == kAnimationType);
  });
  for (wxChoice* c : {positions_, fonts_, sizes_}) c->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ApplyControls(); });
  for (int id : {kTextId, kFrameWidthId, kAnimationZeroId, kAnimationStepId})
    FindEdit(id)->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { ApplyControls(); });
  Bind(wxEVT_CHAR_HOOK, &CMemoSettingFormView::OnCharHook, this);
  Layout();
}

// Gives null for a picked index outside the list: with 3 memos, -1 and 3 both fail. Callers ask
// anew for each use and check for null.
MemoData* CMemoSettingFormView::Target() {
  CGraphDrawCore* core = GetCore();
  if (!core) return nullptr;
  MemoList& memos = core->Memos;
  if (editMode_) {
    const int picked = memos.PickedIndex;
    return picked >= 0 && picked < memos.GetCount() ? &memos.Memos[static_cast<size_t>(picked)] : nullptr;
  }
  return memos.Memos.empty() ? nullptr : &memos.Memos.back();
}

void CMemoSettingFormView::FillControls() {
  CGraphDrawCore* core = GetCore();
  if (!core) return;
  // ApplyControls returns at once while this is set, so an event raised during filling cannot
  // store half-filled controls.
  busy_ = true;
  const std::vector<std::string>& lines = memo_.MemoType == kAnimationType ? memo_.SubTextLines : memo_.TextLines;
  wxString text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + wxString::FromUTF8(lines[i]);
  wxTextCtrl* edit = FindEdit(kTextId);
  edit->ChangeValue(edit->GetValue() + text);
  ShowText(kFrameWidthId, wxString::Format("%.1f", memo_.FrameEdgeWidth).utf8_string());

  fonts_->Clear();
  int font = -1;
  const wxString face = wxString::FromUTF8(memo_.TextFontName);
  for (size_t i = 0; i < core->FontNames.size(); ++i) {
    fonts_->Append(wxString::FromUTF8(core->FontNames[i]));
    // The first match wins, and upper and lower case count as equal.
    if (font < 0 && fonts_->GetString(static_cast<unsigned>(i)).IsSameAs(face, false)) font = static_cast<int>(i);
  }
  // A face that is not installed stays the memo's: it heads the list.
  if (font < 0 && !face.empty()) font = fonts_->Insert(face, 0);
  if (font >= 0 || !fonts_->IsEmpty()) fonts_->SetSelection(std::max(font, 0));
  sizes_->Clear();
  int size = -1;
  for (size_t i = 0; i < core->FontSizes.size(); ++i) {
    sizes_->Append(wxString::Format("%d", core->FontSizes[i]));
    if (size < 0 && core->FontSizes[i] == memo_.TextFontSize) size = static_cast<int>(i);
  }
  if (!sizes_->IsEmpty()) sizes_->SetSelection(std::max(size, 0));
  types_->Clear();
  for (int t = 0; t < 4; ++t) types_->Append(Text(("MemoType" + std::to_string(t)).c_str()));
  // List indexes equal the stored type values. A type outside 0 to 3 shows no selection, and
  // ReadControls then leaves it unchanged; positions outside 0 to 4 are treated alike.
  types_->SetSelection(memo_.MemoType >= 0 && memo_.MemoType < 4 ? memo_.MemoType : wxNOT_FOUND);
  positions_->Clear();
  for (int p = 0; p < 5; ++p) positions_->Append(Text(("MemoPosition" + std::to_string(p)).c_str()));
  positions_->SetSelection(memo_.MemoPositionType >= 0 && memo_.MemoPositionType < 5 ? memo_.MemoPositionType
                                                                                      : wxNOT_FOUND);
  ShowText(kAnimationZeroId, FormatAxisNumber(0, memo_.AnimationZeroValue, 3));
  ShowText(kAnimationStepId, FormatAxisNumber(0, memo_.AnimationStepValue, 3));
  FindWindow(kAnimationZeroId)->Enable(memo_.MemoType == kAnimationType);
  FindWindow(kAnimationStepId)->Enable(memo_.MemoType == kAnimationType);
  ShowSwatches();
  busy_ = false;
}

void CMemoSettingFormView::ShowSwatches() {
  const double* colours[3] = {memo_.TextColor, memo_.FrameEdgeColor, memo_.BackColor};
  for (int i = 0; i < 3; ++i) {
    swatches_[i]->SetBackgroundColour(ToColour(colours[i]));
    swatches_[i]->Refresh();
  }
}

// Overwrites just the fields that have a control; the colours and the memo's coordinates stay as
// they are in memo_.
void CMemoSettingFormView::ReadControls() {
  CGraphDrawCore* core = GetCore();
  const int type = types_->GetSelection();
  // The type must be set before the text is read, because it decides which list receives the
  // lines.
  if (type >= 0 && type < 4) memo_.MemoType = type;
  memo_.SetFrameEdgeWidth(ReadNumber(kFrameWidthId));
  memo_.ClearLines();
  bool anyText = false;
  // Empty lines inside the text are kept: "a", a blank line and "b" give three lines.
  wxStringTokenizer lines(FindEdit(kTextId)->GetValue(), "\n", wxTOKEN_RET_EMPTY_ALL);
  while (lines.HasMoreTokens()) {
    const std::string line = lines.GetNextToken().utf8_string();
    anyText = anyText || !line.empty();
    if (memo_.MemoType == kAnimationType)
      memo_.AddSubTextLine(line);
    else
      memo_.AddTextLine(line);
  }
  // Only empty lines: no lines at all.
  if (!anyText) memo_.ClearLines();
  if (core) {
    const int font = fonts_->GetSelection();
    // The font is read by its text, not by its index in FontNames: a face inserted at the head of
    // the list shifts the others by one. Sizes have no such extra entry and go by index.
    if (font != wxNOT_FOUND) memo_.SetTextFontName(fonts_->GetString(static_cast<unsigned>(font)).utf8_string());
    const int size = sizes_->GetSelection();
    if (size >= 0 && size < static_cast<int>(core->FontSizes.size()))
      memo_.SetTextFontSize(core->FontSizes[static_cast<size_t>(size)]);
  }
  const int position = positions_->GetSelection();
  if (position >= 0 && position < 5) memo_.MemoPositionType = position;
  memo_.AnimationZeroValue = ReadNumber(kAnimationZeroId);
  memo_.AnimationStepValue = ReadNumber(kAnimationStepId);
}

// Fields without a control thus follow the list's memo instead of an old copy. The colours are
// carried across because a newly chosen one exists only in memo_ until ApplyControls stores it.
void CMemoSettingFormView::TakeTarget() {
  MemoData* target = Target();
  if (!target) return;
  double colours[3][3];
  std::memcpy(colours[0], memo_.TextColor, sizeof colours[0]);
  std::memcpy(colours[1], memo_.FrameEdgeColor, sizeof colours[1]);
  std::memcpy(colours[2], memo_.BackColor, sizeof colours[2]);
  memo_.Assign(*target);
  std::memcpy(memo_.TextColor, colours[0], sizeof colours[0]);
  std::memcpy(memo_.FrameEdgeColor, colours[1], sizeof colours[1]);
  std::memcpy(memo_.BackColor, colours[2], sizeof colours[2]);
}

void CMemoSettingFormView::Rebuild() {
  CGraphDrawCore* core = GetCore();
  if (!core) return;
  // Marks the memo settings as changed before the view rebuilds; without a view only the mark is
  // left.
  core->AddChangedSetting(kChangeMemo);
  if (CMirvexPlusDrawView* view = GetDrawView()) view->RebuildGraphWithImages();
}

// The order matters: taking the target after reading the controls would overwrite the user's input
// with the stored values.
void CMemoSettingFormView::ApplyControls() {
  if (busy_) return;
  TakeTarget();
  ReadControls();
  if (MemoData* target = Target()) target->Assign(memo_);
  Rebuild();
}

void CMemoSettingFormView::ChooseMemoColour(int which) {
  // Points into memo_ itself, so the dialog's result lands in the working copy, where TakeTarget
  // preserves it.
  double* colour = which == 0 ? memo_.TextColor : which == 1 ? memo_.FrameEdgeColor : memo_.BackColor;
  if (!ChooseColour(this, colour)) return;
  // The swatch, then the memo and the graph.
  ShowSwatches();
  ApplyControls();
}

// Enter and Escape end here wherever the focus is in the pane, so neither reaches a default
// action; other keys are skipped on to their control.
void CMemoSettingFormView::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    // A line break after the selection, the caret after it.
    wxTextCtrl* edit = FindEdit(kTextId);
    if (edit && FindFocus() == edit) {
      long from = 0, to = 0;
      edit->GetSelection(&from, &to);
      // Moving the caret drops the selection, so WriteText inserts instead of replacing. With
      // characters 2 to 5 selected, the break goes in at 5 and the caret ends at 6.
      edit->SetInsertionPoint(to);
      edit->WriteText("\n");
      edit->SetInsertionPoint(to + 1);
      edit->ShowPosition(to + 1);
    }
    return;
  }
  if (key == WXK_ESCAPE) return;
  event.Skip();
}

void CMemoSettingFormView::OnClosePane() {
  CGraphDrawCore* core = GetCore();
  if (!core) return;
  TakeTarget();
  ReadControls();
  // Asks for type 0 alone; a memo of another type is stored even without text.
  if (memo_.MemoType == 0 && memo_.TextLines.empty()) {
    const wxString question =
        wxString::FromUTF8(TranslateText("No memo have been entered. \nAre you sure you want to delete it?"));
    // Any answer but Yes keeps the pane open and the list as it was.
    if (wxMessageBox(question, wxMessageBoxCaptionStr, wxYES_NO | wxICON_INFORMATION, this) != wxYES) return;
    MemoList& memos = core->Memos;
    if (editMode_) {
      if (Target()) {
        memos.RemoveAt(memos.PickedIndex);
        // After the removal the old index would mean the next memo or lie past the end, so nothing
        // stays picked.
        memos.PickedIndex = -1;
      }
    } else if (!memos.Memos.empty()) {
      // In add mode the pane's memo is the last one, the entry OnInitialUpdate appended.
      memos.RemoveAt(memos.GetCount() - 1);
    }
  } else if (MemoData* target = Target()) {
    target->Assign(memo_);
  }
  Rebuild();
  CloseSettingPanes();
}
