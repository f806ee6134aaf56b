#include "CSettingPropertyGridCtrl.h"

#include "core/CGraphDrawCore.h"
#include "resources/UiResources.h"

namespace {

// Every row of the page takes its shown value as the one it was built with.
void MarkRowsBuilt(const std::vector<std::unique_ptr<PropertyNode>>& page) {
  std::vector<PropertyNode*> stack;
  for (const auto& top : page) stack.push_back(top.get());
  while (!stack.empty()) {
    PropertyNode* node = stack.back();
    stack.pop_back();
    node->MarkBuilt();
    for (int i = 0; i < node->GetChildCount(); ++i) stack.push_back(node->GetChild(i));
  }
}

}  // namespace

CSettingPropertyGridCtrl::CSettingPropertyGridCtrl(mirvex::Language language, SettingsGridHost* host)
    : language_(language), host_(host) {}

std::string CSettingPropertyGridCtrl::T(const char* key) const { return mirvex::UiText(language_, key); }

PropertyNode* CSettingPropertyGridCtrl::GetProperty(int index) const {
  if (index < 0 || index >= GetPropertyCount()) return nullptr;
  return page_[static_cast<size_t>(index)].get();
}

PropertyNode* CSettingPropertyGridCtrl::FindProperty(int prop, int sub, int subsub, int subsubsub) const {
  PropertyNode* node = GetProperty(prop);
  if (node) node = node->GetChild(sub);
  if (node && subsub != -1) node = node->GetChild(subsub);
  if (node && subsub != -1 && subsubsub != -1) node = node->GetChild(subsubsub);
  return node;
}

PageSignature CSettingPropertyGridCtrl::MakeSignature(int kind) const {
  PageSignature s;
  s.Kind = kind;
  s.Target = core_;
  if (kind >= 30 && kind <= 32 && core_) {
    // A legend deleted or added, or a page 31/32 whose row layout no longer
    // fits the legend's type or colour count, is built again, not applied.
    s.EditIndex = EditIndex;
    const ContourLegend* legend = PageLegend();
    s.Target = legend;
    s.Counts = {core_->Legends.GetCount()};
    if (legend && kind == 31) s.Counts.push_back(legend->Scale.ContourType == 3);
    if (legend && kind == 32) s.Counts.insert(s.Counts.end(), {legend->Scale.ContourType == 4, legend->Scale.ColorCount});
  }
  if (kind == 100 && core_) {
    s.EditIndex = EditIndex;
    const GroupList& groups = core_->Groups;
    s.Counts = {groups.GetCount(), core_->GetDataCount()};
    if (groups.IsValidIndex(EditIndex)) {
      const GroupEntry& group = groups.Entries[static_cast<size_t>(EditIndex)];
      s.Counts.push_back(static_cast<int>(group.Members.size()));
      if (!group.Members.empty()) {
        const ShapeDataNode* first = core_->GetDataAt(group.Members.front());
        s.Target = first;
        if (first) {
          s.DataKind = first->Data.GetDataKind();
          s.FormatType = first->Data.FormatType;
        }
      }
    }
  }
  if (kind == 1000 && core_) {
    // The data set, its kind and format choose the groups; the group count
    // the options of "Group".
    s.EditIndex = EditIndex;
    const ShapeDataNode* node = core_->GetDataAt(EditIndex);
    s.Target = node;
    s.Counts = {core_->Groups.GetCount(), core_->GetDataCount()};
    if (node) {
      s.DataKind = node->Data.GetDataKind();
      s.FormatType = node->Data.FormatType;
      s.Counts.push_back(node->Data.Model.Meshes.Count());
    }
  }
  if (kind == 90) s.EditIndex = EditIndex;
  return s;
}

void CSettingPropertyGridCtrl::RunBuild(int kind) {
  page_.clear();
  switch (kind) {
    case 40: BuildAxisPage(); break;
    case 50: BuildTitlePage(); break;
    case 60: BuildBackgroundPage(); break;
    case 70: BuildSystemPage(); break;
    case 80: BuildSelectionPage(); break;
    case 100: BuildGroupPage(); break;
    case 90: BuildMarkerPage(); break;
    case 1000: BuildDataPage(); break;
    case 20: BuildScaleGeneralPage(); break;
    case 21:
    case 22:
    case 23:
      BuildScaleAxisPage();
      UpdateScaleAxisStates();
      break;
    case 24:
      BuildScalePlanePage();
      UpdatePlaneStates();
      break;
    case 30:
      BuildLegendGeneralPage();
      UpdateLegendScaleProperties();
      break;
    case 31: BuildLegendReferencePage(); break;
    case 32: BuildLegendDetailPage(); break;
    default: break;  // pages not built here show nothing and apply nothing
  }
  MarkRowsBuilt(page_);
  signature_ = MakeSignature(kind);
  ++buildCount_;
  if (kind == 90) UpdateMarkerStates();
}

void CSettingPropertyGridCtrl::BuildPropertyPage(int kind) {
  BuildingFlg = true;
  ApplyPropertyPage();
  PageKind = kind;
  core_ = host_ ? host_->GetCore() : nullptr;
  if (core_)
    RunBuild(kind);
  else
    page_.clear();
  core_ = nullptr;
  BuildingFlg = false;
}

void CSettingPropertyGridCtrl::ApplyPropertyPage() {
  if (page_.empty() || !host_) return;
  core_ = host_->GetCore();
  if (!core_) return;
  DisplayChangedFlg = false;
  TreeRebuildFlg = false;
  if (MakeSignature(PageKind) != signature_) {
    // The target changed under the page (or EditIndex names another one):
    // show it as it is now and write nothing.
    RunBuild(PageKind);
    core_ = nullptr;
    return;
  }
  // The selection and marker applies read without clearing: a change found
  // by an earlier apply must not count again.
  if (PageKind == 80 || PageKind == 90) ValueChangedFlg = false;
  switch (PageKind) {
    case 40: ApplyAxisPage(); break;
    case 50: ApplyTitlePage(); break;
    case 60: ApplyBackgroundPage(); break;
    case 70: ApplySystemPage(); break;
    case 80: ApplySelectionPage(); break;
    case 100: ApplyGroupPage(); break;
    case 90: ApplyMarkerPage(); break;
    case 1000: ApplyDataPage(); break;
    case 20: ApplyScaleGeneralPage(); break;
    case 21:
    case 22:
    case 23: ApplyScaleAxisPage(); break;
    case 24:
      for (int p = 0; p < 3; ++p) ApplyScalePlaneGroup(p, core_->ScalePlanes[p]);
      break;
    case 30:
      ApplyLegendGeneralPage();
      RunLegendStep();
      break;
    case 31:
      ApplyLegendReferencePage();
      RunLegendStep();
      break;
    case 32: ApplyLegendDetailPage(); break;
    default: break;
  }
  CGraphDrawCore& core = *core_;
  if (PageKind == 1000 && FeatureEdgeRebuildFlg)
    if (ShapeDataNode* node = core.GetDataAt(EditIndex)) node->Data.Model.Meshes.BuildFeatureEdges();
  if (TreeRebuildFlg) {
    host_->RebuildTree();
    core.MemoRebuildFlg = true;
    if (!(ValueChangedFlg && !core.ChangedSettings.empty())) host_->InvalidateDrawView();
  }
  if (DisplayChangedFlg) {
    core.ShowSingleData(EditIndex);
    host_->UpdateTreeCheckStates();
    core.MemoRebuildFlg = true;
    if (!ValueChangedFlg) host_->InvalidateDrawView();
  }
  // The rows now stand for what is stored: the next apply compares with them.
  MarkRowsBuilt(page_);
  core_ = nullptr;
}

void CSettingPropertyGridCtrl::HandlePropertyChanged() {
  if (BuildingFlg || !host_) return;
  ApplyPropertyPage();
  host_->RebuildGraphWithImages();
  core_ = host_->GetCore();
  if (!core_) return;
  BuildingFlg = true;
  RunRefresh();
  // What the refresh shows is what is stored: the next apply compares with it.
  MarkRowsBuilt(page_);
  ++refreshCount_;
  BuildingFlg = false;
  core_ = nullptr;
}

void CSettingPropertyGridCtrl::RunRefresh() {
  if (page_.empty()) return;
  switch (PageKind) {
    case 21:
    case 22:
    case 23:
      UpdateScaleAxisValues();
      UpdateScaleAxisStates();
      break;
    case 24: UpdatePlaneStates(); break;
    case 30: UpdateLegendScaleProperties(); break;
    case 90: UpdateMarkerStates(); break;
    default: break;
  }
}
