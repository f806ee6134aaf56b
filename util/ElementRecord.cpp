/*
 * Stores node values in a record as given; a separate check holds them against a point count.
 */
#include "ElementRecord.h"

int32_t ValidElementNodeCount(const ElementRecord& record, int32_t pointCount) {
  const int32_t n = ElementNodeCount(record.Type);
  // Slots past n go untested, and an unknown type code gives n = 0, so 0 is returned.
  for (int32_t i = 0; i < n; ++i)
    if (record.Node[i] < 0 || record.Node[i] >= pointCount) return 0;
  return n;
}

bool SetMeshElement(std::vector<ElementRecord>& table, int64_t index, int32_t typeCode, int32_t nodeCount,
                    const int32_t* nodes) {
  if (index < 0 || static_cast<uint64_t>(index) >= table.size() || nodeCount < 0 || nodeCount > 4) return false;
  // Null passes with a count of 0, which changes only the type.
  if (nodeCount > 0 && !nodes) return false;
  ElementRecord& e = table[static_cast<size_t>(index)];
  e.Type = typeCode;
  for (int32_t k = 0; k < nodeCount; ++k) e.Node[k] = nodes[k];
  return true;
}
