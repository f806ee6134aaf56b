/*
 * Arranges the notebook's pages by moving their tabs between tab sets and then setting the sizes
 * of the docks that hold those sets. Arrange first gathers all tabs into one set, so that every
 * layout starts from the same state, then splits and sizes them if tiles are wanted. Resizing the
 * area later brings KeepTilesEqual in, which repeats only the sizing. arranging_ marks the book's
 * own changes, so that they neither count as a user's drag nor start another sizing.
 */
#include "GraphWindowBook.h"

#include <algorithm>
#include <map>

#include <wx/app.h>
#include <wx/aui/dockart.h>
#include <wx/filename.h>

#include "ChildFrame.h"

CGraphWindowBook::CGraphWindowBook(wxAuiMDIParentFrame* parent) : wxAuiMDIClientWindow(parent) {
  // Tiles follow the area's size.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    // Deferred until the size event has been handled, so the sizing works with the area's new
    // client size.
    if (arrangement_ != WindowArrangement::Stacked) CallAfter(&CGraphWindowBook::KeepTilesEqual);
  });
  // A tab the user dragged elsewhere leaves the windows as the user put
  // them.
  Bind(wxEVT_AUINOTEBOOK_END_DRAG, [this](wxAuiNotebookEvent& event) {
    event.Skip();
    if (!arranging_) arrangement_ = WindowArrangement::Stacked;
  });
}

// Both tests are needed: a destroyed frame may wait in wxPendingDelete for idle time while it is
// still a page here.
std::vector<CChildFrame*> CGraphWindowBook::GraphWindows() const {
  std::vector<CChildFrame*> windows;
  for (size_t i = 0; i < GetPageCount(); ++i)
    if (auto* window = dynamic_cast<CChildFrame*>(GetPage(i));
        window && !window->IsBeingDeleted() && !wxPendingDelete.Member(window))
      windows.push_back(window);
  return windows;
}

bool CGraphWindowBook::RemovePage(size_t page) {
  const int selected = GetSelection();
  // The active page is remembered as a window, since removal shifts the indexes: with A, B, C and
  // C active at 2, removing A puts C at 1. If the active page itself is removed, this is null and
  // the notebook's own choice stands.
  wxWindow* active = selected >= 0 && static_cast<size_t>(selected) != page ? GetPage(static_cast<size_t>(selected)) : nullptr;
  if (!wxAuiMDIClientWindow::RemovePage(page)) return false;
  if (const int index = active ? GetPageIndex(active) : wxNOT_FOUND; index != wxNOT_FOUND && index != GetSelection())
    SetSelection(static_cast<size_t>(index));
  return true;
}

void CGraphWindowBook::Arrange(WindowArrangement arrangement) {
  const int selected = GetSelection();
  arranging_ = true;
  GatherIntoOneSet();
  if (arrangement != WindowArrangement::Stacked && GetPageCount() >= 2) {
    SplitIntoOwnSets(arrangement == WindowArrangement::Columns);
    SizeTilesEqually(arrangement == WindowArrangement::Columns);
  }
  arrangement_ = arrangement;
  // The active window again, shown in its set.
  m_curPage = -1;
  // With m_curPage cleared, SetSelection does not take the page for the current one and activates
  // it in its new tab set.
  if (selected >= 0 && static_cast<size_t>(selected) < GetPageCount()) SetSelection(static_cast<size_t>(selected));
  arranging_ = false;
  Refresh();
}

void CGraphWindowBook::GatherIntoOneSet() {
  if (GetPageCount() == 0) return;
  wxAuiTabCtrl* target = nullptr;
  int at = -1;
  if (!FindTab(GetPage(0), &target, &at)) return;
  for (size_t i = 0; i < GetPageCount(); ++i) {
    wxWindow* page = GetPage(i);
    wxAuiTabCtrl* source = nullptr;
    if (!FindTab(page, &source, &at) || source == target) continue;
    // Copied before the removal, which drops the entry from the source set. Here `at` is the
    // position within that set, not the notebook's page index.
    wxAuiNotebookPage info = source->GetPage(static_cast<size_t>(at));
    // The target set has its own active tab; a moved tab must not arrive as a second one.
    info.active = false;
    source->RemovePage(page);
    target->AddPage(page, info);
  }
  RemoveEmptyTabFrames();
  // The set that remains may have been docked at an edge as a tile; in the centre it fills the
  // whole area.
  m_mgr.GetPane(GetTabFrameFromTabCtrl(target)).Centre();
  m_mgr.Update();
  DoSizing();
  target->DoShowHide();
}

void CGraphWindowBook::SplitIntoOwnSets(bool columns) {
  // Page 0 stays in the original set, so n pages take n - 1 splits.
  for (size_t i = 1; i < GetPageCount(); ++i) Split(i, columns ? wxRIGHT : wxBOTTOM);
}

void CGraphWindowBook::SizeTilesEqually(bool columns) {
  const size_t count = GetPageCount();
  if (count < 2) return;
  // The first window's set fills the middle; the others are docked at the
  // right (bottom) edge, the last one outermost, each dock as wide (high)
  // as the middle.
  const int direction = columns ? wxAUI_DOCK_RIGHT : wxAUI_DOCK_BOTTOM;
  const int sash = m_mgr.GetArtProvider()->GetMetric(wxAUI_DOCKART_SASH_SIZE);
  const wxSize area = GetClientSize();
  const int docks = static_cast<int>(count) - 1;
  // What is left after the sashes is divided equally: three columns in 1000 pixels with sashes of
  // 4 give (1000 - 2 * 4) / 3 = 330. The minimum of 10 keeps the share positive in a tiny area.
  const int share = std::max(10, ((columns ? area.GetWidth() : area.GetHeight()) - docks * sash) / (docks + 1));
  for (size_t i = 0; i < count; ++i) {
    wxAuiTabCtrl* set = nullptr;
    int at = -1;
    if (!FindTab(GetPage(i), &set, &at)) return;
    wxAuiPaneInfo& pane = m_mgr.GetPane(GetTabFrameFromTabCtrl(set));
    // Rows count down as the page index rises: with three windows, window 1 gets row 1 and window
    // 2 gets row 0, the outermost.
    if (i == 0)
      pane.Centre();
    else
      pane.Direction(direction).Layer(0).Row(docks - static_cast<int>(i)).Position(0);
  }
  // The manager keeps a dock's size once it has one: a layout read back
  // sets every dock's size anew.
  wxString layout = "layout2|";
  const wxAuiPaneInfoArray& panes = m_mgr.GetAllPanes();
  // Saved after the panes got their new places, and for every pane, because LoadPerspective hides
  // those the text does not name.
  for (size_t i = 0; i < panes.GetCount(); ++i) layout += m_mgr.SavePaneInfo(panes[i]) + "|";
  for (int row = 0; row < docks; ++row) layout += wxString::Format("dock_size(%d,0,%d)=%d|", direction, row, share);
  m_mgr.LoadPerspective(layout, true);
  DoSizing();
}

bool CGraphWindowBook::EachWindowAlone() {
  for (size_t i = 0; i < GetPageCount(); ++i) {
    wxAuiTabCtrl* set = nullptr;
    int at = -1;
    if (!FindTab(GetPage(i), &set, &at) || set->GetPageCount() != 1) return false;
  }
  return true;
}

void CGraphWindowBook::KeepTilesEqual() {
  // Once the user has put two tabs into one set, equal tiles no longer fit the layout, so it is
  // left alone.
  if (arrangement_ == WindowArrangement::Stacked || arranging_ || GetPageCount() < 2 || !EachWindowAlone()) return;
  arranging_ = true;
  SizeTilesEqually(arrangement_ == WindowArrangement::Columns);
  arranging_ = false;
}

// Works in two passes, as the first window of a repeated name needs its number too: titles ending
// in a, a and b give "a (1)", "a (2)" and "b".
void CGraphWindowBook::UpdateTabLabels() {
  const std::vector<CChildFrame*> windows = GraphWindows();
  std::vector<wxString> names;
  std::map<wxString, int> uses;
  for (const CChildFrame* window : windows) {
    wxString name = wxFileName(window->GetTitle()).GetFullName();
    // A title that ends in a path separator has no file name part; the whole title then serves as
    // the label.
    if (name.empty()) name = window->GetTitle();
    names.push_back(name);
    ++uses[name];
  }
  std::map<wxString, int> numbered;
  for (size_t i = 0; i < windows.size(); ++i) {
    const int index = GetPageIndex(windows[i]);
    if (index == wxNOT_FOUND) continue;
    const wxString label =
        uses[names[i]] > 1 ? wxString::Format("%s (%d)", names[i], ++numbered[names[i]]) : names[i];
    // Set only on a change, which spares the tab bar needless updates.
    if (GetPageText(static_cast<size_t>(index)) != label) SetPageText(static_cast<size_t>(index), label);
    SetPageToolTip(static_cast<size_t>(index), windows[i]->GetTitle());
  }
}
