#pragma once
// The small modal dialog in which the user picks one graph (a data set or a
// group) from a drop-down list: the caller fills the names and the caption,
// runs it, and on OK reads the chosen position.
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "platform/Language.h"

class wxChoice;

class CSelectGraphDialog : public wxDialog {
 public:
  // The prompt and the buttons in the UI language.
  CSelectGraphDialog(wxWindow* parent, mirvex::Language language);

  void SetCaption(const std::string& caption) { caption_ = caption; }
  // The entries, in the order shown; filled before ShowModal.
  std::vector<std::string> Names;
  // 0 when the dialog opens; the chosen entry after OK.
  int SelectedIndex = 0;

  // Sets the caption, fills the list and selects its first entry.
  bool TransferDataToWindow() override;

 private:
  void OnSelChange(wxCommandEvent& event);
  // Enter and Escape are swallowed: the dialog closes only by its buttons.
  void OnCharHook(wxKeyEvent& event);

  std::string caption_;
  wxChoice* list_ = nullptr;
};
