#pragma once
// The property grid control of one settings page: it mirrors the rows of
// its toolkit-free grid into a wxPropertyGridManager page, writes each
// committed edit into its row and runs the grid's change handler. Combos
// whose value is none of their options (a face that is not installed) are
// edit-enums that keep the text; typing a text that is no option is refused.
#include <wx/propgrid/manager.h>

#include "settings_grid/CSettingPropertyGridCtrl.h"

class SettingPropertyGridWindow : public wxPropertyGridManager {
 public:
  // `host` outlives the window.
  SettingPropertyGridWindow(wxWindow* parent, mirvex::Language language, SettingsGridHost* host);
  ~SettingPropertyGridWindow() override;

  // Builds page `kind` in the grid (the shown page is applied first) and
  // shows it.
  void BuildPropertyPage(int kind);
  CSettingPropertyGridCtrl& Grid() { return grid_; }
  // Commits the text being typed into a row, as a click elsewhere does,
  // before the window goes: a refused number still shows its box.
  void CommitOpenEdit();
  // The property of the row at a position, or null.
  wxPGProperty* FindRow(int prop, int sub, int subsub = -1, int subsubsub = -1) const;

 private:
  // Shows the grid's page again, inside Freeze/Thaw.
  void MirrorPage();
  // The rows under `node` appended under `parent`, to any depth.
  void AppendRows(wxPGProperty* parent, PropertyNode* node, const wxString& name);
  // Shows the values, names and states the page's refresh gave its rows.
  void SyncRows();
  wxPGProperty* MakeProperty(PropertyNode* node, const wxString& name);
  // The options of a combo; the font and size lists share one set each.
  wxPGChoices& ChoicesOf(const PropertyNode& node);
  void OnCharHook(wxKeyEvent& event);
  void OnChanging(wxPropertyGridEvent& event);
  void OnChanged(wxPropertyGridEvent& event);
  static PropertyNode* NodeOf(const wxPGProperty* property);

  CSettingPropertyGridCtrl grid_;
  wxPGChoices fontChoices_;
  wxPGChoices sizeChoices_;
  wxPGChoices rowChoices_;  // the other combos, one at a time
  int mirroredBuild_ = -1;
  int mirroredRefresh_ = -1;
  bool refusing_ = false;  // a refused number's box is on its way or open
  bool closing_ = false;   // CommitOpenEdit runs: the window goes after it
};
