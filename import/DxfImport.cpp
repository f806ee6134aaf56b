#include "DxfImport.h"

#include <string>

#include "CShapeData.h"
#include "FailureMessage.h"
#include "cad/DxfReader.h"

bool ReadDxfDrawing(CShapeData& shape, const std::string& path, std::vector<std::string>* messages) {
  DxfReader reader;
  if (!reader.Read(shape.Model, path)) {
    shape.Model.Clear();
    if (messages)
      AppendCadFailureMessages(*messages, "DXF", reader.LastFailure, path, mirvex::LanguageOfName(shape.LanguageName));
    return false;
  }
  const CGeometry* first = shape.Model.Meshes.Count() > 0 ? shape.Model.Meshes.Entities.front() : nullptr;
  if (shape.Model.Entities.Count() == 1 && first && first->Type == GeometryMesh) {
    shape.SetDataKind(5);
    shape.FormatType = 200;
  } else {
    shape.SetDataKind(6);
    shape.FormatType = 300;
  }
  return true;
}
