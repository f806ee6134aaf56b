#pragma once
// Element records as comparable rows (type code and four nodes) for tests
// that check the elements a reader stored.
#include <vector>

#include "cad/ModelData.h"
#include "util/ElementRecord.h"

namespace mirvex::test {

struct Element {
  int type, a, b, c, d;
  bool operator==(const Element& o) const {
    return type == o.type && a == o.a && b == o.b && c == o.c && d == o.d;
  }
};

inline std::vector<Element> Elements(const std::vector<ElementRecord>& table) {
  std::vector<Element> out;
  for (const ElementRecord& e : table) out.push_back({e.Type, e.Node[0], e.Node[1], e.Node[2], e.Node[3]});
  return out;
}

inline std::vector<Element> Elements(const ModelData& m) { return Elements(m.Elements); }

}  // namespace mirvex::test
