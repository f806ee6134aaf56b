#pragma once
// The main frame's client area: the graph windows as pages of one tab
// notebook, which stacks them in one tab set or tiles them in equal columns
// or rows (each in a tab set of its own). Pages are never reparented: a tab
// set only shows and places the windows, so a window's OpenGL context stays
// its own.
#include <vector>

#include <wx/defs.h>  // the feature switches tabmdi.h reads
#include <wx/aui/tabmdi.h>

class CChildFrame;

enum class WindowArrangement { Stacked, Columns, Rows };

class CGraphWindowBook : public wxAuiMDIClientWindow {
 public:
  explicit CGraphWindowBook(wxAuiMDIParentFrame* parent);

  // The open graph windows in the order of their tabs (a window being
  // closed no longer counts).
  std::vector<CChildFrame*> GraphWindows() const;

  // Stacked: every window a tab of one tab set. Columns / Rows: each window
  // alone in a tab set, the sets side by side or one above the other in the
  // order of the tabs, of equal widths or heights. The active window stays
  // active.
  void Arrange(WindowArrangement arrangement);
  // The arrangement last asked for; Stacked again once the user moved a
  // tab to another set.
  WindowArrangement GetArrangement() const { return arrangement_; }
  // Tiled windows get equal shares of the area again (after a resize or a
  // closed window), while each is still alone in its tab set.
  void KeepTilesEqual();

  // A closed window that was not the active one leaves the active window
  // active (the notebook would select the tab after the closed one).
  bool RemovePage(size_t page) override;

  // Each tab shows its window's file name (the title's last part), the
  // full title as its tooltip; windows showing the same name are numbered.
  void UpdateTabLabels();

 private:
  void GatherIntoOneSet();
  void SplitIntoOwnSets(bool columns);
  void SizeTilesEqually(bool columns);
  bool EachWindowAlone();

  WindowArrangement arrangement_ = WindowArrangement::Stacked;
  // Set while the book itself moves pages between tab sets.
  bool arranging_ = false;
};
