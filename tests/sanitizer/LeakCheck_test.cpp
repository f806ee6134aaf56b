// The leak check that ends every test process, under the environment ctest
// gives the tests.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kNotPlaced = 4;

// The address of a heap block of the size of the module's thread-local
// block, freed at once.
uintptr_t HeapBlock() {
  void* volatile block = std::malloc(40);
  const auto address = reinterpret_cast<uintptr_t>(block);
  std::free(block);
  return address;
}

// A child process: opens the module, takes heap blocks until the next one
// would start 16 bytes past a page boundary, lets the loader put the
// module's thread-local block there and ends with a normal exit and its leak
// check; kNotPlaced, without the check, when the block lands elsewhere.
[[noreturn]] void UseTheModuleJustPastAPageBoundary() {
  void* module = dlopen(MIRVEX_DYNAMIC_TLS_MODULE, RTLD_NOW);
  if (!module) std::_Exit(2);
  auto touch = reinterpret_cast<char* (*)()>(dlsym(module, "TouchThreadBlock"));
  if (!touch) std::_Exit(3);
  uintptr_t last = HeapBlock();
  for (int i = 0; i < 1024; ++i) {
    const uintptr_t next = HeapBlock();
    if ((2 * next - last) % 4096 == 16) break;
    last = next;
  }
  if (reinterpret_cast<uintptr_t>(touch()) % 4096 != 16) std::_Exit(kNotPlaced);
  std::exit(0);
}

}  // namespace

// GCC 12's runtime takes a dynamic thread-local block that starts 16 bytes
// past a page boundary for one with an old glibc's header before it, and its
// leak check reads the heap's own header there as the block's range.
TEST(LeakCheck, ADynamicThreadLocalBlockJustPastAPageBoundaryLetsTheProcessEnd) {
  std::fflush(nullptr);  // the child's exit flushes what the parent holds
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) UseTheModuleJustPastAPageBoundary();
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  ASSERT_NE(WEXITSTATUS(status), kNotPlaced) << "the block landed elsewhere";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
