#pragma once
// Merge of coincident vertices: vertices closer than a per-axis tolerance
// (a hundred-thousandth of the axis extent) become one, and every input
// vertex learns the index of the vertex that replaces it. Each merge takes
// its tolerances from its own vertices and can report them.
#include <cstddef>
#include <cstdint>
#include <vector>

struct VertexRecord {
  double X = 0.0, Y = 0.0, Z = 0.0;
  int32_t Index = 0;  // input index
};

struct VertexRemap {
  int32_t NewIndex = 0;
  int32_t InputIndex = 0;
};

// Per-axis tolerances of one merge (x, y, z); all 0 makes nothing coincide.
struct MergeTolerance {
  double Axis[3] = {0.0, 0.0, 0.0};
};

// Descending x, then y, then z; x and y values within tolerance count as
// equal, z is compared exactly. Not a strict weak ordering in general.
bool VertexLess(const VertexRecord& a, const VertexRecord& b, const MergeTolerance& tol);
// Each coordinate difference strictly below the tolerance of its axis.
bool PointsCoincide(const VertexRecord& a, const VertexRecord& b, const MergeTolerance& tol);

// Numbers the vertices 0, 1, ... in list order, sets the tolerances from their
// bounding box (stored into `box` as x min, x max, y min, y max, z min, z max
// when given), sorts them in VertexLess order (records it cannot tell apart
// in descending exact x, y, z, then input order; a defined order whatever the
// data), keeps each vertex that does not coincide with the last kept one,
// replaces the list by the kept vertices and appends one entry per input
// vertex to `remap`, in input order; `used` receives the tolerances. An
// empty list is left alone (`box` and `used` too). False, everything
// unchanged, when the list has more than 2^31 - 1 vertices; std::bad_alloc
// when memory runs out.
bool MergeCoincidentVertices(std::vector<VertexRecord>& vertices, std::vector<VertexRemap>& remap,
                             double* box = nullptr, MergeTolerance* used = nullptr);

// The same merge over a flat array of `count` points (x, y, z each): `kept`
// receives the kept points (three values each, in sorted order) and
// `newIndex` the new index of every input point. Gives the result of
// MergeCoincidentVertices on the same values.
bool MergeCoincidentPoints(const float* xyz, std::size_t count, std::vector<float>& kept,
                           std::vector<int32_t>& newIndex, double* box = nullptr, MergeTolerance* used = nullptr);
bool MergeCoincidentPoints(const double* xyz, std::size_t count, std::vector<double>& kept,
                           std::vector<int32_t>& newIndex, double* box = nullptr, MergeTolerance* used = nullptr);
