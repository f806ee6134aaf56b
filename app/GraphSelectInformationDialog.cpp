/*
 * Shows the rows of a SelectPointListModel in a virtual list control inside a dialog that is made
 * on demand. ShowList creates the window once and FillPointList loads the rows; the control then
 * asks for each visible cell through CellText, so rows_ must stay in step with the item count.
 * window_ and list_ are null while no window exists, whichever way it went: CloseList, the
 * destructor or its destruction by wxWidgets.
 */
#include "GraphSelectInformationDialog.h"

#include <algorithm>

#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "core/CGraphDrawCore.h"
#include "resources/UiResources.h"

// The report-view list whose rows come from the point list as they are drawn.
class CGraphSelectInformationDialog::PointListCtrl : public wxListCtrl {
 public:
  PointListCtrl(wxWindow* parent, const CGraphSelectInformationDialog& owner)
      : wxListCtrl(parent, 1054, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL), owner_(owner) {}

 protected:
  wxString OnGetItemText(long item, long column) const override { return owner_.CellText(item, column); }

 private:
  const CGraphSelectInformationDialog& owner_;
};

CGraphSelectInformationDialog::~CGraphSelectInformationDialog() {
  if (!window_) return;
  wxDialog* window = window_;
  // Unbound first, so that the destroy event of this deletion does not call back into an object
  // already being destroyed.
  window->Unbind(wxEVT_DESTROY, &CGraphSelectInformationDialog::OnWindowDestroy, this);
  window_ = nullptr;
  delete window;
}

void CGraphSelectInformationDialog::OnWindowDestroy(wxWindowDestroyEvent& event) {
  // Destroy events of child windows propagate up to the dialog too, so the pointers are cleared
  // only when the dialog itself goes.
  if (event.GetWindow() == window_) {
    window_ = nullptr;
    list_ = nullptr;
  }
  event.Skip();
}

void CGraphSelectInformationDialog::ShowList(const CGraphDrawCore& core, mirvex::Language language) {
  core_ = &core;
  // An open window is reused and refilled from the new core; its caption and column titles keep
  // the language they were made with.
  if (window_) {
    FillPointList();
    return;
  }
  const wxString caption = wxString::FromUTF8(mirvex::UiText(language, "PointListCaption"));
  window_ = new wxDialog(parent_, 1052, caption, wxDefaultPosition, wxDefaultSize,
                         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  list_ = new PointListCtrl(window_, *this);
  struct Column {
    const char* Key;
    int Width;
  };
  const Column columns[] = {{"PointListNumber", 50}, {"PointListName", 120}, {"PointListId", 60},
                            {"PointListX", 80},      {"PointListY", 80},     {"PointListZ", 80},
                            {"PointListData", 425}};
  for (const Column& c : columns)
    list_->AppendColumn(wxString::FromUTF8(mirvex::UiText(language, c.Key)), wxLIST_FORMAT_LEFT,
                        window_->FromDIP(c.Width));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(list_, 1, wxEXPAND);
  window_->SetSizer(sizer);
  // A window that goes (its close box, or with its owner) leaves the object.
  window_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CloseList(); });
  window_->Bind(wxEVT_DESTROY, &CGraphSelectInformationDialog::OnWindowDestroy, this);
  // As wide as the view, 180 pixels high, along the view's bottom edge.
  const wxRect view = parent_->GetScreenRect();
  window_->SetSize(view.GetWidth(), 180);
  // GetBottom is the last row inside the rectangle, hence the + 1: a view at top 100 and 600 high
  // has bottom 699, so a window 180 high goes to 700 - 180 = 520.
  window_->Move(view.GetLeft(), view.GetBottom() + 1 - window_->GetSize().GetHeight());
  window_->Show();
  FillPointList();
}

void CGraphSelectInformationDialog::CloseList() {
  if (!window_) return;
  wxDialog* window = window_;
  window->Unbind(wxEVT_DESTROY, &CGraphSelectInformationDialog::OnWindowDestroy, this);
  window_ = nullptr;
  list_ = nullptr;
  // Destroy may delete the dialog only later; with the pointers already null, HasWindow is false
  // at once and ShowList can make a new window meanwhile.
  window->Destroy();
}

void CGraphSelectInformationDialog::FillPointList() {
  if (!window_ || !list_ || !core_) return;
  rows_.Fill(*core_);
  const long count = static_cast<long>(rows_.RowCount());
  // Read before the item count changes, since the scroll position belongs to the old rows.
  const long top = list_->GetItemCount() > 0 ? list_->GetTopItem() : 0;
  list_->SetItemCount(count);
  list_->Refresh();
  // A shorter list limits the old position to its last row: top 40 with 10 rows left gives row 9.
  // An empty list has no row to show.
  if (count > 0) list_->EnsureVisible(std::min<long>(top, count - 1));
}

wxString CGraphSelectInformationDialog::CellText(long row, long column) const {
  return wxString::FromUTF8(rows_.CellText(row, column));
}
