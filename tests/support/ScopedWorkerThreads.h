#pragma once
// The worker thread count set for a scope (mirvex::SetWorkerThreads), back to
// the default when the object goes, however the test leaves the scope.
#include "util/WorkerThreads.h"

namespace mirvex::test {

class ScopedWorkerThreads {
 public:
  explicit ScopedWorkerThreads(int count = 0) { Set(count); }
  ~ScopedWorkerThreads() { mirvex::SetWorkerThreads(0); }
  ScopedWorkerThreads(const ScopedWorkerThreads&) = delete;
  ScopedWorkerThreads& operator=(const ScopedWorkerThreads&) = delete;
  void Set(int count) { mirvex::SetWorkerThreads(count); }
};

}  // namespace mirvex::test
