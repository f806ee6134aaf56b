#include "ChildFrame.h"

#include <algorithm>

#include <wx/notebook.h>

#include "CommandEnvelope.h"
#include "GraphWindowBook.h"
#include "MainFrame.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "MirvexPlusTabView.h"
#include "NativeMinimumSize.h"

namespace {

// The tallest native minimum among `window` and its descendants.
int TallestNativeMinimum(const wxWindow& window) {
  int height = NativeMinimumSize(window).GetHeight();
  for (const wxWindow* child : window.GetChildren()) height = std::max(height, TallestNativeMinimum(*child));
  return height;
}

}  // namespace

CMirvexPlusSplitterWnd::CMirvexPlusSplitterWnd(wxWindow* parent)
    : wxSplitterWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_3DSASH) {
  SetMinimumPaneSize(0);
}

CChildFrame::CChildFrame(CMirvexPlusDoc* doc, CMirvexPlusTabView* view, wxAuiMDIParentFrame* parent) : doc_(doc) {
  // Created here, not by the base's constructor, so that the window's own
  // realisation (GTKHandleRealized) runs as it is made.
  Create(doc, view, parent, wxID_ANY, titleText_);
  SetTitle(titleText_);
  Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
    if (!CommandEnvelope::DeferClose(event)) event.Skip();
  });
  Bind(wxEVT_SIZE, &CChildFrame::LayoutClient, this);
}

CMainFrame* CChildFrame::MainFrame() const { return dynamic_cast<CMainFrame*>(GetMDIParentFrame()); }

CChildFrame::~CChildFrame() {
  // The main frame's keys need a window of it with the focus; the windows
  // left share the area again.
  if (CMainFrame* main = MainFrame()) {
    main->CallAfter(&CMainFrame::KeepKeyFocus);
    main->CallAfter(&CMainFrame::WindowsChanged);
  }
}

void CChildFrame::GTKHandleRealized() { wxWindow::GTKHandleRealized(); }

void CChildFrame::SetTitle(const wxString& title) {
  wxDocChildFrameAny::SetTitle(title);
  if (CMainFrame* main = MainFrame())
    if (CGraphWindowBook* book = main->GetWindowBook()) book->UpdateTabLabels();
}

wxSize CChildFrame::MinimumClientSize() const {
  if (!splitter_) return wxSize(0, 0);
  int pages = 0;
  for (size_t i = 0; i < tabs_->GetPageCount(); ++i) pages = std::max(pages, TallestNativeMinimum(*tabs_->GetPage(i)));
  return wxSize(columnWidth_ + splitter_->GetSashSize() + std::max(0, drawView_->GetMinWidth()),
                NativeMinimumSize(*tabs_).GetHeight() + pages);
}

void CChildFrame::LayoutClient(wxSizeEvent& event) {
  if (!splitter_) {
    event.Skip();
    return;
  }
  LayoutSplitter();
}

void CChildFrame::LayoutSplitter() {
  const wxSize client = GetClientSize();
  const wxSize least = MinimumClientSize();
  splitter_->SetSize(0, 0, std::max(client.GetWidth(), least.GetWidth()), std::max(client.GetHeight(), least.GetHeight()));
}

bool CChildFrame::CreateClient() {
  splitter_ = new CMirvexPlusSplitterWnd(this);
  tabs_ = new wxNotebook(splitter_, wxID_ANY, wxDefaultPosition, wxSize(100, 100));
  // The column may close to nothing.
  tabs_->SetMinSize(wxSize(0, 0));
  drawView_ = new CMirvexPlusDrawView(splitter_, doc_);
  // A press on the graph makes this the active window before the press
  // is handled, whether or not the keys' focus follows at once (tiled
  // windows are all on the screen).
  for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_MIDDLE_DOWN})
    drawView_->Bind(type, [this](wxMouseEvent& event) {
      event.Skip();
      if (wxAuiMDIParentFrame* parent = GetMDIParentFrame(); parent && parent->GetActiveChild() != this) Activate();
    });
  const CMainFrame* main = MainFrame();
  columnWidth_ = main && main->ShowSettingPanesFlg ? CMainFrame::SettingsColumnWidth() : 0;
  // A sash position of 0 asks the splitter for its default; the hidden
  // column is set once split.
  splitter_->SplitVertically(tabs_, drawView_, columnWidth_ > 0 ? columnWidth_ : 1);
  if (columnWidth_ == 0) SetSettingsColumnWidth(0);
  // The user's drag sets the width the column keeps.
  splitter_->Bind(wxEVT_SPLITTER_SASH_POS_CHANGED, [this](wxSplitterEvent& event) {
    columnWidth_ = std::max(0, event.GetSashPosition());
    event.Skip();
  });
  return true;
}

void CChildFrame::ShowSettingsColumn() {
  if (!splitter_ || columnWidth_ > 1) return;
  SetSettingsColumnWidth(CMainFrame::SettingsColumnWidth());
}

void CChildFrame::SetSettingsColumnWidth(int width) {
  if (!splitter_) return;
  columnWidth_ = std::max(0, width);
  // Room for the column first: the splitter narrows a column it has no
  // room for.
  LayoutSplitter();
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
