// The export of one data set by extension.
#include "CShapeData.h"

#include <exception>

#include "FormatTypeWriter.h"
#include "MeshExport.h"
#include "util/StringHelpers.h"

bool CShapeData::WriteShapeFile(const std::string& path, std::vector<std::string>* messages) {
  SaveStatus status;
  bool ok = false;
  try {
    const std::string ext = GetLowerExtension(path);
    const GeometryModelList models = {&Model};
    if (ext == ".csv")
      ok = WriteFormatTypeFile(path, *this, &status);
    else if (ext == ".stl")
      ok = WriteMeshStl(path, models, &status);
    else if (ext == ".dxf")
      ok = WriteShapeDxf(path, Model, &status);
    else if (ext == ".obj")
      ok = WriteMeshObj(path, models, &status);
    else
      ok = WriteShapeXyz(path, Model, &status);
  } catch (const std::exception&) {
    ok = status.Fail(SaveFailure::OutOfMemory);
  }
  if (ok) SetFilePath(path, true);
  else if (messages) messages->push_back(SaveFailureMessage(status, path, mirvex::LanguageOfName(LanguageName)));
  return ok;
}
