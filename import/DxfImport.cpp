#include "DxfImport.h"

#include <string>

#include "CShapeData.h"
#include "cad/DxfReader.h"

namespace {

std::string FailureText(const DxfReader& reader, bool japanese) {
  switch (reader.LastFailure) {
    case DxfReader::Failure::Syntax: {
      const std::string line = std::to_string(reader.StoppedAtLine);
      return japanese ? line + " 行目がグループコードではありません" : "line " + line + " holds no group code";
    }
    case DxfReader::Failure::Open: return japanese ? "ファイルを開けません" : "the file can't be opened";
    case DxfReader::Failure::Binary:
      return japanese ? "バイナリ形式のDXFは読めません" : "binary DXF files are not supported";
    case DxfReader::Failure::FaceMesh:
      return japanese ? "3DFACEのメッシュを作れません" : "the 3DFACE mesh can't be built";
    case DxfReader::Failure::Memory: return japanese ? "メモリが足りません" : "out of memory";
    default: return japanese ? "読める図形がありません" : "it holds no entity that can be read";
  }
}

}  // namespace

bool ReadDxfDrawing(CShapeData& shape, const std::string& path, std::vector<std::string>* messages) {
  DxfReader reader;
  if (!reader.Read(shape.Model, path)) {
    if (messages) {
      const bool japanese = shape.LanguageName == "Japanese";
      messages->push_back((japanese ? "DXFファイルを読めません (" : "The DXF file can't be read (") +
                          FailureText(reader, japanese) + "): " + path);
    }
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
