/*
 * Builds the picker's controls in the constructor but leaves the caption and entries to
 * TransferDataToWindow, which wxWidgets runs while it initialises the dialog, so the caller can
 * set both after construction. From then on each choice event copies the list's position into
 * SelectedIndex.
 */
#include "GraphSelectDialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "resources/UiResources.h"

CSelectGraphDialog::CSelectGraphDialog(wxWindow* parent, mirvex::Language language)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
  auto text = [language](const char* key) { return wxString::FromUTF8(mirvex::UiText(language, key)); };
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticText(this, wxID_ANY, text("SelectGraphPrompt")), 0, wxALL, 8);
  list_ = new wxChoice(this, wxID_ANY);
  list_->SetMinSize(wxSize(260, -1));
  column->Add(list_, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, text("SelectGraphCancel")));
  column->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(column);
  list_->Bind(wxEVT_CHOICE, &CSelectGraphDialog::OnSelChange, this);
  Bind(wxEVT_CHAR_HOOK, &CSelectGraphDialog::OnCharHook, this);
}

bool CSelectGraphDialog::TransferDataToWindow() {
  SetTitle(wxString::FromUTF8(caption_));
  list_->Clear();
  for (const std::string& name : Names) list_->Append(wxString::FromUTF8(name));
  // With no names the index is 0 all the same, although no entry is selected in the list.
  SelectedIndex = 0;
  if (!Names.empty()) list_->SetSelection(0);
  return wxDialog::TransferDataToWindow();
}

void CSelectGraphDialog::OnSelChange(wxCommandEvent&) {
  const int chosen = list_->GetSelection();
  if (chosen != wxNOT_FOUND) SelectedIndex = chosen;
}

void CSelectGraphDialog::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  // Returning without Skip ends the key's handling here, so neither the default button nor Cancel
  // is triggered by it; other keys pass on to the focused control.
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_ESCAPE) return;
  event.Skip();
}
