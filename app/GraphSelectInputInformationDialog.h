#pragma once
// The modal dialog of the specified-point command: the data sets to take
// points from (checked lines, "group/name") and the point numbers (IDs,
// comma-separated). OK keeps the dialog open with a warning until a line is
// checked and a number given.
#include <cstdint>
#include <vector>

#include <wx/dialog.h>

#include "core/CGraphDrawCore.h"

class wxCheckListBox;
class wxTextCtrl;

class CGraphSelectInputInformationDialog : public wxDialog {
 public:
  CGraphSelectInputInformationDialog(wxWindow* parent, mirvex::Language language, std::vector<InputInformation> records,
                                     std::vector<int64_t> ids);

  // Check marks into the records' Shown flags and the typed numbers into
  // Ids; false (with its warning box) when nothing is checked or no number
  // remains.
  bool ValidateInput();

  std::vector<InputInformation> Records;
  std::vector<int64_t> Ids;
  wxCheckListBox* List = nullptr;
  wxTextCtrl* IdText = nullptr;

 private:
  mirvex::Language language_;
};
