#pragma once
// The dialog of the open graph windows: their titles in a list, and the
// selected windows activated, saved or closed.
#include <vector>

#include <wx/dialog.h>

class CChildFrame;
class CMainFrame;
class wxButton;
class wxListBox;

class CWindowManagerDialog : public wxDialog {
 public:
  // The graph windows of `frame`, which also parents the dialog.
  explicit CWindowManagerDialog(CMainFrame* frame);

  // Fills the list with the titles of the open windows, the active one
  // selected.
  bool TransferDataToWindow() override;

  // The one selected window comes to the front and the dialog ends.
  void ActivateSelected();
  // Each selected window's own Save.
  void SaveSelected();
  // Each selected window closes; the dialog ends with the last one.
  void CloseSelected();

  const std::vector<CChildFrame*>& ListedWindows() const { return windows_; }
  wxListBox* GetList() const { return list_; }

 private:
  std::vector<CChildFrame*> Selected() const;
  void UpdateButtons();
  void Finish(int code);

  wxListBox* list_ = nullptr;
  wxButton* activate_ = nullptr;
  wxButton* save_ = nullptr;
  wxButton* close_ = nullptr;
  std::vector<CChildFrame*> windows_;
};
