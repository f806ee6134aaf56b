#pragma once
// The view of the document template: the settings column of a graph window,
// a notebook whose tabs hold the data tree and the settings and command
// panes. It creates the window's child frame.
#include <optional>
#include <set>
#include <string>

#include <wx/docview.h>

class CMirvexPlusDrawView;
class wxNotebook;

// What a graph window asks of its view-section pane.
class ViewSectionPane {
 public:
  virtual ~ViewSectionPane() = default;
  // Sets the section position from the pane's box again and redraws.
  virtual void OnApplyPosition() = 0;
};

class CMirvexPlusTabView : public wxView {
 public:
  bool OnCreate(wxDocument* doc, long flags) override;
  void OnDraw(wxDC*) override {}
  void OnChangeFilename() override;
  // The window that becomes active shows its animation in the ribbon.
  void OnActivateView(bool activate, wxView* activeView, wxView* deactiveView) override;

  // Adds a pane of `viewClass` (a wxPanel class) as the new last tab, with
  // the caption translated, makes it active and reopens a collapsed column.
  wxWindow* AddSettingTab(wxClassInfo* viewClass, const std::string& caption);
  // Removes every tab whose pane class is not one of the fixed classes.
  void RemoveSettingTabs();
  // The first tab's pane of `viewClass` or a class derived from it.
  wxWindow* FindTabView(wxClassInfo* viewClass) const;
  // Closes the view-section pane's tab, when there is one.
  void RemoveViewSectionTab();
  // The view-section pane among the tabs, or null.
  ViewSectionPane* FindViewSectionPane() const;
  void AddFixedPaneClass(const std::string& className) { fixedPaneClasses_.insert(className); }

  // The data tree's settings page of an item: `kind` a TreeItemKind (0 group,
  // 1 data set, 3 legend, 4 section-line root: a new section line, 5 section
  // line), `index` the item's index; added beside the open panes. Kind 6
  // opens the legend group pane of legend `index` after closing the other
  // panes. Null for any other kind.
  wxWindow* OpenSettingPage(int kind, int index);
  // The memo pane after closing the other panes: edit mode edits the memo
  // list's picked memo, add mode appends a memo.
  wxWindow* OpenMemoPane(bool edit);
  // The view-section pane (the section view's command sets its flag).
  wxWindow* OpenViewSectionPane();
  // The index of the tree item a pane is opened for, or `fallback` when the
  // pane was not opened for an item (read by a pane while it is built).
  int GetPageTargetIndex(int fallback) const { return pageTarget_.value_or(fallback); }
  // Lays the tabs out again.
  void Relayout();

  CMirvexPlusDrawView* GetDrawView() const;
  wxNotebook* GetTabWindow() const;

 private:
  // Removes tab `i`, telling its pane first.
  void RemoveTab(size_t i);

  std::set<std::string> fixedPaneClasses_;
  std::optional<int> pageTarget_;

  wxDECLARE_DYNAMIC_CLASS(CMirvexPlusTabView);
};
