#pragma once
// The modeless list of a graph's selected points, owned by its draw view for
// the view's whole life. The object exists from the view's construction; its
// window is made by the document's list command.
#include <wx/dialog.h>

class CGraphSelectInformationDialog : public wxDialog {
 public:
  static const char* const kCaption;  // "一覧表示"

  // Keeps the parent for the window made later; makes no window.
  explicit CGraphSelectInformationDialog(wxWindow* parent) : parent_(parent) {}

  bool HasWindow() const { return GetHandle() != nullptr; }
  wxWindow* GetOwnerWindow() const { return parent_; }
  // Refills the list from the active graph tool's selected points.
  void FillPointList();

 private:
  wxWindow* parent_;
};
