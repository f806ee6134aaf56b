#include "WorkerThreads.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/BusyPulse.h"
#include "platform/ProcessMemory.h"

namespace {
std::atomic<int> g_override{0};

// Threads kept for ParallelChunks: starting threads costs about a
// millisecond per call on some machines. One call at a time; each call wakes
// every kept thread, and all of them take chunks until none is left.
class KeptThreads {
 public:
  bool Run(int64_t count, void (*task)(void*, int64_t), void* context) {
    if (inKeptThread_ || pid_ != ::getpid()) return false;  // nested, or in a forked child
    std::unique_lock<std::mutex> call(callMutex_, std::try_to_lock);
    if (!call.owns_lock()) return false;
    {
      // Threads started here wait for the lock, then join this call.
      std::lock_guard<std::mutex> lock(mutex_);
      Grow(count - 1);
      if (threads_.empty()) return false;
      task_ = task;
      context_ = context;
      count_ = count;
      next_.store(1, std::memory_order_relaxed);
      working_ = static_cast<int64_t>(threads_.size());
      ++generation_;
    }
    wake_.notify_all();
    {
      // A nested call from a chunk here starts its own threads.
      InKeptThread here;
      failure_.Run([&] { task(context, 0); });
      TakeChunks(task, context, count);
      // The caller gives signs of life while the others finish: on the GUI
      // thread a long parallel pass of a read keeps the windows drawn. A call
      // from what the pulse runs (a repaint) starts its own threads. What the
      // pulse throws is the call's like a chunk's: the others still run the
      // caller's chunks until they are done.
      std::unique_lock<std::mutex> lock(mutex_);
      while (!done_.wait_for(lock, std::chrono::milliseconds(20), [this] { return working_ == 0; })) {
        lock.unlock();
        failure_.Run([] { mirvex::BusyPulse(mirvex::kBusyPulseBlock); });
        lock.lock();
      }
    }
    failure_.Rethrow();
    return true;
  }

 private:
  void Grow(int64_t wanted) {
    mirvex::ShareHeapUnderAddressLimit();
    while (static_cast<int64_t>(threads_.size()) < wanted) {
      try {
        threads_.emplace_back([this] { Work(); });
      } catch (const std::exception&) {
        return;
      }
    }
  }
  void TakeChunks(void (*task)(void*, int64_t), void* context, int64_t count) {
    for (int64_t t = next_.fetch_add(1, std::memory_order_relaxed); t < count;
         t = next_.fetch_add(1, std::memory_order_relaxed))
      failure_.Run([task, context, t] { task(context, t); });
  }
  void Work() {
    inKeptThread_ = true;
    uint64_t seen = 0;  // calls count from 1: a new thread joins the current one
    for (;;) {
      void (*task)(void*, int64_t) = nullptr;
      void* context = nullptr;
      int64_t count = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return generation_ != seen; });
        seen = generation_;
        task = task_;
        context = context_;
        count = count_;
      }
      TakeChunks(task, context, count);
      std::lock_guard<std::mutex> lock(mutex_);
      if (--working_ == 0) done_.notify_one();
    }
  }

  // Marks this thread as one that takes chunks of the current call, until
  // it leaves the scope.
  struct InKeptThread {
    InKeptThread() { inKeptThread_ = true; }
    ~InKeptThread() { inKeptThread_ = false; }
    InKeptThread(const InKeptThread&) = delete;
    InKeptThread& operator=(const InKeptThread&) = delete;
  };
  static thread_local bool inKeptThread_;
  const pid_t pid_ = ::getpid();
  std::mutex callMutex_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;  // never joined: they live as long as the process
  uint64_t generation_ = 0;
  void (*task_)(void*, int64_t) = nullptr;
  void* context_ = nullptr;
  int64_t count_ = 0;
  std::atomic<int64_t> next_{0};
  int64_t working_ = 0;
  mirvex::detail::FirstFailure failure_;  // of the current call
};

thread_local bool KeptThreads::inKeptThread_ = false;

}  // namespace

bool mirvex::detail::RunOnKeptThreads(int64_t count, void (*task)(void*, int64_t), void* context) {
  static KeptThreads* const kept = new KeptThreads();  // left running at exit
  return kept->Run(count, task, context);
}

int mirvex::WorkerThreads() {
  const int forced = g_override.load(std::memory_order_relaxed);
  if (forced > 0) return forced;
  static const int fromEnvironment = [] {
    const char* text = std::getenv("MIRVEX_THREADS");
    if (text && *text) {
      char* end = nullptr;
      const long v = std::strtol(text, &end, 10);
      if (end && *end == '\0' && v > 0) return static_cast<int>(v > 256 ? 256 : v);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores > 256 ? 256 : cores);
  }();
  return fromEnvironment;
}

void mirvex::SetWorkerThreads(int count) { g_override.store(count > 0 ? count : 0, std::memory_order_relaxed); }
