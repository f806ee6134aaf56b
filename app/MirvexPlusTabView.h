#pragma once
// The view of the document template: the settings column of a graph window,
// a notebook whose tabs hold the data tree and the settings and command
// panes. It creates the window's child frame.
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
  // Lays the tabs out again.
  void Relayout();

  CMirvexPlusDrawView* GetDrawView() const;
  wxNotebook* GetTabWindow() const;

 private:
  std::set<std::string> fixedPaneClasses_;

  wxDECLARE_DYNAMIC_CLASS(CMirvexPlusTabView);
};
