// Page 1000: one data set (EditIndex): its frame group (display, name, name
// label, file, group), the drawing groups of its data kind, and the file
// information of a single mesh. The group page shows the same drawing
// groups for its first member. The group row is built and read by hand: it
// offers the group list's names and takes the chosen position.
#include <algorithm>

#include "CSettingPropertyGridCtrl.h"
#include "cad/CGeometry.h"
#include "core/CGraphDrawCore.h"
#include "platform/NumberText.h"

namespace {

// The data kinds drawn with the drawing groups (not coloured points,
// labelled rows or CAD drawings).
bool HasDrawGroups(int dataKind) {
  return dataKind == kKindTable || dataKind == kKindPoints || dataKind == kKindVectors || dataKind == kKindMesh ||
         dataKind == kKindEllipses;
}

// The mesh entity of a data set whose mesh table holds exactly one entry
// that is a mesh, else null.
const CGeometry* SingleMesh(const CShapeData& data) {
  const MeshTable& meshes = data.Model.Meshes;
  if (meshes.Count() != 1 || !meshes.Entities[0] || meshes.Entities[0]->Type != GeometryMesh) return nullptr;
  return meshes.Entities[0];
}

using Show = CSettingPropertyGridCtrl::KeyShow;
using Rows = std::vector<CSettingPropertyGridCtrl::KeyRow>;

// The frame group's rows: the display row (named for a CAD drawing or a
// graph) and the name, the name label's display, and the file, which is
// only shown.
const char kDrawSection[] = "[GraphDraw]";
const Rows kGraphDisplayRows = {
    {"GraphPrefix", "", Show::Display, "DrawFlg"},
};
const Rows kDataDisplayRows = {
    {"DataPrefix", "", Show::Display, "DrawFlg"},
};
const Rows kNameRows = {
    {"Name", "NameDesc", Show::Text, "Name"},
};
const char kMemoSection[] = "[GraphMemo]";
const Rows kMemoRows = {
    {"NamePrefix", "", Show::Display, "DrawFlg"},
};
const Rows kFileRows = {
    {"DataFileName", "DataFileNameDesc", Show::Text, "FileName"},
};

}  // namespace

std::string FormatFixed2(double v) { return mirvex::FormatC("%.2f", v); }

PropertyNode* CSettingPropertyGridCtrl::AddCodeCombo(PropertyNode* parent, const char* label, int code,
                                                     const std::vector<CodeOption>& options,
                                                     const char* description) {
  std::vector<std::string> texts;
  std::string shown;
  for (const CodeOption& option : options) {
    texts.push_back(T(option.Key));
    if (option.Code == code && shown.empty()) shown = texts.back();
  }
  return AddComboRow(parent, T(label), shown, std::move(texts), T(description));
}

int CSettingPropertyGridCtrl::ReadCodeCombo(int prop, int sub, int subsub, int code,
                                            const std::vector<CodeOption>& options, int fallback) {
  std::string old;
  for (const CodeOption& option : options)
    if (option.Code == code) {
      old = T(option.Key);
      break;
    }
  const std::string text = ReadTextProperty(prop, sub, old, subsub);
  for (const CodeOption& option : options)
    if (text == T(option.Key)) return option.Code;
  return fallback;
}

PropertyNode* CSettingPropertyGridCtrl::AddDataColourRow(PropertyNode* parent, const char* label,
                                                         const double colour[3], const char* description) {
  static const double kWhite[3] = {1.0, 1.0, 1.0};
  return AddColourRow(parent, T(label), colour, T(description), kWhite);
}

PropertyNode* CSettingPropertyGridCtrl::AddYesNoRow(PropertyNode* parent, const char* label, bool yes,
                                                    const char* description) {
  return AddComboRow(parent, T(label), yes ? T("Yes") : T("No"), {T("Yes"), T("No")}, T(description));
}

void CSettingPropertyGridCtrl::BuildDataPage() {
  ShapeDataNode* node = core_->GetDataAt(EditIndex);
  if (!node) return;
  CShapeData& data = node->Data;
  const int kind = data.GetDataKind();
  const bool cad = kind == kKindCadDrawing;
  PropertyNode* frame = AddGroupProperty(cad ? T("DataSettingsGroup") : T("GraphSettingsGroup"));
  AddKeyRows(frame, kDrawSection, cad ? kDataDisplayRows : kGraphDisplayRows, data);
  AddKeyRows(frame, kDrawSection, kNameRows, data);
  AddKeyRows(frame, kMemoSection, kMemoRows, data);
  AddKeyRows(frame, kDrawSection, kFileRows, data);
  frame->GetChild(frame->GetChildCount() - 1)->Enabled = false;
  std::vector<std::string> names;
  for (const GroupEntry& group : core_->Groups.Entries) names.push_back(group.Name);
  PropertyNode* group = AddComboRow(frame, T("DataGroup"), core_->Groups.GetGroupName(data.GroupIndex),
                                    std::move(names), T("DataGroupDesc"));
  // The group's own position, also when an earlier group has the same name.
  group->Selection = core_->Groups.IsValidIndex(data.GroupIndex) ? data.GroupIndex : -1;
  if (kind == kKindColouredPoints || kind == kKindLabelledPoints)
    AddPointTypeProperty(data);
  else
    AddGraphDrawGroups(kind, data.FormatType, data);
}

void CSettingPropertyGridCtrl::AddGraphDrawGroups(int dataKind, int formatType, CShapeData& data) {
  if (!HasDrawGroups(dataKind)) return;
  if (dataKind == kKindTable || dataKind == kKindMesh) {
    if (!IsSegmentFormat(formatType)) AddContourGroups(data);
    AddWireframeGroup(data);
  } else if (dataKind == kKindVectors) {
    AddVectorGroup(data);
  } else if (dataKind == kKindEllipses) {
    AddEllipseGroup(data);
  }
  AddBubbleDotGroup(data);
  AddBarGraphGroup(data);
  AddSimplifiedViewGroup(data);
  const CGeometry* mesh = SingleMesh(data);
  if (!mesh) return;
  PropertyNode* info = AddGroupProperty(T("FileInfoGroup"));
  AddTextRow(info, T("PointCount"), mirvex::FormatC("%d", mesh->Model.PointCount()), T("PointCountDesc"))->Enabled =
      false;
  if (dataKind == kKindMesh)
    AddTextRow(info, T("ElementCount"), mirvex::FormatC("%d", static_cast<int>(mesh->Model.Elements.size())),
               T("ElementCountDesc"))
        ->Enabled = false;
}

void CSettingPropertyGridCtrl::ApplyGraphDrawGroups(int first, int dataKind, int formatType, CShapeData& data) {
  if (!HasDrawGroups(dataKind)) return;
  int i = first;
  if (dataKind == kKindTable || dataKind == kKindMesh) {
    if (!IsSegmentFormat(formatType)) {
      ApplyContourGroups(i, data);
      i += 4;
    }
    ApplyWireframeGroup(i, data);
    ++i;
  } else if (dataKind == kKindVectors) {
    ApplyVectorGroup(i, data);
    UpdateVectorGroupStates(i, data);
    ++i;
  } else if (dataKind == kKindEllipses) {
    ApplyEllipseGroup(i, data);
    ++i;
  }
  ApplyBubbleDotGroup(i, data);
  ApplyBarGraphGroup(i + 1, data);
  ApplySimplifiedViewGroup(i + 2, data);
}

void CSettingPropertyGridCtrl::ApplyDataPage() {
  ShapeDataNode* node = core_->GetDataAt(EditIndex);
  if (!node) return;
  CShapeData& data = node->Data;
  FeatureEdgeRebuildFlg = false;  // only this apply's angle edit rebuilds the edges
  // The display rows of both kinds read the same key.
  ApplyKeyRows(0, -1, kDrawSection, kGraphDisplayRows, data);
  ValueChangedFlg = false;
  ApplyKeyRows(0, -1, kDrawSection, kNameRows, data, 1);
  ApplyKeyRows(0, -1, kMemoSection, kMemoRows, data, 2);
  // The group by the chosen option's position, so that of two groups of one
  // name the chosen one is taken; a row left alone keeps the group index,
  // also one that names no group.
  const int oldIndex = data.GroupIndex;
  int newIndex = oldIndex;
  if (const PropertyNode* row = FindProperty(0, 4); row && row->Kind == PropertyKind::Combo && row->IsEdited()) {
    const int n = static_cast<int>(row->Options.size());
    if (row->Selection >= 0 && row->Selection < n && row->Options[static_cast<size_t>(row->Selection)] == row->Value) {
      newIndex = row->Selection;
    } else {
      const auto named = std::find(row->Options.begin(), row->Options.end(), row->Value);
      if (named != row->Options.end()) newIndex = static_cast<int>(named - row->Options.begin());
    }
    if (!core_->Groups.IsValidIndex(newIndex)) newIndex = oldIndex;
  }
  if (newIndex != oldIndex) {
    ValueChangedFlg = true;
    host_->StopAnimation();
    core_->MoveDataSetsToGroup({EditIndex}, newIndex);
  }
  TreeRebuildFlg = ValueChangedFlg;
  if (TreeRebuildFlg) {
    core_->EditedDataIndex = EditIndex;
    core_->AddChangedSetting(kChangeDataLabel);
  }
  ValueChangedFlg = false;
  const int kind = data.GetDataKind();
  if (kind == kKindColouredPoints || kind == kKindLabelledPoints)
    ApplyPointGroup(1, data);
  else
    ApplyGraphDrawGroups(1, kind, data.FormatType, data);
  if (ValueChangedFlg) {
    core_->AddChangedSetting(kChangeData);
    core_->EditedDataIndex = EditIndex;
  }
}
