#include "ChildFrame.h"

#include <algorithm>
#include <utility>

#include <wx/notebook.h>

#include "CommandEnvelope.h"
#include "GraphWindowBook.h"
#include "MainFrame.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "MirvexPlusTabView.h"
#include "NativeMinimumSize.h"

namespace {

// The graph keeps this many pixels beside the settings column (half of a
// narrower window).
const int kUsableGraphWidth = 240;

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

bool CMirvexPlusSplitterWnd::TakeUserMove() { return std::exchange(userMove_, false); }

int CMirvexPlusSplitterWnd::OnSashPositionChanging(int position) {
  position = wxSplitterWindow::OnSashPositionChanging(position);
  if (position < 0) return position;
  userMove_ = true;
  if (wxWindow* first = GetWindow1(); first && IsSplit()) {
    const int least = NativeMinimumSize(*first).GetWidth();
    if (position > 0 && position < least) position = position * 2 < least ? 0 : least;
  }
  return position;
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
  // The main frame's title follows the active window, once the book has
  // made it the active child.
  Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
    event.Skip();
    if (CMainFrame* main = MainFrame()) main->CallAfter(&CMainFrame::ShowActiveTitle);
  });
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
  if (CMainFrame* main = MainFrame()) {
    if (CGraphWindowBook* book = main->GetWindowBook()) book->UpdateTabLabels();
    main->ShowActiveTitle();
  }
}

wxSize CChildFrame::MinimumClientSize() const {
  if (!splitter_) return wxSize(0, 0);
  int pages = 0;
  for (size_t i = 0; i < tabs_->GetPageCount(); ++i) pages = std::max(pages, TallestNativeMinimum(*tabs_->GetPage(i)));
  const int shown = ShownColumnWidth(GetClientSize().GetWidth());
  const int column = shown > 0 ? shown + splitter_->GetSashSize() : 0;
  return wxSize(column + std::max(0, drawView_->GetMinWidth()),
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
  // A narrower window shows less of the column, a wider one gives it back.
  if (splitter_->IsSplit() && columnWidth_ > 0) {
    const int shown = ShownColumnWidth(client.GetWidth());
    if (splitter_->GetSashPosition() != shown) splitter_->SetSashPosition(shown);
  }
}

int CChildFrame::ShownColumnWidth(int clientWidth) const {
  if (columnWidth_ <= 0) return 0;
  const int graph = std::min(FromDIP(kUsableGraphWidth), std::max(0, clientWidth) / 2);
  // Never narrower than its tabs take: the window clips the graph then.
  const int least = tabs_ ? NativeMinimumSize(*tabs_).GetWidth() : 0;
  return std::min(columnWidth_, std::max(clientWidth - graph, least));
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
  tabs_->Hide();
  splitter_->Initialize(drawView_);
  SetSettingsColumnWidth(main && main->ShowSettingPanesFlg ? CMainFrame::SettingsColumnWidth() : 0);
  // The user's drag sets the width the column keeps; one to the edge
  // unsplits, and the sash then stands at the view's least width.
  splitter_->Bind(wxEVT_SPLITTER_SASH_POS_CHANGED, [this](wxSplitterEvent& event) {
    if (splitter_->TakeUserMove()) columnWidth_ = splitter_->IsSplit() ? std::max(0, event.GetSashPosition()) : 0;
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
  const int column = std::max(0, width);
  columnWidth_ = column;
  if (column == 0) {
    // A hidden column is no pane: split at 0, the sash's room would stay
    // at the window's edge (undrawn, no handle to drag) with the squeezed
    // notebook showing in it. A user's drag to the edge unsplits the same.
    splitter_->Unsplit(tabs_);
    LayoutSplitter();
  } else {
    // Room for the column first: the splitter narrows a column it has no
    // room for.
    LayoutSplitter();
    const int shown = ShownColumnWidth(GetClientSize().GetWidth());
    if (splitter_->IsSplit()) {
      splitter_->SetSashPosition(shown);
    } else {
      tabs_->Show();
      splitter_->SplitVertically(tabs_, drawView_, shown);
    }
  }
  splitter_->UpdateSize();
  // The splitter reports the sash it narrows in a resize as if dragged.
  columnWidth_ = column;
  drawView_->Refresh(false);
}

int CChildFrame::GetSettingsColumnWidth() const {
  return splitter_ && splitter_->IsSplit() ? splitter_->GetSashPosition() : 0;
}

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
