// Saving one data set of the graph.
#include "CGraphDrawCore.h"

#include "SettingFiles.h"
#include "util/StringHelpers.h"

bool CGraphDrawCore::SaveShapeDataFile(int index, const std::string& path, bool asSource,
                                       std::vector<std::string>* messages) {
  ShapeDataNode* node = GetDataAt(index);
  if (!node) return false;
  View.KeepCenterOnRotate(1.0, AxisScales);
  // Only a .csv path saved as the source becomes a data document, and only its success changes the
  // node's file path. Every other call goes to WriteShapeFile, without the first-frame preparation
  // and with no path change made here.
  if (asSource && GetLowerExtension(path) == ".csv") {
    PrepareFirstFrame();
    SaveStatus status;
    if (!WriteDataDocument(path, index, *this, &status)) {
      if (messages) messages->push_back(SaveFailureMessage(status, path, Language));
      return false;
    }
    node->Data.SetFilePath(path, true);
    return true;
  }
  return node->Data.WriteShapeFile(path, messages);
}
