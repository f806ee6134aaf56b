/*
 * Builds the frame that settings panes share and gives subclasses helpers for filling it. A
 * subclass calls CreateHeader first, since that makes the header and the body sizer that the Add
 * methods append to. The tab view is the one link outward: document, core and draw view are
 * reached through it and come back null without it. Values travel by control id, so ShowPoints and
 * ReadPoints work on edits that AddCoordinateGroup made without keeping pointers to them.
 */
#include "CommandFormViewBase.h"

#include <algorithm>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/colordlg.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/CGraphDrawCore.h"
#include "resources/UiResources.h"
#include "util/StringHelpers.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "MirvexPlusTabView.h"
#include "UiLanguage.h"

namespace {

// The end points of the lines in HeaderImage are fixed for this side, so a new size needs new
// coordinates too. MakeHeaderButton also derives its smallest button from it.
constexpr int kImageSide = 14;

// The 14 x 14 header images: a cross for Close, a tick for Apply.
wxBitmap HeaderImage(bool apply) {
  wxBitmap bitmap(kImageSide, kImageSide);
  wxMemoryDC dc(bitmap);
  // The bitmap has no transparency, so it is filled with the button face colour to blend into the
  // button.
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
  dc.Clear();
  dc.SetPen(wxPen(apply ? wxColour(0, 128, 0) : wxColour(64, 64, 64), 2));
  if (apply) {
    dc.DrawLine(2, 7, 6, 11);
    dc.DrawLine(6, 11, 12, 3);
  } else {
    dc.DrawLine(3, 3, 11, 11);
    dc.DrawLine(11, 3, 3, 11);
  }
  // The bitmap has to leave the memory DC before anything else uses it, here the button it is
  // returned for.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

}  // namespace

wxColour ToColour(const double colour[3]) {
  // The 0.1 makes up for rounding errors before the cast truncates, so a channel stored as k / 255
  // comes back as k. It does not round to nearest: 0.5 gives 127.6 and so 127. Out-of-range input
  // is clamped, 1.2 to 255 and -0.5 to 0.
  auto channel = [](double v) { return static_cast<unsigned char>(std::clamp(int(v * 255 + 0.1), 0, 255)); };
  return wxColour(channel(colour[0]), channel(colour[1]), channel(colour[2]));
}

bool ChooseColour(wxWindow* parent, double colour[3]) {
  wxColourData data;
  data.SetChooseFull(true);
  data.SetColour(ToColour(colour));
  wxColourDialog dialog(parent, &data);
  // On Cancel the caller's colour keeps its full precision; after OK it holds multiples of 1/255,
  // which ToColour turns back into the same channels.
  if (dialog.ShowModal() != wxID_OK) return false;
  const wxColour chosen = dialog.GetColourData().GetColour();
  colour[0] = chosen.Red() / 255.0;
  colour[1] = chosen.Green() / 255.0;
  colour[2] = chosen.Blue() / 255.0;
  return true;
}

CMirvexPlusDoc* CCommandFormView::GetDocument() const {
  return tabView_ ? static_cast<CMirvexPlusDoc*>(tabView_->GetDocument()) : nullptr;
}

CMirvexPlusDrawView* CCommandFormView::GetDrawView() const { return tabView_ ? tabView_->GetDrawView() : nullptr; }

// The pointer refers to an object the document hands out by reference, so the pane does not own it
// and must not delete it.
CGraphDrawCore* CCommandFormView::GetCore() const {
  CMirvexPlusDoc* doc = GetDocument();
  return doc ? &doc->GetCore() : nullptr;
}

mirvex::Language CCommandFormView::UiLanguage() const {
  const Translator* translator = GetUiTranslator();
  return translator ? translator->Language : mirvex::Language::English;
}

std::string CCommandFormView::TranslateText(const std::string& text) const { return UiTranslate(text); }

// Looks up by key, for group titles, labels and buttons. The caption and the tooltips go through
// TranslateText instead, which takes the text itself.
wxString CCommandFormView::Text(const char* key) const {
  return wxString::FromUTF8(mirvex::UiText(UiLanguage(), key));
}

wxString CCommandFormView::GetCaption() const { return caption_ ? caption_->GetLabel() : wxString(); }

bool CCommandFormView::Layout() {
  wxSizer* sizer = GetSizer();
  if (!sizer) return wxPanel::Layout();
  const wxSize client = GetClientSize();
  const wxSize least = sizer->GetMinSize();
  // The larger value is taken for width and height separately: a client area of 180 x 600 with a
  // least size of 240 x 500 is laid out at 240 x 600.
  sizer->SetDimension(wxPoint(0, 0), wxSize(std::max(client.GetWidth(), least.GetWidth()),
                                            std::max(client.GetHeight(), least.GetHeight())));
  return true;
}

void CCommandFormView::CreateHeader(const std::string& captionKey) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  auto* pane = new wxBoxSizer(wxVERTICAL);
  headerBox_ = new wxPanel(this, kHeaderBoxId);
  headerBox_->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  headerSizer_ = new wxBoxSizer(wxHORIZONTAL);
  caption_ = new wxStaticText(headerBox_, kCaptionId, wxString::FromUTF8(TranslateText(captionKey)));
  wxFont font = caption_->GetFont();
  font.SetPointSize(12);
  caption_->SetFont(font);
  // MakeHeaderButton uses headerBox_ as parent and measures caption_, so both must exist by now
  // and the caption must already have its final font.
  closeButton_ = MakeHeaderButton(kCloseButtonId, false, "Close");
  headerSizer_->Add(closeButton_, 0, wxALL, 3);
  headerSizer_->Add(caption_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
  headerBox_->SetSizer(headerSizer_);
  pane->Add(headerBox_, 0, wxEXPAND | wxALL, 5);
  body_ = new wxBoxSizer(wxVERTICAL);
  pane->Add(body_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  SetSizer(pane);
}

void CCommandFormView::CreateApplyButton() {
  // Without a header there is nothing to insert into, and a second call would add a second button,
  // so both cases do nothing.
  if (!headerSizer_ || applyButton_) return;
  applyButton_ = MakeHeaderButton(kApplyButtonId, true, "Apply");
  // Index 1 is the place between the Close button at 0 and the caption.
  headerSizer_->Insert(1, applyButton_, 0, wxTOP | wxBOTTOM | wxRIGHT, 3);
}

wxBitmapButton* CCommandFormView::MakeHeaderButton(int id, bool apply, const std::string& tip) {
  auto* button = new wxBitmapButton(headerBox_, id, HeaderImage(apply));
  button->SetToolTip(wxString::FromUTF8(TranslateText(tip)));
  // Square, with the side of the caption line, so a larger font grows it.
  const int side = std::max(caption_->GetBestSize().GetHeight() + 6, kImageSide + 6);
  // Equal minimum and maximum sizes keep the sizer from stretching the button. A caption 22 pixels
  // high gives a side of 28, one 12 high gives 20 from the image's floor.
  button->SetMinSize(wxSize(side, side));
  button->SetMaxSize(wxSize(side, side));
  // The choice is fixed at creation, but the call is virtual, so a subclass's OnApply or
  // OnClosePane runs. The button is a descendant of the pane, so capturing this is sound for the
  // handler's lifetime.
  button->Bind(wxEVT_BUTTON, [this, apply](wxCommandEvent&) {
    if (apply)
      OnApply();
    else
      OnClosePane();
  });
  return button;
}

void CCommandFormView::OnClosePane() { CloseSettingPanes(); }

void CCommandFormView::CloseSettingPanes() {
  // Queued on the tab view: a pane removed meanwhile (or the whole window
  // closed) drops the request with its handler.
  if (CMirvexPlusTabView* tab = tabView_) tab->CallAfter([tab] { tab->RemoveSettingTabs(); });
}

void CCommandFormView::AddCoordinateGroup(const char* titleKey, const std::vector<CoordinateRow>& rows) {
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, Text(titleKey));
  auto* grid = new wxFlexGridSizer(4, 2, 4);
  grid->AddGrowableCol(1);
  grid->AddGrowableCol(2);
  grid->AddGrowableCol(3);
  // Fills the corner above the label column; without it "X" would land there and all later cells
  // would shift by one.
  grid->AddSpacer(0);
  for (const char* axis : {"X", "Y", "Z"})
    grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, axis), 0, wxALIGN_CENTER_HORIZONTAL);
  for (const CoordinateRow& row : rows) {
    grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, Text(row.LabelKey)), 0, wxALIGN_CENTER_VERTICAL);
    // The edits are children of the static box, not of the pane itself. FindEdit still reaches
    // them because FindWindow searches descendants.
    for (int id : row.Ids)
      grid->Add(new wxTextCtrl(box->GetStaticBox(), id, "", wxDefaultPosition, wxSize(40, -1)), 1, wxEXPAND);
  }
  box->Add(grid, 0, wxEXPAND | wxALL, 2);
  body_->Add(box, 0, wxEXPAND | wxTOP, 4);
}

void CCommandFormView::AddThreePointGroup() {
  std::vector<CoordinateRow> rows;
  const char* labels[3] = {"PanePoint1", "PanePoint2", "PanePoint3"};
  // The first index is the point and the second the axis, so kThreePointIds[1][2], 1068, is Z of
  // the second point.
  for (int p = 0; p < 3; ++p) rows.push_back({labels[p], {kThreePointIds[p][0], kThreePointIds[p][1], kThreePointIds[p][2]}});
  AddCoordinateGroup("PaneThreePoints", rows);
}

void CCommandFormView::AddOriginGroup() {
  AddCoordinateGroup("PaneCylinder", {{"PaneOrigin", {kOriginIds[0], kOriginIds[1], kOriginIds[2]}}});
}

// A null points or origin skips that group. When points is given, all three of its pointers must
// be valid.
void CCommandFormView::ShowPoints(const double* const points[3], const double origin[3],
                                  const std::function<std::string(double)>& format) {
  for (int a = 0; a < 3; ++a) {
    for (int p = 0; p < 3; ++p)
      if (points) ShowText(kThreePointIds[p][a], format(points[p][a]));
    if (origin) ShowText(kOriginIds[a], format(origin[a]));
  }
}

// An edit the pane lacks reads as 0 and overwrites the caller's value, so pass null for a group
// that was not added.
void CCommandFormView::ReadPoints(double* const points[3], double origin[3]) const {
  for (int a = 0; a < 3; ++a) {
    for (int p = 0; p < 3; ++p)
      if (points) points[p][a] = ReadNumber(kThreePointIds[p][a]);
    if (origin) origin[a] = ReadNumber(kOriginIds[a]);
  }
}

wxTextCtrl* CCommandFormView::FindEdit(int id) const { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }

double CCommandFormView::ReadNumber(int id) const {
  const wxTextCtrl* edit = FindEdit(id);
  return edit ? CStringToDouble(edit->GetValue().ToStdWstring()) : 0.0;
}

void CCommandFormView::ShowText(int id, const std::string& text) {
  if (wxTextCtrl* edit = FindEdit(id)) edit->ChangeValue(wxString::FromUTF8(text));
}

wxCheckListBox* CCommandFormView::AddGroupList(int listId, int selectAllId, int unselectAllId, int height) {
  auto* list = new wxCheckListBox(this, listId, wxDefaultPosition, wxSize(-1, height));
  body_->Add(list, 0, wxEXPAND | wxTOP, 4);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  for (const auto& [id, check] : {std::pair{selectAllId, true}, std::pair{unselectAllId, false}}) {
    auto* button = new wxButton(this, id, Text(check ? "PaneSelectAll" : "PaneUnselectAll"));
    // A structured binding cannot be captured by plain name in C++17, hence the init capture.
    // Check called from code raises no check event, so a pane that listens for one is not told of
    // these changes.
    button->Bind(wxEVT_BUTTON, [list, check = check](wxCommandEvent&) {
      for (unsigned i = 0; i < list->GetCount(); ++i) list->Check(i, check);
    });
    buttons->Add(button, 0, wxLEFT, 4);
  }
  body_->Add(buttons, 0, wxEXPAND | wxTOP, 2);
  return list;
}

// Without a core the list keeps its old contents. Otherwise it is rebuilt in group order and left
// unsorted, so an item's position equals its group index.
void CCommandFormView::FillGroupList(wxCheckListBox* list, const std::function<bool(int group)>& checked) {
  const CGraphDrawCore* core = GetCore();
  if (!core) return;
  list->Clear();
  for (int g = 0; g < core->Groups.GetCount(); ++g) {
    list->Append(wxString::FromUTF8(core->Groups.GetGroupName(g)));
    list->Check(static_cast<unsigned>(g), checked(g));
  }
}

// For a list from FillGroupList the positions are group indices as of the last fill, so refill it
// after groups are added, removed or reordered.
std::vector<int> CCommandFormView::CheckedItems(const wxCheckListBox* list) {
  std::vector<int> items;
  for (unsigned i = 0; i < list->GetCount(); ++i)
    if (list->IsChecked(i)) items.push_back(static_cast<int>(i));
  return items;
}
