#include "ChildFrame.h"

#include <algorithm>

#include <wx/notebook.h>

#include "CommandEnvelope.h"
#include "MainFrame.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "MirvexPlusTabView.h"

CMirvexPlusSplitterWnd::CMirvexPlusSplitterWnd(wxWindow* parent)
    : wxSplitterWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_3DSASH) {
  SetMinimumPaneSize(0);
}

CChildFrame::CChildFrame(CMirvexPlusDoc* doc, CMirvexPlusTabView* view, wxMDIParentFrame* parent)
    : wxDocMDIChildFrame(doc, view, parent, wxID_ANY, "newfile", wxDefaultPosition, wxDefaultSize,
                         wxDEFAULT_FRAME_STYLE | wxMAXIMIZE),
      doc_(doc) {
  Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
    if (!CommandEnvelope::DeferClose(event)) event.Skip();
  });
}

bool CChildFrame::CreateClient() {
  splitter_ = new CMirvexPlusSplitterWnd(this);
  tabs_ = new wxNotebook(splitter_, wxID_ANY, wxDefaultPosition, wxSize(100, 100));
  // The column may close to nothing.
  tabs_->SetMinSize(wxSize(0, 0));
  drawView_ = new CMirvexPlusDrawView(splitter_, doc_);
  const CMainFrame* main = GetMainFrame();
  const int width = main && main->ShowSettingPanesFlg ? CMainFrame::SettingsColumnWidth() : 0;
  // A sash position of 0 asks the splitter for its default; the hidden
  // column is set once split.
  splitter_->SplitVertically(tabs_, drawView_, width > 0 ? width : 1);
  if (width == 0) SetSettingsColumnWidth(0);
  return true;
}

void CChildFrame::ShowSettingsColumn() {
  if (!splitter_ || tabs_->GetSize().GetWidth() > 1) return;
  splitter_->SetSashPosition(CMainFrame::SettingsColumnWidth());
  splitter_->UpdateSize();
}

void CChildFrame::SetSettingsColumnWidth(int width) {
  if (!splitter_) return;
  // The splitter reads a position of 0 as "the middle" and a negative one
  // from its right edge: minus its width closes the column.
  splitter_->SetSashPosition(width > 0 ? width : -std::max(1, splitter_->GetClientSize().GetWidth()));
  splitter_->UpdateSize();
  drawView_->Refresh(false);
}

int CChildFrame::GetSettingsColumnWidth() const { return splitter_ ? splitter_->GetSashPosition() : 0; }

void CChildFrame::UpdateTitleFromData() {
  const CGraphDrawCore& core = doc_->GetCore();
  if (core.GetDataCount() == 0)
    titleText_ = "newfile";
  else if (!core.DocumentPath.empty())
    titleText_ = wxString::FromUTF8(core.DocumentPath);
  else
    titleText_ = wxString::FromUTF8(core.GetDataAt(0)->Data.GetFilePath());
  SetTitle(titleText_);
}
