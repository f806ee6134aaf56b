#include "util/ElementRecord.h"

#include <gtest/gtest.h>

namespace {

// The codes readers give by node count are the numbers stored files hold,
// and each reads back as that many nodes.
TEST(ElementRecord, TypeOfNodeCountIsTheStoredCode) {
  const int32_t stored[5] = {0, 0, 10, 20, 30};
  for (int n = 0; n <= 4; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(ElementTypeOfNodeCount(n), stored[n]);
    if (n >= 1) {
      EXPECT_EQ(ElementNodeCount(ElementTypeOfNodeCount(n)), n);
    }
  }
  EXPECT_EQ(ElementTypeOfNodeCount(5), 0);
  EXPECT_EQ(ElementTypeOfNodeCount(-1), 0);
}

TEST(ElementRecord, TrianglesAreCodes20And21Only) {
  for (int32_t code : {0, 10, 11, 12, 20, 21, 22, 30})
    EXPECT_EQ(IsTriangleElement(code), code == 20 || code == 21) << code;
}

}  // namespace
