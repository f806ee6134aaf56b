/*
 * Takes blocks around and above kHugePageBlockMin, fills them to the last byte and frees each with
 * its own size.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/HugePageBlock.h"

namespace {

TEST(HugePageBlockTest, BlocksOfEverySizeCanBeFilledAndFreed) {
  const size_t sizes[] = {0, 1, 4096, mirvex::kHugePageBlockMin - 1, mirvex::kHugePageBlockMin,
                          mirvex::kHugePageBlockMin + 1, 5 * mirvex::kHugePageBlockMin + 12345,
                          3 * mirvex::kHugePageBlockMin - 100, 20 * mirvex::kHugePageBlockMin + 1};
  for (size_t size : sizes) {
    char* block = static_cast<char*>(mirvex::AllocateHugePageBlock(size));
    ASSERT_NE(block, nullptr) << size;
    // From the threshold up a block must start on a 2 MiB boundary; below it only non-null is
    // required, even for size 0.
    if (size >= mirvex::kHugePageBlockMin) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (size_t(2) << 20), 0u);
    }
    std::memset(block, 0x5a, size);
    if (size) {
      EXPECT_EQ(block[size - 1], 0x5a);
    }
    mirvex::FreeHugePageBlock(block, size);
  }
  mirvex::FreeHugePageBlock(nullptr, 100);
}

TEST(HugePageBlockTest, AnImpossibleSizeGivesNull) {
  // So near the top of size_t, rounding up to 2 MiB would wrap around.
  EXPECT_EQ(mirvex::AllocateHugePageBlock(~size_t{0} - 100), nullptr);
}

}  // namespace
