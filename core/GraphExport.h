#pragma once
// Mesh exports of a whole graph: the models of every data set in chain
// order, visible or not.
#include <string>

#include "import/MeshExport.h"

class CGraphDrawCore;

GeometryModelList CollectDataModels(const CGraphDrawCore& core);
bool WriteModelDxf(const std::string& path, const CGraphDrawCore& core, SaveStatus* status = nullptr);
bool WriteModelXyz(const std::string& path, const CGraphDrawCore& core, SaveStatus* status = nullptr);
