#include "FormatTypeWriter.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "CCSVReader.h"
#include "CShapeData.h"
#include "ElementNodes.h"
#include "MeshExport.h"
#include "cad/CGeometry.h"
#include "platform/SafeFileWriter.h"
#include "util/ElementRecord.h"
#include "util/StringHelpers.h"

namespace {

constexpr const char* kEol = "\r\n";

// A real of the table: "%e" where that keeps the value, else its shortest
// exact form, so that data reads back unchanged.
void PutE(MeshTextStream& out, double v) { out.PutExact(v, false); }

void PutPointLine(MeshTextStream& out, const double* p) {
  PutE(out, p[0]);
  out.PutChar(',');
  PutE(out, p[1]);
  out.PutChar(',');
  PutE(out, p[2]);
  out.Put(kEol);
}

int64_t ValidElementCount(const ModelData& mesh) {
  int64_t n = 0;
  for (const ElementRecord& r : mesh.Elements) n += ValidNodes(mesh, r) > 0;
  return n;
}

// The grid counts when they describe every point of the mesh.
bool GridMatches(const CShapeData& data, const ModelData& mesh) {
  const int64_t nx = data.GridSizeX, ny = data.GridSizeY;
  return nx >= 2 && ny >= 2 && nx * ny == mesh.PointCount();
}

// Value columns each point-row layout reads after x, y and z.
int PointRowWidth(int code) {
  switch (code) {
    case 3: case 103: return 1;
    case 5: return 3;
    case 6: case 52: return 4;
    case 23: return 2;
    case 24: return 6;
    default: return 0;  // 2, 102
  }
}

bool IsPointRowCode(int code) {
  switch (code) {
    case 2: case 3: case 5: case 6: case 23: case 24: case 52: case 102: case 103:
      return true;
    default:
      return false;
  }
}

bool IsBlockCode(int code) {
  return IsSegmentFormat(code) || code == kFormatPlaneTriangles || code == kFormatPlaneTriangleValues ||
         code == kFormatBlocks || code == kFormatElementBlocks;
}

// Point rows read back when the current array (if any) has a row per point
// and as many components as the layout reads.
bool PointRowsFit(int code, const ModelData& mesh) {
  const DataArray* array = mesh.GetCurrentDataArray();
  const int width = PointRowWidth(code);
  if (!array) return width == 0;
  return array->ValueCount == mesh.PointCount() && array->Components >= width &&
         array->Values.size() >= static_cast<size_t>(array->ValueCount) * static_cast<size_t>(array->Components);
}

bool NumbersFit(const ModelData& mesh) {
  const std::vector<int64_t>& numbers = mesh.Points.PointNumbers;
  if (numbers.size() != static_cast<size_t>(mesh.PointCount()) || numbers.size() < 2) return false;
  for (int64_t n : numbers)
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return false;
  std::vector<int64_t> sorted(numbers);
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return false;
  if (mesh.Elements.empty()) return false;
  for (const ElementRecord& r : mesh.Elements)
    if (ValidNodes(mesh, r) == 0) return false;
  return true;
}

// A label text that the row reader takes back as one field.
bool LabelsFit(const ModelData& mesh) {
  const std::vector<PointLabel>& labels = mesh.Points.Labels;
  if (mesh.PointCount() < 1 || labels.size() != static_cast<size_t>(mesh.PointCount())) return false;
  for (const PointLabel& l : labels)
    if (l.Text.find_first_of(" ,\";\t\r\n") != std::string::npos || l.Text.size() >= 512) return false;
  return true;
}

bool BlockFits(const ModelData& mesh) { return mesh.PointCount() >= 2 && ValidElementCount(mesh) > 0; }

}  // namespace

std::string CadTablePath(const CShapeData& data) {
  if (!data.CadFilePath.empty()) return StoredPathForm(data.CadFilePath);
  // A data set opened from a one-data CSV keeps that table's path, which
  // names no CAD file.
  const std::string path = data.GetFilePath();
  return GetLowerExtension(path) == ".csv" ? std::string() : StoredPathForm(path);
}

namespace {

bool OwnTableFits(const CShapeData& data, const ModelData& mesh) {
  const int code = data.FormatType;
  if (code == kFormatGrid || code == kFormatGridSteps) return GridMatches(data, mesh);
  if (IsPointRowCode(code)) return mesh.PointCount() >= 1 && PointRowsFit(code, mesh);
  if (IsBlockCode(code)) return BlockFits(mesh);
  if (code == kFormatNumberedBlocks) return NumbersFit(mesh);
  if (code == kFormatLabels) return LabelsFit(mesh);
  if (code == kFormatCadFile) {
    const std::string path = CadTablePath(data);
    return !path.empty() && path.find_first_of("\r\n") == std::string::npos && path.front() != '[' &&
           path.front() != '%' && path.front() != '#' && path.front() != '!';
  }
  return false;
}

// Mesh entities that hold points: a table of the first one only holds the
// data when it is the only one.
int MeshesWithPoints(const CShapeData& data) {
  int n = 0;
  for (const CGeometry* e : data.Model.Meshes.Entities) n += e && e->Model.PointCount() > 0;
  return n;
}

void WriteGridMatrixData(MeshTextStream& out, const CShapeData& data, const ModelData& mesh) {
  const int32_t nx = data.GridSizeX, ny = data.GridSizeY;
  for (int32_t i = 0; i < nx; ++i) {
    out.PutChar(',');
    PutE(out, mesh.Points.Point(i)[0]);
  }
  out.Put(kEol);
  for (int32_t j = 0; j < ny; ++j) {
    const int32_t row = j * nx;
    PutE(out, mesh.Points.Point(row)[1]);
    for (int32_t i = 0; i < nx; ++i) {
      out.PutChar(',');
      PutE(out, mesh.Points.Point(row + i)[2]);
    }
    out.Put(kEol);
  }
}

void WriteGridStepData(MeshTextStream& out, const CShapeData& data, const ModelData& mesh) {
  const int32_t nx = data.GridSizeX, ny = data.GridSizeY;
  const double* p0 = mesh.Points.Point(0);
  PutE(out, p0[0]);
  out.PutChar(',');
  PutE(out, mesh.Points.Point(1)[0] - p0[0]);
  out.Put(kEol);
  PutE(out, p0[1]);
  out.PutChar(',');
  PutE(out, mesh.Points.Point(nx)[1] - p0[1]);
  out.Put(kEol);
  for (int32_t j = 0; j < ny; ++j) {
    for (int32_t i = 0; i < nx; ++i) {
      PutE(out, mesh.Points.Point(j * nx + i)[2]);
      out.PutChar(',');
    }
    out.Put(kEol);
  }
}

bool SortsPoints(int code) {
  return code == kFormatPoints || code == kFormatPointValues || code == kFormatColours || code == kFormatTriangulated ||
         code == kFormatTriangulatedValues;
}

// The rows in the order the table reader keeps them: the layouts that sort
// their points get them sorted (and equal points once), so that the
// document reads back row for row (the values are written exactly).
std::vector<int32_t> PointRowOrder(const ModelData& mesh, int code) {
  std::vector<int32_t> order;
  if (!SortsPoints(code)) {
    order.resize(static_cast<size_t>(mesh.PointCount()));
    for (int32_t i = 0; i < mesh.PointCount(); ++i) order[static_cast<size_t>(i)] = i;
    return order;
  }
  PointList written;
  written.Xyz.resize(3 * static_cast<size_t>(mesh.PointCount()));
  for (size_t k = 0; k < written.Xyz.size(); ++k) written.Xyz[k] = mesh.Points.Points[k];
  return CCSVReader::PointRowOrder(written);
}

void WritePointRowData(MeshTextStream& out, const ModelData& mesh, int code, bool withValues) {
  const DataArray* array = withValues ? mesh.GetCurrentDataArray() : nullptr;
  const int32_t components = array ? array->Components : 0;
  for (const int32_t i : PointRowOrder(mesh, code)) {
    const double* p = mesh.Points.Point(i);
    PutE(out, p[0]);
    out.PutChar(',');
    PutE(out, p[1]);
    out.PutChar(',');
    PutE(out, p[2]);
    for (int32_t k = 0; k < components; ++k) {
      out.PutChar(',');
      PutE(out, array->Values[static_cast<size_t>(i) * static_cast<size_t>(components) + static_cast<size_t>(k)]);
    }
    out.Put(kEol);
  }
}

void WriteFirstComponents(MeshTextStream& out, const DataArray& array) {
  const size_t step = static_cast<size_t>(std::max(array.Components, 1));
  for (int32_t i = 0; i < array.ValueCount; ++i) {
    PutE(out, array.Values[static_cast<size_t>(i) * step]);
    out.Put(kEol);
  }
}

// An array the block reader takes back: one first component per target row.
bool ArrayFits(const DataArray& array, int64_t rows) {
  return array.ValueCount == rows && array.Components >= 1 &&
         array.Values.size() >= static_cast<size_t>(array.ValueCount) * static_cast<size_t>(array.Components);
}

void WriteBlockTableData(MeshTextStream& out, const ModelData& mesh, int code) {
  out.Put("<point>");
  out.Put(kEol);
  for (int32_t i = 0; i < mesh.PointCount(); ++i) PutPointLine(out, mesh.Points.Point(i));
  out.Put("<element>");
  out.Put(kEol);
  bool allValid = true;
  for (const ElementRecord& r : mesh.Elements) {
    const int32_t n = ValidNodes(mesh, r);
    if (n == 0) {
      allValid = false;  // it would read past the points
      continue;
    }
    for (int32_t k = 0; k < n; ++k) {
      if (k) out.PutChar(',');
      out.PutInt(static_cast<int64_t>(r.Node[k]));
    }
    out.Put(kEol);
  }
  // Values per element only belong to the elements as they stand.
  const int64_t rows = code == kFormatElementBlocks ? (allValid ? static_cast<int64_t>(mesh.Elements.size()) : -1)
                                                    : static_cast<int64_t>(mesh.PointCount());
  const std::vector<DataArray>& arrays = mesh.DataArrays.Items;
  if (arrays.empty()) return;
  if (!arrays.front().Name.empty()) {
    for (const DataArray& array : arrays) {
      if (!ArrayFits(array, rows)) continue;
      out.Put("<data_array>");
      out.Put(kEol);
      out.Put("Name=");
      out.Put(array.Name.empty() ? std::string("Data") : array.Name);
      out.Put(kEol);
      WriteFirstComponents(out, array);
    }
  } else if (ArrayFits(arrays.front(), rows)) {
    out.Put("<data>");
    out.Put(kEol);
    WriteFirstComponents(out, arrays.front());
  }
}

void WriteNumberedBlockTableData(MeshTextStream& out, const ModelData& mesh) {
  const std::vector<int64_t>& numbers = mesh.Points.PointNumbers;
  out.Put("<point>");
  out.Put(kEol);
  for (int32_t i = 0; i < mesh.PointCount(); ++i) {
    out.PutInt(numbers[static_cast<size_t>(i)]);
    out.PutChar(',');
    PutPointLine(out, mesh.Points.Point(i));
  }
  out.Put("<element>");
  out.Put(kEol);
  for (const ElementRecord& r : mesh.Elements) {
    const int32_t n = ValidNodes(mesh, r);
    for (int32_t k = 0; k < n; ++k) {
      if (k) out.PutChar(',');
      out.PutInt(numbers[static_cast<size_t>(r.Node[k])]);
    }
    out.Put(kEol);
  }
  const DataArray* array = mesh.GetCurrentDataArray();
  if (array && ArrayFits(*array, mesh.PointCount())) {
    out.Put("<data>");
    out.Put(kEol);
    WriteFirstComponents(out, *array);
  }
}

void WriteLabelledPointData(MeshTextStream& out, const ModelData& mesh) {
  for (int32_t i = 0; i < mesh.PointCount(); ++i) {
    const double* p = mesh.Points.Point(i);
    const PointLabel& label = mesh.Points.Labels[static_cast<size_t>(i)];
    for (int k = 0; k < 3; ++k) {
      PutE(out, p[k]);
      out.PutChar(',');
    }
    out.Put(label.Text);
    out.PutChar(',');
    out.PutInt(label.Size);
    for (int k = 0; k < 3; ++k) {
      out.PutChar(',');
      PutE(out, label.Color[k]);
    }
    out.Put(kEol);
  }
}

void PutHeaderLine(MeshTextStream& out, const std::string& line, bool documentForm) {
  // A header line is one line: anything after a line break would be read as
  // a row of its own.
  const std::string text = line.substr(0, line.find_first_of("\r\n"));
  if (documentForm && !text.empty() && text.front() == '#') {
    out.PutChar(' ');
    out.Put(std::string_view(text).substr(1));
  } else {
    out.Put(text);
  }
  out.Put(kEol);
}

}  // namespace

const ModelData* FirstTableMesh(const CShapeData& data) {
  const std::vector<CGeometry*>& meshes = data.Model.Meshes.Entities;
  return meshes.empty() || !meshes.front() ? nullptr : &meshes.front()->Model;
}

int TableFormatType(const CShapeData& data) {
  const ModelData* mesh = FirstTableMesh(data);
  // A CAD drawing is written as its file's name, meshes or not.
  if (data.FormatType == kFormatCadFile && OwnTableFits(data, ModelData())) return kFormatCadFile;
  // A table of the first mesh would lose the others (a drawing without its
  // file's name).
  if (!mesh || MeshesWithPoints(data) > 1) return 0;
  if (OwnTableFits(data, *mesh)) return data.FormatType;
  if (BlockFits(*mesh)) return kFormatBlocks;
  if (mesh->PointCount() >= 1) return kFormatPoints;  // points only: plain point rows
  return 0;
}

bool WriteFormatTypeData(MeshTextStream& out, const CShapeData& data, bool documentForm) {
  const int code = TableFormatType(data);
  if (code == 0) return false;
  const ModelData empty;
  const ModelData& mesh = FirstTableMesh(data) ? *FirstTableMesh(data) : empty;
  const bool segmentsOrTriangles =
      IsSegmentFormat(code) || code == kFormatPlaneTriangles || code == kFormatPlaneTriangleValues;
  out.Put("FormatType,");
  out.PutInt(segmentsOrTriangles ? kFormatBlocks : code);
  out.Put(kEol);
  PutHeaderLine(out, data.HeaderLine1, documentForm);
  PutHeaderLine(out, data.HeaderLine2, documentForm);
  if (code == kFormatGrid) {
    WriteGridMatrixData(out, data, mesh);
  } else if (code == kFormatGridSteps) {
    WriteGridStepData(out, data, mesh);
  } else if (IsPointRowCode(code)) {
    // The fallback rows (code 2 for a data set of another code) carry no values.
    WritePointRowData(out, mesh, code, code == data.FormatType);
  } else if (IsBlockCode(code)) {
    WriteBlockTableData(out, mesh, code);
  } else if (code == kFormatNumberedBlocks) {
    WriteNumberedBlockTableData(out, mesh);
  } else if (code == kFormatLabels) {
    WriteLabelledPointData(out, mesh);
  } else if (code == kFormatCadFile) {
    out.Put(CadTablePath(data));
    out.Put(kEol);
  }
  return true;
}

bool WriteFormatTypeFile(const std::string& path, const CShapeData& data, SaveStatus* status) {
  SaveStatus scratch;
  SaveStatus& s = status ? *status : scratch;
  if (path.empty()) return s.Fail(SaveFailure::NoPath);
  if (TableFormatType(data) == 0) return s.Fail(SaveFailure::NoTable, "1");
  mirvex::SafeFileWriter file;
  if (!file.Open(path)) return s.Fail(SaveFailure::System, file.ErrorText());
  MeshTextStream out(&file);
  if (!WriteFormatTypeData(out, data, false) || !out.Flush() || !file.Commit())
    return s.Fail(SaveFailure::System, file.ErrorText());
  return true;
}
