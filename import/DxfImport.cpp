#include "DxfImport.h"

#include <string>

#include "CadImport.h"
#include "DataSetContent.h"
#include "cad/CGeometry.h"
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

bool ReadDxfData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result) {
  DxfReader reader;
  GeometryModel& model = content.Model;
  if (!reader.Read(model, request.Path))
    return CadReadFailed(request, result, "DXFファイルを読めません: ", "The DXF file can't be read: ",
                         FailureText(reader, true), FailureText(reader, false));
  const CGeometry* first = model.Meshes.Count() > 0 ? model.Meshes.Entities.front() : nullptr;
  if (model.Entities.Count() == 1 && first && first->Type == GeometryMesh) {
    content.DataKind = 5;
    content.FormatType = 200;
  }
  return true;
}
