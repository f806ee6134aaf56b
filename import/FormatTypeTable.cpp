/*
 * Writes a data set as a text table: a FormatType line, two header lines, then a body in the
 * layout of that code. TableCode chooses the layout first, by testing whether the data fits it,
 * and falls back to a more general one if not. The body writers index points, arrays, labels and
 * numbers without testing again, so they rely on the code it returned. The file version commits
 * only once the whole text has been written and flushed.
 */
#include "FormatTypeTable.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>

#include "MeshExport.h"
#include "cad/CGeometry.h"
#include "platform/SafeFileWriter.h"
#include "util/StringHelpers.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// "%e": six digits after the point, an exponent of at least two digits.
void PutE(MeshTextStream& out, double value) {
  // The longest finite result has 14 characters, as in "-1.234567e-300", so the buffer suffices.
  // to_chars ignores the locale, which keeps the decimal sign a point and the commas free as
  // separators. It adds no terminating zero, hence the length taken from r.ptr.
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 6);
  out.Put(std::string_view(text, static_cast<size_t>(r.ptr - text)));
}

void PutPoint(MeshTextStream& out, const double* p) {
  PutE(out, p[0]);
  out.PutChar(',');
  PutE(out, p[1]);
  out.PutChar(',');
  PutE(out, p[2]);
}

// Values after x, y, z that the point-row layout of the code reads.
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
    case 2: case 3: case 5: case 6: case 23: case 24: case 52: case 102: case 103: return true;
    default: return false;
  }
}

bool IsBlockCode(int code) {
  switch (code) {
    case 32: case 33: case 112: case 113: case 200: case 210: return true;
    default: return false;
  }
}

// An element that the block tables can write: a known node count and every
// node among the points.
bool Writable(const ElementRecord& e, int32_t points) {
  const int32_t n = ElementNodeCount(e.Type);
  if (n < 1) return false;
  for (int32_t k = 0; k < n; ++k)
    if (e.Node[k] < 0 || e.Node[k] >= points) return false;
  return true;
}

int64_t WritableElementCount(const ModelData& m) {
  const int32_t points = m.PointCount();
  return std::count_if(m.Elements.begin(), m.Elements.end(), [points](const ElementRecord& e) { return Writable(e, points); });
}

bool AllElementsWritable(const ModelData& m) { return WritableElementCount(m) == m.ElementCount(); }

// ValueCount counts rows, not single numbers: 100 rows of 3 components need 300 entries in Values.
// An array with more components than asked for fits too, and the writers then step by its full
// width. A null array doesn't fit.
bool ArrayFits(const DataArray* a, int64_t rows, int components) {
  return a && a->Components >= components && a->ValueCount == rows &&
         a->Values.size() >= static_cast<size_t>(rows) * static_cast<size_t>(a->Components);
}

bool GridFits(const CShapeData& data, const ModelData& m) {
  const int64_t nx = data.GridSizeX, ny = data.GridSizeY;
  // The product is formed in 64 bits so that it can't overflow. At least two points each way are
  // needed because WriteGridStep takes its steps from points 1 and nx.
  return nx >= 2 && ny >= 2 && nx * ny == m.PointCount();
}

bool LabelsFit(const ModelData& m) {
  if (m.Points.Labels.size() != static_cast<size_t>(m.PointCount())) return false;
  // A separator or line break inside a text would split its row into extra fields or lines.
  for (const PointLabel& label : m.Points.Labels)
    if (label.Text.find_first_of(",;\t\r\n") != std::string::npos) return false;
  return true;
}

bool NumbersFit(const ModelData& m) {
  const std::vector<int64_t>& numbers = m.Points.PointNumbers;
  if (numbers.size() != static_cast<size_t>(m.PointCount()) || m.PointCount() < 2 || m.Elements.empty() ||
      !AllElementsWritable(m))
    return false;
  // Sorting a copy puts equal numbers side by side, and the elements need distinct numbers to name
  // their points. It also leaves the smallest and largest at the ends for the range test.
  std::vector<int64_t> sorted = numbers;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return false;
  // The reader takes 32-bit numbers.
  return sorted.front() >= std::numeric_limits<int32_t>::min() && sorted.back() <= std::numeric_limits<int32_t>::max();
}

// The code whose table is written: the data set's own when its table can hold
// the data set, else the general form; 0 for CAD data without its file.
int TableCode(const CShapeData& data, const ModelData& m) {
  // A branch whose test fails doesn't return but drops to the general choice at the end. Code 5
  // with an array of one component fails its width of 3: it becomes 200 if the model has a
  // writable element, else 3.
  const int code = data.FormatType;
  // CAD data ends here with 300 or 0 and is never written as points or blocks.
  if (data.GetDataKind() == 6 || code == 300) {
    // The CAD file is named by the data set's path; a path to a table (a
    // one-data CSV it was opened from) no longer names it.
    const std::string path = data.GetFilePath();
    return path.empty() || GetLowerExtension(path) == ".csv" ? 0 : 300;
  } else if (code == 1 || code == 4) {
    if (GridFits(data, m)) return code;
  } else if (IsPointRowCode(code)) {
    const int width = PointRowWidth(code);
    // Codes 2 and 102 hold coordinates alone, so they need no array.
    if (width == 0 || ArrayFits(m.GetCurrentDataArray(), m.PointCount(), width)) return code;
  } else if (code == 53) {
    if (LabelsFit(m)) return code;
  } else if (code == 201) {
    if (NumbersFit(m)) return code;
  } else if (IsBlockCode(code)) {
    if (m.PointCount() >= 2 && !m.Elements.empty() && AllElementsWritable(m)) return code;
  }
  // One writable element is enough here; WriteElements skips the rest. The data set's own block
  // codes above demand that all are writable.
  if (m.PointCount() >= 2 && WritableElementCount(m) > 0) return 200;
  return ArrayFits(m.GetCurrentDataArray(), m.PointCount(), 1) ? 3 : 2;
}

// Points lie row by row with x running fastest: with nx = 3, column 1 of row 2 is point 2 * 3 + 1
// = 7. The x values come from the first row and the y values from the first column.
void WriteGridMatrix(MeshTextStream& out, const CShapeData& data, const ModelData& m) {
  const int32_t nx = data.GridSizeX, ny = data.GridSizeY;
  for (int32_t i = 0; i < nx; ++i) {
    // The comma before the first x leaves the corner cell above the y column empty.
    out.PutChar(',');
    PutE(out, m.Points.Point(i)[0]);
  }
  out.Put(kLineEnd);
  for (int32_t j = 0; j < ny; ++j) {
    PutE(out, m.Points.Point(j * nx)[1]);
    for (int32_t i = 0; i < nx; ++i) {
      out.PutChar(',');
      PutE(out, m.Points.Point(j * nx + i)[2]);
    }
    out.Put(kLineEnd);
  }
}

void WriteGridStep(MeshTextStream& out, const CShapeData& data, const ModelData& m) {
  const int32_t nx = data.GridSizeX, ny = data.GridSizeY;
  const double* p0 = m.Points.Point(0);
  PutE(out, p0[0]);
  out.PutChar(',');
  // The step is the distance between the first two points: x values 10 and 12.5 give
  // "1.000000e+01,2.500000e+00".
  PutE(out, m.Points.Point(1)[0] - p0[0]);
  out.Put(kLineEnd);
  PutE(out, p0[1]);
  out.PutChar(',');
  PutE(out, m.Points.Point(nx)[1] - p0[1]);
  out.Put(kLineEnd);
  for (int32_t j = 0; j < ny; ++j) {
    for (int32_t i = 0; i < nx; ++i) {
      PutE(out, m.Points.Point(j * nx + i)[2]);
      out.PutChar(',');
    }
    out.Put(kLineEnd);
  }
}

void WritePointRows(MeshTextStream& out, const ModelData& m, int width) {
  // With a width above 0, TableCode has already found this array long and wide enough. With width
  // 0 it stays null and the inner loop never touches it.
  const DataArray* a = width > 0 ? m.GetCurrentDataArray() : nullptr;
  for (int32_t i = 0; i < m.PointCount(); ++i) {
    PutPoint(out, m.Points.Point(i));
    for (int c = 0; c < width; ++c) {
      out.PutChar(',');
      PutE(out, a->Values[static_cast<size_t>(i) * static_cast<size_t>(a->Components) + static_cast<size_t>(c)]);
    }
    out.Put(kLineEnd);
  }
}

// Node k of an element: its point index, or with numbers the point's number.
void WriteElements(MeshTextStream& out, const ModelData& m, const std::vector<int64_t>* numbers) {
  out.Put("<element>");
  out.Put(kLineEnd);
  const int32_t points = m.PointCount();
  for (const ElementRecord& e : m.Elements) {
    // Elements are left out only when the general form 200 was chosen as the fallback.
    if (!Writable(e, points)) continue;
    const int32_t n = ElementNodeCount(e.Type);
    for (int32_t k = 0; k < n; ++k) {
      if (k > 0) out.PutChar(',');
      // Without numbers the nodes are zero-based point indexes; with them, each index is exchanged
      // for the number written in front of that point.
      out.PutInt(numbers ? (*numbers)[static_cast<size_t>(e.Node[k])] : e.Node[k]);
    }
    out.Put(kLineEnd);
  }
}

void WriteFirstComponents(MeshTextStream& out, const DataArray& a) {
  for (int32_t i = 0; i < a.ValueCount; ++i) {
    PutE(out, a.Values[static_cast<size_t>(i) * static_cast<size_t>(a.Components)]);
    out.Put(kLineEnd);
  }
}

void WriteBlockTable(MeshTextStream& out, const ModelData& m, int code) {
  out.Put("<point>");
  out.Put(kLineEnd);
  for (int32_t i = 0; i < m.PointCount(); ++i) {
    PutPoint(out, m.Points.Point(i));
    out.Put(kLineEnd);
  }
  WriteElements(out, m, nullptr);
  // Only arrays of one value per point (per element for 210) read back.
  const int64_t rows = code == 210 ? WritableElementCount(m) : m.PointCount();
  // TableCode keeps 210 only when all elements are writable, so row i of an array belongs to the
  // i-th element line.
  std::vector<const DataArray*> arrays;
  for (const DataArray& a : m.DataArrays.Items)
    if (ArrayFits(&a, rows, 1)) arrays.push_back(&a);
  if (arrays.empty()) return;
  // The first fitting array decides the form. If it has no name, it alone is written, under
  // "<data>"; if it has one, each fitting array gets a section of its own.
  if (arrays.front()->Name.empty()) {
    out.Put("<data>");
    out.Put(kLineEnd);
    WriteFirstComponents(out, *arrays.front());
    return;
  }
  for (const DataArray* a : arrays) {
    out.Put("<data_array>");
    out.Put(kLineEnd);
    out.Put("Name=");
    out.Put(a->Name.empty() ? std::string_view("Data") : std::string_view(a->Name));
    out.Put(kLineEnd);
    WriteFirstComponents(out, *a);
  }
}

void WriteNumberedBlockTable(MeshTextStream& out, const ModelData& m) {
  const std::vector<int64_t>& numbers = m.Points.PointNumbers;
  out.Put("<point>");
  out.Put(kLineEnd);
  for (int32_t i = 0; i < m.PointCount(); ++i) {
    out.PutInt(numbers[static_cast<size_t>(i)]);
    out.PutChar(',');
    PutPoint(out, m.Points.Point(i));
    out.Put(kLineEnd);
  }
  WriteElements(out, m, &numbers);
  // This layout carries one array at most, the current one; if it doesn't fit, the table ends
  // after the elements.
  const DataArray* a = m.GetCurrentDataArray();
  if (!ArrayFits(a, m.PointCount(), 1)) return;
  out.Put("<data>");
  out.Put(kLineEnd);
  WriteFirstComponents(out, *a);
}

void WriteLabelledPoints(MeshTextStream& out, const ModelData& m) {
  for (int32_t i = 0; i < m.PointCount(); ++i) {
    const PointLabel& label = m.Points.Labels[static_cast<size_t>(i)];
    PutPoint(out, m.Points.Point(i));
    out.PutChar(',');
    out.Put(label.Text);
    out.PutChar(',');
    out.PutInt(label.Size);
    for (double c : label.Color) {
      out.PutChar(',');
      PutE(out, c);
    }
    out.Put(kLineEnd);
  }
}

void WriteHeaderLine(MeshTextStream& out, const std::string& line, bool document) {
  // For a document a leading '#' is replaced by a space, so "#title" becomes " title"; a file
  // keeps the line unchanged.
  if (document && !line.empty() && line[0] == '#') {
    out.PutChar(' ');
    out.Put(std::string_view(line).substr(1));
  } else {
    out.Put(line);
  }
  out.Put(kLineEnd);
}

}  // namespace

bool WriteFormatTypeData(MeshTextStream& out, const CShapeData& data, bool document) {
  const CGeometry* entity = data.Model.Entities.First();
  if (!entity) return false;
  const ModelData& m = entity->Model;
  const int code = TableCode(data, m);
  // False is returned before anything is put out, so the stream is untouched. A CAD table needs no
  // points, since its body is only the path.
  if (code == 0 || (code != 300 && m.PointCount() == 0)) return false;
  out.Put("FormatType,");
  // These four codes are written with explicit elements as blocks, so the file must announce the
  // block layout 200 to be read that way.
  out.PutInt(code == 32 || code == 33 || code == 112 || code == 113 ? 200 : code);
  out.Put(kLineEnd);
  WriteHeaderLine(out, data.HeaderLine1, document);
  WriteHeaderLine(out, data.HeaderLine2, document);
  if (code == 1) {
    WriteGridMatrix(out, data, m);
  } else if (code == 4) {
    WriteGridStep(out, data, m);
  } else if (IsPointRowCode(code)) {
    WritePointRows(out, m, PointRowWidth(code));
  } else if (IsBlockCode(code)) {
    WriteBlockTable(out, m, code);
  } else if (code == 201) {
    WriteNumberedBlockTable(out, m);
  } else if (code == 53) {
    WriteLabelledPoints(out, m);
  } else if (code == 300) {
    out.Put(data.GetFilePath());
    out.Put(kLineEnd);
  }
  return true;
}

bool WriteFormatTypeFile(const std::string& path, const CShapeData& data) {
  if (path.empty()) return false;
  mirvex::SafeFileWriter file;
  if (!file.Open(path)) return false;
  MeshTextStream out(&file);
  // The order matters: text still in the stream has to reach the file before the commit, and a
  // failure at either step skips it.
  return WriteFormatTypeData(out, data, false) && out.Flush() && file.Commit();
}
