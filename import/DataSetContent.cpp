/*
 * Estimates what a loaded model takes in memory, adds file sizes to a load's ledger, and
 * duplicates a content. The estimate is what a caller books with LoadLedger::Hold before making
 * copies.
 */
#include "DataSetContent.h"

#include <sys/stat.h>

#include <algorithm>
#include <new>

#include "cad/CGeometry.h"
#include "cad/GeometryCopy.h"

// Ten entities with empty tables cost 2 * 10 * 1280 = 25600 bytes. The larger of the two counts is
// used, as their sum would count most entities twice.
int64_t LoadCostBytes(const GeometryModel& model) {
  // Leaves and the top-level list are mostly the same entities.
  const int64_t entities = std::max<int64_t>(model.Entities.Count(), model.Meshes.Count());
  int64_t tables = 0;
  for (const CGeometry* leaf : model.Meshes.Entities) {
    const ModelData& m = leaf->Model;
    const size_t doubles = m.Points.Points.size() + m.PointNormals.Vectors.size() + m.ElementNormals.Vectors.size() +
                           m.TextureCoords.size();
    const size_t elements = m.Elements.size() + m.TextureElements.size();
    tables += static_cast<int64_t>(doubles * sizeof(double) + elements * sizeof(ElementRecord) +
                                   m.PointNormals.Flags.size() + m.ElementNormals.Flags.size());
    for (const DataArray& a : m.DataArrays.Items) tables += static_cast<int64_t>(a.Values.size() * sizeof(double));
  }
  return 2 * (entities * kLoadBytesPerEntity + tables);
}

// Each call adds the size again, so the caller must pass a file only once.
void LoadLedger::AddInputFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) AddInput(info.st_size);
}

// Fields are copied one by one: a field added to DataSetContent must be added here too, or copies
// keep its default. When the model can't be copied, the half-made content is freed on return.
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
