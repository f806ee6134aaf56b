/*
 * Stores one data set as a run of named sections and rebuilds it from them. Writing puts the info
 * fields, geometry, layers and graph settings between an outer pair of markers; reading loops over
 * marker strings and hands each known begin marker to the routine for its body. The info and layer
 * bodies carry no field tags, so writer and reader must keep the same field order. The model is
 * updated last, once the outer end marker has been seen.
 */
#include "BinaryShapeData.h"

#include "CSettingTextReader.h"
#include "CSettingTextWriter.h"
#include "GeometryTable.h"
#include "import/CShapeData.h"
#include "util/StringHelpers.h"
#include "platform/TextEncoding.h"

void WriteShapeSettingSection(BinaryOutStream& out, const CShapeData& data) {
  CSettingTextWriter writer;
  writer.AddGraphDrawLines(data);
  WriteSettingSection(out, "ShapeSetting", writer.Lines);
}

bool ReadSettingLines(BinaryInStream& in, std::vector<std::string>& lines) {
  // ReadStringList appends, and ReadShapeDataSection reuses one vector for its settings sections,
  // so without this the lines of an earlier section would be applied again.
  lines.clear();
  if (!in.ReadStringList(lines)) return false;
  for (std::string& line : lines)
    if (!mirvex::IsValidUtf8(line)) line = mirvex::DecodeToUtf8(line);
  return true;
}

bool ApplyShapeSettingLines(const std::vector<std::string>& lines, CShapeData& data) {
  CSettingTextReader reader;
  // The reader filters its own copy, so the caller's lines stay whole. The removal also drops
  // lines ahead of the first section header, because the filter keeps nothing until it has met
  // one.
  reader.Lines = lines;
  reader.RemoveSectionKeys("[GraphDraw]", {"FileName"});
  return reader.ReadGraphDrawSettings(&data);
}

void WriteLayerTable(BinaryOutStream& out, const LayerTable& layers) {
  out.WriteString("LayerTable Begin");
  out.WriteInt(layers.Count());
  out.WriteInt(0);
  out.WriteInt(0);
  for (const LayerRecord& layer : layers.Records) {
    out.WriteInt(layer.Number);
    out.WriteString(layer.Name);
  }
  out.WriteString("LayerTable End");
}

bool ReadLayerTable(BinaryInStream& in, LayerTable& layers) {
  int32_t n = 0, reserved = 0;
  // The count is charged before any layer is added, so a huge claim fails early. The two integers
  // after it are not used but must be consumed to reach the first layer number.
  if (!in.ReadCount(n, "layers") || !in.Charge(n, sizeof(LayerRecord)) || !in.ReadInt(reserved) ||
      !in.ReadInt(reserved))
    return false;
  std::string name;
  for (int32_t i = 0; i < n; ++i) {
    int32_t number = 0;
    if (!in.ReadInt(number) || !in.ReadString(name)) return false;
    layers.Add(number, mirvex::DecodeToUtf8(name));
  }
  return true;
}

void WriteShapeDataSection(BinaryOutStream& out, const CShapeData& data) {
  out.WriteString("ShapeData Begin");
  out.WriteString("ShapeInfo Begin");
  out.WriteString(data.FromClipboardFlg ? data.GetFilePath() : StoredPathForm(data.GetFilePath()));
  out.WriteInt(data.GetDataKind());
  out.WriteInt(data.FormatType);
  out.WriteInt(data.GridSizeX);
  out.WriteInt(data.GridSizeY);
  out.WriteString(data.HeaderLine1);
  out.WriteString(data.HeaderLine2);
  out.WriteString("ShapeInfo End");
  WriteGeometryTable(out, data.Model.Entities);
  WriteLayerTable(out, data.Model.Layers);
  WriteShapeSettingSection(out, data);
  out.WriteString("ShapeData End");
}

namespace {

// All fields are read into locals first, so a stream that ends among them leaves the data set
// unchanged.
bool ReadShapeInfo(BinaryInStream& in, CShapeData& data) {
  std::string path, header1, header2;
  int32_t kind = 0, format = 0, grid1 = 0, grid2 = 0;
  if (!in.ReadString(path) || !in.ReadInt(kind) || !in.ReadInt(format) || !in.ReadInt(grid1) || !in.ReadInt(grid2) ||
      !in.ReadString(header1) || !in.ReadString(header2))
    return false;
  data.SetFilePath(mirvex::DecodeToUtf8(path), true);
  data.SetDataKind(kind);
  data.FormatType = format;
  data.GridSizeX = grid1;
  data.GridSizeY = grid2;
  data.SetHeaderLine1(mirvex::DecodeToUtf8(header1));
  data.SetHeaderLine2(mirvex::DecodeToUtf8(header2));
  return true;
}

}  // namespace

bool ReadShapeDataSection(BinaryInStream& in, CShapeData& data) {
  std::string marker;
  std::vector<std::string> lines;
  bool ended = false;
  while (in.MoreData()) {
    // A string that matches no branch, such as "LayerTable End", is passed over and the next one
    // is read as a marker.
    if (!in.ReadString(marker)) return false;
    if (marker == "ShapeData End") {
      ended = true;
      break;
    }
    if (marker == "ShapeInfo Begin") {
      if (!ReadShapeInfo(in, data)) return false;
    } else if (marker == "LayerTable Begin") {
      if (!ReadLayerTable(in, data.Model.Layers)) return false;
    } else if (marker == "GeometryTable Begin") {
      if (!ReadGeometryTable(in, data.Model.Entities, 1)) return false;
    } else if (marker == "ShapeSetting Begin") {
      if (!ReadSettingLines(in, lines)) return false;
      if (!ApplyShapeSettingLines(lines, data)) return in.Fail(BinaryFailure::BadSetting);
    }
  }
  // MoreData returns false both at a clean end and on failure. A failed stream leaves here with
  // its own reason; a clean end without the end marker becomes RecordCut below.
  if (in.Failed()) return false;
  // A data set whose section the stream cut is not taken half read.
  if (!ended) return in.Fail(BinaryFailure::RecordCut);
  // The stored meshes are used as they are; the stored draw settings stay.
  if (!data.Model.Update(false, nullptr)) return in.Fail(BinaryFailure::OutOfMemory);
  data.Model.CollectDataRanges(data.Model.Meshes.DataRanges);
  data.Model.Meshes.BuildFeatureEdges();
  return true;
}
