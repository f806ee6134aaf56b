#pragma once
// Counts the opens of one file through inotify, for tests that a file is read once.
#include <sys/inotify.h>
#include <unistd.h>

#include <string>

namespace mirvex::test {

// Counts the opens of one file, as the kernel reports them.
class OpenCounter {
 public:
  explicit OpenCounter(const std::string& path) {
    fd_ = inotify_init1(IN_NONBLOCK);
    // The closes are watched too: the kernel merges an event into the one
    // queued before it when both are the same, so opens one after another
    // with nothing between would count as one.
    if (fd_ >= 0) inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE);
  }
  ~OpenCounter() {
    if (fd_ >= 0) close(fd_);
  }
  bool Ready() const { return fd_ >= 0; }
  // Opens since the last call.
  int Take() {
    int n = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        if (e->mask & IN_OPEN) ++n;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return n;
  }

 private:
  int fd_ = -1;
};

}  // namespace mirvex::test
