// Grid layouts: FormatType 1 with and without a FormatType row, FormatType 4,
// and the grid test with its quadrilaterals shared with the point rows.
#include <algorithm>
#include <cmath>

#include "CCSVReader.h"
#include "util/LargeVector.h"
#include "util/WorkerThreads.h"

void CCSVReader::ReserveRemainingValues() {
  // A value takes two bytes or more with its separator: address space for a
  // point per two bytes left, taken from memory only as the rows fill it.
  const int64_t stop = RemainingStop();
  if (stop > LineReader.Position)
    mirvex::ReserveLarge(Points.Xyz, Points.Xyz.size() + 3 * static_cast<size_t>((stop - LineReader.Position) / 2 + 1));
}

void CCSVReader::ReleaseConvertedFile() {
  if (LineReader.Bounded)
    LineReader.KeepCurrentLine();
  else
    LineReader.CloseKeepingLine();
}

void CCSVReader::FinishGrid() {
  DataKind = DetectGrid(Points.Xyz.data(), Points.Count(), GridColumns, GridRows);
  if (DataKind == kKindPoints)
    Elements.clear();
  else
    BuildGridQuads(Elements, GridColumns, GridRows, 0);
}

void CCSVReader::PlaceGridRows(std::vector<NumberRowChunk>& chunks, double x0, double dx, double y0, double dy) {
  // Each chunk's first point and first row's y, accumulated in file order
  // as the row loops do; then the chunks fill their points at once.
  std::vector<size_t> firstPoint(chunks.size() + 1, 0);
  std::vector<double> firstY(chunks.size(), 0.0);
  size_t total = 0, width = 0;
  double y = y0;
  for (size_t c = 0; c < chunks.size(); ++c) {
    firstPoint[c] = total;
    firstY[c] = y;
    for (const int32_t m : chunks[c].Counts) {
      if (m < 2) continue;
      total += static_cast<size_t>(m);
      width = std::max(width, static_cast<size_t>(m));
      y += dy;
    }
  }
  firstPoint[chunks.size()] = total;
  ReleaseConvertedFile();
  // x of column c: dx added c times to x0, as the file's writer did.
  std::vector<double> xs(width);
  double x = x0;
  for (size_t c = 0; c < width; ++c, x += dx) xs[c] = x;
  mirvex::ResizeLarge(Points.Xyz, 3 * total);
  mirvex::ParallelChunks(static_cast<int64_t>(chunks.size()), 1, [&](int64_t first, int64_t last) {
    for (size_t c = static_cast<size_t>(first); c < static_cast<size_t>(last); ++c) {
      const double* v = chunks[c].Values.data();
      double* out = Points.Point(firstPoint[c]);
      double rowY = firstY[c];
      for (const int32_t m : chunks[c].Counts) {
        if (m >= 2) {
          for (int k = 0; k < m; ++k, out += 3) {
            out[0] = xs[static_cast<size_t>(k)];
            out[1] = rowY;
            out[2] = v[k];
          }
          rowY += dy;
        }
        v += m;
      }
    }
  });
  std::vector<NumberRowChunk>().swap(chunks);
  FinishGrid();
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
    // A row of m > 2 values (y first) gives a point for each x it reaches.
    auto rowPoints = [xCount](int32_t m) { return m > 2 ? std::min(static_cast<size_t>(m - 1), xCount) : size_t(0); };
    std::vector<size_t> firstPoint(chunks.size() + 1, 0);
    for (size_t c = 0; c < chunks.size(); ++c) {
      size_t count = 0;
      for (const int32_t m : chunks[c].Counts) count += rowPoints(m);
      firstPoint[c + 1] = firstPoint[c] + count;
    }
    ReleaseConvertedFile();
    mirvex::ResizeLarge(Points.Xyz, 3 * firstPoint.back());
    mirvex::ParallelChunks(static_cast<int64_t>(chunks.size()), 1, [&](int64_t first, int64_t last) {
      for (size_t c = static_cast<size_t>(first); c < static_cast<size_t>(last); ++c) {
        const double* v = chunks[c].Values.data();
        double* out = Points.Point(firstPoint[c]);
        for (const int32_t m : chunks[c].Counts) {
          const size_t points = rowPoints(m);
          for (size_t k = 0; k < points; ++k, out += 3) {
            out[0] = scratch_[k];
            out[1] = v[0];
            out[2] = v[k + 1];
          }
          v += m;
        }
      }
    });
    std::vector<NumberRowChunk>().swap(chunks);
    FinishGrid();
    return true;
  }
  ReserveRemainingValues();
  int m = 0;
  while (NextRowFields(m)) {
    if (m <= 2) continue;
    const double y = Number(0);
    for (int k = 1; k < m && static_cast<size_t>(k) <= xCount; ++k)
      Points.Add(scratch_[static_cast<size_t>(k - 1)], y, Number(k));
  }
  FinishGrid();
  return true;
}

bool CCSVReader::ReadGridWithoutHeader() {
  LineReader.Rewind();
  std::vector<NumberRowChunk> chunks;
  if (ConvertRemainingRows(chunks, false, NumberRule::Plain)) {
    PlaceGridRows(chunks, 0.0, 1.0, 0.0, 1.0);  // x = column, y = row
    return true;
  }
  ReserveRemainingValues();
  double row = 0.0;
  int m = 0;
  while (NextRowFields(m)) {
    if (m < 2) continue;
    for (int c = 0; c < m; ++c) Points.Add(static_cast<double>(c), row, PlainNumber(c));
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
    PlaceGridRows(chunks, x0, dx, y, dy);
    return true;
  }
  ReserveRemainingValues();
  int m = 0;
  while (NextRowFields(m)) {
    if (m < 2) continue;
    double x = x0;
    for (int c = 0; c < m; ++c) {
      Points.Add(x, y, Number(c));
      x += dx;  // accumulated, as the file's writer did
    }
    y += dy;
  }
  FinishGrid();
  return true;
}

int CCSVReader::DetectGrid(const double* xyz, size_t count, int32_t& columns, int32_t& rows) const {
  if (count < 4) return kKindPoints;
  size_t runLength = 1, firstRun = 0, runs = 1;
  for (size_t i = 1; i < count; ++i) {
    if (std::fabs(xyz[3 * i + 1] - xyz[3 * i - 2]) < Tolerance[1]) {
      ++runLength;
      continue;
    }
    if (runs == 1)
      firstRun = runLength;
    else if (runLength != firstRun)
      return kKindPoints;
    ++runs;
    runLength = 1;
  }
  if (runs == 1) return kKindPoints;
  if (runLength != firstRun || firstRun < 2) return kKindPoints;
  columns = static_cast<int32_t>(firstRun);
  rows = static_cast<int32_t>(runs);
  return kKindTable;
}

void CCSVReader::BuildGridQuads(std::vector<ElementRecord>& elements, int32_t columns, int32_t rows, int32_t offset) {
  if (columns < 2 || rows < 2) return;
  // Column by column, each column's quads from the first row up.
  const size_t start = elements.size();
  const size_t perColumn = static_cast<size_t>(rows - 1);
  const size_t quads = static_cast<size_t>(columns - 1) * perColumn;
  // Parts append one after another: room grows by doubling, not per part.
  if (start > 0) mirvex::GrowLarge(elements, quads);
  mirvex::ResizeLarge(elements, start + quads);
  const int64_t grain = std::max<int64_t>(1, kParallelQuads / static_cast<int64_t>(perColumn));
  mirvex::ParallelChunks(columns - 1, grain, [&](int64_t first, int64_t last) {
    ElementRecord* out = elements.data() + start + static_cast<size_t>(first) * perColumn;
    for (int32_t i = static_cast<int32_t>(first); i < static_cast<int32_t>(last); ++i)
      for (int32_t j = 0; j + 1 < rows; ++j) {
        const int32_t n = j * columns + i + offset;
        const int32_t nodes[4] = {n, n + 1, n + columns, n + columns + 1};
        *out++ = MakeElement(nodes, 4);
      }
  });
}
