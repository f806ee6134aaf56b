#pragma once
// The modeless list of a graph's selected points, owned by its draw view for
// the view's whole life. The object exists from the view's construction; its
// window is made by the document's list command and destroyed by the same
// command or its close box, the object staying. The list is a virtual list
// control: its rows are read from the graph's point list when drawn, so a
// long list fills at once.
#include <wx/event.h>
#include <wx/string.h>

#include "SelectPointListModel.h"
#include "platform/Language.h"

class CGraphDrawCore;
class wxDialog;
class wxListCtrl;
class wxWindow;

class CGraphSelectInformationDialog : public wxEvtHandler {
 public:
  // Keeps the parent (the draw view) for the window made later.
  explicit CGraphSelectInformationDialog(wxWindow* parent) : parent_(parent) {}
  ~CGraphSelectInformationDialog() override;
  CGraphSelectInformationDialog(const CGraphSelectInformationDialog&) = delete;
  CGraphSelectInformationDialog& operator=(const CGraphSelectInformationDialog&) = delete;

  bool HasWindow() const { return window_ != nullptr; }
  wxWindow* GetOwnerWindow() const { return parent_; }
  // Makes the window ("List Display" in the UI language, seven columns) as
  // wide as the owner and 180 pixels high along its bottom edge, shows it
  // and fills it from `core`'s active point list.
  void ShowList(const CGraphDrawCore& core, mirvex::Language language);
  void CloseList();
  // Refills the list from the active graph tool's selected points, keeping
  // the scroll position.
  void FillPointList();
  wxListCtrl* GetListCtrl() const { return list_; }
  wxDialog* GetWindow() const { return window_; }

  // The text of a cell (SelectPointListModel::CellText).
  wxString CellText(long row, long column) const;

 private:
  class PointListCtrl;
  void OnWindowDestroy(wxWindowDestroyEvent& event);

  wxWindow* parent_;
  wxDialog* window_ = nullptr;
  wxListCtrl* list_ = nullptr;
  const CGraphDrawCore* core_ = nullptr;
  SelectPointListModel rows_;
};
