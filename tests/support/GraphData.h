#pragma once
// The data of a graph's data set by its index, for tests that know the data
// set is there.
#include "core/CGraphDrawCore.h"

namespace mirvex::test {

inline CShapeData& Data(CGraphDrawCore& core, int i) { return core.GetDataAt(i)->Data; }

}  // namespace mirvex::test
