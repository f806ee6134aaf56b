#pragma once
// Mesh element records as readers, drawing, picking and exports store them,
// and node counts by type code.
//
// Type codes: 0 point (1 node), 10/11/12 line (2), 20/21 triangle (3),
// 30 quadrilateral (4), any other none (0). A quadrilateral keeps its corners
// in Z order: its boundary runs nodes 0, 1, 3, 2 (diagonals 0-3 and 1-2).
#include <cstddef>
#include <cstdint>
#include <vector>

// Element type codes. Stored files hold these numbers, so the values never
// change; 11, 12 and 21 are read as lines and a triangle like 10 and 20.
enum ElementTypeCode : int32_t {
  kElementPoint = 0,
  kElementLine = 10,
  kElementLine11 = 11,
  kElementLine12 = 12,
  kElementTriangle = 20,
  kElementTriangle21 = 21,
  kElementQuad = 30,
};

struct ElementRecord {
  int32_t Type = kElementPoint;  // an ElementTypeCode; kept as the int a file holds
  int32_t Node[4] = {0, 0, 0, 0};  // slots beyond the node count hold 0
};
static_assert(sizeof(ElementRecord) == 20, "five 32-bit values");

inline int32_t ElementNodeCount(int32_t typeCode) {
  switch (typeCode) {
    case kElementPoint: return 1;
    case kElementLine:
    case kElementLine11:
    case kElementLine12: return 2;
    case kElementTriangle:
    case kElementTriangle21: return 3;
    case kElementQuad: return 4;
    default: return 0;
  }
}
inline bool IsTriangleElement(int32_t typeCode) {
  return typeCode == kElementTriangle || typeCode == kElementTriangle21;
}
// The code readers give an element of 1 to 4 nodes (any other count: a point).
inline int32_t ElementTypeOfNodeCount(int nodeCount) {
  switch (nodeCount) {
    case 2: return kElementLine;
    case 3: return kElementTriangle;
    case 4: return kElementQuad;
    default: return kElementPoint;
  }
}
// The node count of the record when every node lies in [0, pointCount),
// else 0 (an element that would read past the points).
int32_t ValidElementNodeCount(const ElementRecord& record, int32_t pointCount);

// Writes the type code and nodeCount nodes into the record at the index (the
// other slots keep their values). False, with nothing written, for an index
// outside the table or a node count outside 0..4.
bool SetMeshElement(std::vector<ElementRecord>& table, int64_t index, int32_t typeCode, int32_t nodeCount,
                    const int32_t* nodes);
