// The export of one data set by extension.
#include "CShapeData.h"

#include <exception>

#include "FormatTypeWriter.h"
#include "MeshExport.h"
#include "util/StringHelpers.h"

bool CShapeData::WriteShapeFile(const std::string& path, std::vector<std::string>* messages) {
  (void)messages;  // the writers answer by their result only
  bool ok = false;
  try {
    const std::string ext = GetLowerExtension(path);
    const GeometryModelList models = {&Model};
    if (ext == ".csv")
      ok = WriteFormatTypeFile(path, *this);
    else if (ext == ".stl")
      ok = WriteMeshStl(path, models);
    else if (ext == ".dxf")
      ok = WriteShapeDxf(path, Model);
    else if (ext == ".obj")
      ok = WriteMeshObj(path, models);
    else
      ok = WriteShapeXyz(path, Model);
  } catch (const std::exception&) {
    ok = false;
  }
  if (ok) SetFilePath(path, true);
  return ok;
}
