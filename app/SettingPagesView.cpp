/*
 * Builds the settings pages from a table that ties each page class name to its caption, tabs and
 * grid kinds; one shared base class does the work for all of them. OnInitialUpdate finds the
 * entry, then creates the host, the tab control, one grid per tab and lastly the rows of each
 * grid. The grids and the entry's tabs run in parallel, so an index means the same tab in both.
 * Afterwards the host can ask for a tab to be rebuilt, and OnRemovePane commits an edit still
 * open.
 */
#include "SettingPagesView.h"

#include <algorithm>
#include <cstring>

#include <wx/sizer.h>

#include "DocumentGridHost.h"
#include "MirvexPlusTabView.h"
#include "SettingPropertyGridWindow.h"

wxIMPLEMENT_DYNAMIC_CLASS(CSettingScaleFormView, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(CSettingContourBarFormView, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(CSettingAxisFormView, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(CSettingTitleFormView, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(CSettingBackGroundFormView, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(CSettingSystemFormView, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(CSettingSelectFormView, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(CSettingGroupDataFormView, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(CSettingModelDataFormView, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(CSettingShapeDataFormView, wxPanel);

const std::vector<SettingPageInfo>& SettingPageTable() {
  // Two classes share kind 1000, so a page is looked up by its class name and not by a kind. The
  // vector is static, which keeps the pointers that GetInfo returns valid.
  static const std::vector<SettingPageInfo> pages = {
      {"CSettingScaleFormView", "Scale Settings",
       {{"PageTabGeneral", 20}, {"PageTabXScale", 21}, {"PageTabYScale", 22}, {"PageTabZScale", 23},
        {"PageTabPlane", 24}},
       false},
      {"CSettingContourBarFormView", "Legend Settings",
       {{"PageTabGeneral", 30}, {"PageTabLegendReference", 31}, {"PageTabLegendDetails", 32}}, true},
      {"CSettingAxisFormView", "Axis Settings", {{"PageTabGeneral", 40}}, false},
      {"CSettingTitleFormView", "Title Settings", {{"PageTabGeneral", 50}}, false},
      {"CSettingBackGroundFormView", "Background Setting", {{"PageTabGeneral", 60}}, false},
      {"CSettingSystemFormView", "System Settings", {{"PageTabGeneral", 70}}, false},
      {"CSettingSelectFormView", "Selection Settings", {{"PageTabSelection", 90}, {"PageTabDisplay", 80}}, false},
      {"CSettingGroupDataFormView", "Group Settings", {{"PageTabGeneral", 100}}, true},
      {"CSettingModelDataFormView", "Data Settings", {{"PageTabGeneral", 1000}}, true},
      {"CSettingShapeDataFormView", "Graph Settings", {{"PageTabGeneral", 1000}}, true},
  };
  return pages;
}

bool SettingPageHasGrid(int kind) {
  static const int kBuilt[] = {20, 21, 22, 23, 24, 30, 31, 32, 40, 50, 60, 70, 80, 90, 100, 1000};
  return std::find(std::begin(kBuilt), std::end(kBuilt), kind) != std::end(kBuilt);
}

CSettingFormView::CSettingFormView(const char* className) : className_(className) {}

// Members are destroyed before the base class deletes its child windows, so without this call
// host_ would go before the grids.
CSettingFormView::~CSettingFormView() {
  // The grids use the host until they are gone.
  DestroyChildren();
}

const SettingPageInfo* CSettingFormView::GetInfo() const {
  for (const SettingPageInfo& page : SettingPageTable())
    if (className_ && std::strcmp(page.ClassName, className_) == 0) return &page;
  return nullptr;
}

SettingPropertyGridWindow* CSettingFormView::GetGrid(int tab) const {
  // Until the grids exist the tab count is 0, so every index gives null.
  return tab >= 0 && tab < GetTabCount() ? grids_[static_cast<size_t>(tab)] : nullptr;
}

void CSettingFormView::OnInitialUpdate() {
  const SettingPageInfo* info = GetInfo();
  CreateHeader(info ? info->Caption : "");
  // One kind without a grid keeps the whole page to its caption; tabs_ then stays null and the tab
  // count 0.
  const bool built = info && !info->Tabs.empty() &&
                     std::all_of(info->Tabs.begin(), info->Tabs.end(),
                                 [](const SettingPageTab& tab) { return SettingPageHasGrid(tab.Kind); });
  if (!built || !GetDocument()) {
    Layout();
    return;
  }
  if (info->HasTarget && GetTabView()) target_ = GetTabView()->GetPageTargetIndex(0);
  host_ = std::make_unique<DocumentGridHost>(GetDocument());
  // A legend apply asks for its colour tabs again: built after the event that
  // asked, in the order asked.
  host_->RebuildTab = [this](int kind) { CallAfter([this, kind] { RebuildTabOfKind(kind); }); };
  tabs_ = new CSettingTabCtrl(this, 1);
  Body()->Add(tabs_, 1, wxEXPAND | wxTOP, 4);
  for (const SettingPageTab& tab : info->Tabs) {
    auto* grid = new SettingPropertyGridWindow(tabs_, UiLanguage(), host_.get());
    grids_.push_back(grid);
    tabs_->AddPage(grid, Text(tab.LabelKey));
  }
  // A second pass, so that every grid is already a page of the tab control when its rows are
  // built. The target index goes in ahead of the build.
  for (size_t i = 0; i < grids_.size(); ++i) {
    if (info->HasTarget) grids_[i]->Grid().EditIndex = target_;
    grids_[i]->BuildPropertyPage(info->Tabs[i].Kind);
  }
  Layout();
}

void CSettingFormView::OnRemovePane() {
  for (SettingPropertyGridWindow* grid : grids_) grid->CommitOpenEdit();
}

void CSettingFormView::RebuildTabOfKind(int kind) {
  const SettingPageInfo* info = GetInfo();
  if (!info) return;
  // The scan goes on after a match, so each tab of this kind is rebuilt; a kind the page does not
  // have changes nothing.
  for (size_t i = 0; i < grids_.size() && i < info->Tabs.size(); ++i) {
    if (info->Tabs[i].Kind != kind) continue;
    CSettingPropertyGridCtrl& grid = grids_[i]->Grid();
    grid.BuildingFlg = true;
    grid.RemoveAll();
    // A kind without a page, so the apply that the build runs first writes
    // nothing.
    grid.PageKind = 10;
    grids_[i]->BuildPropertyPage(kind);
  }
}
