// Page 100: one group of data sets (EditIndex): its display flag and name,
// the name labels of its members and, as the first member shows them, the
// drawing groups of the data page for all members.
#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"

void CSettingPropertyGridCtrl::BuildGroupPage() {
  if (!core_->Groups.IsValidIndex(EditIndex)) return;
  const GroupEntry& group = core_->Groups.Entries[static_cast<size_t>(EditIndex)];
  PropertyNode* settings = AddGroupProperty(T("GroupGroup"));
  AddDisplayProperty(settings, T("GroupPrefix"), group.DrawFlg);
  AddTextRow(settings, T("Name"), group.Name, T("NameDesc"));
  if (group.Members.empty()) return;
  ShapeDataNode* first = core_->GetDataAt(group.Members.front());
  if (!first) return;
  PropertyNode* graph =
      AddGroupProperty(first->Data.GetDataKind() == kKindCadDrawing ? T("DataSettingsGroup")
                                                                    : T("GraphSettingsGroup"));
  AddDisplayProperty(graph, T("NamePrefix"), first->Data.Memo.DrawFlg);
  AddGraphDrawGroups(first->Data.GetDataKind(), first->Data.FormatType, first->Data);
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
  // Every member takes the settings through the first member's kind.
  const int kind = first->Data.GetDataKind();
  const int format = first->Data.FormatType;
  auto applyInto = [&](CShapeData& data) {
    ApplyGraphDrawGroups(2, kind, format, data);
    if (FeatureEdgeRebuildFlg) data.Model.Meshes.BuildFeatureEdges();
    FeatureEdgeRebuildFlg = false;
  };
  FeatureEdgeRebuildFlg = false;
  applyInto(first->Data);
  if (!ValueChangedFlg) return;
  core_->AddChangedSetting(kChangeGroup);
  core_->EditedGroupIndex = EditIndex;
  // The further members take every row as shown, not only the edited ones.
  for (int g = 2; g < GetPropertyCount(); ++g) GetProperty(g)->MarkUnbuilt();
  for (size_t i = 1; i < group.Members.size(); ++i)
    if (ShapeDataNode* member = core_->GetDataAt(group.Members[i])) applyInto(member->Data);
}
