#pragma once
// One document window: a splitter with the settings column (the tab view's
// notebook) on the left and the draw view on the right. It is a page of the
// main frame's window book, which stacks or tiles the windows.
#include <wx/defs.h>  // the feature switches tabmdi.h reads
#include <wx/aui/tabmdi.h>
#include <wx/docview.h>
#include <wx/splitter.h>

class CMainFrame;
class CMirvexPlusDoc;
class CMirvexPlusDrawView;
class CMirvexPlusTabView;
class wxNotebook;

class CMirvexPlusSplitterWnd : public wxSplitterWindow {
 public:
  explicit CMirvexPlusSplitterWnd(wxWindow* parent);
  // Whether the sash was moved by the user's drag since the last call (the
  // splitter moves it itself too, to fit a resize).
  bool TakeUserMove();

 protected:
  // A live drag never lays the first pane out narrower than its widgets
  // take: below that it snaps shut (under half of it) or holds at it.
  int OnSashPositionChanging(int position) override;

 private:
  bool userMove_ = false;
};

class CChildFrame : public wxDocChildFrameAny<wxAuiMDIChildFrame, wxAuiMDIParentFrame> {
 public:
  CChildFrame(CMirvexPlusDoc* doc, CMirvexPlusTabView* view, wxAuiMDIParentFrame* parent);
  ~CChildFrame() override;

  // The title is the window's full title; its tab shows the file name.
  void SetTitle(const wxString& title) override;

  // Builds the splitter and its two panes; false when one cannot be made.
  bool CreateClient();
  // Title: "newfile" without data, else the own document's path, else the
  // full path of the first data set.
  void UpdateTitleFromData();
  // Brings a collapsed settings column back.
  void ShowSettingsColumn();
  // The settings column at `width` pixels (0 hides it); the draw view
  // repaints. A narrow window shows less of it (ShownColumnWidth).
  void SetSettingsColumnWidth(int width);
  // The width the column is shown at in a client `clientWidth` wide: the
  // one asked while the graph keeps a usable width (240 pixels, or half of
  // a narrower window), less otherwise, but never less than its tabs take.
  int ShownColumnWidth(int clientWidth) const;
  // The main frame it was made in; null while that one is being destroyed.
  CMainFrame* MainFrame() const;
  int GetSettingsColumnWidth() const;
  // The least size the splitter is laid out at, whatever the window's: the
  // column's width and the sash (the draw view gives way first), and the
  // height of the notebook's tab row with the tallest native minimum inside
  // its pages (lists fill their pages). The window clips the rest.
  wxSize MinimumClientSize() const;

  wxNotebook* GetTabWindow() const { return tabs_; }
  CMirvexPlusDrawView* GetDrawView() const { return drawView_; }
  const wxString& GetTitleText() const { return titleText_; }

 private:
  // A page is no top-level window: its realisation is a child window's.
  void GTKHandleRealized() override;
  void LayoutClient(wxSizeEvent& event);
  void LayoutSplitter();

  CMirvexPlusDoc* doc_;
  CMirvexPlusSplitterWnd* splitter_ = nullptr;
  wxNotebook* tabs_ = nullptr;
  CMirvexPlusDrawView* drawView_ = nullptr;
  wxString titleText_ = "newfile";
  // The width the settings column is given whenever the window has room:
  // the last one set or dragged to (0 hidden).
  int columnWidth_ = 0;
};
