#pragma once
// One data set inside the binary document: its ShapeData section (ShapeInfo,
// GeometryTable, LayerTable, ShapeSetting) and the settings-section pieces
// that both containers use for data sets.
#include <string>
#include <vector>

#include "BinaryContainerFile.h"

class CShapeData;
class LayerTable;

// The graph settings of the data set as a ShapeSetting section.
void WriteShapeSettingSection(BinaryOutStream& out, const CShapeData& data);
// The lines of a settings section (after its Begin marker), each decoded as
// the settings text reader decodes file lines.
bool ReadSettingLines(BinaryInStream& in, std::vector<std::string>& lines);
// Applies ShapeSetting lines to a data set, its [GraphDraw] "FileName" left
// out: the data set keeps its path, its other keys (the name) apply. False
// when a value does not convert.
bool ApplyShapeSettingLines(const std::vector<std::string>& lines, CShapeData& data);

void WriteLayerTable(BinaryOutStream& out, const LayerTable& layers);
// The body after "LayerTable Begin"; the end marker is left to the caller.
bool ReadLayerTable(BinaryInStream& in, LayerTable& layers);

void WriteShapeDataSection(BinaryOutStream& out, const CShapeData& data);
// The body after "ShapeData Begin" into a fresh data set, up to "ShapeData
// End" (a stream that ends first fails, RecordCut); then the model's tables
// are built from the stored meshes (no tessellation).
bool ReadShapeDataSection(BinaryInStream& in, CShapeData& data);
