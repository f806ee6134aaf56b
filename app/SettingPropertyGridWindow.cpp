#include "SettingPropertyGridWindow.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/valtext.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>

#include "resources/UiResources.h"

namespace {

// The height wx gives the description box (below its splitter).
const int kDescriptionHeight = 95;

wxString Wide(const std::string& text) { return wxString::FromUTF8(text); }

wxColour ToColour(const PropertyColour& c) { return wxColour(c.Red, c.Green, c.Blue); }
wxVariant ColourValue(const PropertyNode& node) {
  wxVariant value;
  value << ToColour(node.Colour);
  return value;
}

// A row shows only while it and every group above it are shown.
bool ShownWithParents(const PropertyNode& node) {
  for (const PropertyNode* n = &node; n; n = n->GetParent())
    if (!n->Shown) return false;
  return true;
}

// The colour list of a colour row in the grid's language: each named
// colour by its English name's key, the entry that opens the colour dialog
// by the row's dialog text.
void NameColours(wxPGProperty* property, const PropertyNode& node, mirvex::Language language) {
  wxPGChoices choices = property->GetChoices().Copy();
  const unsigned dialog = choices.GetCount() - 1;
  for (unsigned i = 0; i < choices.GetCount(); ++i) {
    wxPGChoiceEntry& entry = choices.Item(i);
    std::string key = "Colour" + entry.GetText().utf8_string();
    key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
    entry.SetText(Wide(i == dialog ? node.ColourDialogText : mirvex::UiText(language, key)));
  }
  property->SetChoices(choices);
}

// The wildcard of a file dialog from a filter ending in "||".
wxString Wildcard(const std::string& filter) {
  std::string w = filter;
  while (!w.empty() && w.back() == '|') w.pop_back();
  return Wide(w);
}

// The text of a combo's value: an edit-enum holds a text that matches an
// option as that option's value, any other text as the text.
std::string ChoiceText(const wxPGProperty* property, const wxVariant& value) {
  if (value.GetType() == wxPG_VARIANT_TYPE_LONG) {
    const int index = property->GetChoices().Index(static_cast<int>(value.GetLong()));
    return index == wxNOT_FOUND ? std::string() : property->GetChoices().GetLabel(index).utf8_string();
  }
  return value.GetString().utf8_string();
}

}  // namespace

SettingPropertyGridWindow::SettingPropertyGridWindow(wxWindow* parent, mirvex::Language language, SettingsGridHost* host)
    : wxPropertyGridManager(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxPG_SPLITTER_AUTO_CENTER | wxPGMAN_DEFAULT_STYLE),
      grid_(language, host) {
  // The description box comes once the window has its first size: made
  // with the window, wx lays it out at a width it has not measured yet and
  // asks GTK for a negative size. Added later it would take all but one
  // row: it gets wx's own height.
  SetWindowStyleFlag(GetWindowStyleFlag() | wxPG_DESCRIPTION);
  SetDescBoxHeight(kDescriptionHeight);
  AddPage();
  SelectPage(0);
  Bind(wxEVT_CHAR_HOOK, &SettingPropertyGridWindow::OnCharHook, this);
  Bind(wxEVT_PG_CHANGING, &SettingPropertyGridWindow::OnChanging, this);
  Bind(wxEVT_PG_CHANGED, &SettingPropertyGridWindow::OnChanged, this);
}

SettingPropertyGridWindow::~SettingPropertyGridWindow() {
  // The base class, destroyed after the rows, commits an edit still open in
  // the editor: nothing of this window may handle it.
  Unbind(wxEVT_CHAR_HOOK, &SettingPropertyGridWindow::OnCharHook, this);
  Unbind(wxEVT_PG_CHANGING, &SettingPropertyGridWindow::OnChanging, this);
  Unbind(wxEVT_PG_CHANGED, &SettingPropertyGridWindow::OnChanged, this);
}

void SettingPropertyGridWindow::CommitOpenEdit() {
  wxPropertyGrid* grid = GetGrid();
  if (!grid || !grid->GetSelection() || !grid->IsEditorsValueModified()) return;
  closing_ = true;
  grid->CommitChangesFromEditor();
  closing_ = false;
}

void SettingPropertyGridWindow::BuildPropertyPage(int kind) {
  grid_.BuildPropertyPage(kind);
  MirrorPage();
}

PropertyNode* SettingPropertyGridWindow::NodeOf(const wxPGProperty* property) {
  return property ? static_cast<PropertyNode*>(property->GetClientData()) : nullptr;
}

wxPGChoices& SettingPropertyGridWindow::ChoicesOf(const PropertyNode& node) {
  auto fill = [&](wxPGChoices& choices) -> wxPGChoices& {
    choices = wxPGChoices();
    for (const std::string& option : node.Options) choices.Add(Wide(option));
    return choices;
  };
  // The properties share the data of a set; a new set leaves theirs alone.
  if (node.OptionList == PropertyOptionList::FontNames)
    return fontChoices_.GetCount() == node.Options.size() ? fontChoices_ : fill(fontChoices_);
  if (node.OptionList == PropertyOptionList::TextSizes)
    return sizeChoices_.GetCount() == node.Options.size() ? sizeChoices_ : fill(sizeChoices_);
  return fill(rowChoices_);
}

wxPGProperty* SettingPropertyGridWindow::MakeProperty(PropertyNode* node, const wxString& name) {
  const wxString label = Wide(node->Label);
  wxPGProperty* property = nullptr;
  switch (node->Kind) {
    case PropertyKind::Group:
      property = new wxPropertyCategory(label, name);
      break;
    case PropertyKind::Combo: {
      wxPGChoices& choices = ChoicesOf(*node);
      // A text size may be typed; a face only off the list.
      if (node->IsOffList() || node->OptionList == PropertyOptionList::TextSizes) {
        property = new wxEditEnumProperty(label, name, choices, Wide(node->Value));
      } else {
        const int index = choices.Index(Wide(node->Value));
        property = new wxEnumProperty(label, name, choices, index);
      }
      break;
    }
    case PropertyKind::Text:
      property = new wxStringProperty(label, name, Wide(node->Value));
      break;
    case PropertyKind::File:
      property = new wxFileProperty(label, name, Wide(node->Value));
      property->SetAttribute(wxPG_FILE_WILDCARD, Wildcard(node->FileFilter));
      // The row shows and stores the whole path: a bare name would be looked
      // up in the working folder.
      property->SetAttribute(wxPG_FILE_SHOW_FULL_PATH, true);
      // The class's shared file-name validator crashed the editor when the
      // row was selected; any path may be typed.
      property->SetValidator(wxTextValidator(wxFILTER_NONE));
      property->SetAttribute(wxPG_DIALOG_TITLE, label);
      break;
    case PropertyKind::Colour:
      // A swatch with the colour list and a button that opens the colour dialog.
      property = new wxColourProperty(label, name, ToColour(node->Colour));
      property->SetEditor(wxPGEditor_ChoiceAndButton);
      NameColours(property, *node, grid_.GetLanguage());
      // New choices put the property back to its default colour.
      property->SetValue(ColourValue(*node));
      break;
  }
  property->SetClientData(node);
  property->SetHelpString(Wide(node->Description));
  return property;
}

void SettingPropertyGridWindow::AppendRows(wxPGProperty* parent, PropertyNode* node, const wxString& name) {
  for (int s = 0; s < node->GetChildCount(); ++s) {
    PropertyNode* row = node->GetChild(s);
    const wxString rowName = wxString::Format("%s.%d", name, s);
    AppendRows(AppendIn(parent, MakeProperty(row, rowName)), row, rowName);
  }
}

void SettingPropertyGridWindow::MirrorPage() {
  Freeze();
  ClearPage(0);
  for (int i = 0; i < grid_.GetPropertyCount(); ++i) {
    PropertyNode* top = grid_.GetProperty(i);
    const wxString name = wxString::Format("p%d", i);
    AppendRows(Append(MakeProperty(top, name)), top, name);
  }
  // Enabled and shown states after every row exists.
  for (wxPropertyGridIterator it = GetPage(0)->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it) {
    const PropertyNode* node = NodeOf(*it);
    if (!node) continue;
    if (!node->Enabled) EnableProperty(*it, false);
    if (!ShownWithParents(*node)) HideProperty(*it, true, wxPG_DONT_RECURSE);
  }
  Thaw();
  mirroredBuild_ = grid_.GetBuildCount();
  mirroredRefresh_ = grid_.GetRefreshCount();
}

void SettingPropertyGridWindow::SyncRows() {
  Freeze();
  for (wxPropertyGridIterator it = GetPage(0)->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it) {
    wxPGProperty* property = *it;
    const PropertyNode* node = NodeOf(property);
    if (!node) continue;
    if (property->GetLabel() != Wide(node->Label)) SetPropertyLabel(property, Wide(node->Label));
    if (node->Kind == PropertyKind::Text || node->Kind == PropertyKind::Combo) {
      if (property->GetValueAsString() != Wide(node->Value)) SetPropertyValueString(property, Wide(node->Value));
    } else if (node->Kind == PropertyKind::Colour) {
      wxColour shown;
      shown << property->GetValue();
      if (shown != ToColour(node->Colour)) SetPropertyValue(property, ColourValue(*node));
    }
    if (property->IsEnabled() != node->Enabled) EnableProperty(property, node->Enabled);
    const bool shown = ShownWithParents(*node);
    if ((property->HasFlag(wxPG_PROP_HIDDEN) != 0) == shown) HideProperty(property, !shown, wxPG_DONT_RECURSE);
  }
  Thaw();
  mirroredRefresh_ = grid_.GetRefreshCount();
}

wxPGProperty* SettingPropertyGridWindow::FindRow(int prop, int sub, int subsub, int subsubsub) const {
  wxString name = wxString::Format("p%d.%d", prop, sub);
  if (subsub >= 0) name += wxString::Format(".%d", subsub);
  if (subsub >= 0 && subsubsub >= 0) name += wxString::Format(".%d", subsubsub);
  return GetPropertyByName(name);
}

void SettingPropertyGridWindow::OnCharHook(wxKeyEvent& event) {
  // Tab commits the text being edited as Enter does, then moves the focus
  // on; the grid itself would move it and leave the edit uncommitted.
  if (event.GetKeyCode() == WXK_TAB && GetGrid()->IsEditorFocused()) GetGrid()->CommitChangesFromEditor();
  event.Skip();
}

void SettingPropertyGridWindow::OnChanging(wxPropertyGridEvent& event) {
  if (grid_.GetBuildCount() != mirroredBuild_) return;  // rows of an older page
  const PropertyNode* node = NodeOf(event.GetProperty());
  // A number row takes only a number; the old value comes back and one box
  // says what the row takes. Enter commits twice (the editor's and the
  // grid's); the second finds the box on its way.
  if (node && node->Kind == PropertyKind::Text) {
    std::string message;
    if (!AcceptsRowText(*node, event.GetValue().GetString().utf8_string(), grid_.GetLanguage(), message)) {
      event.Veto();
      event.SetValidationFailureBehavior(wxPG_VFB_BEEP);
      // The refused text counts as committed, so that the editor commits it
      // no more when it loses the keyboard to the box: the grid sees that at
      // idle, which may come only after a box closed at once. Typing in the
      // editor makes a new edit.
      if (event.GetProperty() == GetGrid()->GetSelection()) GetGrid()->EditorsValueWasNotModified();
      if (closing_) {
        // This window is destroyed before its own calls would come.
        wxTheApp->CallAfter([message] {
          wxMessageBox(wxString::FromUTF8(message), wxMessageBoxCaptionStr, wxOK | wxICON_WARNING,
                       wxTheApp->GetTopWindow());
        });
        return;
      }
      if (refusing_) return;
      refusing_ = true;
      CallAfter([this, message] {
        wxMessageBox(wxString::FromUTF8(message), wxMessageBoxCaptionStr, wxOK | wxICON_WARNING, this);
        refusing_ = false;
      });
    }
    return;
  }
  // An edit-enum shows an off-list text (or takes a typed size) but offers
  // only its options.
  if (!node || node->Kind != PropertyKind::Combo || !dynamic_cast<wxEditEnumProperty*>(event.GetProperty())) return;
  const std::string text = ChoiceText(event.GetProperty(), event.GetValue());
  if (!AcceptsTypedOption(*node, text) && text != node->Value) {
    event.Veto();
    event.SetValidationFailureBehavior(wxPG_VFB_BEEP);  // the old text comes back, no box
  }
}

void SettingPropertyGridWindow::OnChanged(wxPropertyGridEvent& event) {
  // The properties of an older page point at rows that are gone.
  if (grid_.GetBuildCount() != mirroredBuild_) return;
  wxPGProperty* property = event.GetProperty();
  PropertyNode* node = NodeOf(property);
  if (!node) return;
  if (node->Kind == PropertyKind::Colour) {
    wxColour colour;
    colour << property->GetValue();
    if (colour.IsOk())
      node->Colour = PropertyColour{colour.Red(), colour.Green(), colour.Blue()};
  } else if (node->Kind == PropertyKind::File) {
    node->Value = property->GetValueAsString(wxPG_FULL_VALUE).utf8_string();
  } else {
    node->Value = property->GetValueAsString().utf8_string();
    if (node->Kind == PropertyKind::Combo) node->Selection = property->GetChoiceSelection();
  }
  grid_.HandlePropertyChanged();
  // The grid rebuilt its page (its target changed): show the new rows once
  // this event is done with the old ones.
  if (grid_.GetBuildCount() != mirroredBuild_)
    CallAfter([this] { MirrorPage(); });
  else
    SyncRows();  // the apply or the page's refresh may change values, names or states
}
