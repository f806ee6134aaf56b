#pragma once
// The settings pages of the settings column: each a pane with a tab control
// holding one property grid per tab, in the UI language, editing the graph
// at once. A page whose grids are not built yet shows its caption only.
#include <memory>
#include <vector>

#include <wx/notebook.h>

#include "CommandFormViewBase.h"

class DocumentGridHost;
class SettingPropertyGridWindow;

// One tab of a page: its label key (resources texts) and page kind.
struct SettingPageTab {
  const char* LabelKey;
  int Kind;
};

// What a page class shows.
struct SettingPageInfo {
  const char* ClassName;
  const char* Caption;  // translated by the Translator
  std::vector<SettingPageTab> Tabs;
  bool HasTarget;  // edits the legend, group or data set of the tree item
};

// Every page class in the order of the table of pages.
const std::vector<SettingPageInfo>& SettingPageTable();
// True when the settings grid builds page `kind`. Pages open their grids
// only when each of their kinds has one; new grid pages are added here.
bool SettingPageHasGrid(int kind);

// The tab control of a page. Each grid applies its own edits and refreshes
// itself (SettingPropertyGridWindow), so the control only holds them.
class CSettingTabCtrl : public wxNotebook {
 public:
  CSettingTabCtrl(wxWindow* parent, int id) : wxNotebook(parent, id, wxDefaultPosition, wxDefaultSize, wxNB_TOP) {}
};

class CSettingFormView : public CCommandFormView {
 public:
  explicit CSettingFormView(const char* className = nullptr);
  ~CSettingFormView() override;
  void OnInitialUpdate() override;
  // The text being typed into a row is committed before the pane goes.
  void OnRemovePane() override;

  const SettingPageInfo* GetInfo() const;
  // Null until the page has grids.
  CSettingTabCtrl* GetTabCtrl() const { return tabs_; }
  int GetTabCount() const { return static_cast<int>(grids_.size()); }
  SettingPropertyGridWindow* GetGrid(int tab) const;
  // The legend, group or data set the page edits (0 for pages without one).
  int GetTargetIndex() const { return target_; }

 protected:
  // Empties the grid of the tab showing `kind` and builds it again.
  void RebuildTabOfKind(int kind);

 private:
  const char* className_;
  CSettingTabCtrl* tabs_ = nullptr;
  std::unique_ptr<DocumentGridHost> host_;
  std::vector<SettingPropertyGridWindow*> grids_;
  int target_ = 0;
};

#define MIRVEX_SETTING_PAGE(Name)                         \
  class Name : public CSettingFormView {                  \
   public:                                                \
    Name() : CSettingFormView(#Name) {}                   \
    wxDECLARE_DYNAMIC_CLASS(Name);                        \
  };

MIRVEX_SETTING_PAGE(CSettingScaleFormView)
MIRVEX_SETTING_PAGE(CSettingAxisFormView)
MIRVEX_SETTING_PAGE(CSettingTitleFormView)
MIRVEX_SETTING_PAGE(CSettingBackGroundFormView)
MIRVEX_SETTING_PAGE(CSettingSystemFormView)
MIRVEX_SETTING_PAGE(CSettingSelectFormView)
MIRVEX_SETTING_PAGE(CSettingGroupDataFormView)
MIRVEX_SETTING_PAGE(CSettingModelDataFormView)
MIRVEX_SETTING_PAGE(CSettingShapeDataFormView)
#undef MIRVEX_SETTING_PAGE

class CSettingContourBarFormView : public CSettingFormView {
 public:
  CSettingContourBarFormView() : CSettingFormView("CSettingContourBarFormView") {}
  wxDECLARE_DYNAMIC_CLASS(CSettingContourBarFormView);
};
