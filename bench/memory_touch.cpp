// What a load pays for memory on this machine, apart from any code of ours:
// the first write to each 4 KiB of an anonymous mapping asking for huge
// pages, for memory this process has not used (new) and for memory it freed
// a moment ago (reused), on one thread and on all worker threads. On virtual
// machines whose host takes back the guest's free memory, new memory can cost
// many times the reused; every MiB a load keeps then costs that much.
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "BenchUtil.h"
#include "util/WorkerThreads.h"

namespace {

constexpr size_t kBytes = size_t(512) << 20;
constexpr size_t kHuge = size_t(2) << 20;

struct Mapping {
  void* base = MAP_FAILED;
  char* data = nullptr;
};

Mapping Map() {
  Mapping m;
  m.base = ::mmap(nullptr, kBytes + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m.base == MAP_FAILED) return m;
  const uintptr_t p = reinterpret_cast<uintptr_t>(m.base);
  m.data = reinterpret_cast<char*>((p + kHuge - 1) & ~(kHuge - 1));
  ::madvise(m.data, kBytes, MADV_HUGEPAGE);
  return m;
}

void Unmap(Mapping& m) {
  if (m.base != MAP_FAILED) ::munmap(m.base, kBytes + kHuge);
  m = Mapping();
}

// Milliseconds per GiB to write one byte of every page on `threads` threads.
double TouchMsPerGiB(const Mapping& m, int threads) {
  if (!m.data) return -1.0;
  bench::Timer timer;
  std::vector<std::thread> pool;
  const size_t part = kBytes / static_cast<size_t>(threads);
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&m, part, t] {
      for (size_t o = part * static_cast<size_t>(t); o < part * static_cast<size_t>(t + 1); o += 4096)
        m.data[o] = 1;
    });
  for (std::thread& thread : pool) thread.join();
  return timer.Seconds() * 1000.0 * double(size_t(1) << 30) / double(kBytes);
}

}  // namespace

int main() {
  const int threads = mirvex::WorkerThreads();
  Mapping a = Map(), b = Map();
  const double newOne = TouchMsPerGiB(a, 1);
  const double newAll = TouchMsPerGiB(b, threads);
  Unmap(a);
  Unmap(b);
  Mapping c = Map(), d = Map();
  const double reusedOne = TouchMsPerGiB(c, 1);
  const double reusedAll = TouchMsPerGiB(d, threads);
  Unmap(c);
  Unmap(d);
  bench::Report("memory_touch_threads", threads, "threads");
  bench::Report("memory_touch_new_1_thread", newOne, "ms/GiB");
  bench::Report("memory_touch_new_all_threads", newAll, "ms/GiB");
  bench::Report("memory_touch_reused_1_thread", reusedOne, "ms/GiB");
  bench::Report("memory_touch_reused_all_threads", reusedAll, "ms/GiB");
  return 0;
}
