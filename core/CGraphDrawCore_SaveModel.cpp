// The 3-D model export of the graph and the data-set rows of the
// specified-point dialog.
#include <exception>
#include <new>

#include "CGraphDrawCore.h"
#include "files/GlbModelWriter.h"
#include "files/ModelMeshBuilder.h"
#include "import/SaveFailure.h"

bool CGraphDrawCore::SaveGlbFile(const std::string& path, const std::vector<double>& options,
                                 std::vector<std::string>* messages, ModelPartSummary* summary) {
  bool ok = false;
  try {
    View.KeepCenterOnRotate(1.0, AxisScales);
    // The model holds what a redraw would show, also of a graph never drawn.
    if (!chain_.empty()) UpdateDrawnScales();
    ModelExportScene scene;
    // A null node still adds a null entry, so a position in DataSets stays equal to the position
    // in the chain.
    for (const std::unique_ptr<ShapeDataNode>& node : chain_) scene.DataSets.push_back(node ? &node->Data : nullptr);
    // The scene holds pointers into this graph, not copies, so the graph must stay unchanged until
    // the export returns.
    scene.Groups = &Groups;
    scene.Legends = &Legends.Legends;
    scene.State = GetDrawState();
    scene.Axis = &Axis;
    ok = ExportGlbModel(path, scene, options, messages, summary, Language);
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so it has to be caught first; otherwise running out
    // of memory would be reported as a System failure with the text of what().
    if (messages) messages->push_back(SaveFailureMessage(SaveStatus(SaveFailure::OutOfMemory), path, Language));
    ok = false;
  } catch (const std::exception& e) {
    if (messages) messages->push_back(SaveFailureMessage(SaveStatus(SaveFailure::System, e.what()), path, Language));
    ok = false;
  }
  // DocumentPath stays as it was, unlike in SaveGraphFile.
  if (ok) MemoRebuildFlg = true;
  return ok;
}

// Only the data sets and groups are filled in; legends, draw state and axis stay unset. A true
// result therefore does not promise that SaveGlbFile will succeed.
bool CGraphDrawCore::GlbModelMayHoldParts(const std::string& path, std::vector<std::string>* messages) const {
  ModelExportScene scene;
  for (const std::unique_ptr<ShapeDataNode>& node : chain_) scene.DataSets.push_back(node ? &node->Data : nullptr);
  scene.Groups = &Groups;
  if (ModelMeshBuilderSteps::MayHoldParts(scene)) return true;
  if (messages) messages->push_back(SaveFailureMessage(SaveStatus(SaveFailure::ModelEmpty), path, Language));
  return false;
}

void CGraphDrawCore::CollectInputInformation(std::vector<InputInformation>& out) const {
  out.clear();
  for (int g = 0; g < Groups.GetCount(); ++g) {
    const GroupEntry& group = Groups.Entries[static_cast<size_t>(g)];
    // Rows follow group order, then member order, and an index that finds no node gives no row.
    for (int index : group.Members) {
      const ShapeDataNode* node = GetDataAt(index);
      if (!node) continue;
      InputInformation row;
      row.DataDrawFlg = node->Data.GetDrawFlg();
      // With the group hidden and the data set's own flag on, Shown is false while DataDrawFlg
      // stays true.
      row.Shown = group.DrawFlg && row.DataDrawFlg;
      row.DataName = node->Data.GetName();
      row.DataIndex = index;
      row.GroupDrawFlg = group.DrawFlg;
      row.GroupName = group.Name;
      row.GroupIndex = g;
      row.LegendIndex = group.LegendIndex;
      out.push_back(std::move(row));
    }
  }
}
