/*
 * Lets the user edit two things together, the Shown flags of the records and a list of point
 * numbers. The constructor puts both into controls, and OK runs ValidateInput, which reads them
 * back into Records and Ids and ends the dialog only if both are usable. Line i of the check list
 * stands for Records[i] throughout, so the records must not be reordered or resized while the
 * dialog exists.
 */
#include "GraphSelectInputInformationDialog.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "UiLanguage.h"
#include "resources/UiResources.h"

namespace {

wxString Ui(mirvex::Language language, const char* key) { return wxString::FromUTF8(mirvex::UiText(language, key)); }

}  // namespace

CGraphSelectInputInformationDialog::CGraphSelectInputInformationDialog(wxWindow* parent, mirvex::Language language,
                                                                       std::vector<InputInformation> records,
                                                                       std::vector<int64_t> ids)
    : wxDialog(parent, language == mirvex::Language::Japanese ? 333 : 1072, Ui(language, "SpecifiedPointTitle")),
      Records(std::move(records)),
      Ids(std::move(ids)),
      language_(language) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, Ui(language, "SpecifiedPointName")), 0, wxALL, 5);
  List = new wxCheckListBox(this, 1109, wxDefaultPosition, FromDIP(wxSize(420, 220)));
  for (size_t i = 0; i < Records.size(); ++i) {
    List->Append(wxString::FromUTF8(Records[i].GroupName + "/" + Records[i].DataName));
    List->Check(static_cast<unsigned>(i), Records[i].Shown);
  }
  sizer->Add(List, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* all = new wxButton(this, 1111, Ui(language, "SpecifiedPointSelectAll"));
  auto* none = new wxButton(this, 1112, Ui(language, "SpecifiedPointUnselectAll"));
  buttons->Add(all, 0, wxALL, 5);
  buttons->Add(none, 0, wxALL, 5);
  sizer->Add(buttons);
  sizer->Add(new wxStaticText(this, wxID_ANY, Ui(language, "SpecifiedPointNumber")), 0, wxLEFT | wxTOP, 5);
  std::string text;
  // The comma goes before each number but the first: 3, 7 and 12 become "3,7,12", and no numbers
  // leave the field empty.
  for (size_t i = 0; i < Ids.size(); ++i) text += (i ? "," : "") + std::to_string(Ids[i]);
  IdText = new wxTextCtrl(this, 1113, wxString::FromUTF8(text));
  sizer->Add(IdText, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
  sizer->Add(new wxStaticText(this, wxID_ANY, Ui(language, "SpecifiedPointNote")), 0, wxALL, 5);
  sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
  SetSizerAndFit(sizer);
  // Both button handlers keep their own copy of this lambda, so it may outlive the constructor;
  // the captured dialog owns the buttons.
  auto checkAll = [this](bool on) {
    for (unsigned i = 0; i < List->GetCount(); ++i) List->Check(i, on);
  };
  all->Bind(wxEVT_BUTTON, [checkAll](wxCommandEvent&) { checkAll(true); });
  none->Bind(wxEVT_BUTTON, [checkAll](wxCommandEvent&) { checkAll(false); });
  // Handled without Skip, so wxDialog's own OK handling does not run and the dialog stays open
  // after a failed check. Cancel keeps the default handling.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (ValidateInput()) EndModal(wxID_OK);
  }, wxID_OK);
}

bool CGraphSelectInputInformationDialog::ValidateInput() {
  auto warn = [&](const char* text) {
    wxMessageBox(wxString::FromUTF8(UiTranslate(text)), wxString::FromUTF8(mirvex::UiText(language_, "AppTitle")),
                 wxOK | wxICON_WARNING, this);
  };
  bool any = false;
  // The loop goes through every record even after a checked one is found, because each flag has to
  // be stored. Records, and later Ids, are overwritten before they are tested, so a refused OK
  // leaves them changed even if Cancel follows; the results count only after wxID_OK.
  for (size_t i = 0; i < Records.size(); ++i) {
    Records[i].Shown = List->IsChecked(static_cast<unsigned>(i));
    any |= Records[i].Shown;
  }
  if (!any) {
    warn("Please select data");
    return false;
  }
  // Text that yields no number is treated like an empty field, as only the parsed result is
  // tested.
  Ids = ParseSpecifiedPointIds(IdText->GetValue().utf8_string());
  if (Ids.empty()) {
    warn("Please enter the point number");
    return false;
  }
  return true;
}
