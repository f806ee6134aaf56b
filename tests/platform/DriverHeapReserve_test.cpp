#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/DriverHeapReserve.h"

namespace {

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

bool HugePagesOn() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(in, modes);
  return !modes.empty() && modes.find("[never]") == std::string::npos;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizerHeap = true;
#else
constexpr bool kSanitizerHeap = false;
#endif
#else
constexpr bool kSanitizerHeap = false;
#endif

// What the driver does with a list's arrays: blocks of a few MiB taken,
// cleared and filled.
constexpr size_t kCopy = size_t(2400) << 10;
constexpr int kCopies = 16;

std::vector<char*> TakeCopies() {
  std::vector<char*> copies;
  for (int i = 0; i < kCopies; ++i) {
    char* p = static_cast<char*>(std::malloc(kCopy));
    if (!p) break;
    std::memset(p, 0, kCopy);
    std::memset(p, i + 1, kCopy);
    copies.push_back(p);
  }
  return copies;
}

TEST(DriverHeapReserveTest, CopiesAfterAReserveHoldTheirBytesAndTakeHugePages) {
  long faults = 0;
  {
    mirvex::DriverHeapReserve reserve;
    reserve.Ensure(0);
    reserve.Ensure(size_t(kCopies) * kCopy);
    const long before = MinorFaults();
    std::vector<char*> copies = TakeCopies();
    faults = MinorFaults() - before;
    ASSERT_EQ(copies.size(), size_t(kCopies));
    for (int i = 0; i < kCopies; ++i) {
      EXPECT_EQ(copies[i][0], i + 1);
      EXPECT_EQ(copies[i][kCopy - 1], i + 1);
    }
    for (char* p : copies) std::free(p);
    // A sanitizer's allocator stands in for glibc's: nothing is steered.
    EXPECT_EQ(reserve.Active(), !kSanitizerHeap);
    if (!reserve.Active()) return;
    if (!HugePagesOn()) GTEST_SKIP() << "transparent huge pages are off on this machine";
  }
  // 4 KiB pages would fault once per page.
  EXPECT_LT(faults, static_cast<long>(kCopies * (kCopy / 4096) / 4));
  // The heap goes on as before once the reserve is gone.
  std::vector<char*> copies = TakeCopies();
  EXPECT_EQ(copies.size(), size_t(kCopies));
  for (char* p : copies) std::free(p);
}

}  // namespace
