#include "DxfImport.h"

#include <string>

#include "CShapeData.h"
#include "cad/DxfReader.h"

namespace {

std::string FailureText(const DxfReader& reader, bool japanese) {
  switch (reader.LastFailure) {
    case DxfReader::Failure::Syntax: {
      const std::string line = std::to_string(reader.StoppedAtLine);
      return japanese ? line + " 行目がグループコードではありません" : "Line " + line + " holds no group code";
    }
    case DxfReader::Failure::Open: return japanese ? "ファイルを開けません" : "The file can't be opened";
    case DxfReader::Failure::Binary:
      return japanese ? "バイナリ形式のDXFは読めません" : "Binary DXF files are not supported";
    case DxfReader::Failure::FaceMesh:
      return japanese ? "3DFACEのメッシュを作れません" : "The 3DFACE mesh can't be built";
    case DxfReader::Failure::Memory: return japanese ? "メモリが足りません" : "Out of memory";
    case DxfReader::Failure::Update:
      return japanese ? "データを表示用に準備できません" : "The data can't be prepared for drawing";
    default: return japanese ? "読める図形がありません" : "No entity of the drawing can be read";
  }
}

}  // namespace

bool ReadDxfDrawing(CShapeData& shape, const std::string& path, std::vector<std::string>* messages) {
  DxfReader reader;
  if (!reader.Read(shape.Model, path)) {
    shape.Model.Clear();
    if (messages) {
      const bool japanese = shape.LanguageName == "Japanese";
      messages->push_back((japanese ? "DXFファイルを読めません: " : "The DXF file can't be read: ") + path);
      messages->push_back(FailureText(reader, japanese));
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
