// Saving the whole graph.
#include "CGraphDrawCore.h"

#include <exception>

#include "BinaryGraphFiles.h"
#include "GraphDocument.h"
#include "GraphExport.h"
#include "util/StringHelpers.h"

bool CGraphDrawCore::SaveGraphFile(const std::string& path, bool binary, std::vector<std::string>* messages) {
  bool ok = false;
  try {
    // The stored view must reproduce the picture (output magnification 1).
    View.KeepCenterOnRotate(1.0, AxisScales);
    const std::string ext = GetLowerExtension(path);
    if (ext == ".mirvex" && binary) {
      BinaryContainerFile file;
      file.FilePath = path;
      ok = WriteBinaryDocument(file, *this);
      if (!ok && messages) messages->push_back(file.Message(LanguageName == "Japanese", true));
    } else if (ext == ".mirvex")
      ok = WriteDocument(path, *this);
    else if (ext == ".stl")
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
  // Automatic memo texts that show the document path refresh on the next frame.
  if (ok) {
    DocumentPath = path;
    MemoRebuildFlg = true;
  }
  return ok;
}
