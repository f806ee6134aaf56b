// Page 100: one group of data sets (EditIndex): its display flag and name,
// and the name labels of its members.
#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"

void CSettingPropertyGridCtrl::BuildGroupPage() {
  if (!core_->Groups.IsValidIndex(EditIndex)) return;
  const GroupEntry& group = core_->Groups.Entries[static_cast<size_t>(EditIndex)];
  PropertyNode* settings = AddGroupProperty(T("GroupGroup"));
  AddDisplayProperty(settings, T("GroupPrefix"), group.DrawFlg);
  AddTextRow(settings, T("Name"), group.Name, T("NameDesc"));
  if (group.Members.empty()) return;
  const ShapeDataNode* first = core_->GetDataAt(group.Members.front());
  if (!first) return;
  PropertyNode* graph =
      AddGroupProperty(first->Data.GetDataKind() == 6 ? T("DataSettingsGroup") : T("GraphSettingsGroup"));
  AddDisplayProperty(graph, T("NamePrefix"), first->Data.Memo.DrawFlg);
  // The members' graph settings (groups 2 and up) come with the data page.
}

void CSettingPropertyGridCtrl::ApplyGroupPage() {
  GroupEntry& group = core_->Groups.Entries[static_cast<size_t>(EditIndex)];
  group.DrawFlg = ReadDisplayProperty(0, 0, group.DrawFlg);
  ValueChangedFlg = false;
  // Cut at a character boundary to the name field's 255 bytes.
  group.SetName(ReadTextProperty(0, 1, group.Name));
  TreeRebuildFlg = ValueChangedFlg;
  ValueChangedFlg = false;
  if (group.Members.empty()) return;
  ShapeDataNode* first = core_->GetDataAt(group.Members.front());
  if (!first) return;
  const bool label = ReadDisplayProperty(1, 0, first->Data.Memo.DrawFlg);
  first->Data.Memo.DrawFlg = label;
  if (DisplayChangedFlg) {
    for (size_t i = 1; i < group.Members.size(); ++i)
      if (ShapeDataNode* member = core_->GetDataAt(group.Members[i])) member->Data.Memo.DrawFlg = label;
    TreeRebuildFlg = true;
  }
  ValueChangedFlg = false;
}
