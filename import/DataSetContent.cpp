#include "DataSetContent.h"

#include <algorithm>
#include <new>

#include "cad/GeometryCopy.h"

int64_t CopyCostBytes(const GeometryModel& model) {
  // Leaves and the top-level list are mostly the same entities.
  const int64_t entities = std::max<int64_t>(model.Entities.Count(), model.Meshes.Count());
  return entities * kCopyBytesPerEntity + int64_t{model.Meshes.TotalPointCount} * kCopyBytesPerPoint;
}

std::unique_ptr<DataSetContent> CopyDataSetContent(const DataSetContent& from) {
  try {
    auto to = std::make_unique<DataSetContent>();
    if (!CopyGeometryModel(from.Model, to->Model)) return nullptr;
    to->DataKind = from.DataKind;
    to->FormatType = from.FormatType;
    to->HeaderLine1 = from.HeaderLine1;
    to->HeaderLine2 = from.HeaderLine2;
    to->GridSizeX = from.GridSizeX;
    to->GridSizeY = from.GridSizeY;
    to->CadFilePath = from.CadFilePath;
    to->SurfaceNormalShadeType = from.SurfaceNormalShadeType;
    to->SurfaceType = from.SurfaceType;
    to->SurfaceShadeType = from.SurfaceShadeType;
    to->DefaultDrawKind = from.DefaultDrawKind;
    to->DefaultDrawFormatType = from.DefaultDrawFormatType;
    to->SourcePath = from.SourcePath;
    return to;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
