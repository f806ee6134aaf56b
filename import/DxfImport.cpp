/*
 * Reads a drawing into the content's model; a drawing that is just one mesh is passed on as mesh
 * data.
 */
#include "DxfImport.h"

#include <string>

#include "CadImport.h"
#include "DataSetContent.h"
#include "cad/CGeometry.h"
#include "cad/DxfReader.h"

bool ReadDxfData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result) {
  DxfReader reader;
  GeometryModel& model = content.Model;
  if (!reader.Read(model, request.Path))
    return CadReadFailed(request, result, "DXF", reader.LastFailure, &model.LeftOut);
  // The count is tested first because front() on an empty list is undefined.
  const CGeometry* first = model.Meshes.Count() > 0 ? model.Meshes.Entities.front() : nullptr;
  if (model.Entities.Count() == 1 && first && first->Type == GeometryMesh) {
    content.DataKind = kKindMesh;
    content.FormatType = kFormatBlocks;
  }
  return true;
}
