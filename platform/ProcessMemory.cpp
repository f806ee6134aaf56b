#include "ProcessMemory.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define MIRVEX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIRVEX_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef MIRVEX_ADDRESS_SANITIZER
// The sanitizer runtime's own (sanitizer/allocator_interface.h, not installed
// with every compiler).
extern "C" void __sanitizer_purge_allocator(void);
#endif

namespace {

// The last peak read, and when (steady clock); 0 when none since a reset.
std::mutex gPeakMutex;
double gPeakMiB = 0.0;
std::chrono::steady_clock::time_point gPeakTime;

// A figure of /proc/self/status ("VmHWM:", "VmRSS:", "VmSize:") in kB;
// false where it has none. Read into a buffer of its own: no stream, no
// heap block per reading (it is read when memory is short).
bool StatusKiB(const char* field, unsigned long long& kb) {
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[8192];
  size_t size = 0;
  for (ssize_t n; size + 1 < sizeof text && (n = ::read(fd, text + size, sizeof text - 1 - size)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    size += static_cast<size_t>(n);
  }
  ::close(fd);
  text[size] = '\0';
  const size_t length = std::strlen(field);
  for (const char* line = text; *line;) {
    if (std::strncmp(line, field, length) == 0) {
      kb = std::strtoull(line + length, nullptr, 10);
      return true;
    }
    const char* next = std::strchr(line, '\n');
    if (!next) break;
    line = next + 1;
  }
  return false;
}

// The same in MiB, 0 where it has none.
double StatusMiB(const char* field) {
  unsigned long long kb = 0;
  return StatusKiB(field, kb) ? static_cast<double>(kb) / 1024.0 : 0.0;
}

}  // namespace

double mirvex::PeakMemoryMiB() {
  const double peak = StatusMiB("VmHWM:");
  const std::lock_guard<std::mutex> lock(gPeakMutex);
  gPeakMiB = peak;
  gPeakTime = std::chrono::steady_clock::now();
  return peak;
}

double mirvex::RecentPeakMemoryMiB() {
  {
    const std::lock_guard<std::mutex> lock(gPeakMutex);
    if (gPeakMiB > 0.0 && std::chrono::steady_clock::now() - gPeakTime < std::chrono::milliseconds(1)) return gPeakMiB;
  }
  return PeakMemoryMiB();
}

double mirvex::CurrentMemoryMiB() { return StatusMiB("VmRSS:"); }

void mirvex::ResetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
  const std::lock_guard<std::mutex> lock(gPeakMutex);
  gPeakMiB = 0.0;
}

unsigned long long mirvex::AvailableMemoryBytes() {
  std::ifstream info("/proc/meminfo");
  std::string key;
  while (info >> key) {
    if (key == "MemAvailable:") {
      unsigned long long kb = 0;
      info >> kb;
      return kb * 1024ull;
    }
    std::getline(info, key);
  }
  return 0;
}

unsigned long long mirvex::AddressSpaceLeftBytes() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return ULLONG_MAX;
  unsigned long long mappedKiB = 0;
  if (!StatusKiB("VmSize:", mappedKiB)) return ULLONG_MAX;
  const unsigned long long mapped = mappedKiB * 1024ull;
  return mapped >= limit.rlim_cur ? 0 : limit.rlim_cur - mapped;
}

void mirvex::ShareHeapUnderAddressLimit() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (AddressSpaceLeftBytes() != ULLONG_MAX) mallopt(M_ARENA_MAX, 1);
  });
}

void mirvex::ReturnFreeMemory() {
#ifdef MIRVEX_ADDRESS_SANITIZER
  // The sanitizer's allocator holds freed blocks in its quarantine and its
  // size classes; the C library's heap is not used.
  __sanitizer_purge_allocator();
#else
  malloc_trim(0);
#endif
}

#undef MIRVEX_ADDRESS_SANITIZER
