#include "ModelData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "util/LargeVector.h"
#include "util/PointPartElements.h"
#include "util/WorkerThreads.h"

namespace {

// Pointer to the point of a node, or none when the node is no point.
const double* NodePoint(const PointTable& points, int32_t node) {
  return node >= 0 && node < points.Count() ? points.Point(node) : nullptr;
}

// Points of the first k nodes of an element; false when one is no point.
bool ElementPoints(const PointTable& points, const ElementRecord& e, int k, const double* p[4]) {
  for (int i = 0; i < k; ++i)
    if (!(p[i] = NodePoint(points, e.Node[i]))) return false;
  return true;
}

// (b - a) x (c - a).
void TriangleNormal(const double* a, const double* b, const double* c, double n[3]) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  n[0] = u[1] * v[2] - u[2] * v[1];
  n[1] = u[2] * v[0] - u[0] * v[2];
  n[2] = u[0] * v[1] - u[1] * v[0];
}

void NormalizeNonZero(double n[3]) {
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (length != 0.0) {
    n[0] /= length;
    n[1] /= length;
    n[2] /= length;
  }
}

double SquaredDistance(const double* a, const double* b) {
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}

}  // namespace

// ---- PointTable

bool PointTable::Allocate(int32_t n) {
  Clear();
  if (n <= 0) return n == 0;
  try {
    mirvex::AssignLarge(Points, static_cast<size_t>(n) * 3, 0.0);
  } catch (const std::exception&) {
    Clear();
    return false;
  }
  return true;
}

void PointTable::Clear() {
  std::vector<double>().swap(Points);
  std::vector<int64_t>().swap(PointNumbers);
  std::vector<PointLabel>().swap(Labels);
}

// ---- ModelData

void ModelData::Release() {
  Points.Clear();
  PointNormals.Clear();
  PointGrid.Clear();
  gridsDeferred_ = false;
  std::vector<ElementRecord>().swap(Elements);
  ElementNormals.Clear();
  ElementGrid.Clear();
  std::vector<uint8_t>().swap(PointMarks);
  FeatureEdges.Clear();
  std::vector<double>().swap(TextureCoords);
  std::vector<ElementRecord>().swap(TextureElements);
  TextureImage.Release();
  ClearDataArrays();
  CurrentDataArrayIndex = 0;
}

void ModelData::ClearDataArrays() { std::vector<DataArray>().swap(DataArrays.Items); }

void ModelData::SetPoint(int32_t index, double x, double y, double z) {
  if (index < 0 || index >= PointCount()) return;
  double* p = &Points.Points[static_cast<size_t>(index) * 3];
  p[0] = x;
  p[1] = y;
  p[2] = z;
}

bool ModelData::ElementNodesValid() const {
  std::atomic<bool> valid{true};
  const int32_t points = PointCount();
  mirvex::ParallelChunks(ElementCount(), 1 << 16, [&](int64_t begin, int64_t end) {
    for (int64_t i = begin; i < end; ++i) {
      const ElementRecord& e = Elements[static_cast<size_t>(i)];
      if (ValidElementNodeCount(e, points) == 0 && ElementNodeCount(e.Type) != 0) {
        valid.store(false, std::memory_order_relaxed);
        return;
      }
    }
  });
  return valid.load();
}

bool ModelData::ComputeElementNormals() {
  if (Elements.empty()) {
    ElementNormals.Clear();
    return true;
  }
  // Normals read with the mesh are replaced in their own block.
  if (!ElementNormals.Resize(ElementCount())) return false;
  // Elements are independent: chunks in parallel, each noting a bad node.
  // Every vector is written: zero for an element without a normal.
  double* vectors = ElementNormals.Vectors.data();
  uint8_t* flags = ElementNormals.Flags.data();
  std::atomic<bool> allNodesValid{true};
  mirvex::ParallelChunks(ElementCount(), 1 << 15, [&](int64_t begin, int64_t end) {
    bool valid = true;
    for (int64_t i = begin; i < end; ++i) {
      const ElementRecord& e = Elements[static_cast<size_t>(i)];
      double* v = vectors + i * 3;
      const double* p[4];
      if (!IsTriangleElement(e.Type) && e.Type != kElementQuad) {
        v[0] = v[1] = v[2] = 0.0;
        continue;
      }
      if (!ElementPoints(Points, e, ElementNodeCount(e.Type), p)) {
        valid = false;  // no normal for an element off the points
        v[0] = v[1] = v[2] = 0.0;
        continue;
      }
      TriangleNormal(p[0], p[1], p[2], v);
      NormalizeNonZero(v);
      flags[i] = 1;
    }
    if (!valid) allNodesValid = false;
  });
  return allNodesValid;
}

namespace {

// The nodes whose normal sums an element adds to: 3 for a triangle with a
// normal, 4 for a quadrilateral, 0 for other elements, -1 for a triangle or
// quadrilateral with a node off the points.
int SummedNodes(const PointTable& points, const NormalArray& elementNormals, const ElementRecord& e, int32_t i) {
  const double* p[4];
  double n[3];
  if (IsTriangleElement(e.Type)) return !ElementPoints(points, e, 3, p) ? -1 : elementNormals.Get(i, n) ? 3 : 0;
  if (e.Type == kElementQuad) return ElementPoints(points, e, 4, p) ? 4 : -1;
  return 0;
}

// Calls add(node, normal) for what element i adds to its nodes' sums, in
// the order of the sums: a triangle's normal to its nodes; a quadrilateral's
// halves (split along the shorter diagonal, 1-2 on a tie) each to its nodes.
// Only for an element with SummedNodes > 0.
template <class Add>
void AddNormals(const PointTable& points, const NormalArray& elementNormals, const ElementRecord& e, int32_t i,
                Add add) {
  if (e.Type != kElementQuad) {
    double n[3];
    if (!elementNormals.Get(i, n)) return;
    for (int k = 0; k < 3; ++k) add(e.Node[k], n);
    return;
  }
  const double* p[4];
  for (int k = 0; k < 4; ++k) p[k] = points.Point(e.Node[k]);
  static constexpr int kAlong03[2][3] = {{0, 1, 3}, {0, 3, 2}};
  static constexpr int kAlong12[2][3] = {{0, 1, 2}, {2, 1, 3}};
  const int(*tri)[3] = SquaredDistance(p[1], p[2]) > SquaredDistance(p[0], p[3]) ? kAlong03 : kAlong12;
  for (int h = 0; h < 2; ++h) {
    const int* t = tri[h];
    double n[3];
    TriangleNormal(p[t[0]], p[t[1]], p[t[2]], n);
    NormalizeNonZero(n);
    for (int k = 0; k < 3; ++k) add(e.Node[t[k]], n);
  }
}

// Points per thread below which fewer threads are used.
constexpr int64_t kPointsPerPart = int64_t(1) << 14;

}  // namespace

bool ModelData::ComputePointNormals() {
  if (PointNormals.Count() != 0) return true;  // normals read from the file win
  if (Elements.empty()) return true;
  const int32_t count = PointCount();
  if (!PointNormals.Resize(count)) return false;
  // The sums are taken in the normal array's vectors, each in element order,
  // cleared by the thread that adds to them.
  double* sum = PointNormals.Vectors.data();
  auto clear = [sum](int64_t lo, int64_t hi) {
    std::fill(sum + lo * 3, sum + hi * 3, 0.0);
  };
  auto addTo = [sum](int32_t node, const double n[3]) {
    double* s = sum + static_cast<size_t>(node) * 3;
    s[0] += n[0];
    s[1] += n[1];
    s[2] += n[2];
  };
  const int64_t parts = mirvex::ChunkCount(count, kPointsPerPart);
  std::atomic<bool> offThePoints{false};
  if (parts == 1) {
    clear(0, count);
    for (int32_t i = 0; i < ElementCount(); ++i) {
      const ElementRecord& e = Elements[static_cast<size_t>(i)];
      const int nodes = SummedNodes(Points, ElementNormals, e, i);
      if (nodes < 0) offThePoints = true;
      if (nodes > 0) AddNormals(Points, ElementNormals, e, i, addTo);
    }
  } else {
    // The points are split into runs, each with a thread of its own that
    // walks the elements touching its points in element order, adding only
    // to its own points: every sum is taken in element order, as on one
    // thread.
    try {
      PointPartElements byPart;
      byPart.Build(Elements, count, parts, [&](int64_t i, const ElementRecord& e) {
        const int nodes = SummedNodes(Points, ElementNormals, e, static_cast<int32_t>(i));
        if (nodes < 0) offThePoints.store(true, std::memory_order_relaxed);
        return nodes > 0;
      });
      mirvex::ParallelChunks(byPart.Parts(), 1, [&](int64_t first, int64_t last) {
        for (int64_t t = first; t < last; ++t) {
          const int32_t lo = byPart.PartBegin(t), hi = byPart.PartEnd(t);
          clear(lo, hi);
          for (const int32_t* i = byPart.First(t); i < byPart.Last(t); ++i)
            AddNormals(Points, ElementNormals, Elements[static_cast<size_t>(*i)], *i,
                       [&](int32_t node, const double n[3]) {
                         if (node >= lo && node < hi) addTo(node, n);
                       });
        }
      });
    } catch (const std::exception&) {
      PointNormals.Clear();
      return false;
    }
  }
  // Sums to unit normals.
  mirvex::ParallelChunks(count, 1 << 16, [&](int64_t lo, int64_t hi) {
    for (int64_t i = lo; i < hi; ++i) {
      double* n = sum + static_cast<size_t>(i) * 3;
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      if (length == 0.0) {
        n[0] = n[1] = n[2] = 0.0;  // no normal: the vector stays zero
        continue;
      }
      n[0] /= length;
      n[1] /= length;
      n[2] /= length;
      PointNormals.Flags[static_cast<size_t>(i)] = 1;
    }
  });
  return !offThePoints.load();
}

namespace {

// An element as the element grid sees it.
struct ElementBoxes {
  const PointTable* Points;
  const std::vector<ElementRecord>* Elements;
  std::atomic<bool>* OffThePoints;
};

// The node box of element i; false for an element without nodes or with a
// node off the points (which is noted). Called from several threads.
bool ElementBox(const void* context, int32_t i, double box[6]) {
  const ElementBoxes& c = *static_cast<const ElementBoxes*>(context);
  const ElementRecord& e = (*c.Elements)[static_cast<size_t>(i)];
  const int k = ElementNodeCount(e.Type);
  if (k == 0) return false;
  const double* p[4] = {nullptr, nullptr, nullptr, nullptr};
  if (!ElementPoints(*c.Points, e, k, p)) {
    c.OffThePoints->store(true, std::memory_order_relaxed);
    return false;
  }
  for (int axis = 0; axis < 3; ++axis) box[2 * axis] = box[2 * axis + 1] = p[0][axis];
  for (int n = 1; n < k; ++n)
    for (int axis = 0; axis < 3; ++axis) {
      box[2 * axis] = std::min(box[2 * axis], p[n][axis]);
      box[2 * axis + 1] = std::max(box[2 * axis + 1], p[n][axis]);
    }
  return true;
}

}  // namespace

bool ModelData::BuildSpatialGrids() {
  gridsDeferred_ = false;
  PointGrid.Clear();
  ElementGrid.Clear();
  const int32_t points = PointCount();
  if (!PointGrid.Build(Points.BoundingBox, static_cast<size_t>(points))) return false;
  if (!PointGrid.InsertPoints(Points.Points.data(), points)) {
    PointGrid.Clear();
    return false;
  }
  if (Elements.empty()) return true;
  if (!ElementGrid.BuildForBoxes(Points.BoundingBox, Elements.size(), kMaxGridCellsPerElement)) return false;
  std::atomic<bool> offThePoints{false};
  const ElementBoxes boxes{&Points, &Elements, &offThePoints};
  if (!ElementGrid.InsertBoxes(ElementCount(), ElementBox, &boxes)) {
    PointGrid.Clear();
    ElementGrid.Clear();
    return false;
  }
  return !offThePoints;  // an element off the points is left out
}

void ModelData::DeferSpatialGrids() {
  PointGrid.Clear();
  ElementGrid.Clear();
  gridsDeferred_ = true;
}

bool ModelData::EnsureSpatialGrids() { return !gridsDeferred_ || BuildSpatialGrids(); }
