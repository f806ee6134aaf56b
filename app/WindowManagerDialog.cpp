/*
 * Lists the open graph windows and acts on the selected ones. TransferDataToWindow takes a
 * snapshot in which row i of the list stands for windows_[i]; Selected turns rows back into
 * windows by that rule, so list and vector must be filled together. Saving and closing end with a
 * new snapshot, because titles and windows may have changed.
 */
#include "WindowManagerDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/docview.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

#include "core/CGraphDrawCore.h"
#include "ChildFrame.h"
#include "GraphWindowBook.h"
#include "MainFrame.h"
#include "MirvexPlusDoc.h"

CWindowManagerDialog::CWindowManagerDialog(CMainFrame* frame)
    : wxDialog(frame, wxID_ANY, UiText("WindowManagerTitle"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  list_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(360, 220), 0, nullptr, wxLB_EXTENDED);
  row->Add(list_, 1, wxEXPAND | wxALL, 8);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  activate_ = new wxButton(this, wxID_ANY, UiText("WindowManagerActivate"));
  // Needs no handler here, as wxDialog itself ends on wxID_OK.
  auto* ok = new wxButton(this, wxID_OK, "OK");
  save_ = new wxButton(this, wxID_ANY, UiText("WindowManagerSave"));
  close_ = new wxButton(this, wxID_ANY, UiText("WindowManagerClose"));
  for (wxButton* button : {activate_, ok, save_, close_}) buttons->Add(button, 0, wxEXPAND | wxBOTTOM, 4);
  row->Add(buttons, 0, wxTOP | wxRIGHT | wxBOTTOM, 8);
  SetSizerAndFit(row);
  activate_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ActivateSelected(); });
  save_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SaveSelected(); });
  close_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseSelected(); });
  list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { ActivateSelected(); });
  list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateButtons(); });
}

bool CWindowManagerDialog::TransferDataToWindow() {
  // The frame given to the constructor comes back as the parent; with any other parent the list is
  // empty.
  const auto* parent = dynamic_cast<const CMainFrame*>(GetParent());
  windows_ = parent ? parent->GetWindowBook()->GraphWindows() : std::vector<CChildFrame*>();
  list_->Clear();
  const wxAuiMDIChildFrame* active = parent ? parent->GetActiveChild() : nullptr;
  for (size_t i = 0; i < windows_.size(); ++i) {
    list_->Append(windows_[i]->GetTitle());
    if (windows_[i] == active) list_->SetSelection(static_cast<int>(i));
  }
  // With no active child the first row is chosen. An active child that is not in the list leaves
  // nothing selected.
  if (!windows_.empty() && !active) list_->SetSelection(0);
  // Selecting a row from code sends no list event, so the buttons are updated by hand.
  UpdateButtons();
  return wxDialog::TransferDataToWindow();
}

// Returns a separate vector, so refilling windows_ does not disturb a caller's loop.
std::vector<CChildFrame*> CWindowManagerDialog::Selected() const {
  std::vector<CChildFrame*> chosen;
  wxArrayInt rows;
  list_->GetSelections(rows);
  for (int row : rows)
    if (row >= 0 && static_cast<size_t>(row) < windows_.size()) chosen.push_back(windows_[static_cast<size_t>(row)]);
  return chosen;
}

void CWindowManagerDialog::UpdateButtons() {
  const size_t count = Selected().size();
  activate_->Enable(count == 1);
  save_->Enable(count >= 1);
  close_->Enable(count >= 1);
}

void CWindowManagerDialog::Finish(int code) {
  // EndModal is valid only while the dialog runs modally; otherwise just the code is recorded.
  if (IsModal())
    EndModal(code);
  else
    SetReturnCode(code);
}

void CWindowManagerDialog::ActivateSelected() {
  const std::vector<CChildFrame*> chosen = Selected();
  // A double click gets here without passing the button's enabled state, so the count is checked
  // again.
  if (chosen.size() != 1) return;
  chosen.front()->Activate();
  Finish(wxID_OK);
}

void CWindowManagerDialog::SaveSelected() {
  for (CChildFrame* window : Selected()) {
    auto* doc = wxDynamicCast(window->GetDocument(), CMirvexPlusDoc);
    // Save, as its command, needs data to save.
    if (doc && doc->GetCore().GetDataCount() > 0) doc->SaveAllDialog();
  }
  TransferDataToWindow();
}

void CWindowManagerDialog::CloseSelected() {
  wxDocManager* manager = wxDocManager::GetDocumentManager();
  for (CChildFrame* window : Selected())
    if (wxDocument* doc = window->GetDocument(); doc && manager) manager->CloseDocument(doc);
  // A document may refuse to close, for instance when the user cancels; its window is then listed
  // again and the dialog stays open.
  TransferDataToWindow();
  if (windows_.empty()) Finish(wxID_OK);
}
