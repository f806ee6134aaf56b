// Saving the whole graph.
#include "CGraphDrawCore.h"

#include <exception>

#include "GraphExport.h"
#include "SettingFiles.h"
#include "util/StringHelpers.h"

bool CGraphDrawCore::SaveShapeDataFile(int index, const std::string& path, bool asSource) {
  ShapeDataNode* node = GetDataAt(index);
  if (!node) return false;
  View.KeepCenterOnRotate(1.0, AxisScales);
  if (asSource && GetLowerExtension(path) == ".csv") {
    if (!WriteDataDocument(path, index, *this)) return false;
    node->Data.SetFilePath(path, true);
    return true;
  }
  return node->Data.WriteShapeFile(path);
}

bool CGraphDrawCore::SaveGraphFile(const std::string& path, bool binary, std::vector<std::string>* messages) {
  bool ok = false;
  try {
    // The stored view must reproduce the picture (output magnification 1).
    View.KeepCenterOnRotate(1.0, AxisScales);
    const std::string ext = GetLowerExtension(path);
    if (ext == ".mirvex") {
      // The own document (text and binary) waits for the document writers.
      (void)binary;
      if (messages) messages->push_back("Saving the graph as a document is not supported yet");
      return false;
    }
    if (ext == ".stl")
      ok = WriteMeshStl(path, CollectDataModels(*this));
    else if (ext == ".dxf")
      ok = WriteModelDxf(path, *this);
    else if (ext == ".obj")
      ok = WriteMeshObj(path, CollectDataModels(*this));
    else
      ok = WriteModelXyz(path, *this);
  } catch (const std::exception&) {
    ok = false;
  }
  // The memo texts that show the document path are refreshed once the core
  // has automatic memos.
  if (ok) DocumentPath = path;
  return ok;
}
