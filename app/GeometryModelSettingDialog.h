#pragma once
// The modal settings dialog of the 3-D model export (line thickness, axis
// triad output, size and position), and the save command around it: the
// check for exportable data, the file dialog, this dialog and the export.
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "CommandStep.h"
#include "GeometryModelSettingModel.h"

class CGraphDrawCore;
class Translator;
class wxCheckBox;
class wxTextCtrl;

class CGeometryModelSettingDialog : public wxDialog {
 public:
  // Shows `values` (GeometryModelSettingModel::FormatEditTexts); the layout
  // and texts of the Japanese or the English template.
  CGeometryModelSettingDialog(wxWindow* parent, const ModelExportSettings& values, mirvex::Language language);
  // The values as read on OK.
  const ModelExportSettings& GetValues() const { return values_; }

 private:
  void OnOk(wxCommandEvent& event);
  // The message filter: Enter and Escape are swallowed.
  void OnCharHook(wxKeyEvent& event);

  ModelExportSettings values_;
  wxTextCtrl* edits_[5] = {};
  wxCheckBox* axes_ = nullptr;
};

// The model export command's action: "Unsupported Data" for a graph that
// cannot be exported, then the file dialog (state under "Save3dModel"), the
// settings dialog preset from the graph, and the export of the path with
// the extension ".glb" under the wait cursor; "Save Error" and its reasons
// when it fails (appended to `messages`). Ok when a file was written, which
// refreshes the data tree.
CommandResult RunModelExportCommand(wxWindow* parent, CGraphDrawCore& core, const Translator& translator,
                                    std::vector<std::string>& messages);
