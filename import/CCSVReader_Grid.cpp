// Grid layouts: FormatType 1 with and without a FormatType row, FormatType 4,
// and the grid test with its quadrilaterals shared with the point rows.
#include <cmath>

#include "CCSVReader.h"

void CCSVReader::FinishGrid() {
  DataKind = DetectGrid(Points.data(), Points.size(), GridColumns, GridRows);
  if (DataKind == 2)
    Elements.clear();
  else
    BuildGridQuads(Elements, GridColumns, GridRows, 0);
}

bool CCSVReader::ReadGridWithHeader() {
  if (!SkipHeaderLines()) return false;
  if (!NextDataLine()) return false;
  const int n = SplitCurrent();
  if (n < 2) return false;
  // Without a leading separator the first field is the corner cell.
  const char first = LineReader.CurrentLine[0];
  const int from = (first != ',' && first != ';') ? 1 : 0;
  scratch_.clear();
  for (int i = from; i < n; ++i) scratch_.push_back(Number(i));
  const size_t xCount = scratch_.size();
  std::vector<NumberRowChunk> chunks;
  if (ConvertRemainingRows(chunks)) {
    for (const NumberRowChunk& chunk : chunks) {
      const double* v = chunk.Values.data();
      for (const int32_t m : chunk.Counts) {
        if (m > 2) {
          const double y = v[0];
          for (int k = 1; k < m && static_cast<size_t>(k) <= xCount; ++k)
            Points.push_back({scratch_[static_cast<size_t>(k - 1)], y, v[k]});
        }
        v += m;
      }
    }
    FinishGrid();
    return true;
  }
  int m = 0;
  while (NextRowFields(m)) {
    if (m <= 2) continue;
    const double y = Number(0);
    for (int k = 1; k < m && static_cast<size_t>(k) <= xCount; ++k)
      Points.push_back({scratch_[static_cast<size_t>(k - 1)], y, Number(k)});
  }
  FinishGrid();
  return true;
}

bool CCSVReader::ReadGridWithoutHeader() {
  LineReader.Rewind();
  double row = 0.0;
  int m = 0;
  while (NextRowFields(m)) {
    if (m < 2) continue;
    for (int c = 0; c < m; ++c) Points.push_back({static_cast<double>(c), row, PlainNumber(c)});
    row += 1.0;
  }
  FinishGrid();
  return true;
}

bool CCSVReader::ReadGridFormat4() {
  if (!SkipHeaderLines()) return false;
  if (!NextDataLine() || SplitCurrent() < 2) return false;
  const double x0 = Number(0), dx = Number(1);
  if (!NextDataLine() || SplitCurrent() < 2) return false;
  double y = Number(0);
  const double dy = Number(1);
  std::vector<NumberRowChunk> chunks;
  if (ConvertRemainingRows(chunks)) {
    size_t total = 0;
    for (const NumberRowChunk& chunk : chunks) total += chunk.Values.size();
    Points.reserve(Points.size() + total);
    for (const NumberRowChunk& chunk : chunks) {
      const double* v = chunk.Values.data();
      for (const int32_t m : chunk.Counts) {
        if (m >= 2) {
          double x = x0;
          for (int c = 0; c < m; ++c) {
            Points.push_back({x, y, v[c]});
            x += dx;
          }
          y += dy;
        }
        v += m;
      }
    }
    FinishGrid();
    return true;
  }
  int m = 0;
  while (NextRowFields(m)) {
    if (m < 2) continue;
    double x = x0;
    for (int c = 0; c < m; ++c) {
      Points.push_back({x, y, Number(c)});
      x += dx;  // accumulated, as the file's writer did
    }
    y += dy;
  }
  FinishGrid();
  return true;
}

int CCSVReader::DetectGrid(const Point3* points, size_t count, int32_t& columns, int32_t& rows) const {
  if (count < 4) return 2;
  size_t runLength = 1, firstRun = 0, runs = 1;
  for (size_t i = 1; i < count; ++i) {
    if (std::fabs(points[i][1] - points[i - 1][1]) < Tolerance[1]) {
      ++runLength;
      continue;
    }
    if (runs == 1)
      firstRun = runLength;
    else if (runLength != firstRun)
      return 2;
    ++runs;
    runLength = 1;
  }
  if (runs == 1) return 2;
  if (runLength != firstRun || firstRun < 2) return 2;
  columns = static_cast<int32_t>(firstRun);
  rows = static_cast<int32_t>(runs);
  return 1;
}

void CCSVReader::BuildGridQuads(std::vector<ElementRecord>& elements, int32_t columns, int32_t rows, int32_t offset) {
  if (columns < 2 || rows < 2) return;
  elements.reserve(elements.size() + static_cast<size_t>(columns - 1) * static_cast<size_t>(rows - 1));
  for (int32_t i = 0; i + 1 < columns; ++i)
    for (int32_t j = 0; j + 1 < rows; ++j) {
      const int32_t n = j * columns + i + offset;
      const int32_t nodes[4] = {n, n + 1, n + columns, n + columns + 1};
      elements.push_back(MakeElement(nodes, 4));
    }
}
