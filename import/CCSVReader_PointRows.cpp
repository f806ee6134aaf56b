// Point-row layouts (FormatType 2, 3, 5, 6, 23, 24, 52, 102, 103), the
// triangulated layouts 112 and 113, the segment layouts 32 and 33, labelled
// points (53) and the CAD file name (300), with the point clean-up they share.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "CCSVReader.h"
#include "util/LargeVector.h"
#include "util/DelaunayTriangulator.h"
#include "util/MatrixRoutines.h"
#include "util/ParallelSort.h"
#include "util/WorkerThreads.h"
#include "platform/TextEncoding.h"

namespace {

using Point3 = CCSVReader::Point3;

// Total order of doubles: -0 equals +0, NaN after every number, NaNs equal.
inline int Compare(double a, double b) {
  if (a < b) return -1;
  if (a > b) return 1;
  if (a == b) return 0;
  // Reached only when a or b is NaN, because the comparisons above are then all false. A plain a <
  // b would break the strict ordering a sort needs; with this rule NaN against NaN gives 0 and NaN
  // against a number gives 1.
  const bool na = std::isnan(a), nb = std::isnan(b);
  return na == nb ? 0 : (na ? 1 : -1);
}

// A point's coordinates in sorting priority, with its place in the unsorted list. For the y, x, z
// order A holds y and B holds x, so a reader of the key must swap them back, as SortUniqueOrder
// does.
struct SortKey {
  double A, B, C;  // compared in this order
  int32_t Index;
};

// Compares coordinate by coordinate and falls back to the index. Points with equal coordinates
// therefore keep their file order, and the sorted result does not depend on how the work is split
// over threads.
inline bool KeyLess(const SortKey& p, const SortKey& q) {
  int c = Compare(p.A, q.A);
  if (c == 0) c = Compare(p.B, q.B);
  if (c == 0) c = Compare(p.C, q.C);
  return c != 0 ? c < 0 : p.Index < q.Index;
}

// Keys of the n points xyz (x, y, z each) in the order y, x, z (yFirst) or x, y, z.
std::vector<SortKey> SortedKeys(const double* xyz, size_t n, bool yFirst) {
  std::vector<SortKey> keys;
  // Sized before the threads start, so that each can write its own range of slots without locking.
  mirvex::ResizeLarge(keys, n);
  mirvex::ParallelChunks(static_cast<int64_t>(n), int64_t(1) << 16, [&](int64_t first, int64_t last) {
    for (size_t i = static_cast<size_t>(first); i < static_cast<size_t>(last); ++i) {
      const double* p = xyz + 3 * i;
      keys[i] = yFirst ? SortKey{p[1], p[0], p[2], static_cast<int32_t>(i)}
                       : SortKey{p[0], p[1], p[2], static_cast<int32_t>(i)};
    }
  });
  // The index makes the order total.
  mirvex::ParallelSort(keys, [](const SortKey& p, const SortKey& q) { return KeyLess(p, q); });
  return keys;
}

// Blocks of w values of `v` taken in `order`.
void PermuteBlocks(std::vector<double>& v, size_t w, const std::vector<int32_t>& order) {
  // A second buffer is needed because blocks move in both directions and order may be shorter than
  // the input. With w = 3 and order {2, 0} the result is point 2 followed by point 0, six values
  // in all; blocks not named in order are dropped.
  std::vector<double> out;
  mirvex::ResizeLarge(out, order.size() * w);
  mirvex::ParallelChunks(static_cast<int64_t>(order.size()), int64_t(1) << 16, [&](int64_t first, int64_t last) {
    for (size_t k = static_cast<size_t>(first); k < static_cast<size_t>(last); ++k)
      std::copy_n(v.data() + static_cast<size_t>(order[k]) * w, w, out.data() + k * w);
  });
  v.swap(out);
}

// Value rows and point list of [s, end) copied out.
void CopyTail(const PointList& points, const ValueRowTable& rows, size_t s, bool withRows, PointList& partPoints,
              ValueRowTable& partRows) {
  // The subtraction is unsigned, so s must not exceed the point count; CleanPart checks this
  // before calling.
  mirvex::ReserveLarge(partPoints.Xyz, points.Xyz.size() - 3 * s);
  partPoints.Xyz.assign(points.Xyz.begin() + static_cast<std::ptrdiff_t>(3 * s), points.Xyz.end());
  partRows.Width = rows.Width;
  // The offset s * Width finds the row of point s only when there is one row per point, which is
  // what withRows has to mean.
  if (withRows)
    partRows.Values.assign(rows.Values.begin() + static_cast<std::ptrdiff_t>(s * static_cast<size_t>(rows.Width)),
                           rows.Values.end());
}

// Cuts the lists back to the first s points and appends the part. Points before s keep their
// positions, so elements of earlier parts stay valid, while elements that point at or beyond s
// would not.
void ReplaceTail(PointList& points, ValueRowTable& rows, size_t s, bool withRows, const PointList& partPoints,
                 const ValueRowTable& partRows) {
  points.Xyz.resize(3 * s);
  points.Xyz.insert(points.Xyz.end(), partPoints.Xyz.begin(), partPoints.Xyz.end());
  if (withRows) {
    rows.Values.resize(s * static_cast<size_t>(rows.Width));
    rows.Values.insert(rows.Values.end(), partRows.Values.begin(), partRows.Values.end());
  }
}

// True when the n points (x, y, z each) are in the order of SortUniqueOrder
// (y, x, z) and no two neighbours share x and y within the tolerance: the
// thinning would keep them all, as they are.
bool SortedAndApart(const double* xyz, size_t n, const double* tolerance) {
  // Comparing neighbours is enough to prove the order. With no point or a single one the loop does
  // not run and the answer is true.
  for (size_t i = 1; i < n; ++i) {
    const double* a = xyz + 3 * (i - 1);
    const double* b = xyz + 3 * i;
    int c = Compare(a[1], b[1]);
    if (c == 0) c = Compare(a[0], b[0]);
    if (c == 0) c = Compare(a[2], b[2]);
    if (c > 0 || (std::fabs(b[0] - a[0]) < tolerance[0] && std::fabs(b[1] - a[1]) < tolerance[1])) return false;
  }
  return true;
}

// Delaunay triangles of the points in x and y, read in place.
std::vector<std::array<int32_t, 3>> Triangulate(const PointList& points) {
  // Two points or fewer give an empty list, which callers read as "no mesh".
  if (points.Count() <= 2) return {};
  return DelaunayTriangulator().Run(points.Xyz.data(), points.Count());
}

// Minimum fields and value-row width of each point-row layout.
bool PointRowLayout(int formatType, int& minFields, int& width) {
  // In each layout minFields is 3 + width: the coordinates come first and the value row follows.
  // Layout 24, for instance, needs 9 fields for 3 coordinates and 6 values. A wider layout also
  // needs a larger row buffer in ReadPointRows.
  switch (formatType) {
    case 2: case 102: minFields = 3; width = 0; return true;
    case 3: case 103: minFields = 4; width = 1; return true;
    case 5: minFields = 6; width = 3; return true;
    case 6: minFields = 7; width = 4; return true;
    case 23: minFields = 5; width = 2; return true;
    case 24: minFields = 9; width = 6; return true;
    case 52: minFields = 7; width = 4; return true;
    default: return false;
  }
}

}  // namespace

// Returns the original indices of the points that stay, in y, x, z order, so that a caller can
// carry other per-point data along. If kept is given it receives the same points in the same
// order. It is cleared before keys is read, so it must not be the list that keys points into.
std::vector<int32_t> CCSVReader::SortUniqueOrder(const double* keys, size_t n, bool xyOnly, PointList* kept) const {
  std::vector<int32_t> order;
  if (kept) kept->Clear();
  if (n == 0) return order;
  order.reserve(n);
  if (kept) mirvex::ReserveLarge(kept->Xyz, 3 * n);
  // Points already in order (a second pass over cleaned points) skip the sort.
  bool sorted = true;
  // Stops at the first pair out of order. Equal neighbours count as sorted, since duplicates are
  // removed later by take.
  for (size_t i = 1; i < n && sorted; ++i) {
    const double* a = keys + 3 * (i - 1);
    const double* b = keys + 3 * i;
    int c = Compare(a[1], b[1]);
    if (c == 0) c = Compare(a[0], b[0]);
    if (c == 0) c = Compare(a[2], b[2]);
    sorted = c <= 0;
  }
  // Points in sorted order: one equal to the last taken is dropped; with
  // xyOnly, of points with equal x and y (neighbours now) the first, of
  // smallest z, stays.
  bool any = false;
  Point3 last{};
  // Must be called in sorted order, as it looks back at one earlier point only. The any flag
  // covers the first call, when last holds no point yet.
  auto take = [&](int32_t index, const Point3& p) {
    if (any && PointsEqual(p, last)) return;
    const bool drop = xyOnly && any && std::fabs(p[0] - last[0]) < Tolerance[0] && std::fabs(p[1] - last[1]) < Tolerance[1];
    // Also set for a point that is about to be dropped for its x and y, so a run is measured from
    // neighbour to neighbour. With a tolerance of 0.1, equal y, clearly different z and x of 0,
    // 0.06 and 0.12, only the first point stays: the third is compared with 0.06, not with 0.
    last = p;
    any = true;
    if (drop) return;
    order.push_back(index);
    if (kept) kept->Add(p);
  };
  if (sorted) {
    for (size_t i = 0; i < n; ++i) take(static_cast<int32_t>(i), Point3{keys[3 * i], keys[3 * i + 1], keys[3 * i + 2]});
  } else {
    // The keys hold the coordinates: no look-up of the points in this pass.
    for (const SortKey& k : SortedKeys(keys, n, true)) take(k.Index, Point3{k.B, k.A, k.C});
  }
  return order;
}

// Works on a newly constructed reader, so the tolerances are those a reader starts with. Points
// that share x and y but differ in z are kept, as xyOnly is false.
std::vector<int32_t> CCSVReader::PointRowOrder(const PointList& points) {
  const CCSVReader reader;
  return reader.SortUniqueOrder(points.Xyz.data(), points.Count(), false);
}

// Sorts and thins keys, then applies the same order to the value rows and, if given, to a second
// point list, so that entry i still belongs together in all of them. Rows or points whose count
// differs from that of keys are left as they were.
void CCSVReader::SortUniqueWith(PointList& keys, PointList* points, ValueRowTable& rows, bool xyOnly) const {
  const bool withRows = rows.Width > 0 && rows.Count() == keys.Count() && !rows.Empty();
  PointList kept;
  const std::vector<int32_t> order = SortUniqueOrder(keys.Xyz.data(), keys.Count(), xyOnly, &kept);
  if (withRows) PermuteBlocks(rows.Values, static_cast<size_t>(rows.Width), order);
  if (points && points->Count() == keys.Count()) PermuteBlocks(points->Xyz, 3, order);
  // Comes last: the count checks above compare with keys as it was before the thinning.
  keys.Xyz.swap(kept.Xyz);
}

void CCSVReader::SortUniquePoints(PointList& points, ValueRowTable& rows) const {
  SortUniqueWith(points, nullptr, rows, false);
}

// Of points that share x and y within the tolerance one stays, as a triangulation in x and y
// needs.
void CCSVReader::SortUniquePointsXY(PointList& points, ValueRowTable& rows) const {
  SortUniqueWith(points, nullptr, rows, true);
}

// The projected coordinates alone decide order and duplicates; points and rows are only carried
// along.
void CCSVReader::SortUniqueProjectedPoints(PointList& projected, PointList& points, ValueRowTable& rows) const {
  SortUniqueWith(projected, &points, rows, false);
}

void CCSVReader::SortUniqueProjectedPointsXY(PointList& projected, PointList& points, ValueRowTable& rows) const {
  SortUniqueWith(projected, &points, rows, true);
}

// Cleans a copy of the points from s on and leaves the reader's own lists alone, so a caller can
// try to mesh the part and give up without undoing anything. ReplacePart puts the copy in place
// once the mesh has succeeded. With s equal to the point count the part is empty and the result is
// still true.
bool CCSVReader::CleanPart(size_t s, bool xyOnly, PointList& part, ValueRowTable& partRows) const {
  if (s > Points.Count()) return false;
  CopyTail(Points, ValueRows, s, RowPerPoint(), part, partRows);
  SortUniqueWith(part, nullptr, partRows, xyOnly);
  return true;
}

// Call it before Points or ValueRows change after CleanPart: RowPerPoint is evaluated again here
// and must give the same answer, or points and rows would be cut differently.
void CCSVReader::ReplacePart(size_t s, const PointList& part, const ValueRowTable& partRows) {
  ReplaceTail(Points, ValueRows, s, RowPerPoint(), part, partRows);
}

// Guards the places that find a value row by its point's index. It is false for layouts without
// values and whenever the counts differ.
bool CCSVReader::RowPerPoint() const {
  return ValueRows.Width > 0 && ValueRows.Count() == Points.Count() && !ValueRows.Empty();
}

// Sorts the part by y, x, z so that points of one grid row become neighbours, then lets DetectGrid
// look for runs of equal length. Six points in two rows of three give columns 3 and rows 2, hence
// two quads. On false nothing in the reader has changed.
bool CCSVReader::MeshPartAsGrid(size_t s) {
  PointList part;
  ValueRowTable partRows;
  int32_t columns = 0, rows = 0;
  if (!CleanPart(s, false, part, partRows) || DetectGrid(part.Xyz.data(), part.Count(), columns, rows) != 1)
    return false;
  GridColumns = columns;
  GridRows = rows;
  ReplacePart(s, part, partRows);
  // The offset s turns positions within the part into positions in Points. For s = 6 and three
  // columns the first quad gets the nodes 6, 7, 9 and 10.
  BuildGridQuads(Elements, columns, rows, static_cast<int32_t>(s));
  return true;
}

// Appends the triangles of the points from s to the end. On false, Points, ValueRows and Elements
// are as they were, which ReadPointRows relies on when it falls back to plain points.
bool CCSVReader::TriangulatePart(size_t s) {
  if (s > Points.Count()) return false;
  std::vector<std::array<int32_t, 3>> triangles;
  const size_t n = Points.Count() - s;
  if (SortedAndApart(Points.Xyz.data() + 3 * s, n, Tolerance)) {
    // Already as the cleaning would leave it: triangulated in place.
    if (n > 2) triangles = DelaunayTriangulator().Run(Points.Xyz.data() + 3 * s, n);
    // Also the way out for two points or fewer, where no triangulation was run.
    if (triangles.empty()) return false;
  } else {
    PointList part;
    ValueRowTable partRows;
    if (!CleanPart(s, true, part, partRows)) return false;
    triangles = Triangulate(part);
    if (triangles.empty()) return false;
    // Done only after the triangulation has succeeded. The triangles index the cleaned part, so
    // the points must be replaced before the elements are of use.
    ReplacePart(s, part, partRows);
  }
  const int32_t offset = static_cast<int32_t>(s);
  const size_t base = Elements.size();
  // Parts append one after another: room grows by doubling, not per part.
  if (base > 0) mirvex::GrowLarge(Elements, triangles.size());
  mirvex::ResizeLarge(Elements, base + triangles.size());
  mirvex::ParallelChunks(static_cast<int64_t>(triangles.size()), int64_t(1) << 16, [&](int64_t first, int64_t last) {
    for (size_t k = static_cast<size_t>(first); k < static_cast<size_t>(last); ++k) {
      // Triangle indices count from the start of the part: with s = 100 the triangle 0, 1, 2
      // becomes 100, 101, 102.
      const int32_t nodes[3] = {triangles[k][0] + offset, triangles[k][1] + offset, triangles[k][2] + offset};
      Elements[base + k] = MakeElement(nodes, 3);
    }
  });
  return true;
}

// Checks only the nodes that the element's type uses; the remaining entries of Node are not looked
// at. A list without elements is valid.
bool CCSVReader::ElementIndicesValid() const {
  const int64_t n = static_cast<int64_t>(Points.Count());
  for (const ElementRecord& e : Elements) {
    const int32_t count = ElementNodeCount(e.Type);
    for (int32_t k = 0; k < count; ++k)
      if (e.Node[k] < 0 || e.Node[k] >= n) return false;
  }
  return true;
}

// Feeds the remaining rows, in file order and on the calling thread, to two callbacks: part() for
// a '<' row and row(m, number) for one of m fields. The callbacks may therefore keep state between
// calls. The number accessor hides whether the values were converted in bulk or are parsed field
// by field.
template <class PartRow, class ValueRow>
void CCSVReader::ForEachPartRow(PartRow part, ValueRow row) {
  std::vector<NumberRowChunk> chunks;
  if (ConvertRemainingRows(chunks, true)) {
    for (const NumberRowChunk& chunk : chunks) {
      const double* v = chunk.Values.data();
      for (const int32_t m : chunk.Counts) {
        // A negative count marks a '<' row, which has no values, so v must not move. Counts of 3,
        // -1, 4 give a row from v[0] to v[2], a part break, and a row from v[3] to v[6].
        if (m < 0) {
          part();
          continue;
        }
        row(m, [v](int k) { return v[k]; });
        v += m;
      }
    }
    return;
  }
  int m = 0;
  while (NextRowFields(m)) {
    if (lineBegin_[0] == '<')
      part();
    else
      row(m, [this](int k) { return Number(k); });
  }
}

bool CCSVReader::ReadPointRows() {
  // Kept apart because FormatType is overwritten with kFormatBlocks while parts are being meshed
  // and has to be put back if a later part fails.
  const int code = FormatType;
  int minFields = 0, width = 0;
  if (!PointRowLayout(code, minFields, width)) return false;
  if (!SkipHeaderLines()) return false;
  ValueRows.Width = width;
  const size_t lines = RemainingLineCount();
  mirvex::ReserveLarge(Points.Xyz, 3 * lines);
  mirvex::ReserveLarge(ValueRows.Values, lines * static_cast<size_t>(width));
  // In the other layouts a '<' row is passed over and the points around it form one list.
  const bool parts = code == 2 || code == 3 || code == 102 || code == 103;
  const bool grid = code == 2 || code == 3;
  size_t partStart = 0;
  bool giveUp = false;
  // A '<' row closes a part.
  auto partRow = [&] {
    // A '<' row ahead of the first point closes nothing. After a failure later parts are no longer
    // meshed, though their points are still collected.
    if (Points.Empty() || giveUp || !parts) return;
    if (grid ? MeshPartAsGrid(partStart) : TriangulatePart(partStart)) {
      FormatType = kFormatBlocks;
      DataKind = kKindMesh;
      // Read after meshing, since the cleaning may have shortened the part.
      partStart = Points.Count();
    } else {
      giveUp = true;
      partStart = 0;
      FormatType = code;
    }
  };
  // A row of m fields, field k's value number(k).
  auto pointRow = [&](int m, auto number) {
    if (m < minFields) return;
    Points.Add(number(0), number(1), number(2));
    if (width > 0) {
      // Six is the largest width in PointRowLayout. For layout 52 each value is limited to the
      // range 0 to 1, so -0.2 is stored as 0 and 1.7 as 1.
      double row[6];
      for (int k = 0; k < width; ++k) row[k] = number(3 + k);
      if (code == 52)
        for (int k = 0; k < width; ++k) row[k] = row[k] < 0.0 ? 0.0 : (row[k] > 1.0 ? 1.0 : row[k]);
      // Exactly one row is added per point, in step with Points, which keeps RowPerPoint true for
      // layouts with values.
      ValueRows.Values.insert(ValueRows.Values.end(), row, row + width);
    }
  };
  ForEachPartRow(partRow, pointRow);
  // True only if at least one part was meshed and none has failed; what remains is the part after
  // the last '<' row.
  if (FormatType == kFormatBlocks) {
    // A closing "<" row leaves an empty last part: nothing more to mesh.
    if (partStart == Points.Count() || (grid ? MeshPartAsGrid(partStart) : TriangulatePart(partStart))) {
      DataKind = kKindMesh;
      return ElementIndicesValid();
    }
    // The last part can't be meshed: the earlier parts keep their elements,
    // as if this part had been the first to fail.
    FormatType = code;
    giveUp = true;
  }
  // Returns ahead of the sorting below: elements of earlier parts refer to points by position, and
  // reordering the points would break them.
  if (giveUp) {
    DataKind = kKindPoints;
    return ElementIndicesValid();
  }
  // Reached when no part was meshed and none failed, so the points are treated as one set and
  // Elements is still empty.
  switch (code) {
    case 5: case 6:
      DataKind = kKindVectors;
      break;
    case 23: case 24:
      FinishGrid();  // on the file order
      break;
    case 52:
      SortUniquePoints(Points, ValueRows);
      DataKind = kKindColouredPoints;
      break;
    case 102: case 103:
      SortUniquePoints(Points, ValueRows);
      // The result can be ignored, because a failure leaves Elements empty and the next line then
      // reports plain points. The sort above removes only full duplicates; points sharing x and y
      // are thinned inside this call, and stay if no mesh results.
      if (Points.Count() > 2) TriangulatePart(0);
      DataKind = Elements.empty() ? kKindPoints : kKindMesh;
      break;
    default:  // 2, 3
      // DetectGrid needs points of equal y next to each other. The x, y pairs (0,1), (0,0), (1,1),
      // (1,0) only show two rows of two once they are sorted.
      SortUniquePoints(Points, ValueRows);
      FinishGrid();
      break;
  }
  return true;
}

// Works in two passes. The first collects the rows and notes where each part starts and ends. The
// second turns each part so that its normal points along z, triangulates it in that plane, and
// appends the unprojected points with the triangles.
bool CCSVReader::ReadTriangulatedRows() {
  if (!SkipHeaderLines()) return false;
  const bool withValue = FormatType == kFormatPlaneTriangleValues;
  ValueRows.Width = withValue ? 1 : 0;
  // A half-open range [Start, End) into all, and into values when there are any, with the normal
  // of the plane the points lie in.
  struct Part {
    size_t Start, End;
    double Normal[3];
  };
  std::vector<Part> parts;
  PointList all;
  std::vector<double> values;
  double normal[3] = {0.0, 0.0, 1.0};
  bool expectNormal = true;
  size_t start = 0;
  auto closePart = [&] {
    parts.push_back({start, all.Count(), {normal[0], normal[1], normal[2]}});
    start = all.Count();
  };
  // A '<' row closes a part; the next part's first row is its normal.
  auto partRow = [&] {
    closePart();
    expectNormal = true;
  };
  auto valueRow = [&](int m, auto number) {
    if (expectNormal) {
      if (m < 3) return;
      normal[0] = number(0);
      normal[1] = number(1);
      normal[2] = number(2);
      // A row that gives no usable direction is skipped and the next one is tried as the normal; a
      // NaN result fails the comparison too. No point is stored before a normal is accepted, so a
      // part without one stays empty.
      if (NormalizeVector(normal) >= 2.2250738585072014e-308) expectNormal = false;
      return;
    }
    // Short rows are skipped whole, which keeps all and values at the same length.
    if (m < (withValue ? 4 : 3)) return;
    all.Add(number(0), number(1), number(2));
    if (withValue) values.push_back(number(3));
  };
  ForEachPartRow(partRow, valueRow);
  // The last part needs no '<' row after it. If there was one, this adds an empty part, which the
  // loop below skips.
  closePart();

  const double up[3] = {0.0, 0.0, 1.0};
  for (const Part& part : parts) {
    const size_t n = part.End - part.Start;
    // Too few points for a triangle: the part adds neither points nor elements.
    if (n <= 2) continue;
    PointList points;
    points.Xyz.assign(all.Xyz.begin() + static_cast<std::ptrdiff_t>(3 * part.Start),
                      all.Xyz.begin() + static_cast<std::ptrdiff_t>(3 * part.End));
    ValueRowTable rows;
    rows.Width = ValueRows.Width;
    if (withValue)
      rows.Values.assign(values.begin() + static_cast<std::ptrdiff_t>(part.Start),
                         values.begin() + static_cast<std::ptrdiff_t>(part.End));
    ComputeBoundingBox(points);
    const double c[3] = {(BoundingBox[0] + BoundingBox[1]) * 0.5, (BoundingBox[2] + BoundingBox[3]) * 0.5,
                         (BoundingBox[4] + BoundingBox[5]) * 0.5};
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Matrix4RotateToVector(m, part.Normal, up);
    Matrix4Translate(m, -c[0], -c[1], -c[2]);
    PointList projected;
    projected.Xyz.resize(3 * n);
    for (size_t i = 0; i < n; ++i) {
      const double* p = points.Point(i);
      double* q = projected.Point(i);
      // The matrix is stored column by column with the translation in m[12] to m[14], so q[0] =
      // m[0]*x + m[4]*y + m[8]*z + m[12].
      for (int a = 0; a < 3; ++a) q[a] = m[a] * p[0] + m[4 + a] * p[1] + m[8 + a] * p[2] + m[12 + a];
    }
    // Duplicates are judged in the projected plane, so points one above the other along the normal
    // become one. Points and rows follow the same order, which lets the triangles of projected
    // index points directly.
    SortUniqueProjectedPointsXY(projected, points, rows);
    const std::vector<std::array<int32_t, 3>> triangles = Triangulate(projected);
    // Taken before this part's points are appended, so it is the position its first point will
    // get.
    const int32_t offset = static_cast<int32_t>(Points.Count());
    for (const auto& t : triangles) {
      const int32_t nodes[3] = {t[0] + offset, t[1] + offset, t[2] + offset};
      AppendElement(nodes, 3);
    }
    Points.Xyz.insert(Points.Xyz.end(), points.Xyz.begin(), points.Xyz.end());
    ValueRows.Values.insert(ValueRows.Values.end(), rows.Values.begin(), rows.Values.end());
  }
  return Points.Count() >= 3 && !Elements.empty();
}

// Each row with enough fields gives the two ends of a segment, stored as points 2k and 2k + 1.
// With values, fields 6 and 7 belong to the first and the second end. The ends are welded only
// after the elements are built.
bool CCSVReader::ReadSegmentRows() {
  if (!SkipHeaderLines()) return false;
  const bool withValues = FormatType == kFormatSegmentValues;
  const int minFields = withValues ? 8 : 6;
  ValueRows.Width = withValues ? 1 : 0;
  std::vector<NumberRowChunk> chunks;
  if (ConvertRemainingRows(chunks)) {
    // Each chunk's first segment, counted in file order; then the chunks
    // fill their ends at once.
    std::vector<size_t> first(chunks.size() + 1, 0);
    for (size_t c = 0; c < chunks.size(); ++c) {
      size_t rows = 0;
      // The comparison adds 1 or 0: with minFields 6, rows of 6, 5 and 7 fields count as two
      // segments. The test must match the one in the filling loop, or chunks would write into each
      // other's places.
      for (const int32_t m : chunks[c].Counts) rows += m >= minFields;
      first[c + 1] = first[c] + rows;
    }
    mirvex::ResizeLarge(Points.Xyz, 6 * first.back());
    if (withValues) mirvex::ResizeLarge(ValueRows.Values, 2 * first.back());
    mirvex::ParallelChunks(static_cast<int64_t>(chunks.size()), 1, [&](int64_t begin, int64_t end) {
      for (size_t c = static_cast<size_t>(begin); c < static_cast<size_t>(end); ++c) {
        const double* v = chunks[c].Values.data();
        double* xyz = Points.Xyz.data() + 6 * first[c];
        double* values = withValues ? ValueRows.Values.data() + 2 * first[c] : nullptr;
        for (const int32_t m : chunks[c].Counts) {
          if (m >= minFields) {
            xyz = std::copy_n(v, 6, xyz);
            if (values) values = std::copy_n(v + 6, 2, values);
          }
          // Moves past the whole row, including skipped rows and surplus fields, so that v stays
          // at a row start.
          v += m;
        }
      }
    });
    std::vector<NumberRowChunk>().swap(chunks);
  } else {
    int m = 0;
    while (NextRowFields(m)) {
      if (m < minFields) continue;
      Points.Add(Number(0), Number(1), Number(2));
      Points.Add(Number(3), Number(4), Number(5));
      if (withValues) {
        ValueRows.Values.push_back(Number(6));
        ValueRows.Values.push_back(Number(7));
      }
    }
  }
  if (Points.Count() < 2) return false;
  const size_t segments = Points.Count() / 2;
  Elements.reserve(segments);
  for (size_t k = 0; k < segments; ++k) {
    const int32_t nodes[2] = {static_cast<int32_t>(2 * k), static_cast<int32_t>(2 * k + 1)};
    AppendElement(nodes, 2);
  }
  WeldSegmentPoints(Elements, Points, ValueRows);
  return true;
}

// Merges equal points and points the elements at the survivors. Segments A-B and B-C arrive as the
// points A, B, B, C; if they sort in that order, merged is {0, 1, 1, 2} and the segments become
// 0-1 and 1-2. The points end up in x, y, z order instead of file order.
void CCSVReader::WeldSegmentPoints(std::vector<ElementRecord>& elements, PointList& points,
                                   ValueRowTable& rows) const {
  if (points.Count() < 3 || elements.empty()) return;
  const std::vector<SortKey> keys = SortedKeys(points.Xyz.data(), points.Count(), false);
  std::vector<int32_t> merged(points.Count());
  PointList out;
  out.Xyz.reserve(points.Xyz.size());
  int32_t start = -1;
  for (const SortKey& k : keys) {
    // Compares with the first point of the group, not with the previous one, so a chain of close
    // points can't drift away from the point that represents it.
    if (start < 0 || !PointsEqual(points.At(static_cast<size_t>(k.Index)), points.At(static_cast<size_t>(start)))) {
      start = k.Index;
      out.Add(points.At(static_cast<size_t>(start)));
    }
    merged[static_cast<size_t>(k.Index)] = static_cast<int32_t>(out.Count() - 1);
  }
  for (ElementRecord& e : elements) {
    const int32_t count = ElementNodeCount(e.Type);
    for (int32_t j = 0; j < count; ++j)
      if (e.Node[j] >= 0 && static_cast<size_t>(e.Node[j]) < merged.size())
        e.Node[j] = merged[static_cast<size_t>(e.Node[j])];
  }
  if (!rows.Empty() && rows.Width > 0) {
    const size_t w = static_cast<size_t>(rows.Width);
    const size_t n = std::min(rows.Count(), merged.size());
    // Starts from zeros, so a point that no value row reaches gets 0.
    std::vector<double> cut(out.Count() * w, 0.0);
    // Ascending read index: where ends merge, the latest row stays.
    for (size_t i = 0; i < n; ++i) std::copy_n(rows.Row(i), w, cut.data() + static_cast<size_t>(merged[i]) * w);
    rows.Values.swap(cut);
  }
  points.Xyz.swap(out.Xyz);
}

bool CCSVReader::ReadLabelRows() {
  if (!SkipHeaderLines()) return false;
  // Reads up to f[7], so both callers check for eight fields first.
  auto label = [](const Field* f) {
    PointLabel l;
    l.Text = FieldString(f[3]);
    l.Size = FieldInteger(f[4]);
    l.Color[0] = FieldNumber(f[5]);
    l.Color[1] = FieldNumber(f[6]);
    l.Color[2] = FieldNumber(f[7]);
    return l;
  };
  std::vector<int64_t> bounds;
  if (RemainingRuns(bounds)) {
    // Separate lists for each run let the threads append without locking. They are joined in run
    // order, which is file order.
    struct Run {
      PointList Points;
      std::vector<PointLabel> Labels;
    };
    std::vector<Run> runs(bounds.size() - 1);
    for (size_t c = 0; c < runs.size(); ++c) {
      // A row of eight fields takes 16 bytes or more: room for that many,
      // taken from memory only as the rows fill it.
      const size_t most = static_cast<size_t>(bounds[c + 1] - bounds[c]) / 16 + 1;
      mirvex::ReserveLarge(runs[c].Points.Xyz, 3 * most);
      mirvex::ReserveLarge(runs[c].Labels, most);
    }
    size_t used = 0;
    const bool ok = SplitRuns(bounds, false, [&](size_t c, const RowView& r) {
      if (r.Count < 8) return;
      // Point and label are added together, so label i belongs to point i.
      runs[c].Points.Add(FieldNumber(r.Fields[0]), FieldNumber(r.Fields[1]), FieldNumber(r.Fields[2]));
      runs[c].Labels.push_back(label(r.Fields));
    }, used);
    if (ok) {
      size_t total = 0;
      for (size_t c = 0; c < used; ++c) total += runs[c].Labels.size();
      mirvex::ReserveLarge(Points.Xyz, 3 * total);
      Labels.reserve(total);
      for (size_t c = 0; c < used; ++c) {
        Points.Xyz.insert(Points.Xyz.end(), runs[c].Points.Xyz.begin(), runs[c].Points.Xyz.end());
        std::move(runs[c].Labels.begin(), runs[c].Labels.end(), std::back_inserter(Labels));
        // Frees the run as soon as it is copied, so that the file's points are not held twice
        // until the end.
        runs[c] = Run();
      }
      return true;
    }
  }
  // Starts with empty results even after a failed attempt above: the runs were local, and Points
  // and Labels are filled only on success.
  int m = 0;
  while (NextRowFields(m)) {
    if (m < 8) continue;
    Points.Add(Number(0), Number(1), Number(2));
    Labels.push_back(label(fields_.data()));
  }
  return true;
}

bool CCSVReader::ReadCadFileName() {
  if (!SkipHeaderLines()) return false;
  if (!NextDataLine()) return false;
  // Takes the line whole and not split into fields, so a separator within the name is kept.
  CadFileName = mirvex::DecodeToUtf8(LineReader.CurrentLine);
  return true;
}
