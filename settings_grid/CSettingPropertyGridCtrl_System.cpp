// Page 70: the system settings of the document, the system keys the key
// list places on the page (core/SystemSettingKeys), and the OpenGL version.
#include <algorithm>
#include <cstring>

#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"
#include "core/SystemSettingKeys.h"

namespace {

// Calls `visit(key, group, row)` for each key on the page, in the page's
// order, with its group's place on the page and its own within the group.
template <class Visit>
void ForEachPageKey(Visit visit) {
  std::vector<const SystemSettingKey*> keys;
  for (const SystemSettingKey& k : SystemSettingKeys())
    if (k.Page.Group) keys.push_back(&k);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const SystemSettingKey* a, const SystemSettingKey* b) { return a->Page.Order < b->Page.Order; });
  int group = -1, row = 0;
  const char* groupKey = nullptr;
  for (const SystemSettingKey* k : keys) {
    if (!groupKey || std::strcmp(groupKey, k->Page.Group) != 0) {
      ++group;
      row = 0;
      groupKey = k->Page.Group;
    } else {
      ++row;
    }
    visit(*k, group, row);
  }
}

std::vector<CSettingPropertyGridCtrl::KeyRow> RowOf(const SystemSettingKey& k) {
  return {{k.Page.Label, k.Page.Description, k.Page.Show, k.Key.Name, 0, k.Page.Codes, k.Page.Fallback}};
}

}  // namespace

SystemSettingTargets CSettingPropertyGridCtrl::SystemTargets() const {
  SystemSettingTargets targets;
  targets.Core = core_;
  targets.FileWatchFlg = host_->FileWatchFlg();
  return targets;
}

void CSettingPropertyGridCtrl::BuildSystemPage() {
  const SystemSettingTargets targets = SystemTargets();
  PropertyNode* group = nullptr;
  ForEachPageKey([&](const SystemSettingKey& k, int, int row) {
    if (row == 0) group = AddGroupProperty(T(k.Page.Group));
    AddKeyRows(group, k.Section, RowOf(k), targets);
  });
  PropertyNode* version = AddGroupProperty(T("GlVersionGroup"));
  AddTextRow(version, T("GlVersion"), core_->GlVersion, T("GlVersionDesc"))->Enabled = false;
}

void CSettingPropertyGridCtrl::ApplySystemPage() {
  SystemSettingTargets targets = SystemTargets();
  // Only a change of a written key counts: it writes the INI file below.
  ValueChangedFlg = false;
  ForEachPageKey([&](const SystemSettingKey& k, int group, int row) {
    const bool counted = ValueChangedFlg;
    ValueChangedFlg = false;
    ApplyKeyRows(group, -1, k.Section, RowOf(k), targets, row);
    const bool changed = ValueChangedFlg;
    const SystemPageChange change = k.Page.Change;
    if (changed && change == SystemPageChange::FileWatch) host_->RestartTimer();
    if (changed && change == SystemPageChange::RotationMethod) {
      core_->View.SetPresetView(0);
      host_->InvalidateDrawView();
    }
    ValueChangedFlg =
        counted || (changed && (change == SystemPageChange::Written || change == SystemPageChange::RotationMethod));
  });
  if (ValueChangedFlg) {
    core_->AddChangedSetting(kChangeScales);
    core_->AddChangedSetting(kChangeLegend);
    std::string message;
    if (!host_->WriteSystemSettings(message)) host_->ShowWarning(message);
  }
}
