/*
 * Gathers the models of the graph's data sets and hands that list to the mesh writers, so both
 * export formats cover the same geometry.
 */
#include "GraphExport.h"

#include "CGraphDrawCore.h"

GeometryModelList CollectDataModels(const CGraphDrawCore& core) {
  GeometryModelList models;
  models.reserve(static_cast<size_t>(core.GetDataCount()));
  // Addresses only, so the list must not outlive the data sets.
  for (int i = 0; i < core.GetDataCount(); ++i) models.push_back(&core.GetDataAt(i)->Data.Model);
  return models;
}

bool WriteModelDxf(const std::string& path, const CGraphDrawCore& core, SaveStatus* status) {
  return WriteMeshDxf(path, CollectDataModels(core), status);
}

bool WriteModelXyz(const std::string& path, const CGraphDrawCore& core, SaveStatus* status) {
  return WriteMeshXyz(path, CollectDataModels(core), status);
}
