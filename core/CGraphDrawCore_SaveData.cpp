// Saving one data set of the graph.
#include "CGraphDrawCore.h"

#include "util/StringHelpers.h"

bool CGraphDrawCore::SaveShapeDataFile(int index, const std::string& path, bool asSource,
                                       std::vector<std::string>* messages) {
  ShapeDataNode* node = GetDataAt(index);
  if (!node) return false;
  View.KeepCenterOnRotate(1.0, AxisScales);
  if (asSource && GetLowerExtension(path) == ".csv") {
    // The table with the data set's settings comes with the one-data CSV.
    if (messages) messages->push_back("Saving a data set as a CSV file with its settings is not supported yet");
    return false;
  }
  return node->Data.WriteShapeFile(path, messages);
}
