#include "GraphSelectInformationDialog.h"

#include <cmath>

#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "core/CGraphDrawCore.h"
#include "platform/NumberText.h"

const char* const CGraphSelectInformationDialog::kCaption = "一覧表示";

std::string FormatNumber(double value) {
  const double a = std::fabs(value);
  return mirvex::FormatC((a >= 1e-306 && a < 1e-5) || a > 1e5 ? "%e" : "%f", value);
}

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
  window->Unbind(wxEVT_DESTROY, &CGraphSelectInformationDialog::OnWindowDestroy, this);
  window_ = nullptr;
  delete window;
}

void CGraphSelectInformationDialog::OnWindowDestroy(wxWindowDestroyEvent& event) {
  if (event.GetWindow() == window_) {
    window_ = nullptr;
    list_ = nullptr;
  }
  event.Skip();
}

void CGraphSelectInformationDialog::ShowList(const CGraphDrawCore& core, bool japanese) {
  core_ = &core;
  if (window_) {
    FillPointList();
    return;
  }
  const wxString caption = wxString::FromUTF8(japanese ? kCaption : "List Display");
  window_ = new wxDialog(parent_, 1052, caption, wxDefaultPosition, wxDefaultSize,
                         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  list_ = new PointListCtrl(window_, *this);
  struct Column {
    const char* English;
    const char* Japanese;
    int Width;
  };
  const Column columns[] = {{"No.", "No.", 50}, {"Name", "名前", 120}, {"ID", "ID", 60}, {"X", "X", 80},
                            {"Y", "Y", 80},     {"Z", "Z", 80},         {"Data", "データ", 425}};
  for (const Column& c : columns)
    list_->AppendColumn(wxString::FromUTF8(japanese ? c.Japanese : c.English), wxLIST_FORMAT_LEFT,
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
  window->Destroy();
}

void CGraphSelectInformationDialog::FillPointList() {
  if (!window_ || !list_ || !core_) return;
  const std::vector<SelectPointRecord>& records = core_->ActivePointList().Records();
  numbers_.assign(records.size(), 0);
  int number = 0;
  for (size_t i = 0; i < records.size(); ++i)
    if (!records[i].IsMinMax()) numbers_[i] = ++number;
  const long top = list_->GetItemCount() > 0 ? list_->GetTopItem() : 0;
  list_->SetItemCount(static_cast<long>(records.size()));
  list_->Refresh();
  if (!records.empty()) list_->EnsureVisible(std::min<long>(top, static_cast<long>(records.size()) - 1));
}

wxString CGraphSelectInformationDialog::CellText(long row, long column) const {
  if (!core_ || row < 0) return wxString();
  const std::vector<SelectPointRecord>& records = core_->ActivePointList().Records();
  if (static_cast<size_t>(row) >= records.size() || static_cast<size_t>(row) >= numbers_.size()) return wxString();
  const SelectPointRecord& r = records[static_cast<size_t>(row)];
  const ShapeDataNode* node = core_->GetDataAt(r.DataIndex);
  std::string text;
  switch (column) {
    case 0:
      text = r.Kind == SelectPointRecord::kMinimum   ? "Min"
             : r.Kind == SelectPointRecord::kMaximum ? "Max"
                                                     : mirvex::FormatC("%d", numbers_[static_cast<size_t>(row)]);
      break;
    case 1: text = node ? node->Data.GetName() : std::string(); break;
    case 2: text = node ? SelectPointId(node->Data, r) : std::string(); break;
    case 3: text = FormatNumber(r.X); break;
    case 4: text = FormatNumber(r.Y); break;
    case 5: text = FormatNumber(r.Z); break;
    case 6:
      for (size_t i = 0; i < r.ValueNames.size() && i < r.Values.size(); ++i) {
        if (i > 0) text += ", ";
        text += r.ValueNames[i] + "=" + FormatNumber(r.Values[i]);
      }
      break;
    default: break;
  }
  return wxString::FromUTF8(text);
}
